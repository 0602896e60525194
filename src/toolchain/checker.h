// Checker: assembles the page being edited in the background, shortly after the user stops typing, so
// that its errors show before a build.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "toolchain/core/source_check.h"

namespace kavro::toolchain {

// One worker thread checks one text at a time. An edit stops the check that is running and starts the
// delay again; the texts are taken when the delay ends, so a key never waits for a check. A page that an
// earlier check found included by another file is checked through that file, so that its labels are known.
class Checker final : public QObject {
    Q_OBJECT

public:
    // The texts of the open pages that have unsaved changes, by full file name (normalFileName).
    using PageTexts = std::function<std::map<std::string, std::string>()>;
    // What a check found, on the main thread: the file checked and the result.
    using ResultHandler = std::function<void(const std::string& fileName, const CheckResult& result)>;

    static constexpr int kDelayMs = 300;

    Checker(PageTexts pageTexts, ResultHandler onResult, QObject* parent = nullptr);
    // Stops the check that runs and waits for the worker.
    ~Checker() override;

    // The pause after the last edit before a check starts (kDelayMs unless changed).
    void setDelay(int milliseconds) { m_timer.setInterval(milliseconds); }
    // Off: no check starts and none that runs reports.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    // Drops the check that waits or runs: a build reports on the same text.
    void cancel();
    // A page was edited; fileName is its full name. Files that are not assembly source (.asm, .a80) are
    // not checked.
    void edited(const std::string& fileName);
    // The document of the last build: a page whose includer is not known yet is checked through it first,
    // so that a page that it includes sees its labels.
    void setProjectFile(const std::string& fileName);
    // True while a check waits for its delay or runs.
    bool busy() const { return m_timer.isActive() || m_running.load(); }
    // True while a check runs on the worker.
    bool running() const { return m_running.load(); }

    // Whether a name is checked at all.
    static bool isCheckedFile(const std::string& fileName);

private:
    struct Job {
        std::string fileName;
        std::map<std::string, std::string> texts;
        std::uint64_t generation = 0;
    };
    void startCheck();
    void post(const std::string& fileName);
    void work();
    void finished(const std::string& fileName, const CheckResult& result, std::uint64_t generation);
    // The file to check for an edit of fileName.
    std::string rootFor(const std::string& fileName) const;

    PageTexts m_pageTexts;
    ResultHandler m_onResult;
    bool m_enabled = true;
    QTimer m_timer;
    std::string m_pendingFile;
    std::string m_projectFile;
    // Which files the last check of each checked file read.
    std::map<std::string, std::vector<std::string>> m_sourcesOf;

    // Shared with the worker.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_job;
    bool m_stopping = false;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
    std::atomic<std::uint64_t> m_generation{0};
    std::thread m_worker;
};

} // namespace kavro::toolchain
