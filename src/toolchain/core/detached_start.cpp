// Starting a detached program: two forks, so that the program is nobody's child here, and a pipe that
// reports a failed exec before the first fork's parent returns.
#include "toolchain/core/detached_start.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kavro::toolchain {

namespace {

void closeBoth(int fds[2])
{
    ::close(fds[0]);
    ::close(fds[1]);
}

// In the second child, between fork and exec: only calls that are safe there.
[[noreturn]] void execInChild(const char* program, char* const* argv, const char* folder, int output, int status)
{
    const int input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
        ::dup2(output, STDERR_FILENO) < 0 || ::chdir(folder) != 0) {
        const int error = errno;
        (void)!::write(status, &error, sizeof error);
        ::_exit(127);
    }
    // A write to the pipe after the editor has gone fails instead of ending the program; every other
    // signal gets its default action, and none stays blocked.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(program, argv);
    const int error = errno;
    (void)!::write(status, &error, sizeof error);
    ::_exit(127);
}

} // namespace

DetachedStart startDetached(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& folder)
{
    DetachedStart result;
    if (program.empty()) {
        result.error = "no program is set";
        return result;
    }
    // Everything the children need is made before the fork.
    std::vector<std::string> strings;
    strings.push_back(program);
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int output[2];
    int status[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    if (::pipe2(status, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        closeBoth(output);
        return result;
    }
    const pid_t first = ::fork();
    if (first < 0) {
        result.error = std::strerror(errno);
        closeBoth(output);
        closeBoth(status);
        return result;
    }
    if (first == 0) {
        ::setsid();
        const pid_t second = ::fork();
        if (second == 0)
            execInChild(program.c_str(), argv.data(), folder.c_str(), output[1], status[1]);
        if (second < 0) {
            const int error = errno;
            (void)!::write(status[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(output[1]);
    ::close(status[1]);
    int waited = 0;
    while (::waitpid(first, &waited, 0) < 0 && errno == EINTR) {
    }
    // The status pipe closes at the exec; before that, an error number comes through it.
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(status[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(status[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        result.error = std::strerror(error);
        ::close(output[0]);
        return result;
    }
    ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
    result.output = output[0];
    return result;
}

} // namespace kavro::toolchain
