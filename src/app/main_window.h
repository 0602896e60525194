// The main window: menus and actions, status bar, settings, recent-file list, start-up and shut-down.
#pragma once

#include <QFont>
#include <QMainWindow>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/colors.h"
#include "platform/program_folder.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTextEdit;

class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    // programFolder holds setup.ini; recentsFolder holds the second "setup.ini" with the recent-file list.
    // Both end in '/'. Construction runs FormCreate.
    explicit TFormMain(std::string programFolder = ProgramFolder(), std::string recentsFolder = UserConfigFolder(),
                       QWidget* parent = nullptr);
    ~TFormMain() override;

    // Sets the enabled state of every action from the state of the current control; runs whenever the
    // application is idle.
    void UpdateActions();

    // The recent-file list: the captions of FRecentActions, newest first. File names are CP1251 text.
    void LoadRecents();
    void SaveRecents();
    void AddRecent(std::string_view fileName);

    // Appends an exception message to the log.
    void MemoLog(const std::string& text);
    const std::vector<std::string>& LogLines() const { return FLogLines; }

    // Every exception that reaches the event loop, from any window.
    void EventsException(const std::string& message);
    // Panel 4 of the status bar shows the hint of whatever is under the mouse.
    void EventsHint(const QString& hint);

    std::string SetupFileName() const { return FProgramFolder + "setup.ini"; }
    std::string RecentsFileName() const { return FRecentsFolder + "setup.ini"; }

    // Components.
    QTabWidget* Pages = nullptr;
    QTextEdit* mmo1 = nullptr; // the message pane
    QStatusBar* Status = nullptr;
    std::array<QLabel*, 5> StatusPanels{};
    QFrame* PanelWordInfo = nullptr;
    QLabel* LabelWordInfo = nullptr;
    QTextEdit* MemoWInfo = nullptr;

    QMenu* File1 = nullptr;
    QMenu* RecentFiles1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* Tools1 = nullptr;
    QMenu* Run1 = nullptr;
    QMenu* Setup1 = nullptr;
    QMenu* PopupPages = nullptr;    // tabs and editors
    QMenu* PopupMessages = nullptr; // the message pane

    // Actions.
    QAction* ActFileNew = nullptr;
    QAction* ActFileOpen = nullptr;
    QAction* ActRecent1 = nullptr;
    QAction* ActRecent2 = nullptr;
    QAction* ActRecent3 = nullptr;
    QAction* ActRecent4 = nullptr;
    QAction* ActRecent5 = nullptr;
    QAction* ActFileSave = nullptr;
    QAction* ActSaveAll = nullptr;
    QAction* ActFileSaveAs = nullptr;
    QAction* ActFileClose = nullptr;
    QAction* ActExit = nullptr;
    QAction* ActUndo = nullptr;
    QAction* ActCopy = nullptr;
    QAction* ActCut = nullptr;
    QAction* ActPaste = nullptr;
    QAction* ActCloseAll = nullptr;
    QAction* ActSelAll = nullptr;
    QAction* ActSelStart = nullptr;
    QAction* ActSelEnd = nullptr;
    QAction* ActSelDelete = nullptr;
    QAction* ActReadOnly = nullptr;
    QAction* ActClosePage = nullptr;
    QAction* ActExportRTF = nullptr;
    QAction* ActSyntaxExport = nullptr;
    QAction* ActSyntaxImport = nullptr;
    QAction* ActFont = nullptr;
    QAction* ActSettings = nullptr;
    QAction* ActBrowse = nullptr;
    QAction* ActTopic = nullptr;
    QAction* ActOpenInvoke = nullptr;
    QAction* ActDebugWindow = nullptr;
    QAction* ActAbout = nullptr;

    // Menu entries that are plain commands, not actions; never disabled.
    QAction* Find1 = nullptr;
    QAction* GOTOLINE1 = nullptr;
    QAction* InsertBINHEX1 = nullptr;
    QAction* N8x8DB1 = nullptr;
    QAction* Compile1 = nullptr;
    QAction* Speccy1 = nullptr;
    QAction* other1 = nullptr;
    QAction* Pagecolor1 = nullptr;
    QAction* ExternalEmulator1 = nullptr;
    QAction* Gotomysite1 = nullptr;
    QAction* COPY3 = nullptr;
    std::array<QAction*, 3> Dividers{}; // the "|" items of the menu bar

    std::array<QAction*, 5> FRecentActions{};

    // Settings read at start and never re-read: the other emulator's menu caption, program and snapshot
    // extension (CP1251 text).
    std::string OtherEmulName;
    std::string OtherEmulPath;
    std::string OtherEmulFileEx;
    // The font and background colour that new editor controls get, as the font and colour dialogs left them.
    QFont FontDialogFont;
    TColor ColorDialogColor = clWindow;

protected:
    // What the window needs to know about its editor controls. Without pages there is no current control.
    virtual bool HasCurrentControl() const { return false; }
    virtual bool CurrentSelectionEmpty() const { return true; }
    virtual bool CurrentCanUndo() const { return false; }
    // True when some page's document has unsaved changes.
    virtual bool AnyPageModified() const { return false; }
    virtual void FocusCurrentControl() {}

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateLayout();
    QAction* MakeAction(const char* name, const QString& caption, const QKeySequence& shortcut);

    void FormCreate();
    void FormActivate();
    void ApplicationIdle();
    void EventsIdle();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();

    // Commands. The document, build, emulator and tool commands are hooked up here and filled in by the
    // code that owns those features.
    bool CloseAll();
    void NewPage();
    void ActFileNewExecute();
    void ActFileOpenExecute();
    void ActRecentExecute(int index);
    void ActFileSaveExecute();
    void ActSaveAllExecute();
    void ActFileSaveAsExecute();
    void ActFileCloseExecute();
    void ActUndoExecute();
    void ActCopyExecute();
    void ActCutExecute();
    void ActPasteExecute();
    void ActSelAllExecute();
    void ActSelStartExecute();
    void ActSelEndExecute();
    void ActReadOnlyExecute();
    void ActClosePageExecute();
    void ActExportRTFExecute();
    void ActSyntaxExportExecute();
    void ActSyntaxImportExecute();
    void ActFontExecute();
    void ActDebugWindowExecute();
    void ActAboutExecute();
    void Find1Click();
    void GOTOLINE1Click();
    void InsertBINHEX1Click();
    void N8x8DB1Click();
    void Compile1Click();
    void Speccy1Click();
    void otherClick();
    void Pagecolor1Click();
    void ExternalEmulator1Click();
    void Gotomysite1Click();
    void COPY3Click();

    std::string FProgramFolder;
    std::string FRecentsFolder;
    std::vector<std::string> FLogLines;
    bool FIdleDone = false;
};
