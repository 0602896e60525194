// Tests of the main window: start-up from setup.ini, shut-down, recent files, menus and action states.
#include "app/main_window.h"
#include "app/page_control.h"
#include "main_window_parts.h"
#include "temp_program_folder.h"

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

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// A main window whose current control is described by plain fields.
class TFakeFormMain : public TFormMain {
public:
    using TFormMain::TFormMain;
    bool Open = false;
    bool SelectionEmpty = true;
    bool CanUndo = false;
    bool CanRedo = false;
    bool Modified = false;

protected:
    bool HasCurrentControl() const override { return Open; }
    bool CurrentSelectionEmpty() const override { return SelectionEmpty; }
    bool CurrentCanUndo() const override { return CanUndo; }
    bool CurrentCanRedo() const override { return CanRedo; }
    bool AnyPageModified() const override { return Modified; }
};

// Stands in for an editor control: takes the focus and records the keys that reach it.
class TKeySink : public QWidget {
public:
    TKeySink() { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> Keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Alt && event->key() != Qt::Key_Shift)
            Keys.push_back(event->key());
    }
};

std::array<int, 4> Bounds(const QWidget& w) { return {w.x(), w.y(), w.width(), w.height()}; }

// Captions of a menu's entries; "-" for a separator.
QStringList Captions(const QList<QAction*>& actions)
{
    QStringList captions;
    for (const QAction* action : actions)
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

QStringList VisibleCaptions(const QMenu* menu)
{
    QStringList captions;
    for (const QAction* action : menu->actions())
        if (action->isVisible())
            captions << action->text();
    return captions;
}

void RunEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QGuiApplication::clipboard()->clear();
    }

    static void WriteFile(const std::string& fileName, const std::string& content)
    {
        std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
        std::ofstream(fileName, std::ios::binary) << content;
    }
    static std::string ReadFile(const std::string& fileName)
    {
        std::ifstream file(fileName, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    std::string SetupIni() const { return ProgramFolder + "setup.ini"; }
    std::string RecentsIni() const { return RecentsFolder + "setup.ini"; }

    // The configuration folder is left missing on purpose: saving the recent list has to create it.
    TTempProgramFolder Folders{"kavro-main"};
    const std::string& Root = Folders.Root;
    const std::string& ProgramFolder = Folders.ProgramFolder;
    const std::string& RecentsFolder = Folders.RecentsFolder;
};

TEST_F(MainWindowTest, FirstStartUsesDefaultsAndCloseWritesTheSettingsInOrder)
{
    {
        TFormMain form(ProgramFolder, RecentsFolder);
        form.show();
        EXPECT_EQ(Bounds(form), (std::array{100, 50, 700, 500}));
        EXPECT_EQ(Part<QPlainTextEdit>(form, "mmo1")->height(), 100);
        EXPECT_EQ(Part<QAction>(form, "other1")->text(), "");
        EXPECT_EQ(form.OtherEmulFileEx(), ".sna");
        EXPECT_EQ(form.ColorDialogColor(), clWindow);
        EXPECT_EQ(form.FontDialogFont().family(), "Courier New");
        EXPECT_EQ(form.FontDialogFont().pointSize(), 10);
        EXPECT_TRUE(form.acceptDrops());
        EXPECT_TRUE(VisibleCaptions(Part<QMenu>(form, "RecentFiles1")).isEmpty());
        EXPECT_TRUE(form.LogLines().empty());
        EXPECT_FALSE(std::filesystem::exists(SetupIni()));

        EXPECT_TRUE(form.close());
        EXPECT_EQ(ReadFile(SetupIni()),
                  "[CMD]\r\nHeight=100\r\n"
                  "[PageColor]\r\nColor=clWindow\r\n"
                  "[Font]\r\nSize=10\r\nName=Courier New\r\n"
                  "[Window]\r\nHeight=500\r\nWidth=700\r\nTop=50\r\nLeft=100\r\n");
        EXPECT_FALSE(std::filesystem::exists(RecentsIni()));
    }
    // Destroying the window saves the recent list, every key even when empty.
    EXPECT_EQ(ReadFile(RecentsIni()), "[Recents]\r\nRecent#1=\r\nRecent#2=\r\nRecent#3=\r\nRecent#4=\r\nRecent#5=\r\n");
}

TEST_F(MainWindowTest, SettingsAreReadAndTheCloseRewritesOnlyItsOwnKeys)
{
    const std::string otherSections = "[OtherEmul]\r\nName=\xDD\xEC\xF3\xEB\xFF\xF2\xEE\xF0\r\n" // Эмулятор
                                      "Path=/opt/emu/run\r\nFileEx=.z80\r\n";
    WriteFile(SetupIni(),
              otherSections +
                  "[CMD]\r\nHeight=30\r\n[PageColor]\r\nColor=$00123456\r\n"
                  "[Font]\r\nName=Mono\r\nSize=12\r\n"
                  "[Window]\r\nLeft=10\r\nTop=20\r\nWidth=800\r\nHeight=600\r\n"
                  "[Mine]\r\nkeep=1\r\n");
    TFormMain form(ProgramFolder, RecentsFolder);
    form.show();
    EXPECT_EQ(form.OtherEmulName(), "\xDD\xEC\xF3\xEB\xFF\xF2\xEE\xF0");
    EXPECT_EQ(Part<QAction>(form, "other1")->text(), QString::fromUtf8("Эмулятор"));
    EXPECT_EQ(form.OtherEmulPath(), "/opt/emu/run");
    EXPECT_EQ(form.OtherEmulFileEx(), ".z80");
    EXPECT_EQ(Part<QPlainTextEdit>(form, "mmo1")->height(), 50); // the pane is never lower than 50
    EXPECT_EQ(form.ColorDialogColor(), 0x00123456);
    EXPECT_EQ(form.FontDialogFont().family(), "Mono");
    EXPECT_EQ(form.FontDialogFont().pointSize(), 12);
    EXPECT_EQ(Bounds(form), (std::array{10, 20, 800, 600}));

    form.move(11, 22);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(ReadFile(SetupIni()),
              otherSections +
                  "[CMD]\r\nHeight=50\r\n[PageColor]\r\nColor=$00123456\r\n"
                  "[Font]\r\nName=Mono\r\nSize=12\r\n"
                  "[Window]\r\nLeft=11\r\nTop=22\r\nWidth=800\r\nHeight=600\r\n"
                  "[Mine]\r\nkeep=1\r\n");
}

TEST_F(MainWindowTest, BadPageColourIsLoggedAndSkipsTheRestOfTheStart)
{
    WriteFile(SetupIni(),
              "[OtherEmul]\r\nName=Fuse\r\n[CMD]\r\nHeight=120\r\n[PageColor]\r\nColor=xyz\r\n"
              "[Font]\r\nSize=12\r\n[Window]\r\nLeft=1\r\n");
    TFormMain form(ProgramFolder, RecentsFolder);
    form.show();
    EXPECT_EQ(form.LogLines(), std::vector<std::string>{"'xyz' is not a valid integer value"});
    // What came before the colour was read ...
    EXPECT_EQ(form.OtherEmulName(), "Fuse");
    EXPECT_EQ(Part<QPlainTextEdit>(form, "mmo1")->height(), 120);
    // ... and nothing after it.
    EXPECT_EQ(form.ColorDialogColor(), clWindow);
    EXPECT_EQ(form.FontDialogFont().family(), "MS Sans Serif");
    EXPECT_EQ(form.FontDialogFont().pixelSize(), 11);
    EXPECT_EQ(Bounds(form), (std::array{314, 105, 698, 472}));
    EXPECT_EQ(Part<QAction>(form, "other1")->text(), "in Other");
    EXPECT_FALSE(form.acceptDrops());

    // The 11-pixel font is written as 8 points; the missing window keys join the existing Left.
    EXPECT_TRUE(form.close());
    EXPECT_EQ(ReadFile(SetupIni()),
              "[OtherEmul]\r\nName=Fuse\r\n[CMD]\r\nHeight=120\r\n[PageColor]\r\nColor=clWindow\r\n"
              "[Font]\r\nSize=8\r\nName=MS Sans Serif\r\n"
              "[Window]\r\nLeft=314\r\nHeight=472\r\nWidth=698\r\nTop=105\r\n");
}

TEST_F(MainWindowTest, CloseGoesAheadWhenTheSettingsCannotBeWritten)
{
    TFormMain form(Root + "/no-such-folder/", RecentsFolder);
    form.show();
    EXPECT_TRUE(form.close());
    ASSERT_EQ(form.LogLines().size(), 1u);
    EXPECT_EQ(form.LogLines()[0],
              "Cannot create file \"" + Root + "/no-such-folder/setup.ini\". " + std::strerror(ENOENT));
}

TEST_F(MainWindowTest, RecentListLoadsHidesEmptyEntriesAndSavesEveryKey)
{
    WriteFile(RecentsIni(), "[Recents]\r\nRecent#1=/src/a.asm\r\nRecent#2=\r\nRecent#3=/src/c.asm\r\n");
    {
        TFormMain form(ProgramFolder, RecentsFolder);
        EXPECT_EQ(VisibleCaptions(Part<QMenu>(form, "RecentFiles1")), (QStringList{"/src/a.asm", "/src/c.asm"}));
        EXPECT_FALSE(Part<QAction>(form, "ActRecent2")->isVisible());
        // A new name pushes the hidden entry down along with the others.
        form.AddRecent("/src/n.asm");
        EXPECT_EQ(Captions(Part<QMenu>(form, "RecentFiles1")->actions()),
                  (QStringList{"/src/n.asm", "/src/a.asm", "", "/src/c.asm", ""}));
        EXPECT_EQ(VisibleCaptions(Part<QMenu>(form, "RecentFiles1")),
                  (QStringList{"/src/n.asm", "/src/a.asm", "/src/c.asm"}));
    }
    EXPECT_EQ(ReadFile(RecentsIni()),
              "[Recents]\r\nRecent#1=/src/n.asm\r\nRecent#2=/src/a.asm\r\nRecent#3=\r\n"
              "Recent#4=/src/c.asm\r\nRecent#5=\r\n");
}

TEST_F(MainWindowTest, AddRecentKeepsFiveNewestAndIgnoresNamesAlreadyListed)
{
    TFormMain form(ProgramFolder, RecentsFolder);
    const struct {
        const char* Add;
        QStringList Expected;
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
    for (const auto& step : steps) {
        form.AddRecent(step.Add);
        EXPECT_EQ(VisibleCaptions(Part<QMenu>(form, "RecentFiles1")), step.Expected) << step.Add;
    }
}

TEST_F(MainWindowTest, MenuCaptionsAndShortcuts)
{
    TFormMain form(ProgramFolder, RecentsFolder);
    const struct {
        QList<QAction*> Actions;
        QStringList Expected;
    } menus[] = {
        {form.menuBar()->actions(), {"File", "Edit", "|", "Tools", "|", "Compile", "Run", "|", "Setup"}},
        {Part<QMenu>(form, "File1")->actions(),
         {"New", "Open..", "Recent Files", "Save", "Save all", "Save as..", "-", "Close", "-", "Exit"}},
        {Part<QMenu>(form, "Edit1")->actions(),
         {"Undo", "Redo", "-", "Copy", "Cut", "Paste", "-", "Find", "-", "Goto Line"}},
        {Part<QMenu>(form, "Tools1")->actions(), {"Insert BIN->HEX", "8x8 -> DB"}},
        {Part<QMenu>(form, "Run1")->actions(), {"in Speccy", ""}},
        {Part<QMenu>(form, "Setup1")->actions(),
         {"Font..", "Page color", "External emulator", "Save sections in files", "-", "About"}},
        {Part<QMenu>(form, "PopupPages")->actions(),
         {"Close file", "-", "Browse word", "Open file at cursor", "Topic search", "-", "Copy", "Cut", "Paste", "-",
          "Read only", "Settings.."}},
        {Part<QMenu>(form, "PopupMessages")->actions(), {"Copy"}},
    };
    for (const auto& menu : menus)
        EXPECT_EQ(Captions(menu.Actions), menu.Expected);

    const struct {
        QAction* Action;
        const char* Shortcut;
    } shortcuts[] = {
        {Part<QAction>(form, "ActFileNew"), "Ctrl+N"},
        {Part<QAction>(form, "ActFileOpen"), "Ctrl+L"},
        {Part<QAction>(form, "ActFileSave"), "Ctrl+S"},
        {Part<QAction>(form, "ActSaveAll"), "Ctrl+Alt+S"},
        {Part<QAction>(form, "ActFileSaveAs"), "F2"},
        {Part<QAction>(form, "ActFileClose"), "Ctrl+O"},
        {Part<QAction>(form, "ActExit"), "Ctrl+Q"},
        {Part<QAction>(form, "ActCopy"), "Ctrl+C"},
        {Part<QAction>(form, "ActPaste"), "Ctrl+V"},
        {Part<QAction>(form, "ActCloseAll"), "F4"},
        {Part<QAction>(form, "ActSelAll"), "Ctrl+A"},
        {Part<QAction>(form, "ActSelStart"), "Ctrl+Alt+B"},
        {Part<QAction>(form, "ActSelEnd"), "Ctrl+Alt+E"},
        {Part<QAction>(form, "ActSelDelete"), "Del"},
        {Part<QAction>(form, "Find1"), "Ctrl+F"},
        {Part<QAction>(form, "GOTOLINE1"), "Ctrl+G"},
        {Part<QAction>(form, "InsertBINHEX1"), "Ctrl+I"},
        {Part<QAction>(form, "Compile1"), "F9"},
        {Part<QMenu>(form, "Run1")->menuAction(), "F10"},
        {Part<QAction>(form, "ActUndo"), ""},
        {Part<QAction>(form, "ActRedo"), ""},
        {Part<QAction>(form, "N8x8DB1"), ""},
    };
    for (const auto& s : shortcuts)
        EXPECT_EQ(s.Action->shortcut().toString(QKeySequence::PortableText), s.Shortcut)
            << s.Action->text().toStdString();
    EXPECT_TRUE(Part<QAction>(form, "ActReadOnly")->isCheckable());
    EXPECT_TRUE(Part<QAction>(form, "ActDebugWindow")->isCheckable());
    EXPECT_TRUE(Part<QAction>(form, "SaveSectionsInFiles1")->isCheckable());
}

TEST_F(MainWindowTest, EnabledStatesFollowTheCurrentControl)
{
    TFakeFormMain form(ProgramFolder, RecentsFolder);
    form.AddRecent("/p/a.asm"); // a visible recent entry; hidden actions always count as disabled
    const QStringList always = {"ActFileNew", "ActFileOpen", "ActExit", "ActAbout", "ActDebugWindow"};
    const QStringList whenOpen = {"ActFileSave", "ActFileSaveAs",   "ActFileClose",   "ActCloseAll",  "ActReadOnly",
                                  "ActSelAll",   "ActSelStart",     "ActSelEnd",      "ActClosePage", "ActExportRTF",
                                  "ActFont",     "ActSyntaxExport", "ActSyntaxImport"};
    const struct {
        const char* Name;
        bool Open, Selection, CanUndo, CanRedo, Modified, ClipboardText;
        QStringList Enabled;
    } cases[] = {
        {"no control", false, false, false, false, false, false, always},
        {"no control, modified page", false, true, true, true, true, true, always + QStringList{"ActSaveAll"}},
        {"open", true, false, false, false, false, false, always + whenOpen},
        {"open, clipboard text", true, false, false, false, false, true, always + whenOpen + QStringList{"ActPaste"}},
        {"open, redo only", true, false, false, true, false, false, always + whenOpen + QStringList{"ActRedo"}},
        {"open, everything", true, true, true, true, true, true,
         always + whenOpen +
             QStringList{"ActSelDelete", "ActCopy", "ActCut", "ActPaste", "ActUndo", "ActRedo", "ActSaveAll"}},
    };
    for (const auto& c : cases) {
        form.Open = c.Open;
        form.SelectionEmpty = !c.Selection;
        form.CanUndo = c.CanUndo;
        form.CanRedo = c.CanRedo;
        form.Modified = c.Modified;
        if (c.ClipboardText)
            QGuiApplication::clipboard()->setText(QStringLiteral("ld a,b"));
        else
            QGuiApplication::clipboard()->clear();
        form.UpdateActions();

        QStringList enabled;
        for (const QAction* action : form.findChildren<QAction*>()) {
            const QString name = action->objectName();
            if (name.startsWith("Act") && action->isEnabled())
                enabled << name;
            // The plain menu commands are never disabled.
            if (!name.isEmpty() && !name.startsWith("Act")) {
                EXPECT_TRUE(action->isEnabled()) << c.Name << ": " << name.toStdString();
            }
        }
        QStringList expected = c.Enabled + QStringList{"ActRecent1"};
        enabled.sort();
        expected.sort();
        EXPECT_EQ(enabled, expected) << c.Name;
    }
}

TEST_F(MainWindowTest, EnabledStatesAreRefreshedWhenTheEventLoopIsIdle)
{
    TFakeFormMain form(ProgramFolder, RecentsFolder);
    RunEventLoop(20);
    EXPECT_FALSE(Part<QAction>(form, "ActFileSave")->isEnabled());
    form.Open = true;
    RunEventLoop(20);
    EXPECT_TRUE(Part<QAction>(form, "ActFileSave")->isEnabled());
}

TEST_F(MainWindowTest, ShortcutOnlyActionsWorkFromThePageButDeleteReachesIt)
{
    TFakeFormMain form(ProgramFolder, RecentsFolder);
    form.Open = true;
    form.SelectionEmpty = false;
    auto* page = new TKeySink;
    Part<TPageControl>(form, "Pages")->addTab(page, QStringLiteral("page"));
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    page->setFocus();
    form.UpdateActions();

    QSignalSpy closeAll(Part<QAction>(form, "ActCloseAll"), &QAction::triggered);
    QSignalSpy selStart(Part<QAction>(form, "ActSelStart"), &QAction::triggered);
    QSignalSpy selDelete(Part<QAction>(form, "ActSelDelete"), &QAction::triggered);
    QTest::keyClick(page, Qt::Key_F4);
    QTest::keyClick(page, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(page, Qt::Key_Delete);
    EXPECT_EQ(closeAll.count(), 1);
    EXPECT_EQ(selStart.count(), 1);
    EXPECT_EQ(selDelete.count(), 0);
    EXPECT_EQ(page->Keys, std::vector<int>{Qt::Key_Delete});
}

TEST_F(MainWindowTest, HintGoesToTheLastStatusPanel)
{
    TFormMain form(ProgramFolder, RecentsFolder);
    QStatusTipEvent tip(QStringLiteral("Opens a file"));
    QCoreApplication::sendEvent(Part<TPageControl>(form, "Pages"), &tip);
    EXPECT_EQ(Part<QLabel>(form, "StatusPanel4")->text(), "Opens a file");
    EXPECT_TRUE(Part<QStatusBar>(form, "Status")->currentMessage().isEmpty());
}

TEST_F(MainWindowTest, MessagePaneCopyTakesItsSelection)
{
    TFormMain form(ProgramFolder, RecentsFolder);
    Part<QPlainTextEdit>(form, "mmo1")->setPlainText(QStringLiteral("asm(12): error: bad"));
    Part<QPlainTextEdit>(form, "mmo1")->selectAll();
    Part<QAction>(form, "COPY3")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "asm(12): error: bad");
}

TEST_F(MainWindowTest, MessageBoxesCarryTheApplicationTitle)
{
    // The program's internal name, as it names itself at start.
    const QString oldName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("LXSyntaxDempApp"));
    TFormMain form(ProgramFolder, RecentsFolder);
    QStringList titles;
    // Answers whichever message box is up, noting its title.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&titles] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            titles << box->windowTitle();
            box->close();
        }
    });
    answer.start(10);
    form.Dialogs.ShowMessage(&form, QStringLiteral("Text x Not found!"));
    form.Dialogs.AskYesNoCancel(&form, QStringLiteral("?"));
    answer.stop();
    QCoreApplication::setApplicationName(oldName);
    EXPECT_EQ(titles, (QStringList{"KAVRO Editor", "KAVRO Editor"}));
}

TEST_F(MainWindowTest, TheSelectedTabsRowTouchesThePage)
{
    TFormMain form(ProgramFolder, RecentsFolder);
    form.show();
    for (int i = 0; i < 12; ++i)
        Part<TPageControl>(form, "Pages")->addTab(new QWidget, QStringLiteral("a rather long page name %1.asm").arg(i));
    QApplication::processEvents();
    const TWrappingTabBar* bar = Part<TPageControl>(form, "Pages")->tabBar();
    ASSERT_GE(bar->RowCount(), 3);
    for (int index : {0, 5, 11, 1}) {
        Part<TPageControl>(form, "Pages")->setCurrentIndex(index);
        QApplication::processEvents();
        const QRect tab = bar->TabRects()[static_cast<std::size_t>(index)];
        const QPoint tabBottom = bar->mapTo(Part<TPageControl>(form, "Pages"), tab.bottomLeft());
        const QPoint pageTop =
            Part<TPageControl>(form, "Pages")->currentWidget()->mapTo(Part<TPageControl>(form, "Pages"), QPoint(0, 0));
        EXPECT_EQ(tabBottom.y() + 1, pageTop.y()) << index;
        // The tabs still tile the bar, and a click finds the tab where it is drawn.
        EXPECT_EQ(bar->TabAt(tab.center()), index);
        EXPECT_EQ(bar->heightForWidth(bar->width()), bar->height());
    }
}

} // namespace
