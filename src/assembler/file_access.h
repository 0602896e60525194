// How the assembler reads sources and binaries and writes its outputs, so that tests can keep files in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavroasm {

class TFileAccess {
public:
    virtual ~TFileAccess() = default;
    virtual std::optional<std::string> Read(const std::string& path) = 0;
    // Replaces the file as a whole: after a failure the old file is still there unchanged.
    virtual bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) = 0;
};

// The files of the disk; writes go to a temporary file beside the target that is then renamed over it.
class TDiskFiles final : public TFileAccess {
public:
    std::optional<std::string> Read(const std::string& path) override;
    bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
};

} // namespace kavroasm
