// OutputReader: reads the shell's output pipe and hands each chunk to the main thread, waiting until it is shown.
#include "toolchain/core/output_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace kavro::toolchain {

OutputReader::OutputReader(int fd, Post post, Show show)
    : m_fd(fd), m_post(std::move(post)), m_shared(std::make_shared<Shared>())
{
    m_shared->show = std::move(show);
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { execute(); });
}

OutputReader::~OutputReader()
{
    stop();
    join();
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void OutputReader::stop()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->stopping)
            return;
        m_shared->stopping = true;
        m_shared->show = nullptr;
    }
    m_shared->shown.notify_all();
    if (m_wake[1] >= 0) {
        const char byte = 0;
        while (::write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }
}

void OutputReader::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void OutputReader::execute()
{
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    // After the end of the output (the shell has gone) only the stop request is left to wait for.
    nfds_t watched = m_fd >= 0 ? 2 : 1;
    pollfd* first = m_fd >= 0 ? &fds[0] : &fds[1];
    for (;;) {
        {
            const std::lock_guard lock(m_shared->mutex);
            if (m_shared->stopping)
                return;
        }
        if (m_wake[0] < 0 && watched == 1)
            return; // nothing could ever wake the thread again
        if (::poll(first, watched, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if (watched == 1 || first->revents == 0)
            continue;

        const ssize_t count = ::read(m_fd, m_shared->readBuffer, kBufferSize);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0) {
            first = &fds[1];
            watched = 1;
            continue;
        }
        std::unique_lock lock(m_shared->mutex);
        m_shared->bytesRead = static_cast<std::size_t>(count);
        m_shared->chunkShown = false;
        lock.unlock();
        m_post([shared = m_shared] { showOutput(shared); });
        lock.lock();
        m_shared->shown.wait(lock, [this] { return m_shared->chunkShown || m_shared->stopping; });
    }
}

void OutputReader::showOutput(const std::shared_ptr<Shared>& shared)
{
    Show show;
    {
        const std::lock_guard lock(shared->mutex);
        if (shared->stopping)
            return;
        show = shared->show;
    }
    // The reader waits until the chunk is shown, whatever the showing does, errors included.
    struct Release {
        Shared& shared;
        ~Release()
        {
            {
                const std::lock_guard lock(shared.mutex);
                shared.chunkShown = true;
            }
            shared.shown.notify_all();
        }
    } release{*shared};
    if (show)
        show(std::string_view(shared->readBuffer, shared->bytesRead));
}

} // namespace kavro::toolchain
