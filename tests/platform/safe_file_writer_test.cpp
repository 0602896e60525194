// Tests of the safe file writer: what a written file keeps (mode, links, inode, owner) and what a failed write leaves.
#include "platform/safe_file_writer.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace kavro::platform {

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

struct stat statOf(const fs::path& path)
{
    struct stat st { };
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

mode_t modeOf(const fs::path& path) { return statOf(path).st_mode & 07777; }

// The message of the error a write raises, or "" when it succeeds.
std::string writeError(const fs::path& path, std::string_view bytes)
{
    try {
        writeFileSafely(path.string(), bytes);
        return "";
    } catch (const FileError& e) {
        return e.what();
    }
}

// How a forked child ended and what it reported.
struct ChildOutcome {
    bool exitedNormally = false;
    std::string report;
};

// Runs a piece of a test in a forked child, so that what it changes for the whole process (a file-size
// limit, the signal's disposition, the user id) or a signal that kills it cannot touch the test program.
ChildOutcome runInChild(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        try {
            report = body();
        } catch (const std::exception& e) {
            report = std::string("unexpected error: ") + e.what();
        }
        const ssize_t written = ::write(fds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    ChildOutcome outcome;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        outcome.report.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

class SafeFileWriter : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kavro-writer-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void emptyFolder()
    {
        for (const auto& entry : fs::directory_iterator(m_folder))
            fs::remove_all(entry.path());
    }

    // Every entry under the folder with what it holds: a file's mode and content, a link's target. A write
    // that failed must leave this exactly as it was, with no temporary or backup file among the names.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> result;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder)) {
            const std::string name = entry.path().lexically_relative(m_folder).string();
            if (entry.is_symlink())
                result[name] = "-> " + fs::read_symlink(entry.path()).string();
            else if (entry.is_regular_file())
                result[name] = std::to_string(modeOf(entry.path())) + " " + readFile(entry.path());
            else
                result[name] = "folder";
        }
        return result;
    }

    std::set<std::string> names() const
    {
        std::set<std::string> names;
        for (const auto& [name, what] : snapshot())
            names.insert(name);
        return names;
    }

    fs::path m_folder;
};

TEST_F(SafeFileWriter, WritesTheBytesAndKeepsWhatTheFileWas)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A NUL among the bytes is written like any other.
    const std::string bytes("ld a,1\r\n\0nop\r\n", 14);
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* write; // relative to the folder
        std::function<void()> check;
        std::optional<std::string> text = std::nullopt; // the bytes above when not given
    };
    ino_t inode = 0;
    const std::vector<Case> cases = {
        {"a new file gets the usual permissions", [] {}, "new.asm",
         [&] {
             EXPECT_EQ(modeOf(m_folder / "new.asm"), 0666 & ~mask);
             EXPECT_EQ(names(), (std::set<std::string>{"new.asm"}));
         }},
        {"an existing file keeps its mode", [&] { writeFile(m_folder / "a.asm", "old\r\n", 0640); }, "a.asm",
         [&] { EXPECT_EQ(modeOf(m_folder / "a.asm"), 0640u); }},
        {"an empty text empties the file", [&] { writeFile(m_folder / "a.asm", "old\r\n"); }, "a.asm", [] {}, ""},
        {"a chain of links stays links and the file at its end is replaced",
         [&] {
             writeFile(m_folder / "real.asm", "old\r\n", 0600);
             fs::create_symlink("real.asm", m_folder / "near");
             fs::create_directory(m_folder / "sub");
             fs::create_symlink("../near", m_folder / "sub" / "far");
         },
         "sub/far",
         [&] {
             EXPECT_EQ(fs::read_symlink(m_folder / "near"), "real.asm");
             EXPECT_EQ(fs::read_symlink(m_folder / "sub" / "far"), "../near");
             EXPECT_EQ(modeOf(m_folder / "real.asm"), 0600u);
             EXPECT_EQ(names(), (std::set<std::string>{"near", "real.asm", "sub", "sub/far"}));
         }},
        {"a link to a missing file creates that file", [&] { fs::create_symlink("made.asm", m_folder / "link"); },
         "link", [&] { EXPECT_EQ(readFile(m_folder / "made.asm"), bytes); }},
        {"a file with two hard links keeps its inode and both names see the new text",
         [&] {
             writeFile(m_folder / "a.asm", "old\r\n", 0640);
             fs::create_hard_link(m_folder / "a.asm", m_folder / "b.asm");
             inode = statOf(m_folder / "a.asm").st_ino;
         },
         "a.asm",
         [&] {
             EXPECT_EQ(readFile(m_folder / "b.asm"), bytes);
             EXPECT_EQ(statOf(m_folder / "a.asm").st_ino, inode);
             EXPECT_EQ(statOf(m_folder / "a.asm").st_nlink, 2u);
             EXPECT_EQ(modeOf(m_folder / "a.asm"), 0640u);
             EXPECT_EQ(names(), (std::set<std::string>{"a.asm", "b.asm"})) << "backup left behind";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyFolder();
        c.prepare();
        const std::string text = c.text.value_or(bytes);
        ASSERT_EQ(writeError(m_folder / c.write, text), "");
        EXPECT_EQ(readFile(m_folder / c.write), text);
        c.check();
    }
}

TEST_F(SafeFileWriter, AFailedWriteNamesTheFileAndTheReasonAndLeavesEverythingAsItWas)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* write;
        int error;
    };
    const std::vector<Case> cases = {
        // Refused for root too, who passes every permission check of the system.
        {"a read-only file", [&] { writeFile(m_folder / "ro.asm", "old\r\n", 0444); }, "ro.asm", EACCES},
        {"a read-only file behind a link",
         [&] {
             writeFile(m_folder / "ro.asm", "old\r\n", 0444);
             fs::create_symlink("ro.asm", m_folder / "link");
         },
         "link", EACCES},
        {"a folder", [&] { fs::create_directory(m_folder / "dir"); }, "dir", EISDIR},
        {"a missing folder", [] {}, "none/a.asm", ENOENT},
        {"a loop of links",
         [&] {
             fs::create_symlink("b", m_folder / "a");
             fs::create_symlink("a", m_folder / "b");
         },
         "a", ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyFolder();
        c.prepare();
        const auto before = snapshot();
        const fs::path name = m_folder / c.write;
        const std::string message = writeError(name, "new\r\n");
        EXPECT_NE(message.find("\"" + name.string() + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(std::strerror(c.error)), std::string::npos) << message;
        EXPECT_EQ(snapshot(), before);
    }
}

// A file-size limit (as a full disk would) stops the write part-way: the program is not killed by the
// limit's signal, and both ways of writing leave the old file whole.
TEST_F(SafeFileWriter, AFileSizeLimitFailsTheWriteAndLeavesTheOldFileWhole)
{
    const std::string big(1 << 16, 'x');
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "written in place" : "written beside and renamed");
        emptyFolder();
        const fs::path name = m_folder / "a.asm";
        writeFile(name, "old\r\n", 0640);
        if (hardLinked)
            fs::create_hard_link(name, m_folder / "b.asm");
        const ino_t inode = statOf(name).st_ino;
        const auto before = snapshot();
        const ChildOutcome outcome = runInChild([&] {
            // As a freshly started program has it: the signal would end the process.
            std::signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit { };
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return writeError(name, big);
        });
        ASSERT_TRUE(outcome.exitedNormally) << "killed by the file-size limit";
        EXPECT_NE(outcome.report.find("\"" + name.string() + "\""), std::string::npos) << outcome.report;
        EXPECT_NE(outcome.report.find(std::strerror(EFBIG)), std::string::npos) << outcome.report;
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(statOf(name).st_ino, inode);
    }
}

TEST_F(SafeFileWriter, OwnerAndGroupSurviveWhenTheProcessMayGiveThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const fs::path name = m_folder / "theirs.asm";
    writeFile(name, "old\r\n", 0640);
    ASSERT_EQ(::chown(name.c_str(), 4321, 4322), 0);
    ASSERT_EQ(writeError(name, "new\r\n"), "");
    const struct stat st = statOf(name);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(name), "new\r\n");
}

// An ordinary user writing someone else's file cannot give a new file its owner: the file is written in
// place and stays its owner's. A file the user may not write is refused by the system's own rules.
TEST_F(SafeFileWriter, AnOrdinaryUserKeepsTheOwnerOfAFileByWritingInPlaceAndIsRefusedWhereTheModeSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t kNobody = 65534;
    ::chmod(m_folder.c_str(), 0777);
    const fs::path shared = m_folder / "shared.asm";
    const fs::path guarded = m_folder / "guarded.asm";
    writeFile(shared, "old\r\n", 0666);
    writeFile(guarded, "old\r\n", 0644);
    const ino_t inode = statOf(shared).st_ino;
    const ChildOutcome outcome = runInChild([&] {
        if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)
            return std::string("cannot become another user");
        return writeError(shared, "new\r\n") + "|" + writeError(guarded, "new\r\n");
    });
    ASSERT_TRUE(outcome.exitedNormally);
    const std::string expected = "|Cannot create file \"" + guarded.string() + "\". " + std::strerror(EACCES);
    EXPECT_EQ(outcome.report, expected);
    EXPECT_EQ(readFile(shared), "new\r\n");
    EXPECT_EQ(statOf(shared).st_uid, 0u);
    EXPECT_EQ(statOf(shared).st_ino, inode);
    EXPECT_EQ(readFile(guarded), "old\r\n");
    EXPECT_EQ(names(), (std::set<std::string>{"guarded.asm", "shared.asm"}));
}

} // namespace

} // namespace kavro::platform
