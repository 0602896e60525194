// The folder of recovery files: one per modified page, written off the main thread, each held with a lock
// while its page is open, so that a later start offers only the files of copies that are gone.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/core/recovery_file.h"

namespace kavro::app {

class RecoveryStore {
public:
    // Writes a whole file or leaves the old one; throws on failure (the default is the safe file writer).
    using Writer = std::function<void(const std::string& fileName, std::string_view bytes)>;
    using SlotId = int;

    // folder ends in '/'; it is made when the first file is written.
    explicit RecoveryStore(std::string folder, Writer writer = {});
    // Writes what is queued, then lets go of every lock; the files of pages still open stay for the next
    // start to offer, as after a crash.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // The user's state folder for recovery files: $XDG_STATE_HOME, else ~/.local/state, then
    // "kavro-editor/recovery/".
    static std::string defaultFolder();

    const std::string& folder() const { return m_folder; }

    // A new slot for a page: a file name of its own, locked by this copy from now on. -1 when the folder
    // cannot be made or locked (recovery is then off for the page, and the page works on).
    SlotId openSlot();
    // Queues the record for the slot; a newer record replaces one still waiting. Never waits for the disk.
    void write(SlotId slot, RecoveryRecord record);
    // The page was saved or closed: what waits is dropped, and the store's thread removes the file and its
    // lock.
    void remove(SlotId slot);
    // Waits until everything queued is on disk, and every file removed that is to go.
    void flush();
    // The recovery file of a slot ("" for an unknown slot).
    std::string fileOf(SlotId slot) const;
    // The reason the last write failed, cleared by the next successful one.
    std::string lastError() const;

    // A recovery file that no running copy holds. record is empty when the file is damaged; problem says
    // why.
    struct Found {
        std::string fileName;
        std::optional<RecoveryRecord> record;
        std::string problem;
        std::int64_t fileTime = 0; // seconds since the epoch, from the file system
    };
    // The files left by copies that are gone, oldest first. Their locks are taken, so that a copy that
    // starts at the same moment offers none of them too.
    std::vector<Found> scan();
    // A recovered file becomes the slot of a page of this copy.
    SlotId adopt(const Found& found);
    // Removes a file the user chose not to recover, or one that is damaged.
    void discard(const Found& found);

private:
    struct Slot {
        std::string stem; // the folder and the file name without its extension
        int lockFd = -1;
        bool removed = false;
    };
    struct Job {
        SlotId slot;
        std::string fileName;
        std::string bytes;
    };

    void run();
    bool ensureFolder();
    static int takeLock(const std::string& lockFile);
    void removeFiles(const std::string& stem, int lockFd);

    std::string m_folder;
    Writer m_writer;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<SlotId, Slot> m_slots;
    std::map<SlotId, RecoveryRecord> m_pending;
    std::vector<Slot> m_removals;
    std::optional<SlotId> m_writing;
    std::string m_lastError;
    std::map<std::string, int> m_scannedLocks; // stem -> lock of files offered by scan()
    SlotId m_nextSlot = 1;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kavro::app
