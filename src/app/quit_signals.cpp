// Termination requests from outside (SIGTERM, SIGINT, SIGHUP) turned into an ordinary close of the window.
#include "app/quit_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace {

// The two ends of the pipe from the handler to the event loop; -1 while no object exists.
int SignalWriteFd = -1;
int SignalReadFd = -1;

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnQuitSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a pending request, so a lost byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(SignalWriteFd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TQuitSignals::TQuitSignals(QObject* parent) : QObject(parent)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    SignalWriteFd = fds[0];
    SignalReadFd = fds[1];
    FNotifier = new QSocketNotifier(SignalReadFd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TQuitSignals::ReadSignal);

    struct sigaction action { };
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals)
        ::sigaction(signal, &action, nullptr);
}

TQuitSignals::~TQuitSignals()
{
    if (FNotifier == nullptr)
        return;
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kQuitSignals)
        ::sigaction(signal, &action, nullptr);
    delete FNotifier;
    ::close(SignalWriteFd);
    ::close(SignalReadFd);
    SignalWriteFd = -1;
    SignalReadFd = -1;
}

void TQuitSignals::ReadSignal()
{
    char buffer[64];
    bool any = false;
    while (::read(SignalReadFd, buffer, sizeof buffer) > 0)
        any = true;
    if (any)
        emit Received();
}
