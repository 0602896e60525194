// The persistent command shell: /bin/sh with its input and its output pipes, in a process group of its own.
#include "toolchain/core/shell_process.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The environment the shell inherits.
extern char** environ;

namespace kavro::toolchain {

namespace {

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

ShellProcess::ShellProcess()
{
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);

    // A group of its own, and the signals a child expects: whatever this program ignores or blocks must
    // not leak into the builds.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigset_t none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGCHLD);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    char shell[] = "/bin/sh";
    char verbose[] = "-v";
    char* argv[] = {shell, verbose, nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, shell, &actions, &attributes, argv, ::environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    // The child's ends belong to the shell alone: once it is gone, the reader sees the end of the output.
    ::close(input[0]);
    ::close(output[1]);
    m_stdInWrite = input[1];
    m_stdOutRead = output[0];
    if (error != 0) {
        closeFd(m_stdInWrite);
        closeFd(m_stdOutRead);
        return;
    }
    // A build command must never block the window: a full pipe means a shell that reads nothing.
    ::fcntl(m_stdInWrite, F_SETFL, ::fcntl(m_stdInWrite, F_GETFL) | O_NONBLOCK);
    m_shellProcess = pid;
}

ShellProcess::~ShellProcess()
{
    terminate();
    closeFd(m_stdOutRead);
}

ShellProcess::SendResult ShellProcess::send(std::string_view text)
{
    if (m_stdInWrite < 0)
        return SendResult::Gone;

    // A shell that has gone would raise SIGPIPE, which ends a program by default; it is held back for
    // this thread and taken off again, so that the write just reports the broken pipe.
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);

    SendResult result = SendResult::Sent;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(m_stdInWrite, text.data() + done, text.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        result = written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? SendResult::Busy : SendResult::Gone;
        break;
    }
    if (result == SendResult::Gone) {
        const timespec noWait{0, 0};
        while (::sigtimedwait(&pipeSignal, nullptr, &noWait) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

void ShellProcess::terminate()
{
    if (m_shellProcess > 0) {
        // SIGKILL cannot be caught or ignored, so the wait that follows cannot hang on the shell.
        ::kill(-m_shellProcess, SIGKILL);
        while (::waitpid(m_shellProcess, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_shellProcess = -1;
    }
    closeFd(m_stdInWrite);
}

} // namespace kavro::toolchain
