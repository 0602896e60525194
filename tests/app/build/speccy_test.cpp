// The default emulator's launcher script: Fuse on a snapshot as a 48K Spectrum, or a plain message.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/build/build_fixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A 48K snapshot that loops at 8000h: the header's SP points at the stacked program counter.
std::string TinySnapshot()
{
    std::string bytes(27 + 49152, '\0');
    bytes[23] = '\x00';
    bytes[24] = '\xFF';          // SP = FF00h
    bytes[25] = 1;               // interrupt mode 1
    bytes[26] = 7;               // white border
    bytes[27 + 0x4000] = '\x18'; // 8000h: JR $
    bytes[27 + 0x4001] = '\xFE';
    bytes[27 + 0xFF00 - 0x4000] = '\x00';
    bytes[27 + 0xFF01 - 0x4000] = '\x80';
    return bytes;
}

TEST(SpeccyLauncher, WithoutFuseItSaysSoAndFails)
{
    TTempFolder folder;
    const std::string errors = folder.Folder() + "stderr";
    const pid_t pid = Spawn({"/bin/sh", KAVRO_SPECCY, "game.sna"}, {"PATH=/nonexistent", "HOME=" + folder.Folder()},
                            errors, folder.Folder());
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadFile(errors).find("the Fuse emulator is not installed"), std::string::npos) << ReadFile(errors);
}

TEST(SpeccyLauncher, StartsFuseOnTheSnapshotUnderAVirtualDisplay)
{
    if (!Installed("Xvfb") || !(Installed("fuse-sdl") || Installed("fuse")))
        GTEST_SKIP() << "needs Xvfb and fuse-emulator-sdl";
    TTempFolder folder;
    WriteFile(folder.Path() / "game.sna", TinySnapshot());

    TVirtualDisplay display(folder.Path(), 640, 480);
    ASSERT_TRUE(display.Started()) << display.Log();

    const std::string errors = folder.Folder() + "stderr";
    int status = 0;
    const pid_t fuse = Spawn({"/bin/sh", KAVRO_SPECCY, "game.sna"},
                             {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + folder.Folder(),
                              "DISPLAY=" + display.Display(), "SDL_AUDIODRIVER=dummy"},
                             errors, folder.Folder());
    ASSERT_GT(fuse, 0);
    // Fuse gives up at once when it cannot start (no ROM, no display); running after a while is success.
    std::this_thread::sleep_for(1500ms);
    const pid_t ended = ::waitpid(fuse, &status, WNOHANG);
    EXPECT_EQ(ended, 0) << ReadFile(errors);
    if (ended == 0) {
        EXPECT_NE(ReadFile("/proc/" + std::to_string(fuse) + "/cmdline").find("--snapshot"), std::string::npos);
        ::kill(fuse, SIGKILL);
        ::waitpid(fuse, &status, 0);
    }
    EXPECT_EQ(ReadFile(errors).find("error"), std::string::npos) << ReadFile(errors);
}

} // namespace
