// The recovery folder: slots with locks, a worker thread that writes, and the scan at start.
#include "app/core/recovery_store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/safe_file_writer.h"

namespace kavro::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecoveryExtension = ".recovery";
constexpr const char* kLockExtension = ".lock";

// The whole file; error is 0, or the system's error number when it cannot be read.
std::string readWhole(const std::string& fileName, int& error)
{
    error = 0;
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr) {
        error = errno;
        return {};
    }
    std::string content;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, n);
    if (std::ferror(file) != 0)
        error = errno != 0 ? errno : EIO;
    std::fclose(file);
    return content;
}

} // namespace

RecoveryStore::RecoveryStore(std::string folder, Writer writer)
    : m_folder(std::move(folder)), m_writer(std::move(writer))
{
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
    if (!m_writer)
        m_writer = [](const std::string& fileName, std::string_view bytes) {
            platform::writeFileSafely(fileName, bytes);
        };
    m_thread = std::thread([this] { run(); });
}

RecoveryStore::~RecoveryStore()
{
    {
        std::unique_lock lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    for (auto& [id, slot] : m_slots)
        if (slot.lockFd >= 0)
            ::close(slot.lockFd);
    for (auto& [stem, fd] : m_scannedLocks)
        if (fd >= 0)
            ::close(fd);
}

std::string RecoveryStore::defaultFolder()
{
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.local/state";
    }
    if (base.empty() || base.back() != '/')
        base += '/';
    return base + "kavro-editor/recovery/";
}

bool RecoveryStore::ensureFolder()
{
    std::error_code error;
    fs::create_directories(m_folder, error);
    // Other users have no business reading unsaved work.
    fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::replace, error);
    return fs::is_directory(m_folder, error);
}

int RecoveryStore::takeLock(const std::string& lockFile)
{
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // A lock that another running copy holds is not taken: its page is alive. The system lets go of the
    // lock when a copy ends in any way, a crash included.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    // A copy that removed the lock file between our open and our lock leaves us a lock on a file that no
    // longer has the name; a lock nobody else can see would let two copies hold the same page.
    struct stat held { };
    struct stat named { };
    if (::fstat(fd, &held) != 0 || ::stat(lockFile.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

RecoveryStore::SlotId RecoveryStore::openSlot()
{
    if (m_folder.empty() || !ensureFolder())
        return -1;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string stem = m_folder + "page-" + std::to_string(::getpid()) + "-" +
            std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + "-" +
            std::to_string(m_nextSlot) + "-" + std::to_string(attempt);
        std::error_code error;
        if (fs::exists(stem + kLockExtension, error) || fs::exists(stem + kRecoveryExtension, error))
            continue;
        const int fd = takeLock(stem + kLockExtension);
        if (fd < 0)
            continue;
        std::unique_lock lock(m_mutex);
        const SlotId id = m_nextSlot++;
        m_slots[id] = Slot{stem, fd, false};
        return id;
    }
    return -1;
}

void RecoveryStore::write(SlotId slot, RecoveryRecord record)
{
    {
        std::unique_lock lock(m_mutex);
        const auto it = m_slots.find(slot);
        if (it == m_slots.end() || it->second.removed)
            return;
        m_pending[slot] = std::move(record);
    }
    m_wake.notify_all();
}

void RecoveryStore::removeFiles(const std::string& stem, int lockFd)
{
    std::error_code error;
    fs::remove(stem + kRecoveryExtension, error);
    fs::remove(stem + kLockExtension, error);
    if (lockFd >= 0)
        ::close(lockFd);
}

void RecoveryStore::remove(SlotId slot)
{
    std::unique_lock lock(m_mutex);
    const auto it = m_slots.find(slot);
    if (it == m_slots.end())
        return;
    m_pending.erase(slot);
    // The worker removes the files, after the write it may have begun: no save or close waits for a slow
    // disk to let go of a large file.
    if (m_writing == slot) {
        it->second.removed = true;
        return;
    }
    m_removals.push_back(it->second);
    m_slots.erase(it);
    lock.unlock();
    m_wake.notify_all();
}

void RecoveryStore::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.empty() && m_removals.empty() && !m_writing; });
}

std::string RecoveryStore::fileOf(SlotId slot) const
{
    std::unique_lock lock(m_mutex);
    const auto it = m_slots.find(slot);
    return it == m_slots.end() ? std::string() : it->second.stem + kRecoveryExtension;
}

std::string RecoveryStore::lastError() const
{
    std::unique_lock lock(m_mutex);
    return m_lastError;
}

void RecoveryStore::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty() || !m_removals.empty(); });
        if (!m_removals.empty()) {
            std::vector<Slot> removals;
            removals.swap(m_removals);
            // Counts as a write under way, so that flush() waits for it.
            m_writing = -1;
            lock.unlock();
            for (const Slot& gone : removals)
                removeFiles(gone.stem, gone.lockFd);
            lock.lock();
            m_writing.reset();
        }
        if (m_pending.empty()) {
            if (m_removals.empty())
                m_idle.notify_all();
            if (m_stopping && m_removals.empty())
                return;
            continue;
        }
        const auto first = m_pending.begin();
        const SlotId slot = first->first;
        const RecoveryRecord record = std::move(first->second);
        m_pending.erase(first);
        const std::string fileName = m_slots.at(slot).stem + kRecoveryExtension;
        m_writing = slot;
        lock.unlock();
        // The encoding and the write happen here, off the main thread.
        std::string error;
        try {
            if (ensureFolder())
                m_writer(fileName, encodeRecovery(record));
            else
                error = "cannot make the folder " + m_folder;
        } catch (const std::exception& e) {
            error = e.what();
        }
        lock.lock();
        m_writing.reset();
        m_lastError = error;
        const auto it = m_slots.find(slot);
        if (it != m_slots.end() && it->second.removed) {
            const Slot gone = it->second;
            m_slots.erase(it);
            lock.unlock();
            removeFiles(gone.stem, gone.lockFd);
            lock.lock();
        }
        if (m_pending.empty() && m_removals.empty())
            m_idle.notify_all();
    }
}

std::vector<RecoveryStore::Found> RecoveryStore::scan()
{
    std::vector<Found> found;
    std::error_code error;
    if (m_folder.empty() || !fs::is_directory(m_folder, error))
        return found;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder, error)) {
        const fs::path path = entry.path();
        const std::string stem = (path.parent_path() / path.stem()).string();
        if (path.extension() == kLockExtension) {
            // The lock of a page that was never modified, left by a copy that did not end normally.
            std::error_code ignored;
            if (!fs::exists(stem + kRecoveryExtension, ignored)) {
                if (const int fd = takeLock(path.string()); fd >= 0) {
                    fs::remove(path, ignored);
                    ::close(fd);
                }
            }
            continue;
        }
        if (path.extension() != kRecoveryExtension)
            continue;
        {
            std::unique_lock lock(m_mutex);
            const bool ours =
                std::any_of(m_slots.begin(), m_slots.end(), [&stem](const auto& s) { return s.second.stem == stem; });
            if (ours || m_scannedLocks.count(stem) != 0)
                continue;
        }
        const int fd = takeLock(stem + kLockExtension);
        if (fd < 0)
            continue; // a running copy holds it
        Found item;
        item.fileName = path.string();
        struct stat st { };
        if (::stat(item.fileName.c_str(), &st) == 0)
            item.fileTime = st.st_mtim.tv_sec;
        int readError = 0;
        const std::string bytes = readWhole(item.fileName, readError);
        if (readError == ENOENT) {
            // Its page was saved or closed while we looked: nothing is left to offer.
            std::error_code ignored;
            fs::remove(stem + kLockExtension, ignored);
            ::close(fd);
            continue;
        }
        if (readError != 0)
            item.problem = std::string("cannot be read: ") + std::strerror(readError);
        else
            item.record = decodeRecovery(bytes, &item.problem);
        std::unique_lock lock(m_mutex);
        m_scannedLocks[stem] = fd;
        found.push_back(std::move(item));
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.fileTime != b.fileTime ? a.fileTime < b.fileTime : a.fileName < b.fileName;
    });
    return found;
}

RecoveryStore::SlotId RecoveryStore::adopt(const Found& found)
{
    const fs::path path(found.fileName);
    const std::string stem = (path.parent_path() / path.stem()).string();
    std::unique_lock lock(m_mutex);
    const auto it = m_scannedLocks.find(stem);
    if (it == m_scannedLocks.end())
        return -1;
    const SlotId id = m_nextSlot++;
    m_slots[id] = Slot{stem, it->second, false};
    m_scannedLocks.erase(it);
    return id;
}

void RecoveryStore::discard(const Found& found)
{
    const fs::path path(found.fileName);
    const std::string stem = (path.parent_path() / path.stem()).string();
    int fd = -1;
    {
        std::unique_lock lock(m_mutex);
        const auto it = m_scannedLocks.find(stem);
        if (it == m_scannedLocks.end())
            return;
        fd = it->second;
        m_scannedLocks.erase(it);
    }
    removeFiles(stem, fd);
}

} // namespace kavro::app
