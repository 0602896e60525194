// MainWindow: the main window: menus and actions, the status bar, the word-info panel and the window's own
// commands; the documents, the build and the settings are its parts.
#include "app/main_window.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>

#include "app/code_navigator.h"
#include "app/core/rtf_writer.h"
#include "app/document_tabs.h"
#include "app/emulator_settings_dialog.h"
#include "app/find_dialog.h"
#include "app/page_recovery.h"
#include "app/page_tabs.h"
#include "app/recovery_dialog.h"
#include "document/line_store.h"
#include "document/syntax/syntax_profile.h"
#include "document/text_cursor.h"
#include "document/undo_stack.h"
#include "platform/errors.h"
#include "platform/safe_file_writer.h"
#include "platform/str_to_int.h"
#include "qt/file_names.h"
#include "qt/qt_colors.h"
#include "qt/qt_strings.h"
#include "toolchain/build_runner.h"
#include "toolchain/checker.h"
#include "tools/about_box.h"
#include "tools/bin_hex_dialog.h"
#include "tools/debug_window.h"
#include "tools/pattern_dialog.h"
#include "view/editor_view.h"

namespace kavro::app {

namespace {

// A filter of the form "Name (*.ext)|*.ext|..." as the file dialogs take it: "Name (*.ext);;...".
QString dialogFilter(const QString& filter)
{
    // Splits on '|' and keeps every second part, the names. For "Asm (*.asm)|*.asm|All (*.*)|*.*"
    // the result is "Asm (*.asm);;All (*.*)". The masks can be dropped because each name already
    // carries its own.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        names << parts[i];
    return names.join(QStringLiteral(";;"));
}

// The application's title, which its message boxes carry too.
QString applicationTitle() { return QStringLiteral("KAVRO Editor"); }

// The clipboard may have no MIME data at all, so the null check comes before hasText. The result
// decides whether Paste is enabled.
bool clipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

// The same filter serves Export syntax and Import syntax, so both dialogs offer the same choices.
const QString kSyntaxFilter = QStringLiteral("Syntax files (*.syn)|*.syn|Text files (*.txt)|*.txt|All files (*.*)|*.*");

// Packs the channels with red in the low byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
// Alpha is dropped.
platform::Color fromQColor(const QColor& color)
{
    return static_cast<platform::Color>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

} // namespace

// m_documents receives this window, dialogs and m_settings by reference. programFolder is passed
// to the settings as an lvalue and only later moved into createLayout for the build runner.
MainWindow::MainWindow(std::string programFolder, std::string userFolder, std::string recoveryFolder, QWidget* parent)
    : QMainWindow(parent), m_settings(programFolder, std::move(userFolder)),
      m_documents(std::make_unique<DocumentTabs>(this, dialogs, m_settings, std::move(recoveryFolder)))
{
    setWindowTitle(applicationTitle());
    QFont windowFont(QStringLiteral("Arial"));
    windowFont.setPixelSize(13);
    setFont(windowFont);

    // The tabs report back through these callbacks: log lines, editor state changes, word info,
    // loaded pages, edits, the title, clicks and hover text. Each one captures this and reaches
    // the window's parts only when it is called.
    m_documents->onLog = [this](const std::string& message) { log(message); };
    m_documents->onCurrentEditorChanged = [this](document::Changes changes) { showEditorState(changes); };
    m_documents->onWordInfo = [this] { hideWordInfo(); };
    m_documents->onPageLoaded = [this](view::EditorView* editor) { applyBuildMarks(editor); };
    m_documents->onTextEdited = [this](view::EditorView* editor) { textEdited(editor); };
    // An empty title from the tabs falls back to the application's title.
    m_documents->onWindowTitle = [this](const QString& title) {
        setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    };
    // m_navigator is looked up when the click happens. So createLayout, which makes it, has to
    // have run before any page reports a click.
    m_documents->onCtrlClick = [this](view::EditorView* editor) { m_navigator->goToDefinition(editor); };
    m_documents->onHoverText = [this](view::EditorView* editor, document::TextPos at) {
        return m_navigator->hoverText(editor, at);
    };

    // The order is fixed. createMenus adds the actions made first, and createLayout hands the page
    // menu from createMenus to the tabs. nameComponents names parts made by both, and
    // createDialogs connects to the debug-window action.
    createActions();
    createMenus();
    createLayout(std::move(programFolder));
    nameComponents();
    createDialogs();
    // These are the bounds as they stand before load. loadSettings sets them again from what it
    // reads.
    const WindowBounds& bounds = m_settings.windowBounds();
    move(bounds.left, bounds.top);
    resize(bounds.width, bounds.height);

    // Idle is the moment the event loop is about to wait for the next event.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &MainWindow::onIdle);

    // loadSettings needs the build runner and checker that createLayout made. It logs its own
    // errors instead of throwing them.
    loadSettings();
    // Without a program there is nothing for Run > in Other to start.
    m_runOtherAction->setVisible(!m_settings.otherEmulator().program.empty());
    // Made after loadSettings so that its showSettings shows the values just read. Its saved
    // signal refreshes the Run entry through showOtherEmulator.
    m_emulatorSettings = new EmulatorSettingsDialog(m_settings, this);
    connect(m_emulatorSettings, &EmulatorSettingsDialog::saved, this, &MainWindow::showOtherEmulator);
}

// Teardown runs in steps: the pages go first, then the recent list is written, then the build
// runner stops.
MainWindow::~MainWindow()
{
    // The editors go first, with their pages.
    m_documents->deletePages();
    // A destructor must not throw; a recent list that cannot be written is logged like any other error.
    try {
        // The tabs' recent list is copied into the settings and then written.
        m_settings.setRecentFiles(m_documents->recentFiles());
        m_settings.saveRecentFiles();
    } catch (const std::exception& e) {
        logError(e.what());
    }
    // The build runner stops even when the recent list could not be written, because that error is
    // caught above.
    m_buildRunner->stop();
}

void MainWindow::createDialogs()
{
    // The fourth argument, the suffix, is not used when opening. A cancelled dialog gives an empty
    // name, which callers take as no file.
    dialogs.openFile = [](QWidget* parent, const QString& folder, const QString& filter, const QString&) {
        return qt::qStringToNative(QFileDialog::getOpenFileName(parent, QString(), folder, dialogFilter(filter)));
    };
    // A save dialog that accepts names that do not exist yet. It adds suffix when the user types
    // none: "page" with suffix "syn" becomes "page.syn".
    dialogs.saveFile = [](QWidget* parent, const std::string& fileName, const QString& filter, const QString& suffix) {
        QFileDialog dialog(parent, QString(), qt::nativeToQString(fileName), dialogFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        // Cancel, or an accept with nothing selected, returns an empty string.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return qt::qStringToNative(dialog.selectedFiles().front());
    };
    dialogs.askYesNoCancel = [](QWidget* parent, const QString& text) {
        // The buttons speak the language of the question, whether or not the toolkit has a translation.
        QMessageBox box(QMessageBox::Warning, applicationTitle(), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        // The translation context is the window's class name, so translations of these three words
        // are looked up there.
        box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("kavro::app::MainWindow", "Yes"));
        box.button(QMessageBox::No)->setText(QCoreApplication::translate("kavro::app::MainWindow", "No"));
        box.button(QMessageBox::Cancel)->setText(QCoreApplication::translate("kavro::app::MainWindow", "Cancel"));
        // Yes is the default button, so Enter answers Yes.
        box.setDefaultButton(QMessageBox::Yes);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    dialogs.showMessage = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, applicationTitle(), text);
    };
    // Unlike showMessage, this does not wait. The box is non-modal, and it deletes itself once
    // closed.
    dialogs.showNotice = [](QWidget* parent, const QString& text) {
        auto* box = new QMessageBox(QMessageBox::Information, applicationTitle(), text, QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    };
    // value holds the starting text and is overwritten only on OK. The return value tells the
    // caller which way the box closed.
    dialogs.inputQuery = [](QWidget* parent, const QString& caption, const QString& prompt, QString& value) {
        bool ok = false;
        const QString result = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = result;
        return ok;
    };
    dialogs.chooseFont = [](QWidget* parent, QFont& font) {
        bool ok = false;
        // A source is written in columns: only fixed-pitch fonts are offered.
        const QFont chosen = QFontDialog::getFont(&ok, font, parent, QString(), QFontDialog::MonospacedFonts);
        if (ok)
            font = chosen;
        return ok;
    };
    // A cancelled colour dialog returns an invalid colour. That leaves color unchanged and returns
    // false.
    dialogs.chooseColor = [](QWidget* parent, QColor& color) {
        const QColor chosen = QColorDialog::getColor(color, parent);
        if (!chosen.isValid())
            return false;
        color = chosen;
        return true;
    };
    // Its answer picks Recover, Discard or Later in offerRecovery.
    dialogs.offerRecovery = &RecoveryDialog::ask;

    // Find and Replace are two separate dialogs, each keeping its own text and options.
    m_findDialog = new FindDialog(this);
    m_findDialog->setObjectName(QStringLiteral("findDialog"));
    m_replaceDialog = new FindDialog(this, FindDialog::Mode::Replace);
    m_replaceDialog->setObjectName(QStringLiteral("replaceDialog"));
    for (FindDialog* dialog : {m_findDialog, m_replaceDialog}) {
        // The options are those of the dialog that asks.
        connect(dialog, &FindDialog::findRequested, this, [this, dialog](const QString& text) {
            // The asking dialog's options are copied into m_search first. So F3 and Shift+F3 later
            // reuse the options of whichever dialog searched last.
            m_search.options = dialog->options();
            findNext(text);
        });
        // Hiding either dialog ends the search run through endFind.
        connect(dialog, &FindDialog::closed, this, &MainWindow::endFind);
    }
    connect(m_replaceDialog, &FindDialog::replaceRequested, this,
            [this](const QString& text, const QString& replacement) {
                m_search.options = m_replaceDialog->options();
                replaceNext(text, replacement);
            });
    connect(m_replaceDialog, &FindDialog::replaceAllRequested, this,
            [this](const QString& text, const QString& replacement) {
                m_search.options = m_replaceDialog->options();
                replaceAll(text, replacement);
            });

    // The window gets a function rather than an editor, so each time it asks it sees whichever
    // page is current.
    m_debugWindow = new tools::DebugWindow([this] { return m_documents->currentEditor(); }, this);
    // The log goes where setup.ini goes; should that folder refuse it, to the user's configuration folder.
    m_debugWindow->setLogFolders(m_settings.setupFolder(), m_settings.userFolder());
    // Closing the debug window unticks its menu action, which keeps the tick in step with the
    // window.
    connect(m_debugWindow, &tools::DebugWindow::closed, m_debugWindowAction,
            [this] { m_debugWindowAction->setChecked(false); });
    m_aboutBox = new tools::AboutBox(this);
    m_binHexDialog = new tools::BinHexDialog(this);
    m_patternDialog = new tools::PatternDialog(this);
}

// Gives each part an object name so it can be found by name. The table covers parts made in
// createMenus and createLayout.
void MainWindow::nameComponents()
{
    const std::pair<QObject*, const char*> parts[] = {
        {m_statusBar, "statusBar"},
        {m_wordInfoPanel, "wordInfoPanel"},
        {m_wordInfoLabel, "wordInfoLabel"},
        {m_wordInfoText, "wordInfoText"},
        {m_fileMenu, "fileMenu"},
        {m_recentMenu, "recentMenu"},
        {m_editMenu, "editMenu"},
        {m_toolsMenu, "toolsMenu"},
        {m_runMenu, "runMenu"},
        {m_setupMenu, "setupMenu"},
        {m_tabWidthMenu, "tabWidthMenu"},
        {m_pagesMenu, "pagesMenu"},
        {m_messagesMenu, "messagesMenu"},
        {m_findAction, "findAction"},
        {m_findNextAction, "findNextAction"},
        {m_findPreviousAction, "findPreviousAction"},
        {m_replaceAction, "replaceAction"},
        {m_goToLineAction, "goToLineAction"},
        {m_binHexAction, "binHexAction"},
        {m_patternAction, "patternAction"},
        {m_buildAction, "buildAction"},
        {m_runSpeccyAction, "runSpeccyAction"},
        {m_runOtherAction, "runOtherAction"},
        {m_pageColorAction, "pageColorAction"},
        {m_emulatorSettingsAction, "emulatorSettingsAction"},
        {m_aboutMessageAction, "aboutMessageAction"},
        {m_copyMessagesAction, "copyMessagesAction"},
    };
    // Null entries are skipped, so a part that was not made stays unnamed.
    for (const auto& [part, name] : parts)
        if (part != nullptr)
            part->setObjectName(QString::fromLatin1(name));
    // Status panels are named by their index, from statusPanel0 for the first.
    for (std::size_t i = 0; i < m_statusPanels.size(); ++i)
        if (m_statusPanels[i] != nullptr)
            m_statusPanels[i]->setObjectName(QStringLiteral("statusPanel%1").arg(i));
}

// The window owns each action. An empty key sequence leaves it without a shortcut.
QAction* MainWindow::makeAction(const char* name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

void MainWindow::createActions()
{
    m_newAction = makeAction("newAction", "New", QKeySequence(Qt::CTRL | Qt::Key_N));
    m_openAction = makeAction("openAction", "Open..", QKeySequence(Qt::CTRL | Qt::Key_L));
    m_saveAction = makeAction("saveAction", "Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAllAction = makeAction("saveAllAction", "Save all", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    m_saveAsAction = makeAction("saveAsAction", "Save as..", QKeySequence(Qt::Key_F2));
    m_closeAction = makeAction("closeAction", "Close", QKeySequence(Qt::CTRL | Qt::Key_O));
    // Ctrl+W closes a page in most desktop programs.
    m_closeAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_W)});
    m_exitAction = makeAction("exitAction", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_undoAction = makeAction("undoAction", "Undo", {});
    // Like Undo, its keys (Ctrl+Y, Ctrl+Shift+Z) belong to the editor.
    m_redoAction = makeAction("redoAction", "Redo", {});
    m_copyAction = makeAction("copyAction", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    m_cutAction = makeAction("cutAction", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X));
    m_pasteAction = makeAction("pasteAction", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    m_closeAllAction = makeAction("closeAllAction", "Close all", QKeySequence(Qt::Key_F4));
    m_selectAllAction = makeAction("selectAllAction", "Select all", QKeySequence(Qt::CTRL | Qt::Key_A));
    m_selectToStartAction =
        makeAction("selectToStartAction", "Select from start", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B));
    m_selectToLineEndAction =
        makeAction("selectToLineEndAction", "Select to end", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    m_deleteSelectionAction = makeAction("deleteSelectionAction", "Delete", QKeySequence(Qt::Key_Delete));
    m_readOnlyAction = makeAction("readOnlyAction", "Read only", {});
    m_closePageAction = makeAction("closePageAction", "Close file", {});
    m_exportRtfAction = makeAction("exportRtfAction", "Export as RTF..", {});
    m_exportSyntaxAction = makeAction("exportSyntaxAction", "Export syntax..", {});
    m_importSyntaxAction = makeAction("importSyntaxAction", "Import syntax..", {});
    m_fontAction = makeAction("fontAction", "Font..", {});
    m_settingsAction = makeAction("settingsAction", "Settings..", {});
    m_browseAction = makeAction("browseAction", "Browse word", {});
    m_topicAction = makeAction("topicAction", "Topic search", {});
    m_openInvokeAction = makeAction("openInvokeAction", "Open file at cursor", {});
    m_debugWindowAction = makeAction("debugWindowAction", "Debug Window", {});
    m_aboutAction = makeAction("aboutAction", "About", {});
    m_nextDiagnosticAction = makeAction("nextDiagnosticAction", "Next error", QKeySequence(Qt::Key_F8));
    m_previousDiagnosticAction =
        makeAction("previousDiagnosticAction", "Previous error", QKeySequence(Qt::SHIFT | Qt::Key_F8));
    m_goToDefinitionAction = makeAction("goToDefinitionAction", "Go to definition", QKeySequence(Qt::Key_F12));
    m_goBackAction = makeAction("goBackAction", "Go back", QKeySequence(Qt::ALT | Qt::Key_Left));
    m_symbolListAction =
        makeAction("symbolListAction", "Symbols of the page", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));

    // Read only and Debug Window are checkable, so their handlers read the new tick state when
    // they run.
    m_readOnlyAction->setCheckable(true);
    m_debugWindowAction->setCheckable(true);

    // With documents as the connection context, these connections are dropped if the tabs object
    // is destroyed first.
    DocumentTabs* documents = m_documents.get();
    connect(m_newAction, &QAction::triggered, documents, &DocumentTabs::newFile);
    connect(m_openAction, &QAction::triggered, documents, [documents] { documents->openFile(std::string()); });
    connect(m_saveAction, &QAction::triggered, documents, [documents] { documents->saveFile(); });
    connect(m_saveAllAction, &QAction::triggered, documents, [documents] { documents->saveAll(); });
    connect(m_saveAsAction, &QAction::triggered, documents, [documents] { documents->saveFileAs(); });
    connect(m_closeAction, &QAction::triggered, documents, [documents] { documents->closePage(); });
    // Exit goes through close(), and so through closeEvent and its questions about unsaved pages.
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_undoAction, &QAction::triggered, this, &MainWindow::undo);
    connect(m_redoAction, &QAction::triggered, this, &MainWindow::redo);
    connect(m_copyAction, &QAction::triggered, this, &MainWindow::copy);
    connect(m_cutAction, &QAction::triggered, this, &MainWindow::cut);
    connect(m_pasteAction, &QAction::triggered, this, &MainWindow::paste);
    connect(m_closeAllAction, &QAction::triggered, documents, &DocumentTabs::closeAll);
    connect(m_selectAllAction, &QAction::triggered, this, &MainWindow::selectAll);
    connect(m_selectToStartAction, &QAction::triggered, this, &MainWindow::selectToStart);
    connect(m_selectToLineEndAction, &QAction::triggered, this, &MainWindow::selectToLineEnd);
    connect(m_readOnlyAction, &QAction::triggered, this, &MainWindow::toggleReadOnly);
    connect(m_closePageAction, &QAction::triggered, documents, [documents] { documents->closePage(); });
    connect(m_exportRtfAction, &QAction::triggered, this, &MainWindow::exportRtf);
    connect(m_exportSyntaxAction, &QAction::triggered, this, &MainWindow::exportSyntax);
    connect(m_importSyntaxAction, &QAction::triggered, this, &MainWindow::importSyntax);
    connect(m_fontAction, &QAction::triggered, this, &MainWindow::chooseFont);
    // Settings.. only triggers the debug-window action, which flips its tick and then runs
    // toggleDebugWindow.
    connect(m_settingsAction, &QAction::triggered, m_debugWindowAction, &QAction::trigger);
    connect(m_debugWindowAction, &QAction::triggered, this, &MainWindow::toggleDebugWindow);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
    // Next and previous error step the build runner's diagnostics by +1 and -1.
    connect(m_nextDiagnosticAction, &QAction::triggered, this, [this] { m_buildRunner->stepDiagnostic(1); });
    connect(m_previousDiagnosticAction, &QAction::triggered, this, [this] { m_buildRunner->stepDiagnostic(-1); });
    // The current editor is fetched when the key is pressed, not when the connection is made.
    connect(m_goToDefinitionAction, &QAction::triggered, this,
            [this] { m_navigator->goToDefinition(m_documents->currentEditor()); });
    connect(m_goBackAction, &QAction::triggered, this, [this] { m_navigator->goBack(); });
    connect(m_symbolListAction, &QAction::triggered, this,
            [this] { m_navigator->showSymbolList(m_documents->currentEditor()); });

    // Shortcut-only actions live on the window so that their keys work wherever the focus is. m_deleteSelectionAction
    // is deliberately on no widget: it has no command, and its Delete key has to reach the editor.
    addActions({m_closeAllAction, m_selectAllAction, m_selectToStartAction, m_selectToLineEndAction,
                m_nextDiagnosticAction, m_previousDiagnosticAction, m_goToDefinitionAction, m_goBackAction,
                m_symbolListAction});
}

void MainWindow::createMenus()
{
    // Adds an item to a menu, names it, gives it its key and connects it. command may be a member
    // function or a lambda, hence auto.
    const auto entry = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                              auto command) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    QMenuBar* bar = menuBar();

    m_fileMenu = bar->addMenu(QStringLiteral("File"));
    m_fileMenu->addActions({m_newAction, m_openAction});
    m_recentMenu = m_fileMenu->addMenu(QStringLiteral("Recent Files"));
    // The recent-file actions belong to the tabs; the submenu only shows them.
    for (QAction* recent : m_documents->recentActions())
        m_recentMenu->addAction(recent);
    m_fileMenu->addActions({m_saveAction, m_saveAllAction, m_saveAsAction});
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_closeAction);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_exitAction);

    m_editMenu = bar->addMenu(QStringLiteral("Edit"));
    m_editMenu->addActions({m_undoAction, m_redoAction});
    m_editMenu->addSeparator();
    m_editMenu->addActions({m_copyAction, m_cutAction, m_pasteAction});
    m_editMenu->addSeparator();
    m_findAction =
        entry(m_editMenu, "findAction", "Find", QKeySequence(Qt::CTRL | Qt::Key_F), &MainWindow::showFindDialog);
    m_findNextAction =
        entry(m_editMenu, "findNextAction", "Find Next", QKeySequence(Qt::Key_F3), &MainWindow::findNextAgain);
    m_findPreviousAction = entry(m_editMenu, "findPreviousAction", "Find Previous",
                                 QKeySequence(Qt::SHIFT | Qt::Key_F3), &MainWindow::findPreviousAgain);
    m_replaceAction = entry(m_editMenu, "replaceAction", "Replace...", QKeySequence(Qt::CTRL | Qt::Key_H),
                            &MainWindow::showReplaceDialog);
    m_editMenu->addSeparator();
    m_goToLineAction =
        entry(m_editMenu, "goToLineAction", "Goto Line", QKeySequence(Qt::CTRL | Qt::Key_G), &MainWindow::goToLine);

    // The dividers are inert menu-bar items that only separate the groups visually.
    m_menuDividers[0] = bar->addAction(QStringLiteral("|"));

    m_toolsMenu = bar->addMenu(QStringLiteral("Tools"));
    m_binHexAction = entry(m_toolsMenu, "binHexAction", "Insert BIN->HEX", QKeySequence(Qt::CTRL | Qt::Key_I),
                           &MainWindow::showBinHexTool);
    m_patternAction = entry(m_toolsMenu, "patternAction", "8x8 -> DB", {}, &MainWindow::showPatternTool);
    m_toolsMenu->addSeparator();
    m_toolsMenu->addAction(m_debugWindowAction);

    m_menuDividers[1] = bar->addAction(QStringLiteral("|"));

    // Compile is an action on the menu bar itself, not a menu, so a click or F9 builds at once.
    m_buildAction = bar->addAction(QStringLiteral("Compile"));
    m_buildAction->setObjectName(QStringLiteral("buildAction"));
    m_buildAction->setShortcut(QKeySequence(Qt::Key_F9));
    connect(m_buildAction, &QAction::triggered, this, &MainWindow::build);

    // F10 belongs to the submenu item itself and runs nothing; it only keeps the key from doing anything else.
    m_runMenu = bar->addMenu(QStringLiteral("Run"));
    m_runMenu->menuAction()->setShortcut(QKeySequence(Qt::Key_F10));
    m_runSpeccyAction = entry(m_runMenu, "runSpeccyAction", "in Speccy", {}, &MainWindow::runInSpeccy);
    m_runOtherAction = entry(m_runMenu, "runOtherAction", "in Other", {}, &MainWindow::runInOtherEmulator);

    m_menuDividers[2] = bar->addAction(QStringLiteral("|"));

    m_setupMenu = bar->addMenu(QStringLiteral("Setup"));
    m_setupMenu->addAction(m_fontAction);
    m_pageColorAction = entry(m_setupMenu, "pageColorAction", "Page color", {}, &MainWindow::choosePageColor);
    m_tabWidthMenu = m_setupMenu->addMenu(QStringLiteral("Tab width"));
    // An action group is exclusive by default, so ticking one width unticks the others.
    auto* tabWidths = new QActionGroup(m_tabWidthMenu);
    for (const int width : {1, 2, 4, 8}) {
        QAction* action = m_tabWidthMenu->addAction(QString::number(width));
        action->setObjectName(QStringLiteral("tabWidth%1Action").arg(width));
        action->setCheckable(true);
        // The width is kept in the action's data, and showTabWidth compares it with the setting to
        // tick the right item.
        action->setData(width);
        tabWidths->addAction(action);
        connect(action, &QAction::triggered, this, [this, width] { setTabWidth(width); });
    }
    m_emulatorSettingsAction =
        entry(m_setupMenu, "emulatorSettingsAction", "External emulator", {}, &MainWindow::showEmulatorSettings);
    m_saveSectionsAction =
        entry(m_setupMenu, "saveSectionsAction", "Save sections in files", {}, &MainWindow::toggleSaveSectionsInFiles);
    m_saveSectionsAction->setCheckable(true);
    m_checkAsYouTypeAction =
        entry(m_setupMenu, "checkAsYouTypeAction", "Check as you type", {}, &MainWindow::toggleCheckAsYouType);
    m_checkAsYouTypeAction->setCheckable(true);
    // Starts ticked, and loadSettings then sets it from the settings.
    m_checkAsYouTypeAction->setChecked(true);
    m_keepRecoveryAction =
        entry(m_setupMenu, "keepRecoveryAction", "Keep recovery files", {}, &MainWindow::toggleKeepRecoveryFiles);
    m_keepRecoveryAction->setCheckable(true);
    m_lineNumbersAction = entry(m_setupMenu, "lineNumbersAction", "Line numbers", {}, &MainWindow::toggleLineNumbers);
    m_lineNumbersAction->setCheckable(true);
    m_writeListingAction =
        entry(m_setupMenu, "writeListingAction", "Write listing", {}, &MainWindow::toggleWriteListing);
    m_writeListingAction->setCheckable(true);
    m_setupMenu->addSeparator();
    m_aboutMessageAction = entry(m_setupMenu, "aboutMessageAction", "About", {}, &MainWindow::showAboutMessage);

    // The context menu of the pages, which createLayout hands to the tabs.
    m_pagesMenu = new QMenu(this);
    m_pagesMenu->addAction(m_closePageAction);
    m_pagesMenu->addSeparator();
    m_pagesMenu->addActions({m_browseAction, m_openInvokeAction, m_topicAction});
    m_pagesMenu->addSeparator();
    m_pagesMenu->addActions({m_copyAction, m_cutAction, m_pasteAction});
    m_pagesMenu->addSeparator();
    m_pagesMenu->addActions({m_readOnlyAction, m_settingsAction});

    // The message pane's context menu, popped up by the customContextMenuRequested connection in
    // createLayout.
    m_messagesMenu = new QMenu(this);
    m_copyMessagesAction =
        entry(m_messagesMenu, "copyMessagesAction", "Copy", {}, [this] { m_buildRunner->copyMessages(); });
}

// Builds the central area: pages above and the message pane below in one vertical splitter. It
// then adds the checker, the navigator, the floating word panel and the status bar.
void MainWindow::createLayout(std::string programFolder)
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_splitter = new QSplitter(Qt::Vertical, central);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    // Neither side can be dragged down to nothing.
    m_splitter->setChildrenCollapsible(false);
    // The tabs get their context menu before their page widget joins the splitter.
    m_documents->setContextMenu(m_pagesMenu);
    m_splitter->addWidget(m_documents->pages());
    layout->addWidget(m_splitter, 1);

    // The build runner reports a file and line to jump to, and errors to log. Its message pane
    // becomes the splitter's second widget.
    m_buildRunner = std::make_unique<toolchain::BuildRunner>(
        std::move(programFolder),
        [this](const std::string& fileName, std::int32_t line) { showFileLine(fileName, line); },
        [this](const std::string& message) { logError(message); }, m_splitter);
    // When the diagnostics change, the build marks of every page are redone.
    m_buildRunner->onDiagnosticsChanged = [this] { applyBuildMarks(); };
    QPlainTextEdit* pane = m_buildRunner->pane();
    // pos comes in viewport coordinates, so it is mapped from the viewport to the screen for
    // popup.
    connect(pane, &QWidget::customContextMenuRequested, this,
            [this, pane](const QPoint& pos) { m_messagesMenu->popup(pane->viewport()->mapToGlobal(pos)); });
    m_splitter->addWidget(pane);
    // The pane keeps its height when the window is resized; the pages take the rest.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // The height the user drags the pane to is remembered, and closeEvent saves it.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_paneHeight = m_buildRunner->pane()->height(); });
    setCentralWidget(central);

    // The checker gets a function that returns the text of each modified page it checks, keyed by
    // normalised file name. Each result it produces goes to applyCheck.
    m_checker = std::make_unique<toolchain::Checker>(
        [this] {
            // Only pages with unsaved changes differ from their files.
            std::map<std::string, std::string> texts;
            for (const view::EditorView* editor : m_documents->editors())
                if (editor->lines()->modified() && toolchain::Checker::isCheckedFile(editor->lines()->fileName()))
                    texts[toolchain::normalFileName(editor->lines()->fileName())] = editor->lines()->text();
            return texts;
        },
        [this](const std::string& fileName, const toolchain::CheckResult& result) { applyCheck(fileName, result); });
    // The navigator gets the same collection of unsaved texts, plus its own hint callback.
    m_navigator = new CodeNavigator(
        *m_documents,
        [this] {
            std::map<std::string, std::string> texts;
            for (const view::EditorView* editor : m_documents->editors())
                if (editor->lines()->modified() && toolchain::Checker::isCheckedFile(editor->lines()->fileName()))
                    texts[toolchain::normalFileName(editor->lines()->fileName())] = editor->lines()->text();
            return texts;
        },
        [this](const QString& text) {
            showHint(text);
            // This hint is not a line mark. So showMarkUnderCaret will not erase it when the caret
            // leaves a marked line.
            m_hintShowsMark = false;
        },
        this);

    // Floats over the pages; shown and filled by the word information of the Z80 profile.
    m_wordInfoPanel = new QFrame(central);
    m_wordInfoPanel->setObjectName(QStringLiteral("wordInfoPanel"));
    m_wordInfoPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A fixed 161 by 81 rectangle at the top left of the central area. Its layout stacks a label
    // over a read-only text.
    m_wordInfoPanel->setGeometry(0, 0, 161, 81);
    auto* infoLayout = new QVBoxLayout(m_wordInfoPanel);
    infoLayout->setContentsMargins(2, 2, 2, 2);
    infoLayout->setSpacing(2);
    m_wordInfoLabel = new QLabel(m_wordInfoPanel);
    m_wordInfoLabel->setObjectName(QStringLiteral("wordInfoLabel"));
    m_wordInfoText = new QTextEdit(m_wordInfoPanel);
    m_wordInfoText->setObjectName(QStringLiteral("wordInfoText"));
    m_wordInfoText->setReadOnly(true);
    infoLayout->addWidget(m_wordInfoLabel);
    infoLayout->addWidget(m_wordInfoText, 1);
    m_wordInfoPanel->hide();

    m_statusBar = statusBar();
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    // One width and alignment per status panel, in order. Index 0 shows the caret position, 1 the
    // modified state, 2 insert or overwrite, and 4 the hint.
    const struct {
        int width;
        Qt::Alignment alignment;
    } panels[] = {
        {50, Qt::AlignCenter},
        {50, Qt::AlignCenter},
        {80, Qt::AlignCenter},
        {50, Qt::AlignCenter},
        {50, Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (std::size_t i = 0; i < m_statusPanels.size(); ++i) {
        auto* panel = new QLabel(m_statusBar);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(panels[i].alignment);
        if (i + 1 < m_statusPanels.size()) {
            // Every panel but the last gets a fixed width.
            panel->setFixedWidth(panels[i].width);
            m_statusBar->addWidget(panel);
        } else {
            // The last panel runs to the right edge, so that a long hint stays readable.
            panel->setMinimumWidth(panels[i].width);
            m_statusBar->addWidget(panel, 1);
        }
        m_statusPanels[i] = panel;
    }
    // The T-states of the caret's line or the selected lines, at the right end; hidden while they have none.
    m_timingPanel = new QLabel(m_statusBar);
    m_timingPanel->setObjectName(QStringLiteral("timingPanel"));
    m_timingPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_timingPanel->setAlignment(Qt::AlignCenter);
    m_timingPanel->setMinimumWidth(50);
    // A permanent widget sits at the right end, after the ordinary panels.
    m_statusBar->addPermanentWidget(m_timingPanel);
    m_timingPanel->hide();
}

// Reads the settings and applies them to every part. The steps come in order, since each uses what
// earlier ones set up.
void MainWindow::loadSettings()
{
    // An error here ends the start-up steps that are left, as an exception in the window's creation would;
    // the window still opens with what was set so far.
    try {
        // A value that cannot be read stops the reading; what was read before it still applies.
        std::exception_ptr unreadable;
        try {
            // A failed load is remembered rather than rethrown at once, so the steps below still
            // apply whatever was read.
            m_settings.load();
        } catch (const std::exception&) {
            unreadable = std::current_exception();
        }
        // The recent list and each switch go both to their menu tick and to the part that uses
        // them.
        m_documents->setRecentFiles(m_settings.recentFiles());
        m_saveSectionsAction->setChecked(m_settings.saveSectionsInFiles());
        showTabWidth();
        m_documents->setSaveSectionsInFiles(m_settings.saveSectionsInFiles());
        m_keepRecoveryAction->setChecked(m_settings.keepRecoveryFiles());
        m_documents->recovery().setEnabled(m_settings.keepRecoveryFiles());
        // The build runner starts here, whether or not the load failed.
        m_buildRunner->start();
        // The pane height is applied now, and showEvent applies it again once the splitter has its
        // real size.
        setPaneHeight(m_settings.messagePaneHeight());
        m_checkAsYouTypeAction->setChecked(m_settings.checkAsYouType());
        m_checker->setEnabled(m_settings.checkAsYouType());
        m_lineNumbersAction->setChecked(m_settings.lineNumbers());
        m_writeListingAction->setChecked(m_settings.writeListing());
        m_buildRunner->setWriteListing(m_settings.writeListing());
        // Pages already open take the line-numbers setting too.
        for (view::EditorView* editor : m_documents->editors())
            editor->setLineNumbers(m_settings.lineNumbers());
        const WindowBounds& bounds = m_settings.windowBounds();
        // The bounds are applied again now that the file has been read.
        resize(bounds.width, bounds.height);
        move(bounds.left, bounds.top);
        // The rethrow skips showOtherEmulator and setAcceptDrops, so after an unreadable file,
        // drops stay off. The outer catch logs the error.
        if (unreadable)
            std::rethrow_exception(unreadable);

        showOtherEmulator();
        // Drops are accepted only from here, once every setting is applied.
        setAcceptDrops(true);
    } catch (const std::exception& e) {
        logError(e.what());
    }
}

// Sets the caption and visibility of Run > in Other from the stored emulator. It also runs after
// every save in the emulator dialog.
void MainWindow::showOtherEmulator()
{
    const OtherEmulator& emulator = m_settings.otherEmulator();
    // With no name and program "/usr/bin/emu", the caption becomes "emu".
    QString caption = qt::cp1251ToQString(emulator.name);
    // An emulator saved without a name is named after its program, so that its entry is never blank.
    if (caption.isEmpty())
        caption = qt::nativeToQString(qt::extractFileName(emulator.program));
    m_runOtherAction->setText(caption);
    // An emulator with no program hides the entry.
    m_runOtherAction->setVisible(!emulator.program.empty());
}

// When the window becomes active again, focus returns to the current page's editor, if there is
// one.
void MainWindow::onActivated()
{
    if (hasCurrentControl())
        focusCurrentControl();
}

// Runs each time the event loop is about to wait, so updateActions keeps the actions' enabled
// state current after every batch of events.
void MainWindow::onIdle()
{
    // This runs outside any event delivery, where the application's handler cannot catch.
    try {
        // The flag makes onFirstIdle run only once, at the loop's first wait.
        if (!m_idleDone) {
            m_idleDone = true;
            onFirstIdle();
        }
        updateActions();
    } catch (const std::exception& e) {
        logError(e.what());
    }
}

void MainWindow::onFirstIdle()
{
    // The log starts and an empty page opens before the hook, if one is set, runs.
    m_debugWindow->startLog();
    m_documents->newPage();
    if (firstIdleHook)
        firstIdleHook();
    // Not from here: a dialog's event loop must not run inside the dispatcher's wait.
    QTimer::singleShot(0, this, &MainWindow::offerRecovery);
}

// Looks for pages kept for recovery and asks what to do with them. Nothing is asked when none are
// found.
void MainWindow::offerRecovery()
{
    PageRecovery& recovery = m_documents->recovery();
    const std::vector<RecoveryStore::Found> found = recovery.scan();
    if (found.empty())
        return;
    switch (dialogs.offerRecovery(this, found)) {
    case RecoveryChoice::Recover:
        // A damaged file is never used; it stays until the user discards it at a later start.
        for (const RecoveryStore::Found& f : found) {
            if (!f.record)
                continue;
            // Each page is recovered in its own try. A page that fails is logged, and the rest
            // still open.
            try {
                m_documents->recoverPage(f);
            } catch (const std::exception& e) {
                logError(e.what());
            }
        }
        break;
    case RecoveryChoice::Discard:
        // Discard removes every found entry, including those without a record.
        for (const RecoveryStore::Found& f : found)
            recovery.discard(f);
        break;
    // Later leaves every file in place for the next start.
    case RecoveryChoice::Later: break;
    }
}

// Works out which actions are enabled from the current page, its selection, its undo stack and the
// clipboard.
void MainWindow::updateActions()
{
    const bool open = hasCurrentControl();
    const bool selection = open && !currentSelectionEmpty();

    m_saveAllAction->setEnabled(anyPageModified());
    // These never depend on a page.
    for (QAction* action : {m_newAction, m_openAction, m_exitAction, m_aboutAction, m_debugWindowAction})
        action->setEnabled(true);
    for (QAction* action : {m_saveAction, m_saveAsAction, m_closeAction, m_closeAllAction, m_readOnlyAction,
                            m_selectAllAction, m_selectToStartAction, m_selectToLineEndAction, m_closePageAction,
                            m_exportRtfAction, m_fontAction, m_exportSyntaxAction, m_importSyntaxAction})
        action->setEnabled(open);
    for (QAction* action : {m_deleteSelectionAction, m_copyAction, m_cutAction})
        action->setEnabled(selection);
    // Paste needs a page and text on the clipboard.
    m_pasteAction->setEnabled(open && clipboardHasText());
    m_undoAction->setEnabled(open && currentCanUndo());
    m_redoAction->setEnabled(open && currentCanRedo());
    // These four stay disabled whatever the state.
    for (QAction* action : {m_settingsAction, m_browseAction, m_topicAction, m_openInvokeAction})
        action->setEnabled(false);
}

// Every log line is kept in m_logLines and also shown in the debug window.
void MainWindow::log(const std::string& text)
{
    m_logLines.push_back(text);
    m_debugWindow->appendLog(text);
}

// Errors go to the same log as any other line.
void MainWindow::logError(const std::string& message) { log(message); }

// The hint goes to the status panel at index 4.
void MainWindow::showHint(const QString& hint) { m_statusPanels[4]->setText(hint); }

bool MainWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // Instead of a temporary status-bar message, which would hide the five panels.
        showHint(static_cast<QStatusTipEvent*>(event)->tip());
        // Returning true keeps QMainWindow from showing the tip as a temporary message.
        return true;
    // Activation focuses the editor, and the event then still goes on to QMainWindow.
    case QEvent::WindowActivate: onActivated(); break;
    default: break;
    }
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    // The base class runs first. Only a show the program asks for, not a spontaneous one from the
    // window system, resets the pane height.
    QMainWindow::showEvent(event);
    // Laid out now: the pane gets the height it had, the pages the rest.
    if (!event->spontaneous())
        setPaneHeight(m_paneHeight);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Unsaved work is never dropped without asking.
    if (!m_documents->askToSaveModifiedPages() || !m_documents->closeAll()) {
        // Cancelling either question keeps the window open. Because || short-circuits, closeAll
        // runs only after the first call returns true.
        event->ignore();
        return;
    }
    // Settings that cannot be written must not keep the program from closing.
    try {
        // The pane height and the window's position and size are stored, then the whole settings
        // file is written.
        m_settings.setMessagePaneHeight(m_paneHeight);
        m_settings.setWindowBounds({x(), y(), width(), height()});
        m_settings.save();
    } catch (const std::exception& e) {
        logError(e.what());
    }
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag is accepted only when drops are switched on and it carries URLs.
    if (acceptDrops() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    QStringList files;
    // A URL that is not a local file is passed on as an empty string, so the list keeps one entry
    // per dropped item.
    for (const QUrl& url : event->mimeData()->urls())
        files << (url.isLocalFile() ? url.toLocalFile() : QString());
    event->acceptProposedAction();
    m_documents->dropFiles(files);
}

// ---- The current editor -------------------------------------------------------------------------

void MainWindow::showEditorState(document::Changes changes)
{
    // Refreshes only the panels and actions whose change group is set in changes.
    const view::EditorView* editor = m_documents->currentEditor();
    if (changes & document::Change::FileState)
        m_statusPanels[1]->setText(editor->lines()->modified() ? QStringLiteral("Modified") : QString());
    if (changes & document::Change::Selection) {
        const document::TextPos caret = editor->textCursor()->caret();
        // Column first, then line, both from 1: a caret at x 4, y 9 shows "5:10".
        m_statusPanels[0]->setText(QStringLiteral("%1:%2").arg(caret.x + 1).arg(caret.y + 1));
        // A caret move also refreshes the mark hint and the timing panel.
        showMarkUnderCaret();
        showTiming();
    }
    if (changes & document::Change::UndoStack) {
        // Undo and redo follow this editor's stack, and the debug window refreshes its view of it.
        m_undoAction->setEnabled(editor->undoStack()->canUndo());
        m_redoAction->setEnabled(editor->undoStack()->canRedo());
        m_debugWindow->refreshUndo();
    }
    if (changes & document::Change::Options) {
        // Panel 2 shows the typing mode, and the read-only tick follows the option.
        m_statusPanels[2]->setText(editor->hasOption(document::EditorOption::Overwrite) ? QStringLiteral("Overwrite")
                                                                                        : QStringLiteral("Insert"));
        m_readOnlyAction->setChecked(editor->hasOption(document::EditorOption::ReadOnly));
        m_debugWindow->refreshOptions();
    }
}

void MainWindow::hideWordInfo() { m_wordInfoPanel->hide(); }

bool MainWindow::hasCurrentControl() const { return m_documents->currentEditor() != nullptr; }

// With no page open, the selection counts as empty.
bool MainWindow::currentSelectionEmpty() const
{
    const view::EditorView* editor = m_documents->currentEditor();
    return editor == nullptr || editor->textCursor()->selectionIsEmpty();
}

bool MainWindow::currentCanUndo() const
{
    const view::EditorView* editor = m_documents->currentEditor();
    return editor != nullptr && editor->undoStack()->canUndo();
}

bool MainWindow::currentCanRedo() const
{
    const view::EditorView* editor = m_documents->currentEditor();
    return editor != nullptr && editor->undoStack()->canRedo();
}

bool MainWindow::anyPageModified() const { return m_documents->anyModified(); }

void MainWindow::focusCurrentControl()
{
    if (view::EditorView* editor = m_documents->currentEditor(); editor != nullptr)
        editor->setFocus();
}

// Calls the given TextCursor member on the current page's cursor. With no page, nothing happens.
void MainWindow::onCurrentCursor(void (document::TextCursor::*operation)())
{
    if (view::EditorView* editor = m_documents->currentEditor(); editor != nullptr)
        (editor->textCursor()->*operation)();
}

void MainWindow::undo()
{
    if (view::EditorView* editor = m_documents->currentEditor())
        editor->undoStack()->undo();
}

void MainWindow::redo()
{
    if (view::EditorView* editor = m_documents->currentEditor())
        editor->undoStack()->redo();
}
void MainWindow::copy() { onCurrentCursor(&document::TextCursor::copyToClipboard); }
void MainWindow::cut() { onCurrentCursor(&document::TextCursor::cutToClipboard); }
void MainWindow::paste() { onCurrentCursor(&document::TextCursor::pasteFromClipboard); }
void MainWindow::selectAll() { onCurrentCursor(&document::TextCursor::selectAll); }
void MainWindow::selectToStart() { onCurrentCursor(&document::TextCursor::selectToStart); }
void MainWindow::selectToLineEnd() { onCurrentCursor(&document::TextCursor::selectToSameColumnOnNextLine); }

// The action has already flipped its tick by the time this runs. ReadOnly is then added or cleared
// to match, and the other options are kept.
void MainWindow::toggleReadOnly()
{
    view::EditorView* editor = m_documents->currentEditor();
    if (editor == nullptr)
        return;
    const document::EditorOptions options = editor->options();
    editor->setOptions(m_readOnlyAction->isChecked()
                           ? (options | document::EditorOption::ReadOnly)
                           : document::EditorOptions(options).setFlag(document::EditorOption::ReadOnly, false));
}

// The rethrow passes the error on to the application's notify handler, as with any menu command.
void MainWindow::setTabWidth(int width)
{
    // The pages first: a width that cannot be written still counts for this run.
    try {
        m_settings.setTabWidth(width);
    } catch (...) {
        m_documents->applyTabWidth();
        showTabWidth();
        throw;
    }
    m_documents->applyTabWidth();
    showTabWidth();
}

// Ticks the item whose data equals the stored width: with width 4, only item "4" is ticked.
void MainWindow::showTabWidth()
{
    for (QAction* action : m_tabWidthMenu->actions())
        action->setChecked(action->data().toInt() == m_settings.tabWidth());
}

void MainWindow::toggleKeepRecoveryFiles()
{
    // The pages first: a switch that cannot be written still counts for this run.
    m_documents->recovery().setEnabled(m_keepRecoveryAction->isChecked());
    m_settings.setKeepRecoveryFiles(m_keepRecoveryAction->isChecked());
}

void MainWindow::toggleSaveSectionsInFiles()
{
    // The pages first: a switch that cannot be written still counts for this run.
    m_documents->setSaveSectionsInFiles(m_saveSectionsAction->isChecked());
    m_settings.setSaveSectionsInFiles(m_saveSectionsAction->isChecked());
}

// ---- Find ---------------------------------------------------------------------------------------

void MainWindow::showFindDialog() { showSearchDialog(m_findDialog); }

void MainWindow::showReplaceDialog() { showSearchDialog(m_replaceDialog); }

void MainWindow::showSearchDialog(FindDialog* dialog)
{
    // A search starts from the top when the dialog comes up; with the dialog already up, the run goes on.
    const bool alreadyShown = dialog->isVisible();
    // The last searched text fills the field only when it is empty, so text left there by the user
    // stays.
    if (dialog->findText().isEmpty() && !m_lastFindText.isEmpty())
        dialog->setFindText(m_lastFindText);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // Only a dialog that was hidden starts a new run with m_search.start.
    if (!alreadyShown)
        m_search.start();
}

void MainWindow::findNext(const QString& text) { findAndSelect(text, false); }

void MainWindow::findNextAgain()
{
    // Before anything was searched for there is no text to search: the dialog asks for one.
    if (m_lastFindText.isEmpty())
        showFindDialog();
    else
        findAndSelect(m_lastFindText, false);
}

void MainWindow::findPreviousAgain()
{
    if (m_lastFindText.isEmpty())
        showFindDialog();
    else
        findAndSelect(m_lastFindText, true);
}

// Searches the whole text of the current page from the position m_search remembers, and selects
// the match. With no page it returns false at once; with no match it shows a message and returns
// false.
bool MainWindow::findAndSelect(const QString& text, bool backwards)
{
    view::EditorView* editor = m_documents->currentEditor();
    if (editor == nullptr)
        return false;
    // The text is remembered even when it is not found, so F3 repeats it.
    m_lastFindText = text;
    // The text is converted with qStringToCp1251, so what.size() counts bytes of that form, and
    // the selection length below uses it.
    const std::string what = qt::qStringToCp1251(text);
    const std::string content = editor->lines()->text();
    const int offset = backwards ? m_search.findPrevious(content, what) : m_search.findNext(content, what);
    // Only an offset above zero counts as a match here.
    if (offset > 0) {
        editor->textCursor()->selectRange(offset, static_cast<int>(what.size()));
        return true;
    }
    dialogs.showMessage(this, QCoreApplication::translate("kavro::app::MainWindow", "Text %1 Not found!").arg(text));
    return false;
}

// ---- Replace ------------------------------------------------------------------------------------

void MainWindow::replaceNext(const QString& text, const QString& replacement)
{
    view::EditorView* editor = m_documents->currentEditor();
    if (editor == nullptr || text.isEmpty())
        return;
    m_lastFindText = text;
    const std::string what = qt::qStringToCp1251(text);
    document::TextCursor* cursor = editor->textCursor();
    // The selection is replaced when it is a match (the one the last search selected, or one the user
    // selected); then, and otherwise at once, the next match is selected.
    const std::string selected = cursor->selectedText();
    // The selection is replaced only when the page is writable, the selection has as many bytes as
    // the search text and the text at its start matches under the current options.
    if (!editor->hasOption(document::EditorOption::ReadOnly) && selected.size() == what.size() &&
        matchesAt(
            editor->lines()->text(), what,
            static_cast<std::size_t>(editor->lines()->offsetOf(cursor->selectionStart().x, cursor->selectionStart().y)),
            m_search.options)) {
        const document::TextPos start = cursor->selectionStart();
        const std::string with = qt::qStringToCp1251(replacement);
        cursor->replaceSelection(with);
        // The search goes on after the replacement, never inside it.
        const int at = editor->lines()->offsetOf(start.x, start.y);
        // For a match at offset 20 replaced by "ld", findStart becomes 23 and findOffset 21.
        m_search.findStart = at + static_cast<int>(with.size()) + 1;
        m_search.findOffset = at + 1;
    }
    // Either way, the next match is then searched for and selected.
    findAndSelect(text, false);
}

// Replaces every non-overlapping match in the current page with one edit. With no page, an empty
// text or a read-only page, nothing happens.
void MainWindow::replaceAll(const QString& text, const QString& replacement)
{
    view::EditorView* editor = m_documents->currentEditor();
    if (editor == nullptr || text.isEmpty() || editor->hasOption(document::EditorOption::ReadOnly))
        return;
    m_lastFindText = text;
    const std::string what = qt::qStringToCp1251(text);
    const std::string with = qt::qStringToCp1251(replacement);
    document::LineStore* lines = editor->lines();
    const std::string content = lines->text();
    std::vector<std::size_t> matches;
    // Each search resumes after the previous match, so matches never overlap: in "aaa", "aa"
    // matches only at 0. The loop advances by the text's length, which is why an empty text is
    // refused above.
    for (std::size_t at = findForward(content, what, 0, m_search.options); at != std::string::npos;
         at = findForward(content, what, at + what.size(), m_search.options))
        matches.push_back(at);
    // No match gives the same message as Find and changes nothing.
    if (matches.empty()) {
        dialogs.showMessage(this,
                            QCoreApplication::translate("kavro::app::MainWindow", "Text %1 Not found!").arg(text));
        return;
    }
    // One edit from the start of the first match's line to the end of the last match's line: a single
    // undo step, and, with the lines staying as many as they were, the sections on them stay as they are.
    const document::TextPos first = lines->positionOf(static_cast<int>(matches.front()));
    const document::TextPos last = lines->positionOf(static_cast<int>(matches.back()));
    // The span runs from the start of the first match's line to the end of the last match's line.
    // For lines "xa" and "ya" with one-byte breaks, the matches of "a" at 1 and 4 give a span from
    // 0 to 5.
    const auto spanStart = static_cast<std::size_t>(lines->offsetOf(0, first.y));
    const auto spanEnd =
        static_cast<std::size_t>(lines->offsetOf(static_cast<int>(lines->line(last.y).size()), last.y));
    std::string changed;
    // copied is the first byte of content not yet copied into changed.
    std::size_t copied = spanStart;
    // Continuing the example with "bb": "x", then "bb", then "\ny", then "bb", giving "xbb\nybb".
    for (const std::size_t at : matches) {
        changed.append(content, copied, at - copied);
        changed += with;
        copied = at + what.size();
    }
    changed.append(content, copied, spanEnd - copied);
    document::TextCursor* cursor = editor->textCursor();
    // The whole span is selected and replaced, so one undo step restores it.
    cursor->setSelection(document::TextPos{0, first.y},
                         document::TextPos{static_cast<int>(lines->line(last.y).size()), last.y});
    cursor->replaceSelection(changed);
    // The search run restarts after the edit.
    m_search.start();
}

void MainWindow::endFind() { m_search.close(); }

// ---- Go to line ---------------------------------------------------------------------------------

void MainWindow::goToLine()
{
    // The box starts with "0" each round, and Cancel also gives "0". Only an accepted empty field
    // asks again.
    QString value;
    do {
        value = QStringLiteral("0");
        if (!dialogs.inputQuery(this, QStringLiteral("Kavro_Editor"),
                                QCoreApplication::translate("kavro::app::MainWindow", "Please input line number"),
                                value))
            value = QStringLiteral("0");
    } while (value.isEmpty());
    const std::string text = value.toStdString();
    int line = 0;
    // An entry such as "abc" is not an integer and throws ConversionError out of the command.
    if (!platform::tryStrToInt(text, line))
        throw platform::ConversionError("'" + text + "' is not a valid integer value");
    view::EditorView* editor = m_documents->currentEditor();
    // The number is checked before the page, so a bad entry throws even when no page is open.
    if (editor == nullptr)
        return;
    // The typed number is passed on less one: 12 becomes 11.
    editor->goToLine(1, line - 1);
    editor->textCursor()->selectToSameColumnOnNextLine();
}

// ---- Export -------------------------------------------------------------------------------------

void MainWindow::exportRtf()
{
    // An empty name means the dialog was cancelled, and nothing is written.
    const std::string name = dialogs.saveFile(
        this, std::string(), QStringLiteral("Z80 Assembler (*.asm)|*.asm|All files (*.*)|*.*"), QString());
    if (!name.empty())
        exportRtfTo(name);
}

// Writes the page's lines, its highlight runs and its font family and size as RTF through
// writeFileSafely.
void MainWindow::exportRtfTo(const std::string& fileName)
{
    const view::EditorView* editor = m_documents->currentEditor();
    if (editor == nullptr)
        return;
    const document::LineStore& lines = *editor->lines();
    std::vector<std::string> text;
    text.reserve(static_cast<std::size_t>(lines.lineCount()));
    for (int i = 0; i < lines.lineCount(); ++i)
        text.emplace_back(lines.line(i));
    const QFont font = editor->font();
    // A font set in pixels has no point size and is converted at 72 over 96: 13 pixels give 9
    // points, and never fewer than 1.
    const int points = font.pointSize() > 0 ? font.pointSize() : std::max(1, font.pixelSize() * 72 / 96);
    // System colours become what the palette shows for them.
    const auto resolve = [](platform::Color color) {
        // The default colour and no colour become black. System colours are resolved through
        // qt::toQColor and packed back with fromQColor, and every other colour passes unchanged.
        if (color == platform::colors::kDefaultColor || color == platform::colors::kNone)
            return platform::colors::kBlack;
        return platform::isSystemColor(color) ? fromQColor(qt::toQColor(color)) : color;
    };
    platform::writeFileSafely(
        fileName,
        writeRtf(text, documentRuns(*editor->document()), qt::qStringToCp1251(font.family()), points, resolve));
}

// ---- Syntax files -------------------------------------------------------------------------------

void MainWindow::exportSyntax()
{
    view::EditorView* editor = m_documents->currentEditor();
    if (editor == nullptr)
        return;
    // With the "syn" suffix, a name typed without an extension gets ".syn".
    const std::string name = dialogs.saveFile(this, std::string(), kSyntaxFilter, QStringLiteral("syn"));
    if (!name.empty())
        editor->syntaxProfile()->saveToFile(name);
}

void MainWindow::importSyntax()
{
    view::EditorView* editor = m_documents->currentEditor();
    if (editor == nullptr)
        return;
    // The open dialog starts in the folder the tabs use for opening files.
    const std::string name =
        dialogs.openFile(this, m_documents->openDialogFolder(), kSyntaxFilter, QStringLiteral(".syn"));
    if (name.empty())
        return;
    try {
        editor->syntaxProfile()->loadFromFile(name);
    } catch (const std::exception& e) {
        // A file that cannot be loaded is reported in a message box, not the log, with its message
        // converted as Cp1251 text.
        dialogs.showMessage(this, qt::cp1251ToQString(e.what()));
    }
}

// ---- Font, colour, tools, about -----------------------------------------------------------------

void MainWindow::chooseFont()
{
    // Nothing happens without a page, since the font starts from the page's own.
    view::EditorView* editor = m_documents->currentEditor();
    if (editor == nullptr)
        return;
    // The dialog starts from the page's font, which new pages get even when the dialog is cancelled.
    m_settings.setEditorFont(editor->font());
    QFont chosen = m_settings.editorFont();
    if (dialogs.chooseFont(this, chosen)) {
        m_settings.setEditorFont(chosen);
        // Only the current page takes the chosen font here.
        editor->setFont(chosen);
    }
}

void MainWindow::choosePageColor()
{
    // The dialog starts from the stored page colour.
    QColor color = qt::toQColor(m_settings.pageColor());
    if (!dialogs.chooseColor(this, color))
        return;
    // The colour is stored first, and the current page then takes the stored value. Only that page
    // is given it here.
    m_settings.setPageColor(fromQColor(color));
    if (view::EditorView* editor = m_documents->currentEditor(); editor != nullptr)
        editor->setPageColor(m_settings.pageColor());
}

void MainWindow::showAboutMessage()
{
    // Three lines separated by LF CR.
    const QString separator = QStringLiteral("\n\r");
    dialogs.showMessage(this,
                        QStringLiteral("Thanks to the author of the syntax-highlighting editor component.") +
                            separator + QStringLiteral("KAVRO Editor by the KAVRO team, kavro@example.org, 12.2018") +
                            separator + QStringLiteral("https://kavro.example.org"));
}

void MainWindow::toggleDebugWindow() { m_debugWindow->setVisible(m_debugWindowAction->isChecked()); }
void MainWindow::showAbout() { m_aboutBox->exec(); }
void MainWindow::showBinHexTool() { m_binHexDialog->showOverOwner(); }
void MainWindow::showPatternTool() { m_patternDialog->showOverOwner(); }

// The dialog is made once. Showing, raising and activating bring that same instance to the front
// with whatever was typed in it.
void MainWindow::showEmulatorSettings()
{
    m_emulatorSettings->show();
    m_emulatorSettings->raise();
    m_emulatorSettings->activateWindow();
}

// ---- Build and run ------------------------------------------------------------------------------

void MainWindow::build()
{
    // Without a document there is nothing to build.
    if (m_documents->currentEditor() == nullptr)
        return;
    // A build may hang or take the session down with it: unsaved pages are kept first.
    m_documents->recovery().writeNow();
    // The build gets two callbacks. The first saves the modified files and then the current one,
    // and returns saveFile's result. The second gives the current page's file name.
    m_buildRunner->build({[this] {
                              m_documents->saveModifiedFiles();
                              return m_documents->saveFile();
                          },
                          [this] { return m_documents->currentEditor()->lines()->fileName(); }});
    // A pending check is cancelled, and the built file becomes the checker's project.
    m_checker->cancel();
    m_checker->setProjectFile(m_documents->currentEditor()->lines()->fileName());
    // What the build assembles is saved now: its names and code are known from here on.
    m_navigator->built(m_documents->currentEditor()->lines()->fileName());
    // The timing panel is refreshed once the navigator knows the built file.
    showTiming();
}

void MainWindow::runInSpeccy()
{
    // Both run commands need a page, and pass its file name to the build runner.
    if (const view::EditorView* editor = m_documents->currentEditor(); editor != nullptr)
        m_buildRunner->runInSpeccy(editor->lines()->fileName());
}

void MainWindow::runInOtherEmulator()
{
    // The extension and program are read from the settings at each run, so a saved change counts
    // at once.
    if (const view::EditorView* editor = m_documents->currentEditor(); editor != nullptr)
        m_buildRunner->runEmulator(editor->lines()->fileName(), m_settings.otherEmulator().extension,
                                   m_settings.otherEmulator().program);
}

void MainWindow::toggleCheckAsYouType()
{
    const bool on = m_checkAsYouTypeAction->isChecked();
    // The checker is switched before the setting is stored.
    m_checker->setEnabled(on);
    m_settings.setCheckAsYouType(on);
}

void MainWindow::toggleLineNumbers()
{
    const bool on = m_lineNumbersAction->isChecked();
    m_settings.setLineNumbers(on);
    // Every open page follows the new setting.
    for (view::EditorView* editor : m_documents->editors())
        editor->setLineNumbers(on);
}

void MainWindow::toggleWriteListing()
{
    const bool on = m_writeListingAction->isChecked();
    m_settings.setWriteListing(on);
    // The build runner is told along with the settings.
    m_buildRunner->setWriteListing(on);
}

// ---- Errors and warnings ------------------------------------------------------------------------

void MainWindow::setPaneHeight(int height)
{
    // The height is remembered even when it cannot be applied yet.
    m_paneHeight = height;
    const int total = m_splitter->height();
    // With a splitter 600 high, a 5-pixel handle and a 120 pane, the sizes become 475 and 120. A
    // splitter too small for that gets only a direct resize of the pane.
    if (total > height + m_splitter->handleWidth())
        m_splitter->setSizes({total - height - m_splitter->handleWidth(), height});
    else
        m_buildRunner->pane()->resize(m_buildRunner->pane()->width(), height);
}

// Finds the open page for fileName by comparing normalised names. It returns null for an empty
// name or when no page matches.
view::EditorView* MainWindow::editorOfFile(const std::string& fileName) const
{
    if (fileName.empty())
        return nullptr;
    const std::string wanted = toolchain::normalFileName(fileName);
    for (view::EditorView* editor : m_documents->editors()) {
        const std::string& name = editor->lines()->fileName();
        // Only page names that begin with '/' are compared.
        if (!name.empty() && name.front() == '/' && toolchain::normalFileName(name) == wanted)
            return editor;
    }
    return nullptr;
}

// Jumps to a reported line. An open page is shown, a file on disk is opened first, and a missing
// file only gives a hint.
void MainWindow::showFileLine(const std::string& fileName, std::int32_t line)
{
    view::EditorView* editor = editorOfFile(fileName);
    if (editor != nullptr) {
        m_documents->showEditor(editor);
    } else {
        std::error_code error;
        // With an error_code, is_regular_file throws nothing; a missing file and an error both
        // count as no file.
        if (!std::filesystem::is_regular_file(fileName, error)) {
            showHint(QStringLiteral("Cannot open ") + qt::nativeToQString(fileName) +
                     QStringLiteral(": there is no such file"));
            m_hintShowsMark = false;
            return;
        }
        try {
            // An open that fails shows its message as the hint and logs it.
            m_documents->openFile(fileName);
        } catch (const std::exception& e) {
            showHint(qt::nativeToQString(e.what()));
            m_hintShowsMark = false;
            logError(e.what());
            return;
        }
        // The page just opened is taken as the current one.
        editor = m_documents->currentEditor();
    }
    if (editor != nullptr)
        editor->showReportedLine(line);
}

// Redoes the build marks of every page, then the hint for the caret's line.
void MainWindow::applyBuildMarks()
{
    for (view::EditorView* editor : m_documents->editors())
        applyBuildMarks(editor);
    showMarkUnderCaret();
}

void MainWindow::applyBuildMarks(view::EditorView* editor)
{
    const std::string& name = editor->lines()->fileName();
    std::vector<document::LineMark> marks;
    if (!name.empty() && name.front() == '/') {
        const std::string file = toolchain::normalFileName(name);
        for (const toolchain::Diagnostic& d : m_buildRunner->diagnostics())
            if (toolchain::normalFileName(d.file) == file)
                marks.push_back({d.line - 1,
                                 d.severity == toolchain::Severity::Error ? document::MarkKind::BuildError
                                                                          : document::MarkKind::BuildWarning,
                                 d.message});
    }
    // A page whose name does not start with '/' gets an empty list.
    editor->setLineMarks(std::move(marks));
}

void MainWindow::applyCheck(const std::string& fileName, const toolchain::CheckResult& result)
{
    // The navigator takes the result before any page is marked.
    m_navigator->checked(fileName, result);
    // Every page the check read shows what it found there, and nothing else.
    for (view::EditorView* editor : m_documents->editors()) {
        const std::string& name = editor->lines()->fileName();
        if (name.empty() || name.front() != '/')
            continue;
        const std::string file = toolchain::normalFileName(name);
        // Pages whose file the check did not read keep their marks.
        if (std::find(result.sources.begin(), result.sources.end(), file) == result.sources.end())
            continue;
        std::vector<document::LineMark> marks;
        for (const toolchain::Diagnostic& d : result.diagnostics)
            if (d.file == file)
                marks.push_back({d.line - 1,
                                 d.severity == toolchain::Severity::Error ? document::MarkKind::CheckError
                                                                          : document::MarkKind::CheckWarning,
                                 d.message});
        editor->setLineMarks(std::move(marks));
    }
    showMarkUnderCaret();
    showTiming();
}

// An edit goes to the navigator and then, by file name, to the checker.
void MainWindow::textEdited(view::EditorView* editor)
{
    m_navigator->edited(editor);
    m_checker->edited(editor->lines()->fileName());
}

void MainWindow::showTiming()
{
    // Returns without doing anything until createLayout has made both the navigator and the panel.
    if (m_navigator == nullptr || m_timingPanel == nullptr)
        return;
    const QString text = m_navigator->timingText(m_documents->currentEditor());
    m_timingPanel->setText(text);
    // The panel hides when the navigator gives no text.
    m_timingPanel->setVisible(!text.isEmpty());
}

void MainWindow::showMarkUnderCaret()
{
    const view::EditorView* editor = m_documents->currentEditor();
    std::string message;
    if (editor != nullptr)
        message = editor->lineMarks().messagesOn(editor->textCursor()->caret().y);
    if (const std::size_t end = message.find('\n'); end != std::string::npos)
        message.resize(end);
    if (!message.empty()) {
        showHint(qt::cp1251ToQString(message));
        m_hintShowsMark = true;
    } else if (m_hintShowsMark) {
        showHint(QString());
        m_hintShowsMark = false;
    }
}

// Reads back the text of the hint panel.
QString MainWindow::hint() const { return m_statusPanels[4]->text(); }

} // namespace kavro::app
