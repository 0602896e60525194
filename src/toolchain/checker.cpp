// Checker: assembles the page being edited in the background, shortly after the user stops typing.
#include "toolchain/checker.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>

namespace kavro::toolchain {

Checker::Checker(PageTexts pageTexts, ResultHandler onResult, QObject* parent)
    : QObject(parent), m_pageTexts(std::move(pageTexts)), m_onResult(std::move(onResult))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &Checker::startCheck);
    m_worker = std::thread([this] { work(); });
}

Checker::~Checker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_job.reset();
    }
    m_cancel = true;
    m_wake.notify_one();
    m_worker.join();
}

bool Checker::isCheckedFile(const std::string& fileName)
{
    const auto endsWith = [&](std::string_view suffix) {
        if (fileName.size() <= suffix.size())
            return false;
        return std::equal(suffix.rbegin(), suffix.rend(), fileName.rbegin(),
                          [](char a, char b) { return a == (b | 0x20); });
    };
    return !fileName.empty() && fileName.front() == '/' && (endsWith(".asm") || endsWith(".a80"));
}

void Checker::setEnabled(bool on)
{
    m_enabled = on;
    if (!on)
        cancel();
}

void Checker::cancel()
{
    m_timer.stop();
    ++m_generation;
    m_cancel = true;
}

void Checker::edited(const std::string& fileName)
{
    if (!m_enabled || !isCheckedFile(fileName))
        return;
    // What runs now checks an older text: stop it, and drop what it would report.
    ++m_generation;
    m_cancel = true;
    m_pendingFile = normalFileName(fileName);
    m_timer.start();
}

void Checker::setProjectFile(const std::string& fileName)
{
    m_projectFile = isCheckedFile(fileName) ? normalFileName(fileName) : std::string();
}

std::string Checker::rootFor(const std::string& fileName) const
{
    for (const auto& [root, sources] : m_sourcesOf)
        if (root != fileName && std::find(sources.begin(), sources.end(), fileName) != sources.end())
            return root;
    if (!m_projectFile.empty() && m_projectFile != fileName && m_sourcesOf.count(m_projectFile) == 0)
        return m_projectFile;
    return fileName;
}

void Checker::startCheck()
{
    if (m_enabled && !m_pendingFile.empty())
        post(rootFor(m_pendingFile));
}

void Checker::post(const std::string& fileName)
{
    Job job{fileName, m_pageTexts(), m_generation.load()};
    {
        const std::lock_guard lock(m_mutex);
        m_job = std::move(job);
    }
    m_wake.notify_one();
}

void Checker::work()
{
    // The worker gets the processor only when nothing else wants it, so that a check never slows the
    // keys, the paint or a build down. Lowering a thread's priority needs no privilege; should the system
    // refuse, the check still runs, at normal priority.
    sched_param lowest{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_job.has_value(); });
            if (m_stopping)
                return;
            job = std::move(*m_job);
            m_job.reset();
            m_running = true;
            m_cancel = job.generation != m_generation.load();
        }
        CheckResult result = checkSource(job.fileName, job.texts, &m_cancel);
        if (!result.cancelled) {
            QMetaObject::invokeMethod(
                this,
                [this, fileName = std::move(job.fileName), result = std::move(result), generation = job.generation] {
                    finished(fileName, result, generation);
                },
                Qt::QueuedConnection);
        }
        m_running = false;
    }
}

void Checker::finished(const std::string& fileName, const CheckResult& result, std::uint64_t generation)
{
    if (!m_enabled || generation != m_generation.load())
        return;
    m_sourcesOf[fileName] = result.sources;
    if (m_onResult)
        m_onResult(fileName, result);
    // Checked through a file that turned out not to include the edited page: the page on its own.
    const std::vector<std::string>& read = result.sources;
    if (fileName != m_pendingFile && std::find(read.begin(), read.end(), m_pendingFile) == read.end())
        post(m_pendingFile);
}

} // namespace kavro::toolchain
