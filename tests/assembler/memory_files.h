// Test helpers: files kept in memory, and assembling a source text into its diagnostics and bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assembler/assembler.h"

namespace kavroasm::test {

class TMemoryFiles final : public TFileAccess {
public:
    std::map<std::string, std::string> Files;
    std::map<std::string, std::vector<std::uint8_t>> Written;

    std::optional<std::string> Read(const std::string& path) override
    {
        const auto it = Files.find(path);
        if (it == Files.end())
            return std::nullopt;
        return it->second;
    }
    std::optional<std::size_t> WriteAll(const std::vector<TOutputFile>& files) override
    {
        for (const TOutputFile& file : files)
            Written[file.Path] = file.Bytes;
        return std::nullopt;
    }
};

struct TBuild {
    TAssembly Result;
    std::vector<std::uint8_t> Bytes; // from the lowest to the highest address written
    std::map<std::string, std::vector<std::uint8_t>> Written;

    // Every output line (diagnostics and DISPLAY texts), one per line.
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : Result.Lines)
            text += line + "\n";
        return text;
    }
};

// Assembles source as "main.asm" beside the given extra files and returns what came out.
inline TBuild Build(const std::string& source, std::map<std::string, std::string> files = {}, bool raw = true)
{
    TMemoryFiles memory;
    memory.Files = std::move(files);
    memory.Files["main.asm"] = source;
    TAssemblerOptions options;
    if (raw)
        options.RawOutput = "raw.bin";
    TAssembler assembler(memory, options);
    TBuild build;
    build.Result = assembler.Run("main.asm");
    build.Written = memory.Written;
    if (const auto it = memory.Written.find("raw.bin"); it != memory.Written.end()) {
        build.Bytes = it->second;
        build.Written.erase("raw.bin");
    }
    return build;
}

// "3E 05 C9" for the bytes 3E 05 C9; an empty text for none.
inline std::string HexText(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

} // namespace kavroasm::test
