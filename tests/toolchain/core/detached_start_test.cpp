// A program started detached: its messages come through the pipe, it is no child of the editor, and a
// program that cannot start says why.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "toolchain/core/build_fixture.h"
#include "toolchain/core/detached_start.h"

namespace kavro::toolchain {

namespace {

// Everything the pipe carries until the program closes it, for at most a few seconds.
std::string readAll(int fd)
{
    std::string text;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        pollfd wait{fd, POLLIN, 0};
        ::poll(&wait, 1, 100);
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

TEST(DetachedStart, OutputAndErrorsComeThroughThePipeFromTheFolderGiven)
{
    TempFolder folder;
    const DetachedStart started =
        startDetached("/bin/sh", {"-c", "pwd; echo 'to stderr' >&2; read line || echo 'no input'"}, folder.folder());
    ASSERT_GE(started.output, 0) << started.error;
    EXPECT_EQ(readAll(started.output), folder.path().string() + "\nto stderr\nno input\n");
    ::close(started.output);
    // Not a child here: nothing is left to wait for.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(DetachedStart, AProgramThatCannotStartSaysWhy)
{
    TempFolder folder;
    const struct {
        std::string program;
        std::string folder;
        std::string error;
    } cases[] = {
        {folder.folder() + "missing", folder.folder(), "No such file or directory"},
        {"/bin/sh", folder.folder() + "no such folder", "No such file or directory"},
        {"", folder.folder(), "no program is set"},
    };
    for (const auto& c : cases) {
        const DetachedStart started = startDetached(c.program, {}, c.folder);
        EXPECT_EQ(started.output, -1) << c.program;
        EXPECT_EQ(started.error, c.error) << c.program << " in " << c.folder;
    }
}

} // namespace
} // namespace kavro::toolchain
