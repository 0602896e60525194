// The persistent command shell: /bin/sh with its input and its output pipes, in a process group of its own.
#pragma once

#include <string_view>
#include <sys/types.h>

namespace kavro::toolchain {

// The shell is started with -v, so that it echoes every line it reads as a console echoes the commands
// typed into it; its standard output and standard error share one pipe. Everything it starts stays in
// its process group, so that terminate() ends a build that is still running, or hangs, together with it.
class ShellProcess {
public:
    // Starts the shell. When it cannot be started, running() is false and send() writes nothing.
    ShellProcess();
    // Terminates the shell when that has not happened yet.
    ~ShellProcess();
    ShellProcess(const ShellProcess&) = delete;
    ShellProcess& operator=(const ShellProcess&) = delete;

    bool running() const { return m_shellProcess > 0; }

    // The read end of the output pipe, for the reader thread; -1 when the shell did not start.
    int outputFd() const { return m_stdOutRead; }

    enum class SendResult {
        Sent,
        Busy, // the shell has not read its earlier input; the pipe is full
        Gone, // no shell reads the input any more
    };
    // Writes the text to the shell's input without ever blocking the caller.
    SendResult send(std::string_view text);

    // Ends the shell and everything in its process group at once, and reaps the shell. The output pipe
    // stays open until the object goes, so a reader still watching it sees the end of the output.
    void terminate();

private:
    int m_stdInWrite = -1;
    int m_stdOutRead = -1;
    pid_t m_shellProcess = -1;
};

} // namespace kavro::toolchain
