// Snapshots and tapes of the assembler in the Fuse emulator on a virtual display, judged by screenshots.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "memory_files.h"
#include "toolchain/core/build_fixture.h"

namespace kavro::assembler::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using toolchain::readFile;
using toolchain::spawn;
using toolchain::TempFolder;
using toolchain::VirtualDisplay;
using toolchain::writeFile;

// The assembler in the program folder, whose spec/ holds the default emulator.
const std::string kProgram = KAVROPLUS_PATH;
// The free ROM that the editor's default emulator falls back on (Debian's opense-basic).
const std::string kRom = "/usr/share/spectrum-roms/opense.rom";
// Fuse's window on a display without a window manager: at the top left, the 256 x 192 screen inside a
// border of 32 pixels on the sides and 24 above and below.
constexpr int kPaperLeft = 32;
constexpr int kPaperTop = 24;
// Fuse needs a second or two to start, and loads a short tape in a few more.
constexpr auto kPatience = 20s;

std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

struct Screenshot {
    int width = 0;
    int height = 0;
    std::string rgb;

    // Whether the pixel is dark (ink) rather than light (white paper, grey or white border).
    bool dark(int x, int y) const
    {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return static_cast<unsigned char>(rgb[at]) < 96 && static_cast<unsigned char>(rgb[at + 1]) < 96 &&
            static_cast<unsigned char>(rgb[at + 2]) < 96;
    }
    bool red(int x, int y) const
    {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return static_cast<unsigned char>(rgb[at]) > 150 && static_cast<unsigned char>(rgb[at + 1]) < 64 &&
            static_cast<unsigned char>(rgb[at + 2]) < 64;
    }
    bool green(int x, int y) const
    {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return static_cast<unsigned char>(rgb[at]) < 64 && static_cast<unsigned char>(rgb[at + 1]) > 150 &&
            static_cast<unsigned char>(rgb[at + 2]) < 64;
    }
    // Whether Fuse's window shows, with its light border and white paper in the middle of the screen (the
    // display around it is black).
    bool fuseShown() const { return !dark(4, 4) && darkPixels(kPaperLeft, kPaperTop + 64, 256, 64) == 0; }
    int darkPixels(int left, int top, int width, int height) const
    {
        int count = 0;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x)
                count += dark(x, y) ? 1 : 0;
        }
        return count;
    }
};

// The whole virtual display, through ImageMagick's import, as binary PPM.
std::optional<Screenshot> screenshot(const TempFolder& folder, const std::string& display)
{
    const std::string file = folder.folder() + "screen.ppm";
    const pid_t pid = spawn({findProgram("import"), "-window", "root", "-depth", "8", file}, {"DISPLAY=" + display},
                            folder.folder() + "import.log", folder.folder());
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const std::string ppm = readFile(file);
    std::istringstream in(ppm);
    std::string magic;
    Screenshot shot;
    int depth = 0;
    in >> magic >> shot.width >> shot.height >> depth;
    in.get();
    if (magic != "P6" || depth != 255 || shot.width < 320 || shot.height < 240)
        return std::nullopt;
    shot.rgb = ppm.substr(static_cast<std::size_t>(in.tellg()));
    if (shot.rgb.size() < static_cast<std::size_t>(shot.width) * shot.height * 3)
        return std::nullopt;
    return shot;
}

// Fuse as the editor's default emulator starts it: a 48K Spectrum on the free ROM, asking nothing.
class Fuse {
public:
    Fuse(const TempFolder& folder, const std::string& display, const std::vector<std::string>& media)
    {
        std::vector<std::string> args = {findProgram("fuse-sdl"),  "--machine", "48", "--no-confirm-actions",
                                         "--no-autosave-settings", "--rom-48",  kRom};
        args.insert(args.end(), media.begin(), media.end());
        m_pid = spawn(args,
                      {"PATH=/usr/bin:/bin", "HOME=" + folder.folder(), "DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"},
                      folder.folder() + "fuse.log", folder.folder());
    }
    ~Fuse()
    {
        if (m_pid <= 0)
            return;
        int status = 0;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    }
    Fuse(const Fuse&) = delete;
    Fuse& operator=(const Fuse&) = delete;

    bool started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// Screenshots until one satisfies done, for at most kPatience; the last one taken.
std::optional<Screenshot> waitForScreen(const TempFolder& folder, const std::string& display,
                                        const std::function<bool(const Screenshot&)>& done)
{
    std::optional<Screenshot> shot;
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(500ms);
        shot = screenshot(folder, display);
        if (shot && done(*shot))
            break;
    }
    return shot;
}

// Key presses sent to the X server as if typed, through the XTest extension of the X libraries, which are
// loaded when the test runs so that building the tests needs no X headers.
class Keyboard {
public:
    explicit Keyboard(const std::string& display)
    {
        m_x11 = ::dlopen("libX11.so.6", RTLD_NOW);
        m_xtst = ::dlopen("libXtst.so.6", RTLD_NOW);
        if (m_x11 == nullptr || m_xtst == nullptr)
            return;
        m_openDisplay = reinterpret_cast<decltype(m_openDisplay)>(::dlsym(m_x11, "XOpenDisplay"));
        m_closeDisplay = reinterpret_cast<decltype(m_closeDisplay)>(::dlsym(m_x11, "XCloseDisplay"));
        m_keysym = reinterpret_cast<decltype(m_keysym)>(::dlsym(m_x11, "XStringToKeysym"));
        m_keycode = reinterpret_cast<decltype(m_keycode)>(::dlsym(m_x11, "XKeysymToKeycode"));
        m_flush = reinterpret_cast<decltype(m_flush)>(::dlsym(m_x11, "XFlush"));
        m_fakeKey = reinterpret_cast<decltype(m_fakeKey)>(::dlsym(m_xtst, "XTestFakeKeyEvent"));
        m_fakeMotion = reinterpret_cast<decltype(m_fakeMotion)>(::dlsym(m_xtst, "XTestFakeMotionEvent"));
        if (m_openDisplay && m_closeDisplay && m_keysym && m_keycode && m_flush && m_fakeKey && m_fakeMotion)
            m_display = m_openDisplay(display.c_str());
    }
    ~Keyboard()
    {
        if (m_display != nullptr)
            m_closeDisplay(m_display);
        if (m_xtst != nullptr)
            ::dlclose(m_xtst);
        if (m_x11 != nullptr)
            ::dlclose(m_x11);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool ready() const { return m_display != nullptr; }

    // Without a window manager the window under the pointer has the keyboard.
    void pointAt(int x, int y)
    {
        m_fakeMotion(m_display, -1, x, y, 0);
        m_flush(m_display);
    }
    // Each stroke is keys held together, named as X names them ("l", "Control_L", "Return").
    void type(const std::vector<std::vector<std::string>>& strokes)
    {
        for (const std::vector<std::string>& stroke : strokes) {
            for (const std::string& key : stroke)
                send(key, true);
            std::this_thread::sleep_for(150ms);
            for (auto key = stroke.rbegin(); key != stroke.rend(); ++key)
                send(*key, false);
            std::this_thread::sleep_for(250ms);
        }
    }

private:
    void send(const std::string& key, bool down)
    {
        m_fakeKey(m_display, m_keycode(m_display, m_keysym(key.c_str())), down ? 1 : 0, 0);
        m_flush(m_display);
        std::this_thread::sleep_for(30ms);
    }

    void* m_x11 = nullptr;
    void* m_xtst = nullptr;
    void* m_display = nullptr;
    void* (*m_openDisplay)(const char*) = nullptr;
    int (*m_closeDisplay)(void*) = nullptr;
    unsigned long (*m_keysym)(const char*) = nullptr;
    unsigned char (*m_keycode)(void*, unsigned long) = nullptr;
    int (*m_flush)(void*) = nullptr;
    int (*m_fakeKey)(void*, unsigned, int, unsigned long) = nullptr;
    int (*m_fakeMotion)(void*, int, int, int, unsigned long) = nullptr;
};

std::string missingPrograms()
{
    std::string missing;
    for (const char* program : {"Xvfb", "fuse-sdl", "import"}) {
        if (findProgram(program).empty())
            missing += std::string(missing.empty() ? "" : ", ") + program;
    }
    if (::access(kRom.c_str(), R_OK) != 0)
        missing += std::string(missing.empty() ? "" : ", ") + kRom;
    return missing;
}

TEST(FuseRun, SnapshotsDrawInkOnWhitePaper)
{
    if (const std::string missing = missingPrograms(); !missing.empty())
        GTEST_SKIP() << "needs " << missing << " (Xvfb, fuse-emulator-sdl, imagemagick, opense-basic)";
    const struct {
        const char* what;
        const char* source;
        int left, top, width, height; // where ink must show, in screen pixels
        int inked;                    // how many of those pixels at least
    } cases[] = {
        {"HELLO through channel 2",
         "        org #8000\n"
         "start   ld a,2\n"
         "        call #1601\n"
         "        ld hl,text\n"
         "print   ld a,(hl)\n"
         "        or a\n"
         "        jr z,done\n"
         "        rst 16\n"
         "        inc hl\n"
         "        jr print\n"
         "done    jr done\n"
         "text    db \"HELLO\",0\n"
         "        end start\n",
         0, 0, 40, 8, 5 * 8}, // a letter has a few pixels in most of its 8 lines

        {"CLS, then bytes written into the screen",
         "        org #8000\n"
         "start   call #0DAF\n"
         "        ld hl,#50E0\n" // the last character row, its top pixel line
         "        ld b,32\n"
         "fill    ld (hl),#FF\n"
         "        inc hl\n"
         "        djnz fill\n"
         "done    jr done\n"
         "        end start\n",
         0, 184, 256, 1, 256},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const Build build = assemble(c.source, {}, false);
        ASSERT_EQ(build.text(), "") << c.what;
        const std::vector<std::uint8_t>& sna = build.written.at("main.sna");
        writeFile(folder.path() / "prog.sna", std::string(sna.begin(), sna.end()));
        VirtualDisplay display(folder.path(), 640, 480);
        ASSERT_TRUE(display.started()) << display.log();
        const Fuse fuse(folder, display.display(), {"--snapshot", "prog.sna"});
        ASSERT_TRUE(fuse.started());
        const int expected = c.inked;
        const std::optional<Screenshot> shot = waitForScreen(folder, display.display(), [&](const Screenshot& s) {
            return s.fuseShown() && s.darkPixels(kPaperLeft + c.left, kPaperTop + c.top, c.width, c.height) >= expected;
        });
        ASSERT_TRUE(shot) << c.what << ": no screenshot; " << readFile(folder.path() / "import.log");
        EXPECT_GE(shot->darkPixels(kPaperLeft + c.left, kPaperTop + c.top, c.width, c.height), expected)
            << c.what << "\n"
            << readFile(folder.path() / "fuse.log");
        EXPECT_TRUE(shot->fuseShown()) << c.what << ": the paper is white where the program put no ink";
    }
}

TEST(FuseRun, TapeLoadsWithLoadQuoteQuoteAndRuns)
{
    if (const std::string missing = missingPrograms(); !missing.empty())
        GTEST_SKIP() << "needs " << missing << " (Xvfb, fuse-emulator-sdl, imagemagick, opense-basic)";
    TempFolder folder;
    const Build build = assemble("        org #8000\n"
                                 "start   ld a,2\n"
                                 "        out (#FE),a\n"
                                 "done    jr done\n"
                                 "        savetap \"prog.tap\",start\n",
                                 {}, false);
    ASSERT_EQ(build.text(), "");
    const std::vector<std::uint8_t>& tap = build.written.at("prog.tap");
    writeFile(folder.path() / "prog.tap", std::string(tap.begin(), tap.end()));
    VirtualDisplay display(folder.path(), 640, 480);
    ASSERT_TRUE(display.started()) << display.log();
    Keyboard keyboard(display.display());
    if (!keyboard.ready())
        GTEST_SKIP() << "needs libX11.so.6 and libXtst.so.6 to type into Fuse";
    const Fuse fuse(folder, display.display(), {"--tape", "prog.tap"});
    ASSERT_TRUE(fuse.started());
    // Ready when the ROM has printed its start-up line at the foot of the screen.
    const std::optional<Screenshot> ready = waitForScreen(folder, display.display(), [](const Screenshot& s) {
        return s.fuseShown() && s.darkPixels(kPaperLeft, kPaperTop + 176, 256, 16) > 0;
    });
    ASSERT_TRUE(ready && ready->fuseShown() && ready->darkPixels(kPaperLeft, kPaperTop + 176, 256, 16) > 0)
        << readFile(folder.path() / "fuse.log");
    // LOAD "" and Enter; OpenSE BASIC takes words letter by letter, and Fuse's Symbol Shift is Control.
    keyboard.pointAt(160, 120);
    keyboard.type({{"l"}, {"o"}, {"a"}, {"d"}, {"Control_L", "p"}, {"Control_L", "p"}, {"Return"}});
    const std::optional<Screenshot> shot =
        waitForScreen(folder, display.display(), [](const Screenshot& s) { return s.red(4, 4); });
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->red(4, 4)) << "the program's red border\n" << readFile(folder.path() / "fuse.log");
}

// The editor's default emulator loads a tape by itself, with whichever ROM it finds.
TEST(FuseRun, DefaultEmulatorLoadsATapeAndRunsIt)
{
    if (const std::string missing = missingPrograms(); !missing.empty())
        GTEST_SKIP() << "needs " << missing << " (Xvfb, fuse-emulator-sdl, imagemagick, opense-basic)";
    TempFolder folder;
    const Build build = assemble("        org #8000\n"
                                 "start   ld a,4\n"
                                 "        out (#FE),a\n"
                                 "done    jr done\n"
                                 "        savetap \"prog.tap\",start\n",
                                 {}, false);
    ASSERT_EQ(build.text(), "");
    const std::vector<std::uint8_t>& tap = build.written.at("prog.tap");
    writeFile(folder.path() / "prog.tap", std::string(tap.begin(), tap.end()));
    VirtualDisplay display(folder.path(), 640, 480);
    ASSERT_TRUE(display.started()) << display.log();
    const std::string speccy = (fs::path(kProgram).parent_path().parent_path() / "spec" / "Speccy").string();
    const pid_t pid = spawn(
        {speccy, "prog.tap"},
        {"PATH=/usr/bin:/bin", "HOME=" + folder.folder(), "DISPLAY=" + display.display(), "SDL_AUDIODRIVER=dummy"},
        folder.folder() + "fuse.log", folder.folder());
    ASSERT_GT(pid, 0);
    const std::optional<Screenshot> shot =
        waitForScreen(folder, display.display(), [](const Screenshot& s) { return s.green(4, 4); });
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(shot);
    // Green: no colour of the stripes that loading draws.
    EXPECT_TRUE(shot->green(4, 4)) << "the program's green border\n" << readFile(folder.path() / "fuse.log");
}

} // namespace
} // namespace kavro::assembler::test
