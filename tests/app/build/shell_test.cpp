// The persistent shell and its reader thread against the real /bin/sh, with a stand-in main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "app/build/build_fixture.h"
#include "app/build/comp_bat.h"
#include "app/build/read_thread.h"
#include "app/build/shell_process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The main thread's event queue, pumped by the test.
class TTaskQueue {
public:
    void Post(std::function<void()> task)
    {
        {
            // The lock covers only the push, so waiters are notified after it is released.
            const std::lock_guard lock(FMutex);
            FTasks.push_back(std::move(task));
        }
        FReady.notify_all();
    }
    // Runs queued tasks until the condition holds or the time is up.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lock(FMutex);
            // Waiting ends when a task arrives or at the deadline. On timeout the condition gets a
            // last check, so a condition met by the last task still counts.
            if (!FReady.wait_until(lock, deadline, [this] { return !FTasks.empty(); }))
                return done();
            std::function<void()> task = std::move(FTasks.front());
            FTasks.pop_front();
            // The task runs without the lock, so it may Post more tasks without deadlocking.
            lock.unlock();
            task();
        }
        return true;
    }
    std::size_t Waiting()
    {
        const std::lock_guard lock(FMutex);
        return FTasks.size();
    }
    // This pops the front without checking, so call it only when Waiting() is nonzero.
    std::function<void()> Take()
    {
        const std::lock_guard lock(FMutex);
        std::function<void()> task = std::move(FTasks.front());
        FTasks.pop_front();
        return task;
    }

private:
    std::mutex FMutex;
    std::condition_variable FReady;
    std::deque<std::function<void()>> FTasks;
};

class Shell : public testing::Test {
protected:
    void StartReader()
    {
        Reader = std::make_unique<TReadThread>(
            Process.OutputFd(), [this](std::function<void()> task) { Queue.Post(std::move(task)); },
            [this](std::string_view chunk) {
                ChunkSizes.push_back(chunk.size());
                Output.append(chunk);
            });
    }
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = 5000ms)
    {
        return Queue.PumpUntil([&] { return Output.find(text) != std::string::npos; }, limit);
    }
    void TearDown() override
    {
        // The shell is ended before the reader is stopped, and the reader is stopped only if a
        // test started it.
        Process.Terminate();
        if (Reader)
            Reader->Stop();
    }

    TShellProcess Process;
    TTaskQueue Queue;
    std::unique_ptr<TReadThread> Reader;
    std::string Output;
    std::vector<std::size_t> ChunkSizes;
};

bool ProcessEnded(pid_t pid)
{
    // Ended processes may wait as zombies for a parent that is not this program.
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty())
        return true;
    // The state letter follows ") " after the command name in parentheses. rfind finds the last
    // ')', so a name containing ')' cannot mislead it. A zombie 'Z' counts as ended, and an
    // unreadable stat means the process is gone.
    const std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

TEST_F(Shell, EchoesTheThreeLinesOfABuildBeforeTheAssemblersOutput)
{
    ASSERT_TRUE(Process.Running());
    StartReader();
    TTempFolder program;
    TTempFolder documents;
    WriteScript(program.Path() / "kavro" / "kavroplus", "echo \"assembling $1 in $(pwd)\"\n");
    const TCompBat bat(documents.Folder() + "game.asm", program.Folder(), "/");
    bat.Write();
    ASSERT_EQ(Process.Send(bat.Command()), TShellProcess::TSendResult::Sent);
    const std::string last = "assembling game.asm in " + documents.Path().string() + "\n";
    ASSERT_TRUE(WaitForOutput(last));
    // The output is the echoed command, then the bat file's text, then the assembler's one line,
    // in that order.
    EXPECT_EQ(Output, bat.Command() + bat.Text() + last);
}

TEST_F(Shell, ChunksAreAtMost261Bytes)
{
    StartReader();
    // It prints 100 lines of 41 bytes, 4100 bytes in all. "e""nd." prints "end." while the echoed
    // command itself never contains "end.", so the wait cannot stop early on the echo.
    Process.Send("i=0; while [ $i -lt 100 ]; do echo 0123456789012345678901234567890123456789; i=$((i+1)); done; echo "
                 "\"e\"\"nd.\"\n");
    ASSERT_TRUE(WaitForOutput("end.\n"));
    // With chunks of at most kBufferSize bytes, 4100 bytes need more than 4100 / kBufferSize of
    // them.
    EXPECT_GT(ChunkSizes.size(), 4100 / TReadThread::kBufferSize);
    for (const std::size_t size : ChunkSizes)
        EXPECT_LE(size, TReadThread::kBufferSize);
}

TEST_F(Shell, EndsAtOnceWhileABuildHangsAndTakesItsProcessesWithIt)
{
    StartReader();
    TTempFolder folder;
    const std::string pidFile = folder.Folder() + "pid";
    // The inner shell writes its own pid and then execs sleep, so the pid file names the sleeper.
    // wait keeps the shell busy, and "never" would print only after 30 seconds.
    Process.Send("sh -c 'echo $$ > " + pidFile + "; exec sleep 30' & wait; echo never\n");
    ASSERT_TRUE(Queue.PumpUntil([&] { return !ReadFile(pidFile).empty(); }));
    const pid_t sleeper = std::stoi(ReadFile(pidFile));

    const auto start = std::chrono::steady_clock::now();
    Process.Terminate();
    Reader->Stop();
    Reader->Join();
    // Ending the shell and stopping and joining the reader must all take under half a second, even
    // though the sleeper has 30 seconds left.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    // Polls for up to two seconds for the sleeper to end, checking every 10 ms.
    while (!ProcessEnded(sleeper) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(ProcessEnded(sleeper));
}

TEST_F(Shell, StopsWhileAChunkWaitsForTheMainThreadAndDropsIt)
{
    StartReader();
    Process.Send("echo waiting\n");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The queue is not pumped here, so the reader's first hand-over stays queued.
    while (Queue.Waiting() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(Queue.Waiting(), 1u);

    // The reader waits for the main thread, which is busy stopping it: no deadlock.
    Reader->Stop();
    // Join returns although the queued hand-over never ran.
    Reader->Join();
    Reader.reset();
    Queue.Take()(); // the stale hand-over runs after the reader has gone and shows nothing
    EXPECT_EQ(Output, "");
}

TEST_F(Shell, AShellThatHasEndedTakesNoCommandsAndTheReaderRests)
{
    StartReader();
    Process.Send("exit\n");
    auto result = TShellProcess::TSendResult::Sent;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Each pass pumps the queue so the reader drains the shell's output, then tries another
    // command. This continues until Send stops reporting Sent or five seconds pass.
    while (result == TShellProcess::TSendResult::Sent && std::chrono::steady_clock::now() < deadline) {
        Queue.PumpUntil([] { return false; }, 10ms);
        result = Process.Send("echo hello\n");
    }
    // The write reports the broken pipe instead of raising SIGPIPE, which would end this program.
    EXPECT_EQ(result, TShellProcess::TSendResult::Gone);

    // After the end of the output the reader waits for its stop without spinning.
    timespec before{};
    timespec after{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    std::this_thread::sleep_for(300ms);
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    // This is the whole process's CPU time in seconds during a 300 ms sleep. Under 0.1 s means the
    // reader is not looping on the closed output.
    const double spent = static_cast<double>(after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_LT(spent, 0.1);
}

} // namespace
