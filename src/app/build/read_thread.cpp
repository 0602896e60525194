// TReadThread: reads the shell's output pipe and hands each chunk to the main thread, waiting until it is shown.
#include "app/build/read_thread.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

TReadThread::TReadThread(int fd, TPost post, TShow show)
    : FFd(fd), FPost(std::move(post)), FShared(std::make_shared<TShared>())
{
    FShared->Show = std::move(show);
    if (::pipe2(FWake, O_CLOEXEC) != 0)
        FWake[0] = FWake[1] = -1;
    FThread = std::thread([this] { Execute(); });
}

TReadThread::~TReadThread()
{
    Stop();
    Join();
    for (int fd : FWake)
        if (fd >= 0)
            ::close(fd);
}

void TReadThread::Stop()
{
    {
        const std::lock_guard lock(FShared->Mutex);
        if (FShared->Stopping)
            return;
        FShared->Stopping = true;
        FShared->Show = nullptr;
    }
    FShared->Shown.notify_all();
    if (FWake[1] >= 0) {
        const char byte = 0;
        while (::write(FWake[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }
}

void TReadThread::Join()
{
    if (FThread.joinable())
        FThread.join();
}

void TReadThread::Execute()
{
    pollfd fds[2] = {{FFd, POLLIN, 0}, {FWake[0], POLLIN, 0}};
    // After the end of the output (the shell has gone) only the stop request is left to wait for.
    nfds_t watched = FFd >= 0 ? 2 : 1;
    pollfd* first = FFd >= 0 ? &fds[0] : &fds[1];
    for (;;) {
        {
            const std::lock_guard lock(FShared->Mutex);
            if (FShared->Stopping)
                return;
        }
        if (FWake[0] < 0 && watched == 1)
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

        const ssize_t count = ::read(FFd, FShared->ReadBuffer, kBufferSize);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0) {
            first = &fds[1];
            watched = 1;
            continue;
        }
        std::unique_lock lock(FShared->Mutex);
        FShared->BytesRead = static_cast<std::size_t>(count);
        FShared->ChunkShown = false;
        lock.unlock();
        FPost([shared = FShared] { ShowOutput(shared); });
        lock.lock();
        FShared->Shown.wait(lock, [this] { return FShared->ChunkShown || FShared->Stopping; });
    }
}

void TReadThread::ShowOutput(const std::shared_ptr<TShared>& shared)
{
    TShow show;
    {
        const std::lock_guard lock(shared->Mutex);
        if (shared->Stopping)
            return;
        show = shared->Show;
    }
    // The reader waits until the chunk is shown, whatever the showing does, errors included.
    struct TRelease {
        TShared& Shared;
        ~TRelease()
        {
            {
                const std::lock_guard lock(Shared.Mutex);
                Shared.ChunkShown = true;
            }
            Shared.Shown.notify_all();
        }
    } release{*shared};
    if (show)
        show(std::string_view(shared->ReadBuffer, shared->BytesRead));
}
