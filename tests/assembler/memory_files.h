// Test helpers: files kept in memory, and assembling a source text into its diagnostics and bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assembler/assembler.h"

namespace kavro::assembler::test {

class MemoryFiles final : public FileAccess {
public:
    std::map<std::string, std::string> files;
    std::map<std::string, std::vector<std::uint8_t>> written;

    std::optional<std::string> read(const std::string& path) override
    {
        const auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    }
    std::optional<std::size_t> writeAll(const std::vector<OutputFile>& files) override
    {
        for (const OutputFile& file : files)
            written[file.path] = file.bytes;
        return std::nullopt;
    }
};

struct Build {
    Assembly result;
    std::vector<std::uint8_t> bytes; // from the lowest to the highest address written
    std::map<std::string, std::vector<std::uint8_t>> written;

    // Every output line (diagnostics and DISPLAY texts), one per line.
    std::string text() const
    {
        std::string text;
        for (const std::string& line : result.lines)
            text += line + "\n";
        return text;
    }
};

// Assembles source as "main.asm" beside the given extra files and returns what came out.
inline Build assemble(const std::string& source, std::map<std::string, std::string> files = {}, bool raw = true)
{
    MemoryFiles memory;
    memory.files = std::move(files);
    memory.files["main.asm"] = source;
    AssemblerOptions options;
    if (raw)
        options.rawOutput = "raw.bin";
    Assembler assembler(memory, options);
    Build build;
    build.result = assembler.run("main.asm");
    build.written = memory.written;
    if (const auto it = memory.written.find("raw.bin"); it != memory.written.end()) {
        build.bytes = it->second;
        build.written.erase("raw.bin");
    }
    return build;
}

// "3E 05 C9" for the bytes 3E 05 C9; an empty text for none.
inline std::string hexText(const std::vector<std::uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

} // namespace kavro::assembler::test
