// MainWindow: the main window: menus and actions, the status bar, the word-info panel and the window's own
// commands; the documents, the build and the settings are its parts.
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/recovery_store.h"
#include "app/core/text_search.h"
#include "app/dialog_hooks.h"
#include "app/settings.h"
#include "document/text_types.h"
#include "platform/program_folder.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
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
class Checker;
struct CheckResult;
} // namespace kavro::toolchain
namespace kavro::view {
class EditorView;
}
namespace kavro::document {
class TextCursor;
}

namespace kavro::app {

class CodeNavigator;
class DocumentTabs;
class EmulatorSettingsDialog;
class FindDialog;

// Commands of the menus go to the part they concern: File to the documents, Compile and Run to the build,
// Edit to the current editor; the rest are the window's own. Every component carries its field's name
// without "m_" as object name, so that tests and style sheets find it.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // programFolder holds the assembler, the default emulator and, when it can be written, setup.ini;
    // userFolder is the user's configuration folder, with the user's own setup.ini. Both end in '/'.
    // recoveryFolder keeps the recovery files of unsaved pages. The settings are read here; a value that
    // cannot be read is logged, and the window opens with what was read before it.
    explicit MainWindow(std::string programFolder = platform::programFolder(),
                        std::string userFolder = platform::userConfigFolder(),
                        std::string recoveryFolder = RecoveryStore::defaultFolder(), QWidget* parent = nullptr);
    // Deletes the pages, writes the recent list and stops the build's shell.
    ~MainWindow() override;

    DocumentTabs& documents() { return *m_documents; }
    toolchain::BuildRunner& buildRunner() { return *m_buildRunner; }
    toolchain::Checker& checker() { return *m_checker; }
    CodeNavigator& navigator() { return *m_navigator; }
    // The pages above, the message pane below; its handle sets the pane's height.
    QSplitter* splitter() const { return m_splitter; }
    // The settings as read at start and changed since.
    const Settings& settings() const { return m_settings; }

    // Sets the enabled state of every action from the state of the current editor; runs whenever the
    // application is idle.
    void updateActions();

    // Appends a message to the debug window's log. logLines keeps every message of the run, also those
    // that came before the log was switched on.
    void log(const std::string& text);
    const std::vector<std::string>& logLines() const { return m_logLines; }
    // Every exception that reaches the event loop, from any window.
    void logError(const std::string& message);
    // Panel 4 of the status bar shows the hint of whatever is under the mouse.
    void showHint(const QString& hint);

    DialogHooks dialogs;
    // Runs once, right after the first idle moment has opened the first page: files named on the command
    // line open from here, behind that page.
    std::function<void()> firstIdleHook;

    // The window's own commands, public so that tests can run them.
    void showFindDialog();
    // The find dialog's find-next and closing.
    void findNext(const QString& text);
    void endFind();
    // F3 and Shift+F3: the next and the previous match of the last text searched for.
    void findNextAgain();
    void findPreviousAgain();
    // Edit > Replace: the replace dialog, its Replace (the selected match, then the next is selected) and
    // its Replace All (every match, as one undo step).
    void showReplaceDialog();
    void replaceNext(const QString& text, const QString& replacement);
    void replaceAll(const QString& text, const QString& replacement);
    FindDialog* findDialog() const { return m_findDialog; }
    FindDialog* replaceDialog() const { return m_replaceDialog; }
    TextSearch& search() { return m_search; }
    void goToLine();
    void choosePageColor();
    void chooseFont();
    void exportSyntax();
    void importSyntax();
    // Asks for a file name and writes the current document, highlighted, as RTF.
    void exportRtf();
    void exportRtfTo(const std::string& fileName);
    void showAboutMessage();
    // The recovery files that copies of the editor which are gone left behind, offered at start once the
    // first page is open: Recover opens them as modified pages, Discard removes them.
    void offerRecovery();

    // Shows line (from 1) of the file in its page, opening the file as File > Open does when no page has
    // it; a file that cannot be opened is named in the status bar.
    void showFileLine(const std::string& fileName, std::int32_t line);
    // The text of the status bar's last panel.
    QString hint() const;

protected:
    // What the window needs to know about its current editor.
    virtual bool hasCurrentControl() const;
    virtual bool currentSelectionEmpty() const;
    virtual bool currentCanUndo() const;
    virtual bool currentCanRedo() const;
    // True when some page's document has unsaved changes.
    virtual bool anyPageModified() const;
    virtual void focusCurrentControl();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createActions();
    void createMenus();
    // The pages over the message pane, the word-info panel and the status bar; the build runs its
    // assembler and emulator from programFolder.
    void createLayout(std::string programFolder);
    void createDialogs();
    QAction* makeAction(const char* name, const QString& caption, const QKeySequence& shortcut);
    // Gives the menus and the entries made by them their field's name as object name.
    void nameComponents();

    void loadSettings();
    // Run > in Other shows the configured emulator's name, and is hidden while none is configured.
    void showOtherEmulator();
    void onActivated();
    void onIdle();
    void onFirstIdle();
    // The status bar, the undo and read-only entries and the debug window follow the current editor.
    void showEditorState(document::Changes changes);
    void hideWordInfo();
    void showSearchDialog(FindDialog* dialog);
    // Selects the next (or previous) match, or says that there is none.
    bool findAndSelect(const QString& text, bool backwards);

    // Commands on the current editor and the switches of the menus.
    // Runs an operation of the current editor's cursor, when there is a current editor.
    void onCurrentCursor(void (document::TextCursor::*operation)());
    void undo();
    void redo();
    void copy();
    void cut();
    void paste();
    void selectAll();
    void selectToStart();
    void selectToLineEnd();
    void toggleReadOnly();
    void toggleSaveSectionsInFiles();
    // Setup > Tab width: kept in the user's setup.ini and applied to every page.
    void setTabWidth(int width);
    void showTabWidth();
    void toggleKeepRecoveryFiles();
    void toggleDebugWindow();
    void showAbout();
    void showBinHexTool();
    void showPatternTool();
    void showEmulatorSettings();
    void build();
    void runInSpeccy();
    void runInOtherEmulator();
    void toggleCheckAsYouType();
    void toggleLineNumbers();
    void toggleWriteListing();
    // The message pane's height, the pages taking the rest.
    void setPaneHeight(int height);

    // Marks of errors and warnings in the gutters: the last build's on every page that shows one of its
    // files, a check's on the pages it read.
    void applyBuildMarks();
    void applyBuildMarks(view::EditorView* editor);
    void applyCheck(const std::string& fileName, const toolchain::CheckResult& result);
    void textEdited(view::EditorView* editor);
    // The page whose document is the file, or null.
    view::EditorView* editorOfFile(const std::string& fileName) const;
    // The status bar shows the message of the error or warning on the caret's line.
    void showMarkUnderCaret();
    // The T-states panel follows the caret, the selection and the checks.
    void showTiming();

    Settings m_settings;
    std::unique_ptr<DocumentTabs> m_documents;
    std::unique_ptr<toolchain::BuildRunner> m_buildRunner;
    std::unique_ptr<toolchain::Checker> m_checker;
    CodeNavigator* m_navigator = nullptr;
    QSplitter* m_splitter = nullptr;
    int m_paneHeight = 100;       // as the settings gave it or the user dragged it
    bool m_hintShowsMark = false; // the last status panel shows the message of a mark, not a hint

    QStatusBar* m_statusBar = nullptr;
    std::array<QLabel*, 5> m_statusPanels{};
    QLabel* m_timingPanel = nullptr;
    // Floats over the pages; shown and filled by the word information of the Z80 profile.
    QFrame* m_wordInfoPanel = nullptr;
    QLabel* m_wordInfoLabel = nullptr;
    QTextEdit* m_wordInfoText = nullptr;

    QMenu* m_fileMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_runMenu = nullptr;
    QMenu* m_setupMenu = nullptr;
    QMenu* m_tabWidthMenu = nullptr;
    QMenu* m_pagesMenu = nullptr;    // tabs and editors
    QMenu* m_messagesMenu = nullptr; // the message pane

    // Actions: their enabled state follows the current editor.
    QAction* m_newAction = nullptr;
    QAction* m_openAction = nullptr;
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
    QAction* m_findNextAction = nullptr;
    QAction* m_findPreviousAction = nullptr;
    QAction* m_replaceAction = nullptr;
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
    // A check entry: pages are assembled in the background as the user types.
    QAction* m_checkAsYouTypeAction = nullptr;
    QAction* m_lineNumbersAction = nullptr;
    QAction* m_writeListingAction = nullptr;
    QAction* m_goToDefinitionAction = nullptr;
    QAction* m_goBackAction = nullptr;
    QAction* m_symbolListAction = nullptr;
    // F8 and Shift+F8, from anywhere in the window.
    QAction* m_nextDiagnosticAction = nullptr;
    QAction* m_previousDiagnosticAction = nullptr;
    // A check entry: modified pages are kept in recovery files until they are saved or closed.
    QAction* m_keepRecoveryAction = nullptr;
    QAction* m_aboutMessageAction = nullptr;
    QAction* m_copyMessagesAction = nullptr;
    std::array<QAction*, 3> m_menuDividers{}; // the "|" items of the menu bar

    // The windows that exist hidden for the whole run, children of this one. The debug window is destroyed
    // after the window's own destructor has run, so it still logs what goes wrong there before it writes
    // its file.
    tools::DebugWindow* m_debugWindow = nullptr;
    tools::AboutBox* m_aboutBox = nullptr;
    tools::BinHexDialog* m_binHexDialog = nullptr;   // BIN->HEX
    tools::PatternDialog* m_patternDialog = nullptr; // 8x8 -> DB
    EmulatorSettingsDialog* m_emulatorSettings = nullptr;
    FindDialog* m_findDialog = nullptr;
    FindDialog* m_replaceDialog = nullptr;

    TextSearch m_search;
    // The text of the last search, which F3 and Shift+F3 look for.
    QString m_lastFindText;
    std::vector<std::string> m_logLines;
    bool m_idleDone = false;
};

} // namespace kavro::app
