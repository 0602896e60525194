// Reading and atomic writing of files on disk.
#include "file_access.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavro::assembler {

// Anything that is not a regular file, such as a directory, is refused. The buffer is sized from
// st_size and filled by repeated reads. A read returning 0 (the file is shorter than reported) or
// an error yields nullopt, and an empty file gives an empty string.
std::optional<std::string> DiskFiles::read(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            return std::nullopt;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return text;
}

namespace {

// The file is created or truncated with mode 0644, as the umask allows. The loop completes partial
// writes, and a failing close also counts as a failure, since a write error can first appear
// there.
bool writeTemporary(const std::string& temporary, const std::vector<std::uint8_t>& bytes)
{
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

} // namespace

// Works in two phases. Every temporary is written before any rename, so a write failure leaves all
// targets untouched; the temporaries made so far, including the failed one, are then unlinked and
// the failing index is returned.
std::optional<std::size_t> DiskFiles::writeAll(const std::vector<OutputFile>& files)
{
    std::vector<std::string> temporaries;
    for (std::size_t i = 0; i < files.size(); ++i) {
        temporaries.push_back(files[i].path + ".kavro-tmp");
        if (!writeTemporary(temporaries.back(), files[i].bytes)) {
            for (const std::string& t : temporaries)
                ::unlink(t.c_str());
            return i;
        }
    }
    // rename replaces the target in one step. When one rename fails, the temporaries from that
    // index on are removed and the index is returned.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0) {
            for (std::size_t j = i; j < files.size(); ++j)
                ::unlink(temporaries[j].c_str());
            return i;
        }
    }
    return std::nullopt;
}

} // namespace kavro::assembler
