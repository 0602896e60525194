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

#include "app/text_search.h"
#include "editor/model/types.h"
#include "platform/colors.h"
#include "platform/program_folder.h"
#include "platform/settings_location.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QTextEdit;
class TAboutBox;
class TFindDialog;
class TForm1;
class TForm2;
class TFormDebug;
class TForm3;
class TMessagePane;
class TReadThread;
class TShellProcess;
class TPageControl;
class TRIDidariRevo;
class TLXCustomSyntaxMemo;
class TLXSynMemoRange;
class TZ80Keywords;

// The dialogs the main window runs, replaceable so that tests can answer them. File names are the file
// system's own (local 8-bit) names; an empty result means the dialog was cancelled.
struct TMainDialogs {
    // Open dialog: caption, initial folder, filter ("Name (*.ext)|*.ext|..."), default extension.
    std::function<std::string(QWidget* parent, const QString& folder, const QString& filter,
                              const QString& defaultSuffix)>
        OpenFile;
    // Save dialog with overwrite prompt: proposed file name, filter, default extension.
    std::function<std::string(QWidget* parent, const std::string& fileName, const QString& filter,
                              const QString& defaultSuffix)>
        SaveFile;
    // Warning with Yes, No and Cancel.
    std::function<QMessageBox::StandardButton(QWidget* parent, const QString& text)> AskYesNoCancel;
    // A plain message box.
    std::function<void(QWidget* parent, const QString& text)> ShowMessage;
    // An input box; false when cancelled.
    std::function<bool(QWidget* parent, const QString& caption, const QString& prompt, QString& value)> InputQuery;
    std::function<bool(QWidget* parent, QFont& font)> ChooseFont;
    std::function<bool(QWidget* parent, QColor& color)> ChooseColor;
};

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

    // Appends a message to the debug window's log. LogLines keeps every message of the run, also those
    // that came before the log was switched on.
    void MemoLog(const std::string& text);
    const std::vector<std::string>& LogLines() const { return FLogLines; }

    // Every exception that reaches the event loop, from any window.
    void EventsException(const std::string& message);
    // Panel 4 of the status bar shows the hint of whatever is under the mouse.
    void EventsHint(const QString& hint);

    // setup.ini lives in the program folder, or with the user when the program folder cannot take it.
    std::string SetupFileName() const { return FSetupFolder + "setup.ini"; }
    std::string RecentsFileName() const { return FRecentsFolder + "setup.ini"; }

    // Documents. Page N of Pages holds control N of FMemos.
    void NewPage();
    void SetActiveMemo(TRIDidariRevo* memo);
    void SelectMemo(int index);
    TRIDidariRevo* MemoAt(int index) const;
    void PageShow(int index);
    // True when a file was chosen or given. An empty name asks with the open dialog.
    bool OpenFile(const std::string& fileName);
    bool SaveFile();
    bool SaveFileAs();
    bool SaveAll();
    bool ClosePage();
    bool CloseAll();
    // Files dropped on the window from the desktop (local file names; remote ones are empty).
    void DropFiles(const QStringList& files);
    // Refreshes the status bar, the page caption and the actions after changes of the current control.
    void MemoChange(TLXCustomSyntaxMemo* sender, TChangedItems items);
    void MemoWordInfo();
    // Writes the current document, highlighted, as RTF.
    void ExportRTF(const std::string& fileName);
    // The find dialog's find-next and closing.
    void dlgFind1Find(const QString& text);
    void dlgFind1Close();
    TRIDidariRevo* ActiveMemo() const { return FActiveMemo; }
    const std::vector<TRIDidariRevo*>& Memos() const { return FMemos; }
    TFindDialog* FindDialog() const { return dlgFind1; }
    // Shows one chunk of the shell's output in the message pane and puts the current control on the first
    // line the assembler reported; runs on the main thread for the reader thread.
    void ShowOutput(std::string_view chunk);
    TTextSearch& Search() { return FSearch; }
    TMainDialogs Dialogs;
    // Runs once, right after the first idle moment has opened the first page: files named on the command
    // line open from here, behind that page.
    std::function<void()> OnFirstIdle;

    // Settings read at start: the other emulator's menu caption, program and snapshot extension (CP1251
    // text), and the font and background colour that new editor controls get.
    const std::string& OtherEmulName() const { return FOtherEmulName; }
    const std::string& OtherEmulPath() const { return FOtherEmulPath; }
    const std::string& OtherEmulFileEx() const { return FOtherEmulFileEx; }
    const QFont& FontDialogFont() const { return FFontDialogFont; }
    TColor ColorDialogColor() const { return FColorDialogColor; }

    // The commands of the menus, public so that tests and the shell's other parts can run them.
    void Find1Click();
    void GOTOLINE1Click();
    void Pagecolor1Click();
    void Gotomysite1Click();
    void ActSyntaxExportExecute();
    void ActSyntaxImportExecute();
    void ActFontExecute();
    void ActExportRTFExecute();

protected:
    // What the window needs to know about its current editor control.
    virtual bool HasCurrentControl() const;
    virtual bool CurrentSelectionEmpty() const;
    virtual bool CurrentCanUndo() const;
    virtual bool CurrentCanRedo() const;
    // True when some page's document has unsaved changes.
    virtual bool AnyPageModified() const;
    virtual void FocusCurrentControl();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Components, each with its field's name as object name, so that tests and style sheets find them.
    TPageControl* Pages = nullptr;
    // The message pane. Coloured plain text: unlike a full rich-text view it lays out only the lines in
    // sight, so a build that prints 100,000 lines shows at once.
    QPlainTextEdit* mmo1 = nullptr;
    QStatusBar* Status = nullptr;
    std::array<QLabel*, 5> StatusPanels{};
    TForm3* Form3 = nullptr; // the external emulator settings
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
    QAction* ActRedo = nullptr;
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
    // A check entry: every page writes its sections into its file when saved.
    QAction* SaveSectionsInFiles1 = nullptr;
    QAction* Gotomysite1 = nullptr;
    QAction* COPY3 = nullptr;
    std::array<QAction*, 3> Dividers{}; // the "|" items of the menu bar

    std::array<QAction*, 5> FRecentActions{};

    // The windows that exist hidden for the whole run, children of this one. The debug window is destroyed
    // after FormDestroy, so it still logs what goes wrong there before it writes its file.
    TFormDebug* FormDebug = nullptr;
    TAboutBox* AboutBox = nullptr;
    TForm1* Form1 = nullptr; // BIN->HEX
    TForm2* Form2 = nullptr; // 8x8 -> DB

    // Settings read at start and never re-read: the other emulator's menu caption, program and snapshot
    // extension (CP1251 text).
    std::string FOtherEmulName;
    std::string FOtherEmulPath;
    std::string FOtherEmulFileEx;
    // The font and background colour that new editor controls get, as the font and colour dialogs left them.
    QFont FFontDialogFont;
    TColor FColorDialogColor = clWindow;

    void CreateActions();
    void CreateMenus();
    void CreateLayout();
    QAction* MakeAction(const char* name, const QString& caption, const QKeySequence& shortcut);
    // Gives every component its field's name as object name.
    void NameComponents();

    void FormCreate();
    void FormActivate();
    void ApplicationIdle();
    void EventsIdle();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();

    void CreateDialogs();
    // Runs an operation of the current control's range, when there is a current control.
    void OnActiveRange(void (TLXSynMemoRange::*operation)());
    // Asks about every modified page in turn before the window closes; false keeps it open.
    bool AskToSaveModifiedPages();
    // Asks whether to save the modified current document: true when it was saved or may be dropped.
    bool SaveOrDiscardActive();
    // The projects folder, created when missing and made the current directory.
    void EnterProjectsFolder();
    // The persistent command shell with its reader thread, from start-up to shut-down.
    void StartShell();
    void StopShell();
    // Moves the snapshot of the current document beside it and starts the emulator on it.
    void RunEmulator(const std::string& extension, const std::string& emulator);
    // Loads a file into a page as opened: the empty last line it is given belongs to what was loaded.
    void LoadIntoPage(TRIDidariRevo* memo, const std::string& fileName);
    // Whether pages write section markers: the user's switch, kept in the user's configuration file, or
    // a file that held markers when it was loaded.
    void LoadSectionsOption();
    void SaveSectionsInFiles1Click();
    void ApplySectionsOption(TRIDidariRevo* memo);

    // Commands. The build, emulator and tool commands are hooked up here and filled in by the code that
    // owns those features.
    void ActFileNewExecute();
    void ActFileOpenExecute();
    void ActRecentExecute(int index);
    void ActFileSaveExecute();
    void ActSaveAllExecute();
    void ActFileSaveAsExecute();
    void ActFileCloseExecute();
    void ActUndoExecute();
    void ActRedoExecute();
    void ActCopyExecute();
    void ActCutExecute();
    void ActPasteExecute();
    void ActSelAllExecute();
    void ActSelStartExecute();
    void ActSelEndExecute();
    void ActReadOnlyExecute();
    void ActClosePageExecute();
    void ActDebugWindowExecute();
    void ActAboutExecute();
    void InsertBINHEX1Click();
    void N8x8DB1Click();
    void Compile1Click();
    void Speccy1Click();
    void otherClick();
    void ExternalEmulator1Click();
    void COPY3Click();

    std::unique_ptr<TZ80Keywords> FKeywords;
    std::vector<TRIDidariRevo*> FMemos;
    TRIDidariRevo* FActiveMemo = nullptr;
    TFindDialog* dlgFind1 = nullptr;
    TTextSearch FSearch;
    std::unique_ptr<TMessagePane> FMessagePane;
    std::unique_ptr<TShellProcess> FShellProcess;
    std::unique_ptr<TReadThread> FReadThread;
    // The folder the open dialog starts in.
    QString FOpenDialogFolder;
    std::string FProgramFolder;
    std::string FRecentsFolder;
    // Where setup.ini and the log go, and the folder that File > Open creates and starts in.
    std::string FSetupFolder;
    std::string FProjectsFolder;
    std::vector<std::string> FLogLines;
    bool FIdleDone = false;
};
