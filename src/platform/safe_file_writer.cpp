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

namespace {

constexpr const char* kCannotCreate = "Cannot create file";
constexpr const char* kCannotWrite = "Cannot write file";

// Symbolic links followed before giving up, as the kernel's own limit for path lookup.
constexpr int kMaxLinkHops = 40;

// The target's name is cut to this many bytes inside the names of the temporary and backup files, so that
// the dot, the random part and the suffix still fit the file system's limit of 255 bytes per name.
constexpr std::size_t kMaxBaseInSiblingName = 200;

// An open file descriptor, closed when it goes out of scope.
class TFileHandle {
public:
    explicit TFileHandle(int fd) : FFd(fd) { }
    ~TFileHandle()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    TFileHandle(TFileHandle&& other) noexcept : FFd(other.FFd) { other.FFd = -1; }
    TFileHandle& operator=(TFileHandle&&) = delete;

    bool IsOpen() const { return FFd >= 0; }
    int Get() const { return FFd; }
    // Closes now and tells whether the system accepted it: a delayed write error (a network file system,
    // a quota) may only show here. The descriptor is gone either way.
    bool Close()
    {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

private:
    int FFd;
};

// Removes a file of our own (temporary or backup) unless told to keep it.
class TRemoveGuard {
public:
    explicit TRemoveGuard(std::string name) : FName(std::move(name)) { }
    ~TRemoveGuard()
    {
        if (FArmed)
            ::unlink(FName.c_str());
    }
    TRemoveGuard(const TRemoveGuard&) = delete;
    TRemoveGuard& operator=(const TRemoveGuard&) = delete;

    void Keep() { FArmed = false; }

private:
    std::string FName;
    bool FArmed = true;
};

// Writes all bytes from the offset on, through short writes and interruptions; false with errno set when
// the system refuses (a full disk, a file-size limit).
bool WriteAllAt(int fd, std::string_view bytes, off_t offset)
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
bool ReadAll(int fd, std::string& content)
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
class TSafeWrite {
public:
    TSafeWrite(const std::string& fileName, std::string_view bytes) : FFileName(fileName), FBytes(bytes) { }

    void Run()
    {
        if (FFileName.empty())
            Fail(kCannotCreate, ENOENT);
        IgnoreFileSizeSignal();
        ResolveTarget();
        struct stat old { };
        if (::stat(FTarget.c_str(), &old) != 0) {
            if (errno != ENOENT)
                Fail(kCannotCreate, errno);
            ReplaceByRename(std::nullopt);
            return;
        }
        if (S_ISDIR(old.st_mode))
            Fail(kCannotCreate, EISDIR);
        // A device or a pipe cannot be replaced by a renamed file, and has no content to back up.
        if (!S_ISREG(old.st_mode))
            Fail(kCannotCreate, EINVAL);
        CheckWritable(old);
        // A rename would give the other names of a hard-linked file the old content, and would hand the file
        // to the saving user when its owner cannot be reproduced: both are written in place instead.
        if (old.st_nlink > 1 || !ReplaceByRename(old))
            WriteInPlace();
    }

private:
    [[noreturn]] void Fail(const char* what, int error, const std::string& note = std::string()) const
    {
        throw EFileError(std::string(what) + " \"" + FFileName + "\". " + std::strerror(error) + note);
    }

    // The end of the chain of symbolic links that starts at the name, so that the link stays a link and
    // the file it points at is the one replaced. A link whose target does not exist yet creates that target.
    void ResolveTarget()
    {
        std::string path = FFileName;
        for (int hops = 0; hops < kMaxLinkHops; ++hops) {
            struct stat st { };
            if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
                SetTarget(path);
                return;
            }
            std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
            const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
            if (n < 0)
                Fail(kCannotCreate, errno);
            target.resize(static_cast<std::size_t>(n));
            // A relative link is relative to the folder that holds the link.
            if (!target.empty() && target[0] != '/') {
                const std::size_t slash = path.rfind('/');
                if (slash != std::string::npos)
                    target = path.substr(0, slash + 1) + target;
            }
            path = target;
        }
        Fail(kCannotCreate, ELOOP);
    }

    void SetTarget(const std::string& path)
    {
        FTarget = path;
        const std::size_t slash = path.rfind('/');
        FFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        FBase = slash == std::string::npos ? path : path.substr(slash + 1);
    }

    // Refuses a target that a plain overwrite would refuse. For an ordinary user the kernel's own verdict
    // decides (mode bits, access lists, a read-only mount). Root passes every permission check, so it would
    // silently replace a file that someone marked read-only; for root, a file without any write bit counts
    // as read-only, while a file that some user may write (another user's 0644 file, say) may be saved.
    void CheckWritable(const struct stat& old) const
    {
        if (::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0)
            Fail(kCannotCreate, errno);
        if (::geteuid() == 0 && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            Fail(kCannotCreate, EACCES);
    }

    // A new hidden file beside the target, created exclusively (never a file or link that was there).
    TFileHandle CreateSibling(const char* suffix, mode_t mode, std::string& name) const
    {
        static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device random;
        std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = FFolder + "." + FBase.substr(0, kMaxBaseInSiblingName) + ".";
            for (int i = 0; i < 6; ++i)
                name += kLetters[pick(random)];
            name += suffix;
            TFileHandle file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (file.IsOpen())
                return file;
            if (errno != EEXIST)
                Fail(kCannotCreate, errno);
        }
        Fail(kCannotCreate, EEXIST);
    }

    // Writes a new file and renames it over the target. A new file is created with the usual permissions
    // (the process's umask applies); an existing one gives the new file its mode, owner and group. False,
    // with nothing changed, when the owner cannot be reproduced.
    bool ReplaceByRename(const std::optional<struct stat>& old)
    {
        std::string tempName;
        TFileHandle temp = CreateSibling("", old ? 0600 : 0666, tempName);
        TRemoveGuard removeTemp(tempName);
        if (old) {
            struct stat own { };
            if (::fstat(temp.Get(), &own) != 0)
                Fail(kCannotCreate, errno);
            if (own.st_uid != old->st_uid || own.st_gid != old->st_gid) {
                if (::fchown(temp.Get(), old->st_uid, old->st_gid) != 0) {
                    if (errno == EPERM)
                        return false;
                    Fail(kCannotCreate, errno);
                }
            }
            // After the owner: changing the owner clears the set-user-ID and set-group-ID bits.
            if (::fchmod(temp.Get(), old->st_mode & 07777) != 0)
                Fail(kCannotCreate, errno);
        }
        if (!WriteAllAt(temp.Get(), FBytes, 0) || ::fsync(temp.Get()) != 0)
            Fail(kCannotWrite, errno);
        if (!temp.Close())
            Fail(kCannotWrite, errno);
        if (::rename(tempName.c_str(), FTarget.c_str()) != 0)
            Fail(kCannotCreate, errno);
        removeTemp.Keep();
        SyncFolder();
        return true;
    }

    // Overwrites the target itself, so that it keeps its inode (hard links, owner, everything). A backup
    // copy beside it, flushed to disk first, survives a crash in the middle; after a failed write the old
    // content is put back and the backup removed.
    void WriteInPlace()
    {
        TFileHandle file(::open(FTarget.c_str(), O_WRONLY | O_CLOEXEC));
        if (!file.IsOpen())
            Fail(kCannotCreate, errno);
        std::string oldContent;
        {
            TFileHandle source(::open(FTarget.c_str(), O_RDONLY | O_CLOEXEC));
            if (!source.IsOpen() || !ReadAll(source.Get(), oldContent))
                Fail(kCannotWrite, errno);
        }
        std::string backupName;
        TFileHandle backup = CreateSibling(".bak", 0600, backupName);
        TRemoveGuard removeBackup(backupName);
        if (!WriteAllAt(backup.Get(), oldContent, 0) || ::fsync(backup.Get()) != 0 || !backup.Close())
            Fail(kCannotWrite, errno);

        if (Overwrite(file.Get(), FBytes) && file.Close())
            return;
        const int error = errno;
        if (file.IsOpen())
            file.Close();
        if (!PutBack(oldContent)) {
            removeBackup.Keep();
            Fail(kCannotWrite, error, ". The old content is kept in \"" + backupName + "\".");
        }
        Fail(kCannotWrite, error);
    }

    // The whole content of the open file becomes the bytes; false with errno set when that fails.
    static bool Overwrite(int fd, std::string_view bytes)
    {
        return WriteAllAt(fd, bytes, 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
    }

    // Writes the old content back over a target whose in-place write failed. Overwriting the blocks the old
    // content already had needs no new space, so this succeeds on a full disk too.
    bool PutBack(const std::string& oldContent) const
    {
        TFileHandle file(::open(FTarget.c_str(), O_WRONLY | O_CLOEXEC));
        return file.IsOpen() && Overwrite(file.Get(), oldContent) && file.Close();
    }

    // Makes the rename itself durable; a file system that cannot flush a folder keeps the rename anyway.
    void SyncFolder() const
    {
        const TFileHandle folder(::open(FFolder.empty() ? "." : FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.IsOpen())
            ::fsync(folder.Get());
    }

    const std::string& FFileName;
    std::string_view FBytes;
    std::string FTarget;
    std::string FFolder; // empty, or ending in '/'
    std::string FBase;
};

} // namespace

void IgnoreFileSizeSignal()
{
    // Setting it on every write, not once, keeps the guarantee even when something in the process (a
    // library, a test) has restored the default in between.
    std::signal(SIGXFSZ, SIG_IGN);
}

void WriteFileSafely(const std::string& fileName, std::string_view bytes) { TSafeWrite(fileName, bytes).Run(); }
