// Termination requests from outside (SIGTERM, SIGINT, SIGHUP) turned into an ordinary close of the window.
#include "app/quit_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace kavro::app {

namespace {

// The two ends of the pipe from the handler to the event loop; -1 while no object exists.
int signalWriteFd = -1;
int signalReadFd = -1;

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onQuitSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a pending request, so a lost byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(signalWriteFd, &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    signalWriteFd = fds[0];
    signalReadFd = fds[1];
    m_notifier = new QSocketNotifier(signalReadFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);

    struct sigaction action { };
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (m_notifier == nullptr)
        return;
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kQuitSignals)
        ::sigaction(signal, &action, nullptr);
    delete m_notifier;
    ::close(signalWriteFd);
    ::close(signalReadFd);
    signalWriteFd = -1;
    signalReadFd = -1;
}

void QuitSignals::readSignal()
{
    char buffer[64];
    bool any = false;
    while (::read(signalReadFd, buffer, sizeof buffer) > 0)
        any = true;
    if (any)
        emit received();
}

} // namespace kavro::app
