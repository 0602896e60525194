// CodeIndex: what a check or a build found out about the code, asked by file and line: where a name is
// defined, the names of a page, a line's address and bytes, and the T-states of lines.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolchain/core/source_check.h"

namespace kavro::toolchain {

// A 48K Spectrum's frame.
inline constexpr int kFrameTStates = 69'888;

// The T-states of source lines added up.
struct LinesTiming {
    int instructions = 0;
    int conditionals = 0;
    int taken = 0;    // every condition holding
    int notTaken = 0; // every condition failing
    int least = 0;
    int most = 0;
    std::uint32_t bytes = 0; // also those of data
    int contention = 0;      // the most the ULA may add where the code lies in #4000-#7FFF
};

// The status bar's text for timing: "7", "12/7" (taken / not taken) for one line; for several lines their
// sum ("41" or "38-46"), the bytes and the share of a frame; " + up to N" when the code may be contended.
std::string timingText(const LinesTiming& timing, bool severalLines);

// The name written at column (from 0) of a line, or just before it when the column ends one: letters,
// digits, '_', '.', '@', '?' and '!', not starting with a digit. Empty when there is none.
std::string_view nameAt(std::string_view line, int column);

class CodeIndex {
public:
    explicit CodeIndex(std::shared_ptr<const CheckResult> result);

    const CheckResult& result() const { return *m_result; }
    // Whether the check read the file (a full name, as normalFileName gives it).
    bool reads(const std::string& file) const { return sourceIndex(file) >= 0; }
    const std::string& fileOf(const assembler::Definition& definition) const;

    // The definition that word names where it is written: at line (from 1) of file. A local ".name" is looked
    // for under the global labels above it, a name inside MODULE first with the module's prefix, "@name" as
    // the global name.
    const assembler::Definition* definitionOf(const std::string& file, std::int32_t line, std::string_view word) const;
    // The definitions in file, by line.
    std::vector<const assembler::Definition*> definitionsIn(const std::string& file) const;

    // The code of a line the first time the final pass assembled it, or none.
    const assembler::LineCode* lineCode(const std::string& file, std::int32_t line) const;
    std::span<const std::uint8_t> bytesOf(const assembler::LineCode& code) const;
    // The lines first to last of file; none when they hold no code at all.
    std::optional<LinesTiming> timing(const std::string& file, std::int32_t first, std::int32_t last) const;

    // What the mouse resting on word at line of file shows: the value of the symbol it names, or for a line
    // with an instruction its address, bytes and T-states; empty when there is nothing to say.
    std::string hoverText(const std::string& file, std::int32_t line, std::string_view word) const;

private:
    std::int32_t sourceIndex(const std::string& file) const;
    const assembler::Definition* named(const std::string& name) const;

    std::shared_ptr<const CheckResult> m_result;
    std::unordered_map<std::string, const assembler::Definition*> m_byName;
    // For each source and line (from 1), the first entry in CodeMap::lines, or -1.
    std::vector<std::vector<std::int32_t>> m_firstEntry;
};

} // namespace kavro::toolchain
