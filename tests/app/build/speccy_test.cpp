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

// Starts a program with the given environment, its standard error into a file; -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& errorFile, const std::string& folder, int outputFd = -1)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

bool Installed(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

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

    // Xvfb picks a free display and writes its number to the pipe.
    int display[2];
    ASSERT_EQ(::pipe(display), 0);
    const pid_t server = Spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"},
                               {"PATH=/usr/bin:/bin"}, folder.Folder() + "xvfb.log", folder.Folder(), display[1]);
    ::close(display[1]);
    ASSERT_GT(server, 0);
    std::string number;
    char ch = 0;
    while (::read(display[0], &ch, 1) == 1 && ch != '\n')
        number += ch;
    ::close(display[0]);
    ASSERT_FALSE(number.empty()) << ReadFile(folder.Path() / "xvfb.log");

    // A fresh virtual display now and then refuses its very first client; Fuse then gives up at once, and
    // another start is the honest answer to that.
    const std::string errors = folder.Folder() + "stderr";
    pid_t fuse = -1;
    pid_t ended = -1;
    int status = 0;
    for (int attempt = 0; attempt < 3 && ended != 0; ++attempt) {
        fuse = Spawn({"/bin/sh", KAVRO_SPECCY, "game.sna"},
                     {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + folder.Folder(), "DISPLAY=:" + number,
                      "SDL_AUDIODRIVER=dummy"},
                     errors, folder.Folder());
        if (fuse <= 0)
            break;
        // Fuse gives up at once when it cannot start (no ROM, no display); running after a while is success.
        std::this_thread::sleep_for(1500ms);
        ended = ::waitpid(fuse, &status, WNOHANG);
    }
    EXPECT_EQ(ended, 0) << ReadFile(errors);
    if (ended == 0) {
        EXPECT_NE(ReadFile("/proc/" + std::to_string(fuse) + "/cmdline").find("--snapshot"), std::string::npos);
        ::kill(fuse, SIGKILL);
        ::waitpid(fuse, &status, 0);
    }
    EXPECT_EQ(ReadFile(errors).find("error"), std::string::npos) << ReadFile(errors);
    ::kill(server, SIGTERM);
    ::waitpid(server, &status, 0);
}

} // namespace
