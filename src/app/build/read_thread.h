// TReadThread: reads the shell's output pipe and hands each chunk to the main thread, waiting until it is shown.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

// The thread only reads into its own buffer; the main thread shows the chunk while the thread waits, so
// the buffer needs no lock. Stop never waits for the main thread, so the main thread can stop and join
// the reader at any moment, also while a chunk is on its way to it.
class TReadThread {
public:
    // Runs a task on the main thread, later (a queued call).
    using TPost = std::function<void(std::function<void()>)>;
    // Shows one chunk; runs on the main thread.
    using TShow = std::function<void(std::string_view chunk)>;

    // Chunks are at most this long.
    static constexpr std::size_t kBufferSize = 261;

    // Starts reading fd at once.
    TReadThread(int fd, TPost post, TShow show);
    // Stops and joins.
    ~TReadThread();
    TReadThread(const TReadThread&) = delete;
    TReadThread& operator=(const TReadThread&) = delete;

    // Asks the thread to stop and wakes it, wherever it waits; a chunk not yet shown is dropped.
    void Stop();
    // Waits until the thread has ended.
    void Join();

private:
    // What the thread and the tasks it posts share; a posted task may outlive this object.
    struct TShared {
        std::mutex Mutex;
        std::condition_variable Shown;
        bool Stopping = false;
        bool ChunkShown = false;
        TShow Show;
        char ReadBuffer[kBufferSize];
        std::size_t BytesRead = 0;
    };

    void Execute();
    // The main thread's part of a hand-over.
    static void ShowOutput(const std::shared_ptr<TShared>& shared);

    int FFd;
    int FWake[2] = {-1, -1}; // written by Stop to end a wait in poll
    TPost FPost;
    std::shared_ptr<TShared> FShared;
    std::thread FThread;
};
