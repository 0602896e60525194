// The documents of the main window: pages and their controls, the current control, open, save, close,
// recent and dropped files, the read-only switch and the status of the current control.
#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QVBoxLayout>
#include <filesystem>

#include "app/main_window.h"
#include "app/page_tabs.h"
#include "document/line_store.h"
#include "document/text_cursor.h"
#include "platform/errors.h"
#include "platform/ini_file.h"
#include "qt/file_names.h"
#include "tools/debug_window.h"
#include "view/editor_view.h"
#include "z80/z80_keywords.h"

namespace kavro::app {

namespace {

const QString kAsmFilter = QStringLiteral("Z80 Assembler (*.asm)|*.asm");
const QString kOpenFilter = QStringLiteral(
    "Z80 Assembler (*.asm)|*.asm|Z80 Assembler (*.a80)|*.a80|Text files (*.txt)|*.txt|All files (*.*)|*.*");

// Writes a document to its file. A failure is shown to the user, who would otherwise believe the work
// saved, and goes to the log like any other error; the document then stays modified and its old file whole.
bool saveDocument(MainWindow& form, document::LineStore& lines, const std::string& fileName)
{
    try {
        lines.save(fileName);
        return true;
    } catch (const std::exception& e) {
        // The message holds the file's name and the system's reason, both in the local 8-bit encoding.
        const std::string message = e.what();
        form.logError(message);
        form.dialogs.showMessage(&form, qt::nativeToQString(message));
        return false;
    }
}

} // namespace

// ---- Pages --------------------------------------------------------------------------------------

void MainWindow::newPage()
{
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages->addTab(sheet, QString());

    auto* memo = new view::EditorView(sheet);
    layout->addWidget(memo);
    memo->setFont(m_settings.editorFont());
    memo->setPageColor(m_settings.pageColor());
    // The control names its file on the tab of its own page.
    memo->onTabCaption = [this, sheet](view::EditorView*, const QString& caption) {
        const int index = m_pages->indexOf(sheet);
        if (index >= 0)
            m_pages->setTabText(index, caption);
    };
    memo->setOptions(document::EditorOption::FileNameInTab | document::EditorOption::FileNameInWindowTitle |
                     document::EditorOption::AutoGutterWidth);
    applySectionsOption(memo);
    memo->onWordInfo = [this](view::EditorView*, int, int, int, int, bool) { hideWordInfo(); };
    memo->onChange = [this](view::EditorView* sender, document::Changes items) { onEditorChanged(sender, items); };
    memo->onLog = [this](QObject*, const std::string& text) { log(text); };
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this,
            [this, memo](const QPoint& pos) { m_pagesMenu->popup(memo->mapToGlobal(pos)); });
    z80::applyZ80Profile(*memo->syntaxProfile(), *m_keywords);

    m_editors.push_back(memo);
    m_pages->setCurrentWidget(sheet);
    setCurrentEditor(memo);
}

void MainWindow::setCurrentEditor(view::EditorView* memo)
{
    m_currentEditor = memo;
    if (memo == nullptr)
        return;
    onEditorChanged(memo, document::kAllChanges);
    memo->setFocus();
}

void MainWindow::selectPage(int index)
{
    setCurrentEditor(index >= 0 && index < static_cast<int>(m_editors.size()) ? editorAt(index) : nullptr);
}

view::EditorView* MainWindow::editorAt(int index) const { return m_editors[static_cast<std::size_t>(index)]; }

void MainWindow::showPage(int index) { selectPage(index); }

// ---- Open and save ------------------------------------------------------------------------------

void MainWindow::enterProjectsFolder()
{
    std::filesystem::create_directories(m_settings.projectsFolder());
    std::filesystem::current_path(m_settings.projectsFolder());
    m_openDialogFolder = QDir::currentPath();
}

bool MainWindow::openFile(const std::string& fileName)
{
    enterProjectsFolder();
    std::string name = fileName;
    if (name.empty()) {
        name = dialogs.openFile(this, m_openDialogFolder, kOpenFilter, QStringLiteral(".pas"));
        if (name.empty())
            return false;
    }
    for (std::size_t i = 0; i < m_editors.size(); ++i) {
        if (m_editors[i]->lines()->fileName() == name) {
            m_pages->setCurrentIndex(static_cast<int>(i));
            setCurrentEditor(m_editors[i]);
            return true;
        }
    }
    newPage();
    loadIntoPage(m_currentEditor, name);
    selectPage(static_cast<int>(m_editors.size()) - 1);
    addRecent(name);
    return true;
}

bool MainWindow::saveFile()
{
    if (m_currentEditor == nullptr)
        return false;
    document::LineStore* lines = m_currentEditor->lines();
    // An untitled document is written under its untitled name into the current folder, but never over a
    // file that is already there: then the user chooses the name.
    const std::string& name = lines->fileName();
    const bool untitled = name.find('/') == std::string::npos;
    if (lines->isNew() || (untitled && std::filesystem::exists(name)))
        return saveFileAs();
    // Once written, the file is the page's own: it carries the file's full name from then on, so that
    // the next save goes over it without asking, wherever the current folder has moved meanwhile.
    return saveDocument(*this, *lines, untitled ? std::filesystem::absolute(name).string() : name);
}

void MainWindow::loadIntoPage(view::EditorView* memo, const std::string& fileName)
{
    document::LineStore* lines = memo->lines();
    lines->load(fileName);
    if (lines->lineCount() > 0 && !lines->line(lines->lineCount() - 1).empty()) {
        lines->appendLine("");
        // Not an edit of the user's: the document stays as loaded.
        lines->setModified(false);
    }
    applySectionsOption(memo);
}

bool MainWindow::saveFileAs()
{
    if (m_currentEditor == nullptr)
        return false;
    const std::string name = dialogs.saveFile(this, m_currentEditor->lines()->fileName(), kAsmFilter, QString());
    if (name.empty())
        return false;
    return saveDocument(*this, *m_currentEditor->lines(), name);
}

bool MainWindow::saveAll()
{
    for (int i = static_cast<int>(m_editors.size()) - 1; i >= 0; --i) {
        m_pages->setCurrentIndex(i);
        setCurrentEditor(m_editors[static_cast<std::size_t>(i)]);
        if (!saveFile())
            return false;
    }
    return true;
}

// ---- Sections in files --------------------------------------------------------------------------

void MainWindow::toggleSaveSectionsInFiles()
{
    for (view::EditorView* memo : m_editors)
        applySectionsOption(memo);
    m_settings.setSaveSectionsInFiles(m_saveSectionsAction->isChecked());
}

void MainWindow::applySectionsOption(view::EditorView* memo)
{
    // A file that held markers keeps them whatever the switch says: saving must not lose its sections.
    const bool write = m_saveSectionsAction->isChecked() || memo->lines()->loadedWithMarkers();
    const document::EditorOptions options = memo->options();
    memo->setOptions(write
                         ? (options | document::EditorOption::WriteMarkersOnSave)
                         : document::EditorOptions(options).setFlag(document::EditorOption::WriteMarkersOnSave, false));
}

// ---- Closing ------------------------------------------------------------------------------------

bool MainWindow::saveOrDiscardActive()
{
    if (!m_currentEditor->lines()->modified())
        return true;
    const QString question = QStringLiteral("Сохранить изменения в ") +
        qt::nativeToQString(m_currentEditor->lines()->fileName()) + QStringLiteral(" ?");
    switch (dialogs.askYesNoCancel(this, question)) {
    case QMessageBox::Yes: return saveFile();
    case QMessageBox::No: return true;
    default: return false;
    }
}

bool MainWindow::closePage()
{
    if (m_currentEditor == nullptr || !saveOrDiscardActive())
        return false;
    const auto it = std::find(m_editors.begin(), m_editors.end(), m_currentEditor);
    const int index = static_cast<int>(it - m_editors.begin());
    QWidget* sheet = m_pages->widget(index);
    m_editors.erase(it);
    setCurrentEditor(nullptr);
    // Removing the page shows its neighbour, whose control becomes current.
    m_pages->removeTab(index);
    delete sheet;
    return true;
}

// Closing everything leaves the documents as they are and always succeeds.
bool MainWindow::closeAll() { return true; }

bool MainWindow::askToSaveModifiedPages()
{
    for (std::size_t i = 0; i < m_editors.size(); ++i) {
        if (!m_editors[i]->lines()->modified())
            continue;
        m_pages->setCurrentIndex(static_cast<int>(i));
        setCurrentEditor(m_editors[i]);
        // A save that fails keeps the window open; the error goes to the log like any other.
        try {
            if (!saveOrDiscardActive())
                return false;
        } catch (const std::exception& e) {
            logError(e.what());
            return false;
        }
    }
    return true;
}

// ---- Recent and dropped files -------------------------------------------------------------------

void MainWindow::openRecent(int index)
{
    const QString caption = m_recentActions[static_cast<std::size_t>(index - 1)]->text();
    if (!caption.isEmpty())
        openFile(qt::qStringToNative(caption));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptDrops() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        files << (url.isLocalFile() ? url.toLocalFile() : QString());
    event->acceptProposedAction();
    dropFiles(files);
}

void MainWindow::dropFiles(const QStringList& files)
{
    // Only the first file of a drop, and only with one of the two extensions exactly as written.
    if (files.isEmpty() || files.front().isEmpty())
        return;
    const std::string name = qt::qStringToNative(files.front());
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    if (extension == ".asm")
        openFile(name);
    if (extension == ".a80")
        openFile(name);
}

// ---- The current control ------------------------------------------------------------------------

void MainWindow::onEditorChanged(view::EditorView* /*sender*/, document::Changes items)
{
    view::EditorView* memo = m_currentEditor;
    if (memo == nullptr)
        return;
    if (items & document::Change::FileState) {
        const bool modified = memo->lines()->modified();
        m_statusPanels[1]->setText(modified ? QStringLiteral("Modified") : QString());
        const QString name = qt::nativeToQString(qt::extractFileName(memo->lines()->fileName()))
                                 .replace(QLatin1Char('&'), QStringLiteral("&&"));
        m_pages->setTabText(m_pages->currentIndex(), modified ? QLatin1Char('*') + name : name);
    }
    if (items & document::Change::Selection) {
        const document::TextPos caret = memo->textCursor()->caret();
        m_statusPanels[0]->setText(QStringLiteral("%1:%2").arg(caret.x + 1).arg(caret.y + 1));
    }
    if (items & document::Change::UndoStack) {
        m_undoAction->setEnabled(memo->textCursor()->canUndo());
        m_redoAction->setEnabled(memo->textCursor()->canRedo());
        m_debugWindow->refreshUndo();
    }
    if (items & document::Change::Options) {
        m_statusPanels[2]->setText(memo->hasOption(document::EditorOption::Overwrite) ? QStringLiteral("Overwrite")
                                                                                      : QStringLiteral("Insert"));
        m_readOnlyAction->setChecked(memo->hasOption(document::EditorOption::ReadOnly));
        m_debugWindow->refreshOptions();
    }
}

void MainWindow::hideWordInfo() { m_wordInfoPanel->hide(); }

bool MainWindow::hasCurrentControl() const { return m_currentEditor != nullptr; }

bool MainWindow::currentSelectionEmpty() const
{
    return m_currentEditor == nullptr || m_currentEditor->textCursor()->selectionIsEmpty();
}

bool MainWindow::currentCanUndo() const
{
    return m_currentEditor != nullptr && m_currentEditor->textCursor()->canUndo();
}
bool MainWindow::currentCanRedo() const
{
    return m_currentEditor != nullptr && m_currentEditor->textCursor()->canRedo();
}

bool MainWindow::anyPageModified() const
{
    return std::any_of(m_editors.begin(), m_editors.end(),
                       [](const view::EditorView* m) { return m->lines()->modified(); });
}

void MainWindow::focusCurrentControl()
{
    if (m_currentEditor != nullptr)
        m_currentEditor->setFocus();
}

// ---- Commands on the current control ------------------------------------------------------------

void MainWindow::newFile()
{
    newPage();
    m_currentEditor->lines()->appendLine(" ");
}

void MainWindow::openFileDialog() { openFile(std::string()); }
void MainWindow::saveCurrent() { saveFile(); }
void MainWindow::saveAllPages() { saveAll(); }
void MainWindow::saveCurrentAs() { saveFileAs(); }
void MainWindow::closeFile() { closePage(); }
void MainWindow::closePageCommand() { closePage(); }

void MainWindow::toggleReadOnly()
{
    if (m_currentEditor == nullptr)
        return;
    const document::EditorOptions options = m_currentEditor->options();
    m_currentEditor->setOptions(m_readOnlyAction->isChecked() ? (options | document::EditorOption::ReadOnly)
                                                              : document::EditorOptions(options).setFlag(
                                                                    document::EditorOption::ReadOnly, false));
}

void MainWindow::onActiveRange(void (document::TextCursor::*operation)())
{
    if (m_currentEditor != nullptr)
        (m_currentEditor->textCursor()->*operation)();
}

void MainWindow::undo() { onActiveRange(&document::TextCursor::undo); }
void MainWindow::redo() { onActiveRange(&document::TextCursor::redo); }
void MainWindow::copy() { onActiveRange(&document::TextCursor::copyToClipboard); }
void MainWindow::cut() { onActiveRange(&document::TextCursor::cutToClipboard); }
void MainWindow::paste() { onActiveRange(&document::TextCursor::pasteFromClipboard); }
void MainWindow::selectAll() { onActiveRange(&document::TextCursor::selectAll); }
void MainWindow::selectToStart() { onActiveRange(&document::TextCursor::selectToStart); }
void MainWindow::selectToLineEnd() { onActiveRange(&document::TextCursor::selectToSameColumnOnNextLine); }

} // namespace kavro::app
