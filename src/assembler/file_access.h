// How the assembler reads sources and binaries and writes its outputs, so that tests can keep files in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavro::assembler {

struct OutputFile {
    std::string path;
    std::vector<std::uint8_t> bytes;
};

class FileAccess {
public:
    virtual ~FileAccess() = default;
    virtual std::optional<std::string> read(const std::string& path) = 0;
    // Writes every file or none: when one cannot be written, the files already there stay as they were.
    // Returns the index of the file that failed, or nothing on success.
    virtual std::optional<std::size_t> writeAll(const std::vector<OutputFile>& files) = 0;
};

// The files of the disk; each output goes to a temporary file beside it, renamed over it once all are written.
class DiskFiles final : public FileAccess {
public:
    std::optional<std::string> read(const std::string& path) override;
    std::optional<std::size_t> writeAll(const std::vector<OutputFile>& files) override;
};

} // namespace kavro::assembler
