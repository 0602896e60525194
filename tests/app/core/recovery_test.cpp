// Tests of the recovery files: the format and what damages it, the store's slots, locks, scan and its
// writer thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/core/recovery_store.h"

namespace kavro::app {

namespace {

namespace fs = std::filesystem;

class RecoveryFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kavro-recovery-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_folder = m_root + "/state/kavro-editor/recovery/";
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::vector<std::string> filesIn() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_folder, error))
            names.push_back(entry.path().extension().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_root;
    std::string m_folder;
};

RecoveryRecord sampleRecord()
{
    RecoveryRecord record;
    record.documentPath = "/home/u/games/main.asm";
    record.lineEnd = LineEnd::CrLf;
    record.writtenAt = 1765600000;
    record.disk = DiskStamp{1234, 1765599999123456789};
    record.text = std::string("{<+}start:\r\n  ld a,2\r\n{>>}\0nul\r\n", 32);
    return record;
}

} // namespace

TEST(RecoveryFile, RecordsComeBackWhole)
{
    RecoveryRecord untitled;
    untitled.untitledName = "new2.asm";
    untitled.lineEnd = LineEnd::Cr;
    untitled.text = "";
    RecoveryRecord oddName = sampleRecord();
    oddName.documentPath = "/tmp/a\nb\\c.asm";
    oddName.lineEnd = LineEnd::Lf;
    oddName.disk.reset();
    for (const RecoveryRecord& record : {sampleRecord(), untitled, oddName}) {
        std::string problem;
        const std::optional<RecoveryRecord> back = decodeRecovery(encodeRecovery(record), &problem);
        ASSERT_TRUE(back) << problem;
        EXPECT_EQ(back->documentPath, record.documentPath);
        EXPECT_EQ(back->untitledName, record.untitledName);
        EXPECT_EQ(back->lineEnd, record.lineEnd);
        EXPECT_EQ(back->writtenAt, record.writtenAt);
        EXPECT_EQ(back->disk, record.disk);
        EXPECT_EQ(back->text, record.text);
    }
}

TEST(RecoveryFile, MarkersAndTheDiskFile)
{
    RecoveryRecord record = sampleRecord();
    record.fileKeepsMarkers = true;
    EXPECT_TRUE(decodeRecovery(encodeRecovery(record))->fileKeepsMarkers);
    EXPECT_FALSE(decodeRecovery(encodeRecovery(sampleRecord()))->fileKeepsMarkers);

    char pattern[] = "/tmp/kavro-disk-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/page.asm";
    std::ofstream(file, std::ios::binary) << "a\r\n";
    RecoveryRecord onDisk;
    onDisk.documentPath = file;
    onDisk.disk = stampOf(file);
    EXPECT_EQ(diskChangeOf(onDisk), DiskChange::Unchanged);
    std::ofstream(file, std::ios::binary) << "changed by someone else\r\n";
    EXPECT_EQ(diskChangeOf(onDisk), DiskChange::Changed);
    onDisk.disk.reset();
    EXPECT_EQ(diskChangeOf(onDisk), DiskChange::Changed);
    fs::remove_all(pattern);
    EXPECT_EQ(diskChangeOf(onDisk), DiskChange::Missing);
    EXPECT_EQ(diskChangeOf(RecoveryRecord{}), DiskChange::Untitled);
}

TEST(RecoveryFile, DamagedFilesAreRecognised)
{
    const std::string good = encodeRecovery(sampleRecord());
    std::string flipped = good;
    flipped[flipped.size() - 3] ^= 0x20;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another file", "SyntaxVersion=1.0\r\n"},
        {"cut in the header", good.substr(0, 40)},
        {"cut in the text", good.substr(0, good.size() - 5)},
        {"longer than said", good + "x"},
        {"a changed byte", flipped},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_FALSE(decodeRecovery(c.bytes, &problem)) << c.name;
        EXPECT_FALSE(problem.empty()) << c.name;
    }
}

TEST_F(RecoveryFolder, ASlotIsWrittenAndRemovedWithItsLock)
{
    RecoveryStore store(m_folder);
    const RecoveryStore::SlotId slot = store.openSlot();
    ASSERT_GE(slot, 0);
    store.write(slot, sampleRecord());
    store.flush();
    std::ifstream in(store.fileOf(slot), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<RecoveryRecord> back = decodeRecovery(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, sampleRecord().text);
    EXPECT_EQ(filesIn(), (std::vector<std::string>{".lock", ".recovery"}));
    // Only the user may read unsaved work.
    EXPECT_EQ(fs::status(m_folder).permissions() & fs::perms::all, fs::perms::owner_all);

    store.remove(slot);
    store.flush();
    EXPECT_TRUE(filesIn().empty());
}

TEST_F(RecoveryFolder, LiveFilesAreNotOfferedAndLeftOnesAreOnce)
{
    auto first = std::make_unique<RecoveryStore>(m_folder);
    const RecoveryStore::SlotId kept = first->openSlot();
    const RecoveryStore::SlotId saved = first->openSlot();
    first->write(kept, sampleRecord());
    first->write(saved, sampleRecord());
    first->flush();
    first->remove(saved);

    // A second copy running beside the first offers nothing of it.
    RecoveryStore second(m_folder);
    EXPECT_TRUE(second.scan().empty());

    // The first copy ends without removing its page, as a crash would leave it.
    first.reset();
    // A damaged file from another crash is named too.
    {
        std::ofstream damaged(m_folder + "page-1-2-3-0.recovery", std::ios::binary);
        damaged << encodeRecovery(sampleRecord()).substr(0, 60);
    }
    const std::vector<RecoveryStore::Found> found = second.scan();
    ASSERT_EQ(found.size(), 2u);
    int good = 0;
    int bad = 0;
    for (const auto& f : found) {
        if (f.record) {
            ++good;
            EXPECT_EQ(f.record->documentPath, "/home/u/games/main.asm");
        } else {
            ++bad;
            EXPECT_FALSE(f.problem.empty());
        }
    }
    EXPECT_EQ(good, 1);
    EXPECT_EQ(bad, 1);

    // The lock of a page that was never modified, left by a copy that crashed, is cleared by a scan; the
    // lock of a live page of the second copy is not.
    const RecoveryStore::SlotId live = second.openSlot();
    {
        std::ofstream(m_folder + "page-9-9-9-0.lock");
    }
    EXPECT_TRUE(second.scan().empty());
    EXPECT_FALSE(fs::exists(m_folder + "page-9-9-9-0.lock"));
    EXPECT_TRUE(fs::exists(second.fileOf(live).replace(second.fileOf(live).size() - 9, 9, ".lock")));
    second.remove(live);
    second.flush();

    // A third copy starting now does not offer what the second holds.
    RecoveryStore third(m_folder);
    EXPECT_TRUE(third.scan().empty());

    // Recovered files become the second copy's pages; discarded ones go.
    for (const auto& f : found) {
        if (f.record)
            EXPECT_GE(second.adopt(f), 0);
        else
            second.discard(f);
    }
    EXPECT_EQ(filesIn(), (std::vector<std::string>{".lock", ".recovery"}));
    EXPECT_TRUE(third.scan().empty());
}

TEST_F(RecoveryFolder, WritesHappenOffTheCallersThread)
{
    // The writer waits until the test lets it go: were write() or remove() to wait for the disk, the test
    // would never get there.
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::thread::id writerThread;
    int writes = 0;
    RecoveryStore store(m_folder, [&](const std::string& fileName, std::string_view bytes) {
        std::unique_lock lock(mutex);
        writerThread = std::this_thread::get_id();
        released.wait_for(lock, std::chrono::seconds(20), [&] { return go; });
        ++writes;
        std::ofstream(fileName, std::ios::binary) << bytes;
    });
    const RecoveryStore::SlotId a = store.openSlot();
    const RecoveryStore::SlotId b = store.openSlot();
    RecoveryRecord record = sampleRecord();
    store.write(a, record);
    // A newer record for the same page replaces one still waiting.
    for (int i = 0; i < 5; ++i) {
        record.text += "x";
        store.write(b, record);
    }
    store.remove(a);
    {
        std::unique_lock lock(mutex);
        go = true;
    }
    released.notify_all();
    store.flush();
    EXPECT_NE(writerThread, std::this_thread::get_id());
    EXPECT_LE(writes, 2);
    std::ifstream in(store.fileOf(b), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(decodeRecovery(bytes));
    EXPECT_EQ(decodeRecovery(bytes)->text, record.text);
    // The removed page's file is gone even though its write was under way.
    EXPECT_EQ(filesIn(), (std::vector<std::string>{".lock", ".recovery"}));
}

TEST_F(RecoveryFolder, AFailingWriteIsReportedAndLosesNothingElse)
{
    RecoveryStore store(m_folder, [](const std::string&, std::string_view) { throw std::runtime_error("disk full"); });
    const RecoveryStore::SlotId slot = store.openSlot();
    store.write(slot, sampleRecord());
    store.flush();
    EXPECT_EQ(store.lastError(), "disk full");
}

} // namespace kavro::app
