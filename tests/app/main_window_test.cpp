// Tests of the main window: start-up from setup.ini, shut-down, recent files, menus and action states.
#include "app/document_tabs.h"
#include "app/main_window.h"
#include "app/main_window_parts.h"
#include "app/page_tabs.h"
#include "app/temp_program_folder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

// Declared in the global namespace next to QString, so GoogleTest's value printer finds it by
// argument-dependent lookup and a failed comparison of Qt strings prints the quoted text instead
// of raw bytes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace kavro::app {

// Readable failure messages for Qt strings.

namespace {

// A main window whose current control is described by plain fields.
class FakeFormMain : public MainWindow {
public:
    using MainWindow::MainWindow;
    // Each flag stands for one query that the overrides below answer; a test sets the flags and
    // then calls updateActions() or lets the event loop run, so the window reads the new state.
    bool open = false;
    bool selectionEmpty = true;
    bool canUndo = false;
    bool canRedo = false;
    bool modified = false;

protected:
    // Each override returns its flag unchanged, so the enabled states depend only on what the test
    // set, not on any real editor page.
    bool hasCurrentControl() const override { return open; }
    bool currentSelectionEmpty() const override { return selectionEmpty; }
    bool currentCanUndo() const override { return canUndo; }
    bool currentCanRedo() const override { return canRedo; }
    bool anyPageModified() const override { return modified; }
};

// Stands in for an editor control: takes the focus and records the keys that reach it.
class KeySink : public QWidget {
public:
    // Strong focus lets setFocus() give this widget the keyboard, so key events from QTest reach
    // it and not the window.
    KeySink() { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QTest::keyClick with modifiers also sends presses for Ctrl, Alt and Shift. Dropping
        // those leaves only the main keys, so the Delete check compares against a single entry.
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Alt && event->key() != Qt::Key_Shift)
            keys.push_back(event->key());
    }
};

// Left, top, width and height as one value, so a geometry check is one comparison with one
// readable failure.
std::array<int, 4> bounds(const QWidget& w) { return {w.x(), w.y(), w.width(), w.height()}; }

// Captions of a menu's entries; "-" for a separator.
QStringList captions(const QList<QAction*>& actions)
{
    // Separators become "-" so a menu's layout can be checked as one string list; every other
    // entry contributes its text, even when it is hidden or empty.
    QStringList captions;
    for (const QAction* action : actions)
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

// Skips hidden actions, which is how empty recent-file slots stay out of the menu.
QStringList visibleCaptions(const QMenu* menu)
{
    QStringList captions;
    for (const QAction* action : menu->actions())
        if (action->isVisible())
            captions << action->text();
    return captions;
}

// Runs a real event loop for the given time, so timers and the window's idle-time refresh can run
// before the test checks anything.
void runEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this, closing a form in a test would quit the application and stop the rest of
        // the suite.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // Clearing the clipboard first means the paste action's enabled state and the copy checks
        // do not depend on an earlier test or on the desktop.
        QGuiApplication::clipboard()->clear();
    }

    // Creates missing parent folders, and writes in binary mode so the "\r\n" line ends reach the
    // file exactly as given.
    static void writeFile(const std::string& fileName, const std::string& content)
    {
        std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
        std::ofstream(fileName, std::ios::binary) << content;
    }
    // Reads in binary mode so the line ends are compared byte for byte with the expected text.
    static std::string readFile(const std::string& fileName)
    {
        std::ifstream file(fileName, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // Both files are named setup.ini but live in different folders: one holds the settings, the
    // other the recent list.
    std::string setupIni() const { return m_programFolder + "setup.ini"; }
    std::string recentsIni() const { return m_recentsFolder + "setup.ini"; }

    // The configuration folder is left missing on purpose: saving the recent list has to create it.
    TempProgramFolder m_folders{"kavro-main"};
    // These references are declared after m_folders, so they bind to members of an object that is
    // already constructed.
    const std::string& m_root = m_folders.root;
    const std::string& m_programFolder = m_folders.programFolder;
    const std::string& m_recentsFolder = m_folders.recentsFolder;
};

// Covers a start with no settings file: built-in defaults, nothing written at start-up, settings
// written on close, and the recent list written only on destruction.
TEST_F(MainWindowTest, FirstStartUsesDefaultsAndCloseWritesTheSettingsInOrder)
{
    {
        MainWindow form(m_programFolder, m_recentsFolder);
        form.show();
        // The default geometry is left 100, top 50, 700 by 500.
        EXPECT_EQ(bounds(form), (std::array{100, 50, 700, 500}));
        EXPECT_EQ(part<QPlainTextEdit>(form, "messagePane")->height(), 100);
        EXPECT_EQ(part<QAction>(form, "runOtherAction")->text(), "");
        EXPECT_EQ(form.settings().otherEmulator().extension, ".sna");
        EXPECT_EQ(form.settings().pageColor(), platform::colors::kWindow);
        EXPECT_EQ(form.settings().editorFont().family(), "Courier New");
        EXPECT_EQ(form.settings().editorFont().pointSize(), 10);
        EXPECT_TRUE(form.acceptDrops());
        EXPECT_TRUE(visibleCaptions(part<QMenu>(form, "recentMenu")).isEmpty());
        EXPECT_TRUE(form.logLines().empty());
        // Start-up only reads, so a first start leaves no settings file behind.
        EXPECT_FALSE(std::filesystem::exists(setupIni()));

        // The sections come out in the order CMD, PageColor, Font, Window. Within Window the keys
        // come in the order they are written, Height first and Left last, because the file did not
        // exist before.
        EXPECT_TRUE(form.close());
        EXPECT_EQ(readFile(setupIni()),
                  "[CMD]\r\nHeight=100\r\n"
                  "[PageColor]\r\nColor=clWindow\r\n"
                  "[Font]\r\nSize=10\r\nName=Courier New\r\n"
                  "[Window]\r\nHeight=500\r\nWidth=700\r\nTop=50\r\nLeft=100\r\n");
        // Closing leaves the recent list alone; it is written only when the window is destroyed at
        // the end of this block.
        EXPECT_FALSE(std::filesystem::exists(recentsIni()));
    }
    // Destroying the window saves the recent list, every key even when empty.
    EXPECT_EQ(readFile(recentsIni()), "[Recents]\r\nRecent#1=\r\nRecent#2=\r\nRecent#3=\r\nRecent#4=\r\nRecent#5=\r\n");
}

// Reads every known section. When the file is written back, keys that already exist keep their
// place and order, and unknown sections and keys stay untouched.
TEST_F(MainWindowTest, SettingsAreReadAndTheCloseRewritesOnlyItsOwnKeys)
{
    const std::string otherSections = "[OtherEmul]\r\nName=\xDD\xEC\xF3\xEB\xFF\xF2\xEE\xF0\r\n" // Эмулятор
                                      "Path=/opt/emu/run\r\nFileEx=.z80\r\n";
    writeFile(setupIni(),
              otherSections +
                  "[CMD]\r\nHeight=30\r\n[PageColor]\r\nColor=$00123456\r\n"
                  "[Font]\r\nName=Mono\r\nSize=12\r\n"
                  "[Window]\r\nLeft=10\r\nTop=20\r\nWidth=800\r\nHeight=600\r\n"
                  "[Mine]\r\nkeep=1\r\n");
    MainWindow form(m_programFolder, m_recentsFolder);
    form.show();
    // The settings keep the name as the file's raw bytes, while the Run menu caption below shows
    // it converted to Unicode.
    EXPECT_EQ(form.settings().otherEmulator().name, "\xDD\xEC\xF3\xEB\xFF\xF2\xEE\xF0");
    EXPECT_EQ(part<QAction>(form, "runOtherAction")->text(), QString::fromUtf8("Эмулятор"));
    EXPECT_EQ(form.settings().otherEmulator().program, "/opt/emu/run");
    EXPECT_EQ(form.settings().otherEmulator().extension, ".z80");
    EXPECT_EQ(part<QPlainTextEdit>(form, "messagePane")->height(), 50); // the pane is never lower than 50
    EXPECT_EQ(form.settings().pageColor(), 0x00123456);
    EXPECT_EQ(form.settings().editorFont().family(), "Mono");
    EXPECT_EQ(form.settings().editorFont().pointSize(), 12);
    EXPECT_EQ(bounds(form), (std::array{10, 20, 800, 600}));

    // Moving the window changes only Left and Top, which are rewritten in place as 11 and 22.
    form.move(11, 22);
    EXPECT_TRUE(form.close());
    // Height is written as 50, the value the pane actually has after the minimum was applied, not
    // the file's 30.
    EXPECT_EQ(readFile(setupIni()),
              otherSections +
                  "[CMD]\r\nHeight=50\r\n[PageColor]\r\nColor=$00123456\r\n"
                  "[Font]\r\nName=Mono\r\nSize=12\r\n"
                  "[Window]\r\nLeft=11\r\nTop=22\r\nWidth=800\r\nHeight=600\r\n"
                  "[Mine]\r\nkeep=1\r\n");
}

// A colour that does not parse as an integer is logged, and reading stops there: sections before
// it take effect, later ones do not.
TEST_F(MainWindowTest, BadPageColourIsLoggedAndSkipsTheRestOfTheStart)
{
    writeFile(setupIni(),
              "[OtherEmul]\r\nName=Fuse\r\n[CMD]\r\nHeight=120\r\n[PageColor]\r\nColor=xyz\r\n"
              "[Font]\r\nSize=12\r\n[Window]\r\nLeft=1\r\n");
    MainWindow form(m_programFolder, m_recentsFolder);
    form.show();
    EXPECT_EQ(form.logLines(), std::vector<std::string>{"'xyz' is not a valid integer value"});
    // What came before the colour was read ...
    EXPECT_EQ(form.settings().otherEmulator().name, "Fuse");
    EXPECT_EQ(part<QPlainTextEdit>(form, "messagePane")->height(), 120);
    // ... and nothing after it.
    EXPECT_EQ(form.settings().pageColor(), platform::colors::kWindow);
    EXPECT_EQ(form.settings().editorFont().family(), "MS Sans Serif");
    EXPECT_EQ(form.settings().editorFont().pixelSize(), 11);
    // The Window section is never read, so the geometry is neither the file's Left=1 nor the
    // first-start 100, 50, 700 by 500.
    EXPECT_EQ(bounds(form), (std::array{314, 105, 698, 472}));
    // The caption keeps its default even though Name=Fuse was read, so setting the caption belongs
    // to the part of the start that was skipped.
    EXPECT_EQ(part<QAction>(form, "runOtherAction")->text(), "in Other");
    // Enabling drag and drop is skipped as well, so the window accepts drops only after a start
    // that completes.
    EXPECT_FALSE(form.acceptDrops());

    // The 11-pixel font is written as 8 points; the missing window keys join the existing Left.
    EXPECT_TRUE(form.close());
    // Close still writes every key. Color goes back as clWindow, and the keys missing from Window
    // are appended after the existing Left, whose value is replaced.
    EXPECT_EQ(readFile(setupIni()),
              "[OtherEmul]\r\nName=Fuse\r\n[CMD]\r\nHeight=120\r\n[PageColor]\r\nColor=clWindow\r\n"
              "[Font]\r\nSize=8\r\nName=MS Sans Serif\r\n"
              "[Window]\r\nLeft=314\r\nHeight=472\r\nWidth=698\r\nTop=105\r\n");
}

// The settings folder does not exist and is not created. The failed write is logged with the
// system's "no such file" text, yet close() still returns true.
TEST_F(MainWindowTest, CloseGoesAheadWhenTheSettingsCannotBeWritten)
{
    MainWindow form(m_root + "/no-such-folder/", m_recentsFolder);
    form.show();
    EXPECT_TRUE(form.close());
    ASSERT_EQ(form.logLines().size(), 1u);
    EXPECT_EQ(form.logLines()[0],
              "Cannot create file \"" + m_root + "/no-such-folder/setup.ini\". " + std::strerror(ENOENT));
}

// An empty slot keeps its position as a hidden action, so recentAction2 exists but is not shown.
TEST_F(MainWindowTest, RecentListLoadsHidesEmptyEntriesAndSavesEveryKey)
{
    writeFile(recentsIni(), "[Recents]\r\nRecent#1=/src/a.asm\r\nRecent#2=\r\nRecent#3=/src/c.asm\r\n");
    {
        MainWindow form(m_programFolder, m_recentsFolder);
        EXPECT_EQ(visibleCaptions(part<QMenu>(form, "recentMenu")), (QStringList{"/src/a.asm", "/src/c.asm"}));
        EXPECT_FALSE(part<QAction>(form, "recentAction2")->isVisible());
        // A new name pushes the hidden entry down along with the others.
        form.documents().addRecent("/src/n.asm");
        // The list shifts as a whole: the empty slot moves from the second position to the third,
        // and the old fifth slot, also empty, drops off.
        EXPECT_EQ(captions(part<QMenu>(form, "recentMenu")->actions()),
                  (QStringList{"/src/n.asm", "/src/a.asm", "", "/src/c.asm", ""}));
        EXPECT_EQ(visibleCaptions(part<QMenu>(form, "recentMenu")),
                  (QStringList{"/src/n.asm", "/src/a.asm", "/src/c.asm"}));
    }
    // All five keys are written, and the empty slots stay empty at their new positions.
    EXPECT_EQ(readFile(recentsIni()),
              "[Recents]\r\nRecent#1=/src/n.asm\r\nRecent#2=/src/a.asm\r\nRecent#3=\r\n"
              "Recent#4=/src/c.asm\r\nRecent#5=\r\n");
}

// The newest entry comes first and at most five are shown. Comparison ignores letter case,
// including non-ASCII letters. A name already listed changes nothing and is not moved to the top.
TEST_F(MainWindowTest, AddRecentKeepsFiveNewestAndIgnoresNamesAlreadyListed)
{
    MainWindow form(m_programFolder, m_recentsFolder);
    const struct {
        const char* add;
        QStringList expected;
    } steps[] = {
        {"/p/1.asm", {"/p/1.asm"}},
        {"/p/2.asm", {"/p/2.asm", "/p/1.asm"}},
        {"/p/3.asm", {"/p/3.asm", "/p/2.asm", "/p/1.asm"}},
        {"/p/4.asm", {"/p/4.asm", "/p/3.asm", "/p/2.asm", "/p/1.asm"}},
        {"/p/5.asm", {"/p/5.asm", "/p/4.asm", "/p/3.asm", "/p/2.asm", "/p/1.asm"}},
        {"/p/6.asm", {"/p/6.asm", "/p/5.asm", "/p/4.asm", "/p/3.asm", "/p/2.asm"}},
        {"/P/4.ASM", {"/p/6.asm", "/p/5.asm", "/p/4.asm", "/p/3.asm", "/p/2.asm"}},
        {"/p/1.asm", {"/p/1.asm", "/p/6.asm", "/p/5.asm", "/p/4.asm", "/p/3.asm"}},
        {"/p/Проект.asm", {"/p/Проект.asm", "/p/1.asm", "/p/6.asm", "/p/5.asm", "/p/4.asm"}},
        {"/p/пРОЕКТ.asm", {"/p/Проект.asm", "/p/1.asm", "/p/6.asm", "/p/5.asm", "/p/4.asm"}},
    };
    // The steps share one window, so each expected list builds on the one before. For example,
    // after "/p/6.asm" pushes out "/p/1.asm", adding "/p/1.asm" again puts it back on top and
    // pushes out "/p/2.asm".
    for (const auto& step : steps) {
        form.documents().addRecent(step.add);
        EXPECT_EQ(visibleCaptions(part<QMenu>(form, "recentMenu")), step.expected) << step.add;
    }
}

// The "|" entries on the menu bar are actions whose text is "|", not separators, because
// captions() shows a separator as "-". The second Run entry is the Other-emulator action, whose
// text is empty until an emulator is set up.
TEST_F(MainWindowTest, MenuCaptionsAndShortcuts)
{
    MainWindow form(m_programFolder, m_recentsFolder);
    const struct {
        QList<QAction*> actions;
        QStringList expected;
    } menus[] = {
        {form.menuBar()->actions(), {"File", "Edit", "|", "Tools", "|", "Compile", "Run", "|", "Setup"}},
        {part<QMenu>(form, "fileMenu")->actions(),
         {"New", "Open..", "Recent Files", "Save", "Save all", "Save as..", "-", "Close", "-", "Exit"}},
        {part<QMenu>(form, "editMenu")->actions(),
         {"Undo", "Redo", "-", "Copy", "Cut", "Paste", "-", "Find", "Find Next", "Find Previous", "Replace...", "-",
          "Goto Line"}},
        {part<QMenu>(form, "toolsMenu")->actions(), {"Insert BIN->HEX", "8x8 -> DB", "-", "Debug Window"}},
        {part<QMenu>(form, "runMenu")->actions(), {"in Speccy", ""}},
        {part<QMenu>(form, "setupMenu")->actions(),
         {"Font..", "Page color", "Tab width", "External emulator", "Save sections in files", "Check as you type",
          "Keep recovery files", "Line numbers", "Write listing", "-", "About"}},
        {part<QMenu>(form, "tabWidthMenu")->actions(), {"1", "2", "4", "8"}},
        {part<QMenu>(form, "pagesMenu")->actions(),
         {"Close file", "-", "Browse word", "Open file at cursor", "Topic search", "-", "Copy", "Cut", "Paste", "-",
          "Read only", "Settings.."}},
        {part<QMenu>(form, "messagesMenu")->actions(), {"Copy"}},
    };
    for (const auto& menu : menus)
        EXPECT_EQ(captions(menu.actions), menu.expected);

    const struct {
        QAction* action;
        const char* shortcut;
    } shortcuts[] = {
        {part<QAction>(form, "newAction"), "Ctrl+N"},
        {part<QAction>(form, "openAction"), "Ctrl+L"},
        {part<QAction>(form, "saveAction"), "Ctrl+S"},
        {part<QAction>(form, "saveAllAction"), "Ctrl+Alt+S"},
        {part<QAction>(form, "saveAsAction"), "F2"},
        {part<QAction>(form, "closeAction"), "Ctrl+O"},
        {part<QAction>(form, "exitAction"), "Ctrl+Q"},
        {part<QAction>(form, "copyAction"), "Ctrl+C"},
        {part<QAction>(form, "pasteAction"), "Ctrl+V"},
        {part<QAction>(form, "closeAllAction"), "F4"},
        {part<QAction>(form, "selectAllAction"), "Ctrl+A"},
        {part<QAction>(form, "selectToStartAction"), "Ctrl+Alt+B"},
        {part<QAction>(form, "selectToLineEndAction"), "Ctrl+Alt+E"},
        {part<QAction>(form, "deleteSelectionAction"), "Del"},
        {part<QAction>(form, "findAction"), "Ctrl+F"},
        {part<QAction>(form, "goToLineAction"), "Ctrl+G"},
        {part<QAction>(form, "binHexAction"), "Ctrl+I"},
        {part<QAction>(form, "buildAction"), "F9"},
        {part<QMenu>(form, "runMenu")->menuAction(), "F10"},
        {part<QAction>(form, "undoAction"), ""},
        {part<QAction>(form, "redoAction"), ""},
        {part<QAction>(form, "patternAction"), ""},
    };
    // PortableText gives a spelling that does not depend on the platform. An empty string means
    // the action has no shortcut; the Run menu itself carries F10 through its menu action.
    for (const auto& s : shortcuts)
        EXPECT_EQ(s.action->shortcut().toString(QKeySequence::PortableText), s.shortcut)
            << s.action->text().toStdString();
    EXPECT_TRUE(part<QAction>(form, "readOnlyAction")->isCheckable());
    EXPECT_TRUE(part<QAction>(form, "debugWindowAction")->isCheckable());
    EXPECT_TRUE(part<QAction>(form, "saveSectionsAction")->isCheckable());
    EXPECT_TRUE(part<QAction>(form, "keepRecoveryAction")->isCheckable());
}

// Every named action is checked in each case. The plain menu commands must always be enabled; all
// other actions must be enabled exactly when the case lists them.
TEST_F(MainWindowTest, EnabledStatesFollowTheCurrentControl)
{
    FakeFormMain form(m_programFolder, m_recentsFolder);
    form.documents().addRecent("/p/a.asm"); // a visible recent entry; hidden actions always count as disabled
    // F8 and Shift+F8 step through the last build's messages, whatever page is open.
    const QStringList always = {"newAction",
                                "openAction",
                                "exitAction",
                                "aboutAction",
                                "debugWindowAction",
                                "nextDiagnosticAction",
                                "previousDiagnosticAction",
                                "goToDefinitionAction",
                                "goBackAction",
                                "symbolListAction"};
    const QStringList whenOpen = {
        "saveAction",      "saveAsAction",        "closeAction",           "closeAllAction",  "readOnlyAction",
        "selectAllAction", "selectToStartAction", "selectToLineEndAction", "closePageAction", "exportRtfAction",
        "fontAction",      "exportSyntaxAction",  "importSyntaxAction"};
    // The commands of the menus that follow no state (the others belong to the action list).
    // Run > in Other is hidden, and so disabled, while no emulator is set up.
    EXPECT_FALSE(part<QAction>(form, "runOtherAction")->isVisible());
    // These commands are checked separately as always enabled and are kept out of the list
    // compared with the case's expectation.
    const QStringList menuCommands{
        "findAction",         "findNextAction",     "findPreviousAction",     "replaceAction",
        "goToLineAction",     "binHexAction",       "patternAction",          "buildAction",
        "runSpeccyAction",    "pageColorAction",    "emulatorSettingsAction", "saveSectionsAction",
        "aboutMessageAction", "copyMessagesAction", "tabWidth1Action",        "tabWidth2Action",
        "tabWidth4Action",    "tabWidth8Action",    "checkAsYouTypeAction",   "keepRecoveryAction",
        "lineNumbersAction",  "writeListingAction"};
    const struct {
        const char* name;
        // selection is the opposite of FakeFormMain::selectionEmpty. clipboardText decides whether
        // the clipboard holds text during the case.
        bool open, selection, canUndo, canRedo, modified, clipboardText;
        QStringList enabled;
    } cases[] = {
        {"no control", false, false, false, false, false, false, always},
        {"no control, modified page", false, true, true, true, true, true, always + QStringList{"saveAllAction"}},
        {"open", true, false, false, false, false, false, always + whenOpen},
        {"open, clipboard text", true, false, false, false, false, true,
         always + whenOpen + QStringList{"pasteAction"}},
        {"open, redo only", true, false, false, true, false, false, always + whenOpen + QStringList{"redoAction"}},
        {"open, everything", true, true, true, true, true, true,
         always + whenOpen +
             QStringList{"deleteSelectionAction", "copyAction", "cutAction", "pasteAction", "undoAction", "redoAction",
                         "saveAllAction"}},
    };
    for (const auto& c : cases) {
        form.open = c.open;
        form.selectionEmpty = !c.selection;
        form.canUndo = c.canUndo;
        form.canRedo = c.canRedo;
        form.modified = c.modified;
        // The clipboard is set for every case because the paste state reads it directly, not
        // through a FakeFormMain flag.
        if (c.clipboardText)
            QGuiApplication::clipboard()->setText(QStringLiteral("ld a,b"));
        else
            QGuiApplication::clipboard()->clear();
        // Called directly, so the states are fresh without waiting for the idle-time refresh.
        form.updateActions();

        QStringList enabled;
        // findChildren returns the actions of every menu. Unnamed ones, such as separators, are
        // skipped because they cannot be named in the expectations.
        for (const QAction* action : form.findChildren<QAction*>()) {
            const QString name = action->objectName();
            if (name.isEmpty())
                continue;
            // The plain menu commands are never disabled.
            if (menuCommands.contains(name))
                EXPECT_TRUE(action->isEnabled()) << c.name << ": " << name.toStdString();
            else if (action->isEnabled())
                enabled << name;
        }
        // Only the first recent slot holds a name. The other slots are hidden and so count as
        // disabled, which is why recentAction1 is the only recent action in every expected list.
        QStringList expected = c.enabled + QStringList{"recentAction1"};
        // Both lists are sorted because findChildren follows creation order, not the order of the
        // expected lists.
        enabled.sort();
        expected.sort();
        EXPECT_EQ(enabled, expected) << c.name;
    }
}

// Changing the flag without calling updateActions() shows that an idle event loop alone refreshes
// the states, within 20 ms.
TEST_F(MainWindowTest, EnabledStatesAreRefreshedWhenTheEventLoopIsIdle)
{
    FakeFormMain form(m_programFolder, m_recentsFolder);
    runEventLoop(20);
    EXPECT_FALSE(part<QAction>(form, "saveAction")->isEnabled());
    form.open = true;
    runEventLoop(20);
    EXPECT_TRUE(part<QAction>(form, "saveAction")->isEnabled());
}

TEST_F(MainWindowTest, ShortcutOnlyActionsWorkFromThePageButDeleteReachesIt)
{
    FakeFormMain form(m_programFolder, m_recentsFolder);
    form.open = true;
    form.selectionEmpty = false;
    auto* page = new KeySink;
    part<PageTabs>(form, "pages")->addTab(page, QStringLiteral("page"));
    form.show();
    form.activateWindow();
    // Shortcuts fire only in the active window, so the test stops here rather than sending keys
    // that would go nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    page->setFocus();
    // Shortcuts of disabled actions do not fire, so the actions must be enabled, for an open
    // control with a selection, before any key is sent.
    form.updateActions();

    QSignalSpy closeAll(part<QAction>(form, "closeAllAction"), &QAction::triggered);
    QSignalSpy selStart(part<QAction>(form, "selectToStartAction"), &QAction::triggered);
    QSignalSpy selDelete(part<QAction>(form, "deleteSelectionAction"), &QAction::triggered);
    // F4 and Ctrl+Alt+B start their actions even though the page has focus. Delete is also a
    // shortcut, but it goes to the page and the delete action is not triggered.
    QTest::keyClick(page, Qt::Key_F4);
    QTest::keyClick(page, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(page, Qt::Key_Delete);
    EXPECT_EQ(closeAll.count(), 1);
    EXPECT_EQ(selStart.count(), 1);
    EXPECT_EQ(selDelete.count(), 0);
    EXPECT_EQ(page->keys, std::vector<int>{Qt::Key_Delete});
}

// A status tip from inside the window is shown in the fourth status panel, and the status bar's
// own temporary message stays empty.
TEST_F(MainWindowTest, HintGoesToTheLastStatusPanel)
{
    MainWindow form(m_programFolder, m_recentsFolder);
    QStatusTipEvent tip(QStringLiteral("Opens a file"));
    QCoreApplication::sendEvent(part<PageTabs>(form, "pages"), &tip);
    EXPECT_EQ(part<QLabel>(form, "statusPanel4")->text(), "Opens a file");
    EXPECT_TRUE(part<QStatusBar>(form, "statusBar")->currentMessage().isEmpty());
}

// The copy action takes the pane's selected text; here the whole text is selected.
TEST_F(MainWindowTest, MessagePaneCopyTakesItsSelection)
{
    MainWindow form(m_programFolder, m_recentsFolder);
    part<QPlainTextEdit>(form, "messagePane")->setPlainText(QStringLiteral("asm(12): error: bad"));
    part<QPlainTextEdit>(form, "messagePane")->selectAll();
    part<QAction>(form, "copyMessagesAction")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "asm(12): error: bad");
}

TEST_F(MainWindowTest, MessageBoxesCarryTheApplicationTitle)
{
    // The program's internal name, as it names itself at start.
    const QString oldName = QCoreApplication::applicationName();
    // The boxes are expected to carry "KAVRO Editor" even though the application is given a
    // different name here.
    QCoreApplication::setApplicationName(QStringLiteral("LXSyntaxDempApp"));
    MainWindow form(m_programFolder, m_recentsFolder);
    QStringList titles;
    // Answers whichever message box is up, noting its title.
    QTimer answer;
    // showMessage and askYesNoCancel each block in their own event loop. This timer closes
    // whatever modal box is up every 10 ms, so both calls return.
    QObject::connect(&answer, &QTimer::timeout, [&titles] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            titles << box->windowTitle();
            box->close();
        }
    });
    answer.start(10);
    form.dialogs.showMessage(&form, QStringLiteral("Text x Not found!"));
    form.dialogs.askYesNoCancel(&form, QStringLiteral("?"));
    answer.stop();
    // Restored so that later tests see the original application name.
    QCoreApplication::setApplicationName(oldName);
    EXPECT_EQ(titles, (QStringList{"KAVRO Editor", "KAVRO Editor"}));
}

// Twelve long names wrap the tab bar into at least three rows. For each selected tab, the row
// holding it must sit directly against the page, one pixel above its top.
TEST_F(MainWindowTest, TheSelectedTabsRowTouchesThePage)
{
    MainWindow form(m_programFolder, m_recentsFolder);
    form.show();
    for (int i = 0; i < 12; ++i)
        part<PageTabs>(form, "pages")->addTab(new QWidget, QStringLiteral("a rather long page name %1.asm").arg(i));
    QApplication::processEvents();
    const WrappingTabBar* bar = part<PageTabs>(form, "pages")->tabBar();
    ASSERT_GE(bar->rowCount(), 3);
    // The indices cover the first, a middle and the last tab, then return to an early one, so the
    // rows are rearranged more than once.
    for (int index : {0, 5, 11, 1}) {
        part<PageTabs>(form, "pages")->setCurrentIndex(index);
        QApplication::processEvents();
        // tabRects is indexed by tab index and gives each tab's rectangle in the bar's coordinates
        // after the rows have been rearranged.
        const QRect tab = bar->tabRects()[static_cast<std::size_t>(index)];
        const QPoint tabBottom = bar->mapTo(part<PageTabs>(form, "pages"), tab.bottomLeft());
        const QPoint pageTop =
            part<PageTabs>(form, "pages")->currentWidget()->mapTo(part<PageTabs>(form, "pages"), QPoint(0, 0));
        EXPECT_EQ(tabBottom.y() + 1, pageTop.y()) << index;
        // The tabs still tile the bar, and a click finds the tab where it is drawn.
        EXPECT_EQ(bar->tabAt(tab.center()), index);
        // The bar's height must match what heightForWidth reports for its width, so all rows fit
        // after the rearrangement.
        EXPECT_EQ(bar->heightForWidth(bar->width()), bar->height());
    }
}

} // namespace

} // namespace kavro::app
