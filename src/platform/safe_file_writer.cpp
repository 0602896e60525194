// The one writer of whole files: temporary file and rename, or an in-place write behind a backup copy.
#include "platform/safe_file_writer.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"

namespace kavro::platform {

namespace {

constexpr const char* kCannotCreate = "Cannot create file";
constexpr const char* kCannotWrite = "Cannot write file";

// Symbolic links followed before giving up, as the kernel's own limit for path lookup.
constexpr int kMaxLinkHops = 40;

// The target's name is cut to this many bytes inside the names of the temporary and backup files, so that
// the dot, the random part and the suffix still fit the file system's limit of 255 bytes per name.
constexpr std::size_t kMaxBaseInSiblingName = 200;

// An open file descriptor, closed when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) { }
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileHandle& operator=(FileHandle&&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    // Closes now and tells whether the system accepted it: a delayed write error (a network file system,
    // a quota) may only show here. The descriptor is gone either way.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Removes a file of our own (temporary or backup) unless told to keep it.
class RemoveGuard {
public:
    explicit RemoveGuard(std::string name) : m_name(std::move(name)) { }
    ~RemoveGuard()
    {
        if (m_armed)
            ::unlink(m_name.c_str());
    }
    RemoveGuard(const RemoveGuard&) = delete;
    RemoveGuard& operator=(const RemoveGuard&) = delete;

    void keep() { m_armed = false; }

private:
    std::string m_name;
    bool m_armed = true;
};

// Writes all bytes from the offset on, through short writes and interruptions; false with errno set when
// the system refuses (a full disk, a file-size limit).
bool writeAllAt(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

// The whole content of an open file; false with errno set when reading fails.
bool readAll(int fd, std::string& content)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

// One write of one file, from the name the caller gave to the replaced or rewritten file.
class SafeWrite {
public:
    SafeWrite(const std::string& fileName, std::string_view bytes) : m_fileName(fileName), m_bytes(bytes) { }

    void run()
    {
        if (m_fileName.empty())
            fail(kCannotCreate, ENOENT);
        ignoreFileSizeSignal();
        resolveTarget();
        struct stat old { };
        if (::stat(m_target.c_str(), &old) != 0) {
            if (errno != ENOENT)
                fail(kCannotCreate, errno);
            replaceByRename(std::nullopt);
            return;
        }
        if (S_ISDIR(old.st_mode))
            fail(kCannotCreate, EISDIR);
        // A device or a pipe cannot be replaced by a renamed file, and has no content to back up.
        if (!S_ISREG(old.st_mode))
            fail(kCannotCreate, EINVAL);
        checkWritable(old);
        // A rename would give the other names of a hard-linked file the old content, and would hand the file
        // to the saving user when its owner cannot be reproduced: both are written in place instead.
        if (old.st_nlink > 1 || !replaceByRename(old))
            writeInPlace();
    }

private:
    [[noreturn]] void fail(const char* what, int error, const std::string& note = std::string()) const
    {
        throw FileError(std::string(what) + " \"" + m_fileName + "\". " + std::strerror(error) + note);
    }

    // The end of the chain of symbolic links that starts at the name, so that the link stays a link and
    // the file it points at is the one replaced. A link whose target does not exist yet creates that target.
    void resolveTarget()
    {
        std::string path = m_fileName;
        for (int hops = 0; hops < kMaxLinkHops; ++hops) {
            struct stat st { };
            if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
                setTarget(path);
                return;
            }
            std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
            const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
            if (n < 0)
                fail(kCannotCreate, errno);
            target.resize(static_cast<std::size_t>(n));
            // A relative link is relative to the folder that holds the link.
            if (!target.empty() && target[0] != '/') {
                const std::size_t slash = path.rfind('/');
                if (slash != std::string::npos)
                    target = path.substr(0, slash + 1) + target;
            }
            path = target;
        }
        fail(kCannotCreate, ELOOP);
    }

    void setTarget(const std::string& path)
    {
        m_target = path;
        const std::size_t slash = path.rfind('/');
        m_folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        m_base = slash == std::string::npos ? path : path.substr(slash + 1);
    }

    // Refuses a target that a plain overwrite would refuse. For an ordinary user the kernel's own verdict
    // decides (mode bits, access lists, a read-only mount). Root passes every permission check, so it would
    // silently replace a file that someone marked read-only; for root, a file without any write bit counts
    // as read-only, while a file that some user may write (another user's 0644 file, say) may be saved.
    void checkWritable(const struct stat& old) const
    {
        if (::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
            fail(kCannotCreate, errno);
        if (::geteuid() == 0 && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            fail(kCannotCreate, EACCES);
    }

    // A new hidden file beside the target, created exclusively (never a file or link that was there).
    FileHandle createSibling(const char* suffix, mode_t mode, std::string& name) const
    {
        static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device random;
        std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = m_folder + "." + m_base.substr(0, kMaxBaseInSiblingName) + ".";
            for (int i = 0; i < 6; ++i)
                name += kLetters[pick(random)];
            name += suffix;
            FileHandle file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (file.isOpen())
                return file;
            if (errno != EEXIST)
                fail(kCannotCreate, errno);
        }
        fail(kCannotCreate, EEXIST);
    }

    // Writes a new file and renames it over the target. A new file is created with the usual permissions
    // (the process's umask applies); an existing one gives the new file its mode, owner and group. False,
    // with nothing changed, when the owner cannot be reproduced.
    bool replaceByRename(const std::optional<struct stat>& old)
    {
        std::string tempName;
        FileHandle temp = createSibling("", old ? 0600 : 0666, tempName);
        RemoveGuard removeTemp(tempName);
        if (old) {
            struct stat own { };
            if (::fstat(temp.get(), &own) != 0)
                fail(kCannotCreate, errno);
            if (own.st_uid != old->st_uid || own.st_gid != old->st_gid) {
                if (::fchown(temp.get(), old->st_uid, old->st_gid) != 0) {
                    if (errno == EPERM)
                        return false;
                    fail(kCannotCreate, errno);
                }
            }
            // After the owner: changing the owner clears the set-user-ID and set-group-ID bits.
            if (::fchmod(temp.get(), old->st_mode & 07777) != 0)
                fail(kCannotCreate, errno);
        }
        if (!writeAllAt(temp.get(), m_bytes, 0) || ::fsync(temp.get()) != 0)
            fail(kCannotWrite, errno);
        if (!temp.close())
            fail(kCannotWrite, errno);
        if (::rename(tempName.c_str(), m_target.c_str()) != 0)
            fail(kCannotCreate, errno);
        removeTemp.keep();
        syncFolder();
        return true;
    }

    // Overwrites the target itself, so that it keeps its inode (hard links, owner, everything). A backup
    // copy beside it, flushed to disk first, survives a crash in the middle; after a failed write the old
    // content is put back and the backup removed.
    void writeInPlace()
    {
        FileHandle file(::open(m_target.c_str(), O_WRONLY | O_CLOEXEC));
        if (!file.isOpen())
            fail(kCannotCreate, errno);
        std::string oldContent;
        {
            FileHandle source(::open(m_target.c_str(), O_RDONLY | O_CLOEXEC));
            if (!source.isOpen() || !readAll(source.get(), oldContent))
                fail(kCannotWrite, errno);
        }
        std::string backupName;
        FileHandle backup = createSibling(".bak", 0600, backupName);
        RemoveGuard removeBackup(backupName);
        if (!writeAllAt(backup.get(), oldContent, 0) || ::fsync(backup.get()) != 0 || !backup.close())
            fail(kCannotWrite, errno);

        if (overwrite(file.get(), m_bytes) && file.close())
            return;
        const int error = errno;
        if (file.isOpen())
            file.close();
        if (!putBack(oldContent)) {
            removeBackup.keep();
            fail(kCannotWrite, error, ". The old content is kept in \"" + backupName + "\".");
        }
        fail(kCannotWrite, error);
    }

    // The whole content of the open file becomes the bytes; false with errno set when that fails.
    static bool overwrite(int fd, std::string_view bytes)
    {
        return writeAllAt(fd, bytes, 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
    }

    // Writes the old content back over a target whose in-place write failed. Overwriting the blocks the old
    // content already had needs no new space, so this succeeds on a full disk too.
    bool putBack(const std::string& oldContent) const
    {
        FileHandle file(::open(m_target.c_str(), O_WRONLY | O_CLOEXEC));
        return file.isOpen() && overwrite(file.get(), oldContent) && file.close();
    }

    // Makes the rename itself durable; a file system that cannot flush a folder keeps the rename anyway.
    void syncFolder() const
    {
        const FileHandle folder(::open(m_folder.empty() ? "." : m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.isOpen())
            ::fsync(folder.get());
    }

    const std::string& m_fileName;
    std::string_view m_bytes;
    std::string m_target;
    std::string m_folder; // empty, or ending in '/'
    std::string m_base;
};

} // namespace

void ignoreFileSizeSignal()
{
    // Setting it on every write, not once, keeps the guarantee even when something in the process (a
    // library, a test) has restored the default in between.
    std::signal(SIGXFSZ, SIG_IGN);
}

void writeFileSafely(const std::string& fileName, std::string_view bytes) { SafeWrite(fileName, bytes).run(); }

} // namespace kavro::platform
