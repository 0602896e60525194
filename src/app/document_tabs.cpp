// DocumentTabs: the documents of the main window, one page each: open, save, close, the current editor,
// the recent-file list and dropped files.
#include "app/document_tabs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/dialog_hooks.h"
#include "app/page_recovery.h"
#include "app/page_tabs.h"
#include "document/line_store.h"
#include "qt/file_names.h"
#include "view/editor_view.h"
#include "z80/z80_keywords.h"

namespace kavro::app {

namespace {

const QString kAsmFilter = QStringLiteral("Z80 Assembler (*.asm)|*.asm");
// Both kinds of source under one filter first, so that the dialog shows all of them at once.
const QString kOpenFilter =
    QStringLiteral("Assembly source (*.asm *.a80)|*.asm;*.a80|Z80 Assembler (*.asm)|*.asm|Z80 Assembler (*.a80)|*.a80|"
                   "Text files (*.txt)|*.txt|All files (*.*)|*.*");

} // namespace

DocumentTabs::DocumentTabs(QWidget* window, DialogHooks& dialogs, const Settings& settings, std::string recoveryFolder)
    : m_window(window), m_dialogs(dialogs), m_settings(settings), m_keywords(std::make_unique<z80::Z80Keywords>()),
      m_recovery(std::make_unique<PageRecovery>(std::move(recoveryFolder)))
{
    m_recovery->onLog = [this](const std::string& message) {
        if (onLog)
            onLog(message);
    };
    m_pages = new PageTabs(window);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->setMinimumSize(400, 250);
    m_pages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pages, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (m_contextMenu != nullptr)
            m_contextMenu->popup(m_pages->mapToGlobal(pos));
    });
    // A tab's close button or a middle click closes that page as File > Close does.
    connect(m_pages, &PageTabs::tabCloseRequested, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(m_editors.size()))
            return;
        m_pages->setCurrentIndex(index);
        setCurrentEditor(editorAt(index));
        closePage();
    });
    connect(m_pages, &PageTabs::currentChanged, this, [this](int index) {
        if (index >= 0)
            selectPage(index);
    });

    for (std::size_t n = 0; n < m_recentActions.size(); ++n) {
        auto* recent = new QAction(window);
        recent->setObjectName(QStringLiteral("recentAction%1").arg(n + 1));
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, [this, n] { openRecent(static_cast<int>(n) + 1); });
        m_recentActions[n] = recent;
    }
}

DocumentTabs::~DocumentTabs() { deletePages(); }

// ---- Pages --------------------------------------------------------------------------------------

void DocumentTabs::newPage()
{
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages->addTab(sheet, QString());

    auto* editor = new view::EditorView(sheet);
    layout->addWidget(editor);
    editor->setFont(m_settings.shownEditorFont());
    editor->setPageColor(m_settings.pageColor());
    editor->setTabWidth(m_settings.tabWidth());
    editor->setLineNumbers(m_settings.lineNumbers());
    // The editor names its file on the tab of its own page.
    editor->onTabCaption = [this, sheet](view::EditorView*, const QString& caption) {
        const int index = m_pages->indexOf(sheet);
        if (index >= 0)
            m_pages->setTabText(index, caption);
    };
    // Only the current page names its file in the window's title.
    editor->onWindowCaption = [this](view::EditorView* from, const QString& caption) {
        if (from == m_currentEditor && onWindowTitle)
            onWindowTitle(caption);
    };
    editor->setOptions(document::EditorOption::FileNameInTab | document::EditorOption::FileNameInWindowTitle |
                       document::EditorOption::AutoGutterWidth);
    applySectionsOption(editor);
    editor->onWordInfo = [this](view::EditorView*, int, int, int, int, bool) {
        if (onWordInfo)
            onWordInfo();
    };
    m_recovery->pageAdded(editor);
    editor->onChange = [this](view::EditorView* sender, document::Changes changes) {
        if (sender == m_currentEditor)
            editorChanged(changes);
        else if (changes & document::Change::FileState)
            showTabName(sender); // saved before a build while another page is shown
        m_recovery->pageChanged(sender, changes);
    };
    editor->onCtrlClick = [this](view::EditorView* sender) {
        if (onCtrlClick)
            onCtrlClick(sender);
    };
    editor->onHoverText = [this](view::EditorView* sender, document::TextPos at) {
        return onHoverText ? onHoverText(sender, at) : std::string();
    };
    editor->onTextEdited = [this](view::EditorView* sender) {
        // Loading a file is no edit.
        if (onTextEdited && !m_loading)
            onTextEdited(sender);
    };
    editor->onLog = [this](QObject*, const std::string& text) {
        if (onLog)
            onLog(text);
    };
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& pos) {
        if (m_contextMenu != nullptr)
            m_contextMenu->popup(editor->mapToGlobal(pos));
    });
    z80::applyZ80Profile(*editor->syntaxProfile(), *m_keywords);

    m_editors.push_back(editor);
    m_pages->setCurrentWidget(sheet);
    setCurrentEditor(editor);
}

void DocumentTabs::newFile()
{
    newPage();
    m_currentEditor->lines()->appendLine(" ");
    // The blank line is how a new document starts, not an edit: closing the page untouched asks nothing.
    m_currentEditor->lines()->setModified(false);
}

void DocumentTabs::setCurrentEditor(view::EditorView* editor)
{
    m_currentEditor = editor;
    if (onWindowTitle)
        onWindowTitle(editor != nullptr ? view::EditorView::windowCaptionFor(editor->lines()->fileName()) : QString());
    if (editor == nullptr)
        return;
    editorChanged(document::kAllChanges);
    editor->setFocus();
}

void DocumentTabs::showEditor(view::EditorView* editor)
{
    const auto it = std::find(m_editors.begin(), m_editors.end(), editor);
    if (it == m_editors.end())
        return;
    m_pages->setCurrentIndex(static_cast<int>(it - m_editors.begin()));
    setCurrentEditor(editor);
}

void DocumentTabs::selectPage(int index)
{
    setCurrentEditor(index >= 0 && index < static_cast<int>(m_editors.size()) ? editorAt(index) : nullptr);
}

view::EditorView* DocumentTabs::editorAt(int index) const { return m_editors[static_cast<std::size_t>(index)]; }

bool DocumentTabs::anyModified() const
{
    return std::any_of(m_editors.begin(), m_editors.end(),
                       [](const view::EditorView* editor) { return editor->lines()->modified(); });
}

void DocumentTabs::editorChanged(document::Changes changes)
{
    if (m_currentEditor == nullptr)
        return;
    if (changes & document::Change::FileState)
        showTabName(m_currentEditor);
    if (onCurrentEditorChanged)
        onCurrentEditorChanged(changes);
}

void DocumentTabs::showTabName(view::EditorView* editor)
{
    const auto it = std::find(m_editors.begin(), m_editors.end(), editor);
    if (it == m_editors.end())
        return;
    // A modified document's tab shows a star before its name; '&' would otherwise mark a shortcut.
    const QString name = qt::nativeToQString(qt::extractFileName(editor->lines()->fileName()))
                             .replace(QLatin1Char('&'), QStringLiteral("&&"));
    m_pages->setTabText(static_cast<int>(it - m_editors.begin()),
                        editor->lines()->modified() ? QLatin1Char('*') + name : name);
}

void DocumentTabs::deletePages()
{
    m_currentEditor = nullptr;
    std::vector<view::EditorView*> editors;
    editors.swap(m_editors);
    for (view::EditorView* editor : editors) {
        m_recovery->pageClosed(editor);
        delete editor->parentWidget();
    }
}

// ---- Open and save ------------------------------------------------------------------------------

void DocumentTabs::enterProjectsFolder()
{
    std::filesystem::create_directories(m_settings.projectsFolder());
    std::filesystem::current_path(m_settings.projectsFolder());
    m_openDialogFolder = QDir::currentPath();
}

bool DocumentTabs::openFile(const std::string& fileName)
{
    enterProjectsFolder();
    std::string name = fileName;
    if (name.empty()) {
        // Beside the current document, where the next file of the same work most likely is.
        QString folder = m_openDialogFolder;
        if (m_currentEditor != nullptr && hasFile(*m_currentEditor))
            folder =
                qt::nativeToQString(std::filesystem::path(m_currentEditor->lines()->fileName()).parent_path().string());
        name = m_dialogs.openFile(m_window, folder, kOpenFilter, QStringLiteral(".asm"));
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
    if (onPageLoaded)
        onPageLoaded(m_currentEditor);
    return true;
}

void DocumentTabs::loadIntoPage(view::EditorView* editor, const std::string& fileName)
{
    document::LineStore* lines = editor->lines();
    m_loading = true;
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    lines->load(fileName);
    if (lines->lineCount() > 0 && !lines->line(lines->lineCount() - 1).empty()) {
        lines->appendLine("");
        // Not an edit of the user's: the document stays as loaded.
        lines->setModified(false);
    }
    applySectionsOption(editor);
    m_recovery->pageLoaded(editor, fileName);
}

void DocumentTabs::recoverPage(const RecoveryStore::Found& found)
{
    if (!found.record)
        return;
    const RecoveryRecord& record = *found.record;
    view::EditorView* editor = nullptr;
    if (!record.documentPath.empty()) {
        const auto open = std::find_if(m_editors.begin(), m_editors.end(), [&record](view::EditorView* e) {
            return e->lines()->fileName() == record.documentPath;
        });
        if (open != m_editors.end() && !(*open)->lines()->modified())
            editor = *open;
    }
    if (editor == nullptr)
        newPage();
    else
        setCurrentEditor(editor);
    editor = m_currentEditor;
    m_pages->setCurrentIndex(
        static_cast<int>(std::find(m_editors.begin(), m_editors.end(), editor) - m_editors.begin()));
    document::LineStore* lines = editor->lines();
    // The markers in the text give the folds back.
    std::istringstream text(record.text);
    lines->load(text);
    lines->setLoadedWithMarkers(record.fileKeepsMarkers);
    if (!record.documentPath.empty())
        lines->setFileName(record.documentPath);
    lines->setModified(true);
    applySectionsOption(editor);
    m_recovery->adopt(editor, found);
    editorChanged(document::kAllChanges);
}

bool DocumentTabs::saveDocument(view::EditorView& editor, const std::string& fileName)
{
    try {
        editor.lines()->save(fileName);
        return true;
    } catch (const std::exception& e) {
        // The user would otherwise believe the work saved. The message holds the file's name and the
        // system's reason, both in the local 8-bit encoding.
        const std::string message = e.what();
        if (onLog)
            onLog(message);
        m_dialogs.showMessage(m_window, qt::nativeToQString(message));
        return false;
    }
}

bool DocumentTabs::saveFile()
{
    if (m_currentEditor == nullptr)
        return false;
    // A page that has no file yet is named by the user: a file written silently into whatever folder
    // the process happens to run in would be lost to them.
    if (!hasFile(*m_currentEditor))
        return saveFileAs();
    return saveDocument(*m_currentEditor, m_currentEditor->lines()->fileName());
}

bool DocumentTabs::saveFileAs()
{
    if (m_currentEditor == nullptr)
        return false;
    std::string proposal = m_currentEditor->lines()->fileName();
    if (!hasFile(*m_currentEditor)) {
        // The dialog starts in the projects folder, where File > Open looks too.
        std::error_code ignored;
        std::filesystem::create_directories(m_settings.projectsFolder(), ignored);
        proposal = (std::filesystem::path(m_settings.projectsFolder()) / proposal).string();
    }
    const std::string name = m_dialogs.saveFile(m_window, proposal, kAsmFilter, QString());
    if (name.empty())
        return false;
    return saveDocument(*m_currentEditor, name);
}

bool DocumentTabs::hasFile(const view::EditorView& editor)
{
    // An untitled document carries a bare name until its first save gives it the file's full name.
    const document::LineStore* lines = editor.lines();
    return !lines->isNew() && lines->fileName().find('/') != std::string::npos;
}

bool DocumentTabs::saveAll()
{
    for (int i = static_cast<int>(m_editors.size()) - 1; i >= 0; --i) {
        // An untitled page that holds nothing of the user's has nothing to save: no dialog for it.
        const view::EditorView& editor = *m_editors[static_cast<std::size_t>(i)];
        if (!hasFile(editor) && !editor.lines()->modified())
            continue;
        m_pages->setCurrentIndex(i);
        setCurrentEditor(m_editors[static_cast<std::size_t>(i)]);
        if (!saveFile())
            return false;
    }
    return true;
}

void DocumentTabs::saveModifiedFiles()
{
    for (view::EditorView* editor : m_editors) {
        const document::LineStore* lines = editor->lines();
        if (editor == m_currentEditor || !lines->modified() || lines->isNew() ||
            lines->fileName().find('/') == std::string::npos)
            continue;
        saveDocument(*editor, lines->fileName());
    }
}

// ---- Sections in files --------------------------------------------------------------------------

void DocumentTabs::applyTabWidth()
{
    for (view::EditorView* editor : m_editors)
        editor->setTabWidth(m_settings.tabWidth());
}

void DocumentTabs::setSaveSectionsInFiles(bool on)
{
    m_saveSectionsInFiles = on;
    for (view::EditorView* editor : m_editors)
        applySectionsOption(editor);
}

void DocumentTabs::applySectionsOption(view::EditorView* editor)
{
    // A file that held markers keeps them whatever the switch says: saving must not lose its sections.
    const bool write = m_saveSectionsInFiles || editor->lines()->loadedWithMarkers();
    const document::EditorOptions options = editor->options();
    editor->setOptions(
        write ? (options | document::EditorOption::WriteMarkersOnSave)
              : document::EditorOptions(options).setFlag(document::EditorOption::WriteMarkersOnSave, false));
}

// ---- Closing ------------------------------------------------------------------------------------

bool DocumentTabs::saveOrDiscardCurrent()
{
    if (!m_currentEditor->lines()->modified())
        return true;
    const QString question = QCoreApplication::translate("kavro::app::DocumentTabs", "Save changes to %1?")
                                 .arg(qt::nativeToQString(m_currentEditor->lines()->fileName()));
    switch (m_dialogs.askYesNoCancel(m_window, question)) {
    case QMessageBox::Yes: return saveFile();
    case QMessageBox::No: return true;
    default: return false;
    }
}

bool DocumentTabs::closePage()
{
    if (m_currentEditor == nullptr || !saveOrDiscardCurrent())
        return false;
    const auto it = std::find(m_editors.begin(), m_editors.end(), m_currentEditor);
    const int index = static_cast<int>(it - m_editors.begin());
    QWidget* sheet = m_pages->widget(index);
    m_recovery->pageClosed(m_currentEditor);
    m_editors.erase(it);
    setCurrentEditor(nullptr);
    // Removing the page shows its neighbour, whose editor becomes current.
    m_pages->removeTab(index);
    delete sheet;
    return true;
}

bool DocumentTabs::closeAll() { return true; }

bool DocumentTabs::askToSaveModifiedPages()
{
    for (std::size_t i = 0; i < m_editors.size(); ++i) {
        if (!m_editors[i]->lines()->modified())
            continue;
        m_pages->setCurrentIndex(static_cast<int>(i));
        setCurrentEditor(m_editors[i]);
        // A save that fails keeps the window open; the error goes to the log like any other.
        try {
            if (!saveOrDiscardCurrent())
                return false;
        } catch (const std::exception& e) {
            if (onLog)
                onLog(e.what());
            return false;
        }
    }
    return true;
}

// ---- Recent and dropped files -------------------------------------------------------------------

Settings::RecentFiles DocumentTabs::recentFiles() const
{
    Settings::RecentFiles files;
    for (std::size_t n = 0; n < m_recentActions.size(); ++n)
        files[n] = m_recentActions[n]->text();
    return files;
}

void DocumentTabs::setRecentFiles(const Settings::RecentFiles& files)
{
    for (std::size_t n = 0; n < m_recentActions.size(); ++n) {
        m_recentActions[n]->setText(files[n]);
        m_recentActions[n]->setVisible(!files[n].isEmpty());
    }
}

void DocumentTabs::addRecent(std::string_view fileName)
{
    const QString name = qt::nativeToQString(std::string(fileName));
    for (const QAction* recent : m_recentActions)
        if (recent->text().compare(name, Qt::CaseInsensitive) == 0)
            return;
    for (std::size_t n = m_recentActions.size() - 1; n > 0; --n) {
        m_recentActions[n]->setText(m_recentActions[n - 1]->text());
        m_recentActions[n]->setVisible(m_recentActions[n - 1]->isVisible());
    }
    m_recentActions[0]->setText(name);
    m_recentActions[0]->setVisible(true);
}

void DocumentTabs::openRecent(int index)
{
    const QString caption = m_recentActions[static_cast<std::size_t>(index - 1)]->text();
    if (!caption.isEmpty())
        openFile(qt::qStringToNative(caption));
}

void DocumentTabs::dropFiles(const QStringList& files)
{
    // Only the first file of a drop, and only with one of the two extensions exactly as written.
    if (files.isEmpty() || files.front().isEmpty())
        return;
    const std::string name = qt::qStringToNative(files.front());
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    if (extension == ".asm" || extension == ".a80")
        openFile(name);
}

} // namespace kavro::app
