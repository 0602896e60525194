// The main window: menus and actions, status bar, settings, recent-file list, start-up and shut-down.
#pragma once

#include <QFont>
#include <QMainWindow>
#include <QMessageBox>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/text_search.h"
#include "app/settings.h"
#include "document/text_types.h"
#include "platform/program_folder.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QTextEdit;
namespace kavro::tools {
class AboutBox;
class BinHexDialog;
class PatternDialog;
class DebugWindow;
} // namespace kavro::tools
namespace kavro::toolchain {
class BuildRunner;
}
namespace kavro::view {
class EditorView;
class EditorView;
} // namespace kavro::view
namespace kavro::document {
class TextCursor;
}
namespace kavro::z80 {
class Z80Keywords;
}

namespace kavro::app {

class FindDialog;
class EmulatorSettingsDialog;
class PageTabs;

// The dialogs the main window runs, replaceable so that tests can answer them. File names are the file
// system's own (local 8-bit) names; an empty result means the dialog was cancelled.
struct DialogHooks {
    // Open dialog: caption, initial folder, filter ("Name (*.ext)|*.ext|..."), default extension.
    std::function<std::string(QWidget* parent, const QString& folder, const QString& filter,
                              const QString& defaultSuffix)>
        openFile;
    // Save dialog with overwrite prompt: proposed file name, filter, default extension.
    std::function<std::string(QWidget* parent, const std::string& fileName, const QString& filter,
                              const QString& defaultSuffix)>
        saveFile;
    // Warning with Yes, No and Cancel.
    std::function<QMessageBox::StandardButton(QWidget* parent, const QString& text)> askYesNoCancel;
    // A plain message box.
    std::function<void(QWidget* parent, const QString& text)> showMessage;
    // An input box; false when cancelled.
    std::function<bool(QWidget* parent, const QString& caption, const QString& prompt, QString& value)> inputQuery;
    std::function<bool(QWidget* parent, QFont& font)> chooseFont;
    std::function<bool(QWidget* parent, QColor& color)> chooseColor;
};

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // programFolder holds setup.ini; recentsFolder holds the second "setup.ini" with the recent-file list.
    // Both end in '/'. Construction runs FormCreate.
    explicit MainWindow(std::string programDir = platform::programFolder(),
                        std::string recentsDir = platform::userConfigFolder(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // Sets the enabled state of every action from the state of the current control; runs whenever the
    // application is idle.
    void updateActions();

    // The recent-file list: the captions of m_recentActions, newest first.
    Settings::RecentFiles recentFiles() const;
    void addRecent(std::string_view fileName);

    // Appends a message to the debug window's log. logLines keeps every message of the run, also those
    // that came before the log was switched on.
    void log(const std::string& text);
    const std::vector<std::string>& logLines() const { return m_logLines; }

    // Every exception that reaches the event loop, from any window.
    void logError(const std::string& message);
    // Panel 4 of the status bar shows the hint of whatever is under the mouse.
    void showHint(const QString& hint);

    // The settings as read at start and changed since.
    const Settings& settings() const { return m_settings; }

    // Documents. Page N of Pages holds control N of m_editors.
    void newPage();
    void setCurrentEditor(view::EditorView* memo);
    void selectPage(int index);
    view::EditorView* editorAt(int index) const;
    void showPage(int index);
    // True when a file was chosen or given. An empty name asks with the open dialog.
    bool openFile(const std::string& fileName);
    bool saveFile();
    bool saveFileAs();
    bool saveAll();
    bool closePage();
    bool closeAll();
    // Files dropped on the window from the desktop (local file names; remote ones are empty).
    void dropFiles(const QStringList& files);
    // Refreshes the status bar, the page caption and the actions after changes of the current control.
    void onEditorChanged(view::EditorView* sender, document::Changes items);
    void hideWordInfo();
    // Writes the current document, highlighted, as RTF.
    void exportRTF(const std::string& fileName);
    // The find dialog's find-next and closing.
    void findNext(const QString& text);
    void endFind();
    view::EditorView* currentEditor() const { return m_currentEditor; }
    const std::vector<view::EditorView*>& editors() const { return m_editors; }
    FindDialog* findDialog() const { return m_findDialog; }
    // F9 and the Run menu, with the message pane.
    toolchain::BuildRunner& buildRunner() { return *m_buildRunner; }
    TextSearch& search() { return m_search; }
    DialogHooks dialogs;
    // Runs once, right after the first idle moment has opened the first page: files named on the command
    // line open from here, behind that page.
    std::function<void()> firstIdleHook;

    // The commands of the menus, public so that tests and the shell's other parts can run them.
    void showFindDialog();
    void goToLine();
    void choosePageColor();
    void showAboutMessage();
    void exportSyntax();
    void importSyntax();
    void chooseFont();
    void exportRtf();

protected:
    // What the window needs to know about its current editor control.
    virtual bool hasCurrentControl() const;
    virtual bool currentSelectionEmpty() const;
    virtual bool currentCanUndo() const;
    virtual bool currentCanRedo() const;
    // True when some page's document has unsaved changes.
    virtual bool anyPageModified() const;
    virtual void focusCurrentControl();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Components, each with its field's name as object name, so that tests and style sheets find them.
    PageTabs* m_pages = nullptr;
    QStatusBar* m_statusBar = nullptr;
    std::array<QLabel*, 5> m_statusPanels{};
    EmulatorSettingsDialog* m_emulatorSettings = nullptr; // the external emulator settings
    QFrame* m_wordInfoPanel = nullptr;
    QLabel* m_wordInfoLabel = nullptr;
    QTextEdit* m_wordInfoText = nullptr;

    QMenu* m_fileMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_runMenu = nullptr;
    QMenu* m_setupMenu = nullptr;
    QMenu* m_pagesMenu = nullptr;    // tabs and editors
    QMenu* m_messagesMenu = nullptr; // the message pane

    // Actions.
    QAction* m_newAction = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_recentAction1 = nullptr;
    QAction* m_recentAction2 = nullptr;
    QAction* m_recentAction3 = nullptr;
    QAction* m_recentAction4 = nullptr;
    QAction* m_recentAction5 = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveAllAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_closeAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_cutAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_closeAllAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    QAction* m_selectToStartAction = nullptr;
    QAction* m_selectToLineEndAction = nullptr;
    QAction* m_deleteSelectionAction = nullptr;
    QAction* m_readOnlyAction = nullptr;
    QAction* m_closePageAction = nullptr;
    QAction* m_exportRtfAction = nullptr;
    QAction* m_exportSyntaxAction = nullptr;
    QAction* m_importSyntaxAction = nullptr;
    QAction* m_fontAction = nullptr;
    QAction* m_settingsAction = nullptr;
    QAction* m_browseAction = nullptr;
    QAction* m_topicAction = nullptr;
    QAction* m_openInvokeAction = nullptr;
    QAction* m_debugWindowAction = nullptr;
    QAction* m_aboutAction = nullptr;

    // Menu entries that are plain commands, not actions; never disabled.
    QAction* m_findAction = nullptr;
    QAction* m_goToLineAction = nullptr;
    QAction* m_binHexAction = nullptr;
    QAction* m_patternAction = nullptr;
    QAction* m_buildAction = nullptr;
    QAction* m_runSpeccyAction = nullptr;
    QAction* m_runOtherAction = nullptr;
    QAction* m_pageColorAction = nullptr;
    QAction* m_emulatorSettingsAction = nullptr;
    // A check entry: every page writes its sections into its file when saved.
    QAction* m_saveSectionsAction = nullptr;
    QAction* m_aboutMessageAction = nullptr;
    QAction* m_copyMessagesAction = nullptr;
    std::array<QAction*, 3> m_menuDividers{}; // the "|" items of the menu bar

    std::array<QAction*, 5> m_recentActions{};

    // The windows that exist hidden for the whole run, children of this one. The debug window is destroyed
    // after FormDestroy, so it still logs what goes wrong there before it writes its file.
    tools::DebugWindow* m_debugWindow = nullptr;
    tools::AboutBox* m_aboutBox = nullptr;
    tools::BinHexDialog* m_binHexDialog = nullptr;   // BIN->HEX
    tools::PatternDialog* m_patternDialog = nullptr; // 8x8 -> DB

    void createActions();
    void createMenus();
    void createLayout();
    QAction* makeAction(const char* name, const QString& caption, const QKeySequence& shortcut);
    // Gives every component its field's name as object name.
    void nameComponents();

    void loadSettings();
    void setRecentFiles(const Settings::RecentFiles& files);
    void onActivated();
    void onIdle();
    void onFirstIdle();
    bool closeAllPages();
    void shutDown();

    void createDialogs();
    // Runs an operation of the current control's range, when there is a current control.
    void onActiveRange(void (document::TextCursor::*operation)());
    // Asks about every modified page in turn before the window closes; false keeps it open.
    bool askToSaveModifiedPages();
    // Asks whether to save the modified current document: true when it was saved or may be dropped.
    bool saveOrDiscardActive();
    // The projects folder, created when missing and made the current directory.
    void enterProjectsFolder();
    // Loads a file into a page as opened: the empty last line it is given belongs to what was loaded.
    void loadIntoPage(view::EditorView* memo, const std::string& fileName);
    // Whether pages write section markers: the user's switch, kept in the user's configuration file, or
    // a file that held markers when it was loaded.
    void toggleSaveSectionsInFiles();
    void applySectionsOption(view::EditorView* memo);

    // Commands. The build, emulator and tool commands are hooked up here and filled in by the code that
    // owns those features.
    void newFile();
    void openFileDialog();
    void openRecent(int index);
    void saveCurrent();
    void saveAllPages();
    void saveCurrentAs();
    void closeFile();
    void undo();
    void redo();
    void copy();
    void cut();
    void paste();
    void selectAll();
    void selectToStart();
    void selectToLineEnd();
    void toggleReadOnly();
    void closePageCommand();
    void toggleDebugWindow();
    void showAbout();
    void showBinHexTool();
    void showPatternTool();
    void build();
    void runInSpeccy();
    void runInOtherEmulator();
    void showEmulatorSettings();

    std::unique_ptr<z80::Z80Keywords> m_keywords;
    std::vector<view::EditorView*> m_editors;
    view::EditorView* m_currentEditor = nullptr;
    FindDialog* m_findDialog = nullptr;
    TextSearch m_search;
    std::unique_ptr<toolchain::BuildRunner> m_buildRunner;
    // The folder the open dialog starts in.
    QString m_openDialogFolder;
    std::string m_programFolder;
    Settings m_settings;
    std::vector<std::string> m_logLines;
    bool m_idleDone = false;
};

} // namespace kavro::app
