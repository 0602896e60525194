// F9 then Run as a user meets them: the real assembler, a stand-in emulator, and Fuse on a virtual display.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTest>
#include <QTextCursor>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>

#include "document/text_cursor.h"
#include "toolchain/build_window_fixture.h"
#include "view/editor_view.h"

namespace kavro::toolchain {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The build tests' window with the assembler that the build puts in the program folder.
class RealAssembler : public BuildWindow {
protected:
    void SetUp() override
    {
        BuildWindow::SetUp();
        useRealAssembler();
        createForm();
    }
    // Opens a new document at the path, types the text into it and presses F9.
    void typeAndBuild(const fs::path& path, const std::string& text)
    {
        writeFile(path, "");
        ASSERT_TRUE(m_form->documents().openFile(path.string()));
        memo()->textCursor()->replaceSelection(text);
        part<QAction>(*m_form, "buildAction")->trigger();
    }
    // Whether the assembler's summary line has arrived.
    bool waitForSummary() { return waitForPane(QStringLiteral("kavroplus: ")); }
};

TEST_F(RealAssembler, TwoErrorsSelectTheFirstErrorsLineColourBothAndWriteNothing)
{
    writeFile(m_files / "test.sna", "previous build");
    typeAndBuild(m_files / "test.asm", " org 32768\r\n ld a,1\r\n ld a,\r\n nop\r\n foo bar\r\n ret\r\n");
    ASSERT_TRUE(waitForSummary()) << pane().toStdString();
    ASSERT_TRUE(waitForPane(QStringLiteral("nothing written"))) << pane().toStdString();
    EXPECT_TRUE(pane().contains(QStringLiteral("test.asm(3): error: "))) << pane().toStdString();
    EXPECT_TRUE(pane().contains(QStringLiteral("test.asm(5): error: "))) << pane().toStdString();

    // The first error's line, " ld a,", is selected, not the second's.
    EXPECT_EQ(memo()->textCursor()->selectionStart(), (document::TextPos{0, 2}));
    EXPECT_EQ(memo()->textCursor()->selectionEnd(), (document::TextPos{6, 2}));

    // Both "error:" words are red, the file names before them are not.
    QTextCursor cursor(part<QPlainTextEdit>(*m_form, "messagePane")->document());
    const auto colorAt = [&](qsizetype position) {
        cursor.setPosition(static_cast<int>(position) + 1);
        return cursor.charFormat().foreground().color();
    };
    int errors = 0;
    for (qsizetype at = pane().indexOf(QStringLiteral("error:")); at >= 0;
         at = pane().indexOf(QStringLiteral("error:"), at + 1), ++errors) {
        SCOPED_TRACE(at);
        EXPECT_EQ(colorAt(at), QColor(Qt::red));
        EXPECT_EQ(colorAt(at + 5), QColor(Qt::red));
        EXPECT_NE(colorAt(at - 4), QColor(Qt::red));
    }
    EXPECT_EQ(errors, 2) << pane().toStdString();

    // A failed build leaves the last good snapshot as it was and puts none in the program folder.
    EXPECT_EQ(readFile(m_files / "test.sna"), "previous build");
    EXPECT_FALSE(fs::exists(m_program / "test.sna"));
}

TEST_F(RealAssembler, ACorrectProgramBuildsASnapshotBesideItThatInSpeccyStarts)
{
    const fs::path record = m_root.path() / "record";
    writeScript(m_program / "spec" / "Speccy", recordingEmulator(record));
    typeAndBuild(m_files / "test.asm", " org 32768\r\n ld a,2\r\n out (254),a\r\nloop: jr loop\r\n");
    ASSERT_TRUE(waitForSummary()) << pane().toStdString();
    EXPECT_TRUE(pane().contains(QStringLiteral("kavroplus: 0 errors, 0 warnings; wrote test.sna")))
        << pane().toStdString();
    EXPECT_FALSE(pane().contains(QStringLiteral("error:"))) << pane().toStdString();
    // A 48K snapshot: its header and the memory from 4000h.
    EXPECT_EQ(fs::file_size(m_files / "test.sna"), 27u + 49152u);
    EXPECT_FALSE(fs::exists(m_program / "test.sna"));

    part<QAction>(*m_form, "runSpeccyAction")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(record); }, 5000));
    EXPECT_EQ(readFile(record), m_files.string() + "\ntest.sna\n");
}

TEST_F(RealAssembler, RunStartsWhatTheLastBuildWroteOrSaysWhyNothingRuns)
{
    const fs::path record = m_root.path() / "record";
    writeScript(m_program / "spec" / "Speccy", recordingEmulator(record));
    const struct {
        const char* what;
        const char* source;
        const char* run; // the emulator's argument; empty when it must not start
        const char* note;
    } cases[] = {
        {"a tape and no snapshot", " org 32768\r\nstart: jr start\r\n savetap \"game.tap\",start\r\n", "game.tap",
         "Run: game.tap (the last build wrote a tape and no snapshot)"},
        {"raw bytes only", " org 32768\r\n nop\r\n savebin \"code.bin\",32768,1\r\n", "",
         "Run: nothing to run: the last build of test.asm wrote code.bin and no .sna file for the emulator"},
        {"errors", " org 32768\r\n ld a,\r\n", "",
         "Run: nothing to run: the last build of test.asm had errors and wrote nothing, so there is no test.sna"},
    };
    for (const auto& c : cases) {
        fs::remove(record);
        fs::remove(m_files / "test.sna");
        m_form.reset();
        createForm();
        typeAndBuild(m_files / "test.asm", c.source);
        ASSERT_TRUE(waitForPane(QStringLiteral("kavroplus: "))) << c.what << pane().toStdString();
        part<QAction>(*m_form, "runSpeccyAction")->trigger();
        EXPECT_TRUE(waitForPane(QString::fromLatin1(c.note))) << c.what << "\n" << pane().toStdString();
        if (*c.run != 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(record); }, 5000)) << c.what;
            EXPECT_EQ(readFile(record), m_files.string() + "\n" + c.run + "\n") << c.what;
        } else {
            QTest::qWait(300);
            EXPECT_FALSE(fs::exists(record)) << c.what << ": no emulator on a missing file";
        }
    }
}

// ---- The real launcher with Fuse ---------------------------------------------------------------

// Takes a picture of the whole virtual display; a null image when that fails.
QImage screenshot(const VirtualDisplay& display, const fs::path& folder)
{
    const fs::path picture = folder / "screen.ppm";
    fs::remove(picture);
    const pid_t import = spawn({"/usr/bin/import", "-window", "root", "-depth", "8", "ppm:" + picture.string()},
                               {"PATH=/usr/bin:/bin", "DISPLAY=" + display.display()}, (folder / "import.log").string(),
                               folder.string());
    int status = 0;
    if (import <= 0 || ::waitpid(import, &status, 0) != import || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QImage();
    return QImage(QString::fromStdString(picture.string()), "PPM");
}

// Points of the border in Fuse's window, which lies at the top left of a display without a window manager:
// 320x240 with the 256x192 screen in the middle, the tape icon at the bottom right.
const QPoint kBorderPoints[] = {{4, 4}, {160, 4}, {315, 4}, {4, 120}, {315, 120}, {4, 235}, {160, 235}};

bool borderIsRed(const QImage& screen)
{
    if (screen.isNull())
        return false;
    for (const QPoint& point : kBorderPoints) {
        const QColor color = screen.pixelColor(point);
        if (color.red() < 128 || color.green() > 64 || color.blue() > 64)
            return false;
    }
    return true;
}

TEST_F(RealAssembler, FuseShowsTheRedBorderOfTheBuiltProgram)
{
    if (!installed("Xvfb") || !(installed("fuse-sdl") || installed("fuse")))
        GTEST_SKIP() << "needs Xvfb and fuse-emulator-sdl";
    ASSERT_TRUE(fs::exists("/usr/bin/import")) << "ImageMagick's import is missing: run scripts/install-deps";
    typeAndBuild(m_files / "red.asm", " org 32768\r\n ld a,2\r\n out (254),a\r\nloop: jr loop\r\n");
    ASSERT_TRUE(waitForPane(QStringLiteral("wrote red.sna"))) << pane().toStdString();

    VirtualDisplay display(m_root.path(), 640, 480);
    ASSERT_TRUE(display.started()) << display.log();
    const std::string errors = (m_root.path() / "fuse.log").string();
    const pid_t fuse = spawn({"/bin/sh", KAVRO_SPECCY, "red.sna"},
                             {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + m_root.folder(),
                              "DISPLAY=" + display.display(), "SDL_AUDIODRIVER=dummy"},
                             errors, m_files.string());
    ASSERT_GT(fuse, 0);

    // The border is looked at after a second, and again until it turns red or Fuse ends.
    int status = 0;
    bool red = false;
    std::this_thread::sleep_for(1s);
    for (auto deadline = std::chrono::steady_clock::now() + 8s;
         !red && std::chrono::steady_clock::now() < deadline && ::waitpid(fuse, &status, WNOHANG) == 0;
         std::this_thread::sleep_for(250ms))
        red = borderIsRed(screenshot(display, m_root.path()));
    const QImage last = screenshot(display, m_root.path());
    const bool running = ::waitpid(fuse, &status, WNOHANG) == 0;
    if (running) {
        ::kill(fuse, SIGKILL);
        ::waitpid(fuse, &status, 0);
    }
    EXPECT_TRUE(red) << (running ? "Fuse runs" : "Fuse ended") << "; its output:\n"
                     << readFile(errors) << "\nthe top left pixel: "
                     << (last.isNull() ? std::string("no screenshot") : last.pixelColor(4, 4).name().toStdString());
}

} // namespace

} // namespace kavro::toolchain
