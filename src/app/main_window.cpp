// The main window: menus and actions, status bar, settings, recent-file list, start-up and shut-down.
#include "app/main_window.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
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
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "app/build/message_pane.h"
#include "app/build/read_thread.h"
#include "app/build/shell_process.h"
#include "app/emulator_settings.h"
#include "app/file_names.h"
#include "app/find_dialog.h"
#include "app/page_control.h"
#include "app/z80_keywords.h"
#include "editor/view/didari_revo.h"
#include "editor/view/qt_strings.h"
#include "platform/cp1251.h"
#include "platform/profile_file.h"
#include "tools/about_box.h"
#include "tools/bin_hex_dialog.h"
#include "tools/debug_window.h"
#include "tools/pattern_dialog.h"

namespace {

// Bounds of the window as designed; they hold until setup.ini is read, and stay when reading it fails.
constexpr int DesignedLeft = 314;
constexpr int DesignedTop = 105;
constexpr int DesignedWidth = 698;
constexpr int DesignedHeight = 472;

constexpr int MessagePaneMinHeight = 50;

// Font sizes in setup.ini are points at the 96 dots per inch that pixel sizes assume.
int FontSizeInPoints(const QFont& font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    return static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0));
}

// A filter of the form "Name (*.ext)|*.ext|..." as the file dialogs take it: "Name (*.ext);;...".
QString DialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        names << parts[i];
    return names.join(QStringLiteral(";;"));
}

// The application's title, which its message boxes carry too.
QString ApplicationTitle() { return QStringLiteral("KAVRO Editor"); }

bool ClipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

} // namespace

TFormMain::TFormMain(std::string programFolder, std::string recentsFolder, QWidget* parent)
    : QMainWindow(parent), FProgramFolder(std::move(programFolder)), FRecentsFolder(std::move(recentsFolder))
{
    const TSettingsLocation location = LocateSettings(FProgramFolder, FRecentsFolder, HomeFolder());
    FSetupFolder = location.SetupFolder;
    FProjectsFolder = location.ProjectsFolder;
    setWindowTitle(ApplicationTitle());
    QFont windowFont(QStringLiteral("Arial"));
    windowFont.setPixelSize(13);
    setFont(windowFont);
    FFontDialogFont = QFont(QStringLiteral("MS Sans Serif"));
    FFontDialogFont.setPixelSize(11);

    CreateActions();
    CreateMenus();
    CreateLayout();
    NameComponents();
    CreateDialogs();
    move(DesignedLeft, DesignedTop);
    resize(DesignedWidth, DesignedHeight);

    // Idle is the moment the event loop is about to wait for the next event.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TFormMain::ApplicationIdle);

    FormCreate();
    Form3 = new TForm3(SetupFileName(), this);
}

TFormMain::~TFormMain() { FormDestroy(); }

void TFormMain::CreateDialogs()
{
    Dialogs.OpenFile = [](QWidget* parent, const QString& folder, const QString& filter, const QString&) {
        return QStringToNative(QFileDialog::getOpenFileName(parent, QString(), folder, DialogFilter(filter)));
    };
    Dialogs.SaveFile = [](QWidget* parent, const std::string& fileName, const QString& filter, const QString& suffix) {
        QFileDialog dialog(parent, QString(), NativeToQString(fileName), DialogFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return QStringToNative(dialog.selectedFiles().front());
    };
    Dialogs.AskYesNoCancel = [](QWidget* parent, const QString& text) {
        return QMessageBox::warning(parent, ApplicationTitle(), text,
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    };
    Dialogs.ShowMessage = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, ApplicationTitle(), text);
    };
    Dialogs.InputQuery = [](QWidget* parent, const QString& caption, const QString& prompt, QString& value) {
        bool ok = false;
        const QString result = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = result;
        return ok;
    };
    Dialogs.ChooseFont = [](QWidget* parent, QFont& font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent);
        if (ok)
            font = chosen;
        return ok;
    };
    Dialogs.ChooseColor = [](QWidget* parent, QColor& color) {
        const QColor chosen = QColorDialog::getColor(color, parent);
        if (!chosen.isValid())
            return false;
        color = chosen;
        return true;
    };

    dlgFind1 = new TFindDialog(this);
    connect(dlgFind1, &TFindDialog::Find, this, &TFormMain::dlgFind1Find);
    connect(dlgFind1, &TFindDialog::Closed, this, &TFormMain::dlgFind1Close);

    FormDebug = new TFormDebug([this] { return FActiveMemo; }, this);
    // The log goes where setup.ini goes; should that folder refuse it, to the user's configuration folder.
    FormDebug->SetLogFolders(FSetupFolder, FRecentsFolder);
    connect(FormDebug, &TFormDebug::Closed, ActDebugWindow, [this] { ActDebugWindow->setChecked(false); });
    AboutBox = new TAboutBox(this);
    Form1 = new TForm1(this);
    Form2 = new TForm2(this);
}

void TFormMain::NameComponents()
{
    const std::pair<QObject*, const char*> parts[] = {
        {Pages, "Pages"},
        {mmo1, "mmo1"},
        {Status, "Status"},
        {PanelWordInfo, "PanelWordInfo"},
        {LabelWordInfo, "LabelWordInfo"},
        {MemoWInfo, "MemoWInfo"},
        {File1, "File1"},
        {RecentFiles1, "RecentFiles1"},
        {Edit1, "Edit1"},
        {Tools1, "Tools1"},
        {Run1, "Run1"},
        {Setup1, "Setup1"},
        {PopupPages, "PopupPages"},
        {PopupMessages, "PopupMessages"},
        {Find1, "Find1"},
        {GOTOLINE1, "GOTOLINE1"},
        {InsertBINHEX1, "InsertBINHEX1"},
        {N8x8DB1, "N8x8DB1"},
        {Compile1, "Compile1"},
        {Speccy1, "Speccy1"},
        {other1, "other1"},
        {Pagecolor1, "Pagecolor1"},
        {ExternalEmulator1, "ExternalEmulator1"},
        {Gotomysite1, "Gotomysite1"},
        {COPY3, "COPY3"},
    };
    for (const auto& [part, name] : parts)
        if (part != nullptr)
            part->setObjectName(QString::fromLatin1(name));
    for (std::size_t i = 0; i < StatusPanels.size(); ++i)
        if (StatusPanels[i] != nullptr)
            StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
}

QAction* TFormMain::MakeAction(const char* name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

void TFormMain::CreateActions()
{
    ActFileNew = MakeAction("ActFileNew", "New", QKeySequence(Qt::CTRL | Qt::Key_N));
    ActFileOpen = MakeAction("ActFileOpen", "Open..", QKeySequence(Qt::CTRL | Qt::Key_L));
    ActRecent1 = MakeAction("ActRecent1", "", {});
    ActRecent2 = MakeAction("ActRecent2", "", {});
    ActRecent3 = MakeAction("ActRecent3", "", {});
    ActRecent4 = MakeAction("ActRecent4", "", {});
    ActRecent5 = MakeAction("ActRecent5", "", {});
    ActFileSave = MakeAction("ActFileSave", "Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    ActSaveAll = MakeAction("ActSaveAll", "Save all", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    ActFileSaveAs = MakeAction("ActFileSaveAs", "Save as..", QKeySequence(Qt::Key_F2));
    ActFileClose = MakeAction("ActFileClose", "Close", QKeySequence(Qt::CTRL | Qt::Key_O));
    ActExit = MakeAction("ActExit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q));
    ActUndo = MakeAction("ActUndo", "Undo", {});
    // Like Undo, its keys (Ctrl+Y, Ctrl+Shift+Z) belong to the editor.
    ActRedo = MakeAction("ActRedo", "Redo", {});
    ActCopy = MakeAction("ActCopy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    ActCut = MakeAction("ActCut", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X));
    ActPaste = MakeAction("ActPaste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    ActCloseAll = MakeAction("ActCloseAll", "Close all", QKeySequence(Qt::Key_F4));
    ActSelAll = MakeAction("ActSelAll", "Select all", QKeySequence(Qt::CTRL | Qt::Key_A));
    ActSelStart = MakeAction("ActSelStart", "Select from start", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B));
    ActSelEnd = MakeAction("ActSelEnd", "Select to end", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    ActSelDelete = MakeAction("ActSelDelete", "Delete", QKeySequence(Qt::Key_Delete));
    ActReadOnly = MakeAction("ActReadOnly", "Read only", {});
    ActClosePage = MakeAction("ActClosePage", "Close file", {});
    ActExportRTF = MakeAction("ActExportRTF", "Export as RTF..", {});
    ActSyntaxExport = MakeAction("ActSyntaxExport", "Export syntax..", {});
    ActSyntaxImport = MakeAction("ActSyntaxImport", "Import syntax..", {});
    ActFont = MakeAction("ActFont", "Font..", {});
    ActSettings = MakeAction("ActSettings", "Settings..", {});
    ActBrowse = MakeAction("ActBrowse", "Browse word", {});
    ActTopic = MakeAction("ActTopic", "Topic search", {});
    ActOpenInvoke = MakeAction("ActOpenInvoke", "Open file at cursor", {});
    ActDebugWindow = MakeAction("ActDebugWindow", "Debug Window", {});
    ActAbout = MakeAction("ActAbout", "About", {});

    ActReadOnly->setCheckable(true);
    ActDebugWindow->setCheckable(true);
    FRecentActions = {ActRecent1, ActRecent2, ActRecent3, ActRecent4, ActRecent5};
    for (QAction* recent : FRecentActions)
        recent->setVisible(false);

    connect(ActFileNew, &QAction::triggered, this, &TFormMain::ActFileNewExecute);
    connect(ActFileOpen, &QAction::triggered, this, &TFormMain::ActFileOpenExecute);
    for (int n = 0; n < 5; ++n)
        connect(FRecentActions[n], &QAction::triggered, this, [this, n] { ActRecentExecute(n + 1); });
    connect(ActFileSave, &QAction::triggered, this, &TFormMain::ActFileSaveExecute);
    connect(ActSaveAll, &QAction::triggered, this, &TFormMain::ActSaveAllExecute);
    connect(ActFileSaveAs, &QAction::triggered, this, &TFormMain::ActFileSaveAsExecute);
    connect(ActFileClose, &QAction::triggered, this, &TFormMain::ActFileCloseExecute);
    connect(ActExit, &QAction::triggered, this, &QWidget::close);
    connect(ActUndo, &QAction::triggered, this, &TFormMain::ActUndoExecute);
    connect(ActRedo, &QAction::triggered, this, &TFormMain::ActRedoExecute);
    connect(ActCopy, &QAction::triggered, this, &TFormMain::ActCopyExecute);
    connect(ActCut, &QAction::triggered, this, &TFormMain::ActCutExecute);
    connect(ActPaste, &QAction::triggered, this, &TFormMain::ActPasteExecute);
    connect(ActCloseAll, &QAction::triggered, this, &TFormMain::CloseAll);
    connect(ActSelAll, &QAction::triggered, this, &TFormMain::ActSelAllExecute);
    connect(ActSelStart, &QAction::triggered, this, &TFormMain::ActSelStartExecute);
    connect(ActSelEnd, &QAction::triggered, this, &TFormMain::ActSelEndExecute);
    connect(ActReadOnly, &QAction::triggered, this, &TFormMain::ActReadOnlyExecute);
    connect(ActClosePage, &QAction::triggered, this, &TFormMain::ActClosePageExecute);
    connect(ActExportRTF, &QAction::triggered, this, &TFormMain::ActExportRTFExecute);
    connect(ActSyntaxExport, &QAction::triggered, this, &TFormMain::ActSyntaxExportExecute);
    connect(ActSyntaxImport, &QAction::triggered, this, &TFormMain::ActSyntaxImportExecute);
    connect(ActFont, &QAction::triggered, this, &TFormMain::ActFontExecute);
    connect(ActSettings, &QAction::triggered, ActDebugWindow, &QAction::trigger);
    connect(ActDebugWindow, &QAction::triggered, this, &TFormMain::ActDebugWindowExecute);
    connect(ActAbout, &QAction::triggered, this, &TFormMain::ActAboutExecute);

    // Shortcut-only actions live on the window so that their keys work wherever the focus is. ActSelDelete
    // is deliberately on no widget: it has no command, and its Delete key has to reach the editor.
    addActions({ActCloseAll, ActSelAll, ActSelStart, ActSelEnd});
}

void TFormMain::CreateMenus()
{
    const auto entry = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                              void (TFormMain::*command)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    QMenuBar* bar = menuBar();

    File1 = bar->addMenu(QStringLiteral("File"));
    File1->addActions({ActFileNew, ActFileOpen});
    RecentFiles1 = File1->addMenu(QStringLiteral("Recent Files"));
    for (QAction* recent : FRecentActions)
        RecentFiles1->addAction(recent);
    File1->addActions({ActFileSave, ActSaveAll, ActFileSaveAs});
    File1->addSeparator();
    File1->addAction(ActFileClose);
    File1->addSeparator();
    File1->addAction(ActExit);

    Edit1 = bar->addMenu(QStringLiteral("Edit"));
    Edit1->addActions({ActUndo, ActRedo});
    Edit1->addSeparator();
    Edit1->addActions({ActCopy, ActCut, ActPaste});
    Edit1->addSeparator();
    Find1 = entry(Edit1, "Find1", "Find", QKeySequence(Qt::CTRL | Qt::Key_F), &TFormMain::Find1Click);
    Edit1->addSeparator();
    GOTOLINE1 = entry(Edit1, "GOTOLINE1", "Goto Line", QKeySequence(Qt::CTRL | Qt::Key_G), &TFormMain::GOTOLINE1Click);

    // The dividers are inert menu-bar items that only separate the groups visually.
    Dividers[0] = bar->addAction(QStringLiteral("|"));

    Tools1 = bar->addMenu(QStringLiteral("Tools"));
    InsertBINHEX1 = entry(Tools1, "InsertBINHEX1", "Insert BIN->HEX", QKeySequence(Qt::CTRL | Qt::Key_I),
                          &TFormMain::InsertBINHEX1Click);
    N8x8DB1 = entry(Tools1, "N8x8DB1", "8x8 -> DB", {}, &TFormMain::N8x8DB1Click);

    Dividers[1] = bar->addAction(QStringLiteral("|"));

    Compile1 = bar->addAction(QStringLiteral("Compile"));
    Compile1->setObjectName(QStringLiteral("Compile1"));
    Compile1->setShortcut(QKeySequence(Qt::Key_F9));
    connect(Compile1, &QAction::triggered, this, &TFormMain::Compile1Click);

    // F10 belongs to the submenu item itself and runs nothing; it only keeps the key from doing anything else.
    Run1 = bar->addMenu(QStringLiteral("Run"));
    Run1->menuAction()->setShortcut(QKeySequence(Qt::Key_F10));
    Speccy1 = entry(Run1, "Speccy1", "in Speccy", {}, &TFormMain::Speccy1Click);
    other1 = entry(Run1, "other1", "in Other", {}, &TFormMain::otherClick);

    Dividers[2] = bar->addAction(QStringLiteral("|"));

    Setup1 = bar->addMenu(QStringLiteral("Setup"));
    Setup1->addAction(ActFont);
    Pagecolor1 = entry(Setup1, "Pagecolor1", "Page color", {}, &TFormMain::Pagecolor1Click);
    ExternalEmulator1 = entry(Setup1, "ExternalEmulator1", "External emulator", {}, &TFormMain::ExternalEmulator1Click);
    SaveSectionsInFiles1 =
        entry(Setup1, "SaveSectionsInFiles1", "Save sections in files", {}, &TFormMain::SaveSectionsInFiles1Click);
    SaveSectionsInFiles1->setCheckable(true);
    Setup1->addSeparator();
    Gotomysite1 = entry(Setup1, "Gotomysite1", "About", {}, &TFormMain::Gotomysite1Click);

    PopupPages = new QMenu(this);
    PopupPages->addAction(ActClosePage);
    PopupPages->addSeparator();
    PopupPages->addActions({ActBrowse, ActOpenInvoke, ActTopic});
    PopupPages->addSeparator();
    PopupPages->addActions({ActCopy, ActCut, ActPaste});
    PopupPages->addSeparator();
    PopupPages->addActions({ActReadOnly, ActSettings});

    PopupMessages = new QMenu(this);
    COPY3 = entry(PopupMessages, "COPY3", "Copy", {}, &TFormMain::COPY3Click);
}

void TFormMain::CreateLayout()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Pages = new TPageControl(central);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setMinimumSize(400, 250);
    Pages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Pages, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupPages->popup(Pages->mapToGlobal(pos)); });
    connect(Pages, &TPageControl::currentChanged, this, [this](int index) {
        if (index >= 0)
            PageShow(index);
    });
    layout->addWidget(Pages, 1);

    // Its height comes only from the settings, so it sits in the layout with a fixed height and no splitter.
    mmo1 = new QPlainTextEdit(central);
    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmo1->setTabChangesFocus(false);
    mmo1->setFixedHeight(100);
    mmo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mmo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMessages->popup(mmo1->viewport()->mapToGlobal(pos)); });
    layout->addWidget(mmo1);
    setCentralWidget(central);

    // Floats over the pages; shown and filled by the word information of the Z80 profile.
    PanelWordInfo = new QFrame(central);
    PanelWordInfo->setObjectName(QStringLiteral("PanelWordInfo"));
    PanelWordInfo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelWordInfo->setGeometry(0, 0, 161, 81);
    auto* infoLayout = new QVBoxLayout(PanelWordInfo);
    infoLayout->setContentsMargins(2, 2, 2, 2);
    infoLayout->setSpacing(2);
    LabelWordInfo = new QLabel(PanelWordInfo);
    LabelWordInfo->setObjectName(QStringLiteral("LabelWordInfo"));
    MemoWInfo = new QTextEdit(PanelWordInfo);
    MemoWInfo->setObjectName(QStringLiteral("MemoWInfo"));
    MemoWInfo->setReadOnly(true);
    infoLayout->addWidget(LabelWordInfo);
    infoLayout->addWidget(MemoWInfo, 1);
    PanelWordInfo->hide();

    Status = statusBar();
    Status->setObjectName(QStringLiteral("Status"));
    const struct {
        int Width;
        Qt::Alignment Alignment;
    } panels[] = {
        {50, Qt::AlignCenter},
        {50, Qt::AlignCenter},
        {80, Qt::AlignCenter},
        {50, Qt::AlignCenter},
        {50, Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
        auto* panel = new QLabel(Status);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(panels[i].Alignment);
        if (i + 1 < StatusPanels.size()) {
            panel->setFixedWidth(panels[i].Width);
            Status->addWidget(panel);
        } else {
            // The last panel runs to the right edge, so that a long hint stays readable.
            panel->setMinimumWidth(panels[i].Width);
            Status->addWidget(panel, 1);
        }
        StatusPanels[i] = panel;
    }
}

void TFormMain::FormCreate()
{
    // An error here ends the start-up steps that are left, as an exception in the window's creation would;
    // the window still opens with what was set so far.
    try {
        LoadRecents();
        LoadSectionsOption();
        FKeywords = std::make_unique<TZ80Keywords>();
        StartShell();
        mmo1->clear();
        mmo1->setEnabled(true);

        TProfileFile setup(SetupFileName());
        FOtherEmulName = setup.ReadString("OtherEmul", "Name", "");
        FOtherEmulPath = setup.ReadString("OtherEmul", "Path", "");
        FOtherEmulFileEx = setup.ReadString("OtherEmul", "FileEx", ".sna");
        mmo1->setFixedHeight(std::max(MessagePaneMinHeight, setup.ReadInteger("CMD", "Height", 100)));
        FColorDialogColor = StringToColor(setup.ReadString("PageColor", "Color", "clWindow"));
        // Size is set before Name, and a size that is no size keeps the one before.
        const int fontSize = setup.ReadInteger("Font", "Size", 10);
        if (fontSize > 0)
            FFontDialogFont.setPointSize(fontSize);
        FFontDialogFont.setFamily(Cp1251ToQString(setup.ReadString("Font", "Name", "Courier New")));
        const int height = setup.ReadInteger("Window", "Height", 500);
        const int width = setup.ReadInteger("Window", "Width", 700);
        const int top = setup.ReadInteger("Window", "Top", 50);
        const int left = setup.ReadInteger("Window", "Left", 100);
        resize(width, height);
        move(left, top);

        other1->setText(Cp1251ToQString(FOtherEmulName));
        setAcceptDrops(true);
    } catch (const std::exception& e) {
        EventsException(e.what());
    }
}

void TFormMain::FormActivate()
{
    if (HasCurrentControl())
        FocusCurrentControl();
}

void TFormMain::ApplicationIdle()
{
    // This runs outside any event delivery, where the application's handler cannot catch.
    try {
        if (!FIdleDone) {
            FIdleDone = true;
            EventsIdle();
        }
        UpdateActions();
    } catch (const std::exception& e) {
        EventsException(e.what());
    }
}

void TFormMain::EventsIdle()
{
    FormDebug->SwitchLogOn();
    NewPage();
    if (OnFirstIdle)
        OnFirstIdle();
}

void TFormMain::UpdateActions()
{
    const bool open = HasCurrentControl();
    const bool selection = open && !CurrentSelectionEmpty();

    ActSaveAll->setEnabled(AnyPageModified());
    for (QAction* action : {ActFileNew, ActFileOpen, ActExit, ActAbout, ActDebugWindow})
        action->setEnabled(true);
    for (QAction* action : {ActFileSave, ActFileSaveAs, ActFileClose, ActCloseAll, ActReadOnly, ActSelAll, ActSelStart,
                            ActSelEnd, ActClosePage, ActExportRTF, ActFont, ActSyntaxExport, ActSyntaxImport})
        action->setEnabled(open);
    for (QAction* action : {ActSelDelete, ActCopy, ActCut})
        action->setEnabled(selection);
    ActPaste->setEnabled(open && ClipboardHasText());
    ActUndo->setEnabled(open && CurrentCanUndo());
    ActRedo->setEnabled(open && CurrentCanRedo());
    for (QAction* action : {ActSettings, ActBrowse, ActTopic, ActOpenInvoke})
        action->setEnabled(false);
}

void TFormMain::LoadRecents()
{
    const TProfileFile recents(RecentsFileName());
    for (std::size_t n = 0; n < FRecentActions.size(); ++n) {
        const QString caption = NativeToQString(recents.ReadString("Recents", "Recent#" + std::to_string(n + 1), ""));
        FRecentActions[n]->setText(caption);
        FRecentActions[n]->setVisible(!caption.isEmpty());
    }
}

void TFormMain::SaveRecents()
{
    // The configuration folder may not exist yet on a fresh account.
    std::error_code ignored;
    std::filesystem::create_directories(FRecentsFolder, ignored);
    TProfileFile recents(RecentsFileName());
    for (std::size_t n = 0; n < FRecentActions.size(); ++n)
        recents.WriteString("Recents", "Recent#" + std::to_string(n + 1), QStringToNative(FRecentActions[n]->text()));
}

void TFormMain::AddRecent(std::string_view fileName)
{
    const QString name = NativeToQString(std::string(fileName));
    for (const QAction* recent : FRecentActions)
        if (recent->text().compare(name, Qt::CaseInsensitive) == 0)
            return;
    for (std::size_t n = FRecentActions.size() - 1; n > 0; --n) {
        FRecentActions[n]->setText(FRecentActions[n - 1]->text());
        FRecentActions[n]->setVisible(FRecentActions[n - 1]->isVisible());
    }
    FRecentActions[0]->setText(name);
    FRecentActions[0]->setVisible(true);
}

void TFormMain::MemoLog(const std::string& text)
{
    FLogLines.push_back(text);
    FormDebug->AddLog(text);
}

void TFormMain::EventsException(const std::string& message) { MemoLog(message); }

void TFormMain::EventsHint(const QString& hint) { StatusPanels[4]->setText(hint); }

bool TFormMain::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // Instead of a temporary status-bar message, which would hide the five panels.
        EventsHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    case QEvent::WindowActivate: FormActivate(); break;
    default: break;
    }
    return QMainWindow::event(event);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // Unsaved work is never dropped without asking.
    if (!AskToSaveModifiedPages() || !FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Settings that cannot be written must not keep the program from closing.
    try {
        FormClose();
    } catch (const std::exception& e) {
        EventsException(e.what());
    }
    event->accept();
}

bool TFormMain::FormCloseQuery() { return CloseAll(); }

void TFormMain::FormClose()
{
    // The user's configuration folder may not exist yet when it takes the settings; the program folder is
    // never made here.
    if (FSetupFolder != FProgramFolder) {
        std::error_code ignored;
        std::filesystem::create_directories(FSetupFolder, ignored);
    }
    TProfileFile setup(SetupFileName());
    setup.WriteInteger("CMD", "Height", mmo1->height());
    setup.WriteString("PageColor", "Color", ColorToString(FColorDialogColor));
    setup.WriteInteger("Font", "Size", FontSizeInPoints(FFontDialogFont));
    setup.WriteString("Font", "Name", QStringToCp1251(FFontDialogFont.family()));
    setup.WriteInteger("Window", "Height", height());
    setup.WriteInteger("Window", "Width", width());
    setup.WriteInteger("Window", "Top", y());
    setup.WriteInteger("Window", "Left", x());
}

void TFormMain::FormDestroy()
{
    // The controls go first, with their pages.
    FActiveMemo = nullptr;
    std::vector<TRIDidariRevo*> memos;
    memos.swap(FMemos);
    for (TRIDidariRevo* memo : memos)
        delete memo->parentWidget();
    FKeywords.reset();
    // A destructor must not throw; a recent list that cannot be written is logged like any other error.
    try {
        SaveRecents();
    } catch (const std::exception& e) {
        EventsException(e.what());
    }
    StopShell();
}

void TFormMain::ActDebugWindowExecute() { FormDebug->setVisible(ActDebugWindow->isChecked()); }
void TFormMain::ActAboutExecute() { AboutBox->exec(); }
void TFormMain::InsertBINHEX1Click() { Form1->ShowOverOwner(); }
void TFormMain::N8x8DB1Click() { Form2->ShowOverOwner(); }
