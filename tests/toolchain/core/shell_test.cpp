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

#include "toolchain/core/build_fixture.h"
#include "toolchain/core/build_script.h"
#include "toolchain/core/output_reader.h"
#include "toolchain/core/shell_process.h"

namespace kavro::toolchain {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The main thread's event queue, pumped by the test.
class TaskQueue {
public:
    // Tasks come from the reader thread. The lock covers only the push, and waiting pumps are
    // woken after it is released.
    void post(std::function<void()> task)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_ready.notify_all();
    }
    // Runs queued tasks until the condition holds or the time is up.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lock(m_mutex);
            // Waits for a task or the deadline. On timeout the answer is whatever done() says
            // then, so a condition met without a new task still counts.
            if (!m_ready.wait_until(lock, deadline, [this] { return !m_tasks.empty(); }))
                return done();
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            // The lock is dropped before the task runs, so the task can itself post without
            // deadlock and the reader is never held up by it.
            lock.unlock();
            task();
        }
        return true;
    }
    std::size_t waiting()
    {
        const std::lock_guard lock(m_mutex);
        return m_tasks.size();
    }
    // Callers must first see waiting() above zero, because front() of an empty deque is undefined.
    std::function<void()> take()
    {
        const std::lock_guard lock(m_mutex);
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        return task;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
};

class Shell : public testing::Test {
protected:
    // The reader hands each chunk to the test thread through m_queue, so the chunk callback runs
    // inside pumpUntil on that thread. m_output and m_chunkSizes are therefore touched by one
    // thread only.
    void startReader()
    {
        m_reader = std::make_unique<OutputReader>(
            m_process.outputFd(), [this](std::function<void()> task) { m_queue.post(std::move(task)); },
            [this](std::string_view chunk) {
                m_chunkSizes.push_back(chunk.size());
                m_output.append(chunk);
            });
    }
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit = 5000ms)
    {
        return m_queue.pumpUntil([&] { return m_output.find(text) != std::string::npos; }, limit);
    }
    // Terminates the shell, then stops the reader only if the test started one.
    void TearDown() override
    {
        m_process.terminate();
        if (m_reader)
            m_reader->stop();
    }

    ShellProcess m_process;
    TaskQueue m_queue;
    std::unique_ptr<OutputReader> m_reader;
    std::string m_output;
    std::vector<std::size_t> m_chunkSizes;
};

// The state letter follows the closing parenthesis of the command name and one space. The last ')'
// is used because the name may itself contain one. A file that cannot be read counts as ended, and
// 'Z' means a zombie.
bool processEnded(pid_t pid)
{
    // Ended processes may wait as zombies for a parent that is not this program.
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty())
        return true;
    const std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

// The output is the sourcing command, then the script's cd line and kavroplus line, then the
// stub's own line. The stub prints its first argument and the folder it runs in, so the text shows
// that the cd took effect.
TEST_F(Shell, EchoesTheThreeLinesOfABuildBeforeTheAssemblersOutput)
{
    ASSERT_TRUE(m_process.running());
    startReader();
    TempFolder program;
    TempFolder documents;
    writeScript(program.path() / "kavro" / "kavroplus", "echo \"assembling $1 in $(pwd)\"\n");
    const BuildScript bat(documents.folder() + "game.asm", program.folder(), "/");
    bat.write();
    ASSERT_EQ(m_process.send(bat.command()), ShellProcess::SendResult::Sent);
    const std::string last = "assembling game.asm in " + documents.path().string() + "\n";
    ASSERT_TRUE(waitForOutput(last));
    EXPECT_EQ(m_output, bat.command() + bat.text() + last);
}

TEST_F(Shell, ChunksAreAtMost261Bytes)
{
    startReader();
    // 100 lines of 41 bytes make 4100 bytes, so with no chunk above kBufferSize there must be more
    // than 4100 / kBufferSize chunks. The shell echoes the command, so "e""nd." keeps end. out of
    // the echo, and waiting stops only on the real output.
    m_process.send(
        "i=0; while [ $i -lt 100 ]; do echo 0123456789012345678901234567890123456789; i=$((i+1)); done; echo "
        "\"e\"\"nd.\"\n");
    ASSERT_TRUE(waitForOutput("end.\n"));
    EXPECT_GT(m_chunkSizes.size(), 4100 / OutputReader::kBufferSize);
    for (const std::size_t size : m_chunkSizes)
        EXPECT_LE(size, OutputReader::kBufferSize);
}

TEST_F(Shell, EndsAtOnceWhileABuildHangsAndTakesItsProcessesWithIt)
{
    startReader();
    TempFolder folder;
    const std::string pidFile = folder.folder() + "pid";
    // The inner sh writes its pid before exec, so the file names the sleep process. The outer
    // shell waits on it and never reaches echo never.
    m_process.send("sh -c 'echo $$ > " + pidFile + "; exec sleep 30' & wait; echo never\n");
    ASSERT_TRUE(m_queue.pumpUntil([&] { return !readFile(pidFile).empty(); }));
    const pid_t sleeper = std::stoi(readFile(pidFile));

    // Terminating and stopping the reader must finish in under 500 ms although sleep has about 30
    // s left, and the sleeper itself must then end within 2 s.
    const auto start = std::chrono::steady_clock::now();
    m_process.terminate();
    m_reader->stop();
    m_reader->join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!processEnded(sleeper) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(processEnded(sleeper));
}

TEST_F(Shell, StopsWhileAChunkWaitsForTheMainThreadAndDropsIt)
{
    startReader();
    m_process.send("echo waiting\n");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The chunk is posted but never pumped; the test only waits until the queue holds exactly one
    // task.
    while (m_queue.waiting() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(m_queue.waiting(), 1u);

    // The reader waits for the main thread, which is busy stopping it: no deadlock.
    m_reader->stop();
    m_reader->join();
    m_reader.reset();
    // Running the handed-over task after the reader has been destroyed must not append to
    // m_output.
    m_queue.take()(); // the stale hand-over runs after the reader has gone and shows nothing
    EXPECT_EQ(m_output, "");
}

TEST_F(Shell, AShellThatHasEndedTakesNoCommandsAndTheReaderRests)
{
    startReader();
    m_process.send("exit\n");
    auto result = ShellProcess::SendResult::Sent;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // After exit the shell may still accept writes until its end is noticed. The test keeps
    // sending, pumping for 10 ms between sends, until send stops reporting Sent or 5 s pass.
    while (result == ShellProcess::SendResult::Sent && std::chrono::steady_clock::now() < deadline) {
        m_queue.pumpUntil([] { return false; }, 10ms);
        result = m_process.send("echo hello\n");
    }
    // The write reports the broken pipe instead of raising SIGPIPE, which would end this program.
    EXPECT_EQ(result, ShellProcess::SendResult::Gone);

    // After the end of the output the reader waits for its stop without spinning.
    timespec before{};
    timespec after{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    std::this_thread::sleep_for(300ms);
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    // Process CPU time across 300 ms of sleep must stay under 0.1 s, which holds only if the
    // reader thread blocks instead of polling a closed pipe.
    const double spent = static_cast<double>(after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_LT(spent, 0.1);
}

} // namespace

} // namespace kavro::toolchain
