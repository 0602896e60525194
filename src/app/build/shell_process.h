// The persistent command shell: /bin/sh with its input and its output pipes, in a process group of its own.
#pragma once

#include <string_view>
#include <sys/types.h>

// The shell is started with -v, so that it echoes every line it reads as a console echoes the commands
// typed into it; its standard output and standard error share one pipe. Everything it starts stays in
// its process group, so that Terminate ends a build that is still running, or hangs, together with it.
class TShellProcess {
public:
    // Starts the shell. When it cannot be started, Running() is false and Send writes nothing.
    TShellProcess();
    // Terminates the shell when that has not happened yet.
    ~TShellProcess();
    TShellProcess(const TShellProcess&) = delete;
    TShellProcess& operator=(const TShellProcess&) = delete;

    bool Running() const { return FShellProcess > 0; }

    // The read end of the output pipe, for the reader thread; -1 when the shell did not start.
    int OutputFd() const { return FStdOutRead; }

    enum class TSendResult {
        Sent,
        Busy, // the shell has not read its earlier input; the pipe is full
        Gone, // no shell reads the input any more
    };
    // Writes the text to the shell's input without ever blocking the caller.
    TSendResult Send(std::string_view text);

    // Ends the shell and everything in its process group at once, and reaps the shell. The output pipe
    // stays open until the object goes, so a reader still watching it sees the end of the output.
    void Terminate();

private:
    int FStdInWrite = -1;
    int FStdOutRead = -1;
    pid_t FShellProcess = -1;
};
