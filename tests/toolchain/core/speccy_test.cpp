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

#include "toolchain/core/build_fixture.h"

namespace kavro::toolchain {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A 48K snapshot that loops at 8000h: the header's SP points at the stacked program counter.
std::string tinySnapshot()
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
    TempFolder folder;
    const std::string errors = folder.folder() + "stderr";
    const pid_t pid = spawn({"/bin/sh", KAVRO_SPECCY, "game.sna"}, {"PATH=/nonexistent", "HOME=" + folder.folder()},
                            errors, folder.folder());
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(readFile(errors).find("the Fuse emulator is not installed"), std::string::npos) << readFile(errors);
}

TEST(SpeccyLauncher, StartsFuseOnTheSnapshotUnderAVirtualDisplay)
{
    if (!installed("Xvfb") || !(installed("fuse-sdl") || installed("fuse")))
        GTEST_SKIP() << "needs Xvfb and fuse-emulator-sdl";
    TempFolder folder;
    writeFile(folder.path() / "game.sna", tinySnapshot());

    VirtualDisplay display(folder.path(), 640, 480);
    ASSERT_TRUE(display.started()) << display.log();

    const std::string errors = folder.folder() + "stderr";
    int status = 0;
    const pid_t fuse = spawn({"/bin/sh", KAVRO_SPECCY, "game.sna"},
                             {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + folder.folder(),
                              "DISPLAY=" + display.display(), "SDL_AUDIODRIVER=dummy"},
                             errors, folder.folder());
    ASSERT_GT(fuse, 0);
    // Fuse gives up at once when it cannot start (no ROM, no display); running after a while is success.
    std::this_thread::sleep_for(1500ms);
    const pid_t ended = ::waitpid(fuse, &status, WNOHANG);
    EXPECT_EQ(ended, 0) << readFile(errors);
    if (ended == 0) {
        EXPECT_NE(readFile("/proc/" + std::to_string(fuse) + "/cmdline").find("--snapshot"), std::string::npos);
        ::kill(fuse, SIGKILL);
        ::waitpid(fuse, &status, 0);
    }
    EXPECT_EQ(readFile(errors).find("error"), std::string::npos) << readFile(errors);
}

} // namespace

} // namespace kavro::toolchain
