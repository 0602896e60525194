// DocumentTabs: the documents of the main window, one page each: open, save, close, the current editor,
// the recent-file list and dropped files.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/recovery_store.h"
#include "app/settings.h"
#include "document/text_types.h"

class QAction;
class QMenu;
class QWidget;
namespace kavro::view {
class EditorView;
}
namespace kavro::z80 {
class Z80Keywords;
}

namespace kavro::app {

struct DialogHooks;
class PageRecovery;
class PageTabs;

// Page N of the page control holds editor N. The current editor is the one whose page is shown; every
// command of the window acts on it. Questions and failures are put to the user through the window's
// dialogs, with the window as their parent.
class DocumentTabs final : public QObject {
    Q_OBJECT

public:
    // window: the parent of the page control (for the window to lay out), of the recent-file entries and
    // of the dialogs. settings gives the font and colour of new pages and the projects folder; the
    // recovery files of modified pages go into recoveryFolder.
    DocumentTabs(QWidget* window, DialogHooks& dialogs, const Settings& settings, std::string recoveryFolder);
    ~DocumentTabs() override;

    PageTabs* pages() const { return m_pages; }
    // The menu that a right click on a page or its tab opens.
    void setContextMenu(QMenu* menu) { m_contextMenu = menu; }

    // What the pages tell the window: a message for the log (also of a failed save); the changes of the
    // current editor, all of them when an editor becomes current; the word information a page asks for.
    std::function<void(const std::string& message)> onLog;
    std::function<void(document::Changes changes)> onCurrentEditorChanged;
    std::function<void()> onWordInfo;
    // A Ctrl+click on a page's text (the caret stands there), and the tooltip of a page's text.
    std::function<void(view::EditorView* editor)> onCtrlClick;
    std::function<std::string(view::EditorView* editor, document::TextPos at)> onHoverText;
    // A file was loaded into a new page; a page's text changed (any page, not only the current one).
    std::function<void(view::EditorView* editor)> onPageLoaded;
    std::function<void(view::EditorView* editor)> onTextEdited;
    // The window's title follows the current page: the title that names its file, or an empty text when
    // no page is left.
    std::function<void(const QString& title)> onWindowTitle;

    view::EditorView* currentEditor() const { return m_currentEditor; }
    const std::vector<view::EditorView*>& editors() const { return m_editors; }
    view::EditorView* editorAt(int index) const;
    // True when some page's document has unsaved changes.
    bool anyModified() const;

    // A page with an empty untitled document, made current.
    void newPage();
    // File > New: a new page whose document holds one blank line.
    void newFile();
    // Makes the page's editor current; an index without a page leaves no editor current.
    void selectPage(int index);
    void setCurrentEditor(view::EditorView* editor);
    // Shows the editor's page and makes it current.
    void showEditor(view::EditorView* editor);

    // Opens the file in a page of its own, or shows the page that has it open already, and puts it on the
    // recent list. An empty name asks with the open dialog, which starts in the current document's folder
    // (in the projects folder when the document has no file yet). True when a file was chosen or given. Raises
    // the load's error when the file cannot be read, leaving an empty page.
    bool openFile(const std::string& fileName);
    // Saves the current document into its file; a document without a file yet (an untitled page) is saved
    // as with saveFileAs. False when there is no current editor, the dialog was cancelled or the file
    // could not be written.
    bool saveFile();
    // Asks for the name with the save dialog; for an untitled page it proposes the untitled name in the
    // projects folder.
    bool saveFileAs();
    // Saves every page, from the last to the first, but for untitled pages without changes; stops at the
    // first that is not saved.
    bool saveAll();
    // Before a build: saves every modified page that has a file of its own, except the current one
    // (which the build saves as File > Save does); untitled pages are left alone. A page that cannot be
    // written says why, as a save does.
    void saveModifiedFiles();
    // Closes the current page after asking about unsaved changes; the neighbour page becomes current.
    bool closePage();
    // Closing everything leaves the documents as they are and always succeeds.
    bool closeAll();
    // Asks about every modified page in turn before the window closes; false keeps it open.
    bool askToSaveModifiedPages();
    // Deletes every page and its editor, without asking; the window does this when it goes. Their recovery
    // files go with them: the user was asked about every modified page before.
    void deletePages();

    // The recovery files of the modified pages.
    PageRecovery& recovery() { return *m_recovery; }
    // Opens the text of a recovery file as a modified page, with its folds; a page that has the file open
    // unmodified takes the text instead. The file on disk is left as it is until the user saves.
    void recoverPage(const RecoveryStore::Found& found);

    // Files dropped on the window from the desktop (local file names; remote ones are empty).
    void dropFiles(const QStringList& files);

    // The recent-file list: the captions of the five entries of File > Recent Files, newest first; an
    // entry without a caption is hidden.
    const std::array<QAction*, Settings::kRecentFileCount>& recentActions() const { return m_recentActions; }
    Settings::RecentFiles recentFiles() const;
    void setRecentFiles(const Settings::RecentFiles& files);
    // Puts the name first, unless it is listed already in any letter case.
    void addRecent(std::string_view fileName);
    // Opens entry index, counted from 1.
    void openRecent(int index);

    // Pages write their sections into their files when the switch is on, or when the file held markers
    // when it was loaded.
    void setSaveSectionsInFiles(bool on);
    // Every page draws its tabs at the settings' tab width, as new pages do.
    void applyTabWidth();

    // The folder the open dialog starts in: the projects folder, once a file has been opened.
    const QString& openDialogFolder() const { return m_openDialogFolder; }

private:
    // Reports a change of an editor to the window; only the current editor's changes count.
    void editorChanged(document::Changes changes);
    // The page's tab: the file's name, with a star while modified.
    void showTabName(view::EditorView* editor);
    // Loads a file into a page as opened: the empty last line it is given belongs to what was loaded.
    void loadIntoPage(view::EditorView* editor, const std::string& fileName);
    void applySectionsOption(view::EditorView* editor);
    // True when the document has been saved or loaded: it has a file of its own to save into.
    static bool hasFile(const view::EditorView& editor);
    // Asks whether to save the modified current document: true when it was saved or may be dropped.
    bool saveOrDiscardCurrent();
    // Writes a document to its file; a failure is shown and logged, and the document stays modified.
    bool saveDocument(view::EditorView& editor, const std::string& fileName);
    // The projects folder, created when missing and made the current directory.
    void enterProjectsFolder();

    QWidget* m_window;
    DialogHooks& m_dialogs;
    const Settings& m_settings;
    PageTabs* m_pages = nullptr;
    QMenu* m_contextMenu = nullptr;
    std::array<QAction*, Settings::kRecentFileCount> m_recentActions{};
    std::unique_ptr<z80::Z80Keywords> m_keywords;
    std::unique_ptr<PageRecovery> m_recovery;
    std::vector<view::EditorView*> m_editors;
    view::EditorView* m_currentEditor = nullptr;
    QString m_openDialogFolder;
    bool m_saveSectionsInFiles = false;
    bool m_loading = false; // a file is being loaded into a page: its changes are no edits
};

} // namespace kavro::app
