// OutputReader: reads the shell's output pipe and hands each chunk to the main thread, waiting until it is shown.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace kavro::toolchain {

// The thread only reads into its own buffer; the main thread shows the chunk while the thread waits, so
// the buffer needs no lock. stop() never waits for the main thread, so the main thread can stop and join
// the reader at any moment, also while a chunk is on its way to it.
class OutputReader {
public:
    // Runs a task on the main thread, later (a queued call).
    using Post = std::function<void(std::function<void()>)>;
    // Shows one chunk; runs on the main thread.
    using Show = std::function<void(std::string_view chunk)>;

    // Chunks are at most this long.
    static constexpr std::size_t kBufferSize = 261;

    // Starts reading fd at once.
    OutputReader(int fd, Post post, Show show);
    // Stops and joins.
    ~OutputReader();
    OutputReader(const OutputReader&) = delete;
    OutputReader& operator=(const OutputReader&) = delete;

    // Asks the thread to stop and wakes it, wherever it waits; a chunk not yet shown is dropped.
    void stop();
    // Waits until the thread has ended.
    void join();

private:
    // What the thread and the tasks it posts share; a posted task may outlive this object.
    struct Shared {
        std::mutex mutex;
        std::condition_variable shown;
        bool stopping = false;
        bool chunkShown = false;
        Show show;
        char readBuffer[kBufferSize];
        std::size_t bytesRead = 0;
    };

    void execute();
    // The main thread's part of a hand-over.
    static void showOutput(const std::shared_ptr<Shared>& shared);

    int m_fd;
    int m_wake[2] = {-1, -1}; // written by stop() to end a wait in poll
    Post m_post;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace kavro::toolchain
