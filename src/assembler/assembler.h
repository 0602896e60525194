// The assembler: passes over the source, symbols, macros, conditions, directives and the outputs.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "device_memory.h"
#include "expression.h"
#include "file_access.h"
#include "kavro_version.h"
#include "source_file.h"
#include "z80_encoder.h"

namespace kavro::assembler {

// The values of the predefined symbols _VERSION and _RELEASE.
inline constexpr int kVersionMajor = kavro::kVersionMajor;
inline constexpr int kVersionRelease = kavro::kVersionMinor;

// The work of one pass has budgets, so that a source whose repetitions multiply (a macro that calls itself twice,
// REPT in REPT, a file that includes itself twice) ends with an error, at the line where a budget ran out, within a
// second or two instead of running for years or filling the memory: each limit of nesting holds alone, but not
// their product. No other pass follows, and nothing is written.
// Source lines read in one pass, counting every line of every repetition, expansion and inclusion, and the lines
// looked through for the end of a block: 50 times the 100,000-line benchmark program and 300 times the largest real
// program tried (16,308 lines), while the costliest lines (a macro calling itself at every line) take under a
// second for this many.
inline constexpr std::int64_t kMaxLinesPerPass = 5'000'000;
// Bytes put out in one pass: code and data (every byte counts, also where ORG goes back over memory), SAVEBIN and
// SAVESNA files, DISPLAY texts. 128 times the memory of a 128K Spectrum: no program placed in Z80 memory comes
// near it, and what is held in memory for the outputs stays small.
inline constexpr std::int64_t kMaxBytesPerPass = 16 * 1024 * 1024;
// Lines that fail in one pass, counting each repetition of the same line. An error costs as much as some forty
// lines (its exception), so this bounds a REPT or a macro that repeats a faulty line; it is six times the lines of
// the largest real program tried, and a source without repetitions has no more failing lines than lines.
inline constexpr std::int64_t kMaxFailuresPerPass = 100'000;

struct AssemblerOptions {
    // Besides what the source asks for, the bytes from the lowest to the highest address written (gaps zero).
    std::string rawOutput;
    // Besides the outputs, a listing of every source line with its address, bytes and T-states (when set).
    std::string listing{};
    // Fill Assembly::code: what the source defines, and the address and bytes of every line.
    bool collectCode = false;
    // Set from another thread to end the assembly soon, for a check that a newer edit has made pointless:
    // it ends as a budget does, and writes nothing.
    const std::atomic<bool>* cancel = nullptr;
};

// An error or warning with the file it concerns as the assembler found it (the path it read).
struct Report {
    std::string path;
    std::int32_t line = 0; // from 1; 0 when it concerns no line
    bool warning = false;
    std::string message;
};

// What the source defines, as the final pass saw it.
enum class DefinitionKind : std::uint8_t {
    Label,
    Equ,
    Defl, // also "name = value"
    Define,
    Macro
};

struct Definition {
    // As the assembler knows it: a local label under its global label ("main.loop"), a name inside MODULE with
    // the module's prefix ("sound.play").
    std::string name;
    DefinitionKind kind = DefinitionKind::Label;
    std::int32_t source = 0; // index into Assembly::sources
    std::int32_t line = 0;   // from 1
    std::int32_t value = 0;  // 0 for a DEFINE and a macro
    std::string text;        // a DEFINE's replacement text
};

// One source line as the final pass assembled it; a line that runs more than once (inside REPT, or in a file
// included twice) has an entry for every time. The lines of a macro's expansion count for the line that calls it.
struct LineCode {
    std::int32_t source = 0;
    std::int32_t line = 0;
    std::int32_t address = 0; // where its bytes start ('$'); -1 for a line that IF skipped
    std::uint32_t offset = 0; // its bytes in CodeMap::bytes
    std::uint32_t size = 0;
    std::uint32_t instructionBytes = 0; // how many of them instructions put out (the rest is data)
};

// The lines between MODULE and its ENDMODULE in one source, where the module's names come first.
struct ModuleSpan {
    std::string prefix; // "a." or "a.b." for a module inside another
    std::int32_t source = 0;
    std::int32_t firstLine = 0;
    std::int32_t lastLine = 0;
};

struct CodeMap {
    std::vector<Definition> definitions; // by source, then line
    std::vector<LineCode> lines;         // in the order the final pass assembled them
    std::vector<std::uint8_t> bytes;
    std::vector<ModuleSpan> modules;

    // The first entry of a line, or none when the final pass did not reach it.
    const LineCode* find(std::int32_t source, std::int32_t line) const;
};

enum class ExitStatus {
    Success = 0,
    Errors = 1,
    Unreadable = 2
};

struct Assembly {
    ExitStatus status = ExitStatus::Success;
    // Diagnostics and DISPLAY texts in source order, one line each, without line ends.
    std::vector<std::string> lines;
    int errors = 0;
    int warnings = 0;
    std::vector<std::string> written; // output file names as the source gave them
    std::string summary;
    std::vector<Report> reports;      // the errors and warnings of lines, in the order of lines
    std::vector<std::string> sources; // the paths of the sources read: the main file first, then its includes
    bool cancelled = false;
    CodeMap code; // filled when AssemblerOptions::collectCode or listing asks for it
};

class Assembler final : private SymbolResolver {
public:
    Assembler(FileAccess& files, AssemblerOptions options = {});
    ~Assembler() override;

    // Assembles the file at path (relative to the current folder) and writes the outputs when there is no error.
    Assembly run(const std::string& path);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template <typename T>
    using NameMap = std::unordered_map<std::string, T, Hash, std::equal_to<>>;

    enum class SymbolKind : std::uint8_t {
        Label,
        Equ,
        Defl
    };
    struct Symbol {
        std::int32_t value = 0;
        std::int32_t pass = 0; // the pass that defined it last
        SymbolKind kind = SymbolKind::Label;
        std::int32_t file = 0;
        std::int32_t line = 0;
        std::int32_t usedPass = 0; // the last pass that read its value
    };
    struct Macro {
        std::int32_t file = 0;
        std::int32_t line = 0;
        std::vector<std::string> parameters;
        std::string body;
        std::vector<SourceLine> lines;
        std::int32_t pass = 0;
        std::int32_t usedPass = 0;
    };
    struct Condition {
        bool parentActive;
        bool active;
        bool taken;
        bool seenElse;
        std::int32_t file;
        std::int32_t line;
    };
    struct Location {
        std::int32_t file = 0;
        std::int32_t line = 0;
    };
    struct PendingOutput {
        std::string name; // as the source wrote it
        std::string path;
        std::vector<std::uint8_t> bytes;
        Location at; // the line that asked for it, which a failed write names
    };

    // SymbolResolver
    std::optional<std::int32_t> lookup(std::string_view name) override;
    std::int32_t currentAddress() override { return m_lineAddress; }

    // Passes and lines (assembler.cpp).
    void runPass();
    void forgetEarlierPasses();
    void assembleLines(std::int32_t file, const SourceLine* lines, std::size_t count);
    std::size_t assembleLine(std::int32_t file, const SourceLine* lines, std::size_t count, std::size_t index);
    std::size_t assembleStatement(std::string_view label, std::string_view word, Cursor& cursor, std::int32_t file,
                                  const SourceLine* lines, std::size_t count, std::size_t index);
    std::size_t assembleAlone(std::string_view word, Cursor& cursor, std::int32_t file, const SourceLine* lines,
                              std::size_t count, std::size_t index);
    bool standsAlone(std::string_view word);
    void skipLine(std::string_view text);
    enum class BlockKind : char {
        Repeat = 'R',
        Macro = 'M'
    };
    // The line that closes the block of the kind opened at index, or count when none does.
    std::size_t findBlockEnd(const SourceLine* lines, std::size_t count, std::size_t index, BlockKind kind);
    static std::string_view headWord(std::string_view text);
    std::string_view substituteDefines(std::string_view text);

    // The code map (assembler.cpp).
    void beginLineCode(std::int32_t file, std::int32_t line, bool skipped);
    void closeLineCode();
    void collectDefinitions(Assembly& result);
    void addListing();

    // Symbols (assembler.cpp).
    const std::string& definitionName(std::string_view name);
    void defineLabel(std::string_view name, std::int32_t value, SymbolKind kind);
    bool isDefined(std::string_view name);
    Value evaluate(Cursor& cursor);

    // Budgets (assembler.cpp).
    // Each adds to the count of the pass; past its budget the error is reported and AsmError ends the line.
    void chargeLines(std::int64_t lines);
    void chargeBytes(std::int64_t bytes);
    [[noreturn]] void bytesOverBudget();
    void linesOverBudget();
    void countFailure();
    void reportOverBudget(const std::string& message);

    // Diagnostics (assembler.cpp).
    void error(const std::string& message);
    void warning(const std::string& message);
    std::string where(const Location& at) const;
    Location here() const { return m_callSite ? *m_callSite : m_at; }

    // Macros and repetition (assembler.cpp).
    std::size_t defineMacro(std::string_view name, Cursor& cursor, const SourceLine* lines, std::size_t count,
                            std::size_t index);
    void expandMacro(const std::string& name, Macro& macro, Cursor& cursor);
    std::size_t repeat(Cursor& cursor, std::int32_t file, const SourceLine* lines, std::size_t count,
                       std::size_t index);

    // Instructions (operands.cpp).
    void assembleInstruction(Mnemonic mnemonic, Cursor& cursor);
    Operand parseOperand(Cursor& cursor);

    // Directives (directives.cpp).
    bool assembleDirective(std::string_view word, std::string_view label, Cursor& cursor, std::int32_t file,
                           const SourceLine* lines, std::size_t count, std::size_t& index);
    void dataBytes(Cursor& cursor, int width, bool terminateStrings, bool markLast, std::int32_t offset);
    void space(Cursor& cursor);
    void align(Cursor& cursor);
    void include(Cursor& cursor, std::int32_t file);
    void includeBinary(Cursor& cursor, std::int32_t file);
    void display(Cursor& cursor);
    void setDevice(Cursor& cursor);
    void saveSnapshot(Cursor& cursor, std::int32_t file);
    void saveBinary(Cursor& cursor, std::int32_t file);
    void startOutput(Cursor& cursor, std::int32_t file);

    // Tapes and disk images (media_directives.cpp).
    void saveTape(Cursor& cursor, std::int32_t file);
    void saveTapeCode(const std::string& name, Cursor& cursor, std::int32_t file);
    void emptyTape(Cursor& cursor, std::int32_t file);
    void saveTrdos(Cursor& cursor, std::int32_t file);
    void emptyTrdos(Cursor& cursor, std::int32_t file);
    void saveHobeta(Cursor& cursor, std::int32_t file);
    void includeTrdos(Cursor& cursor, std::int32_t file);
    void includeHobeta(Cursor& cursor, std::int32_t file);
    std::string outputPath(const std::string& name, std::int32_t file) const;
    PendingOutput* findPendingOutput(const std::string& path);
    PendingOutput& addOutput(const std::string& name, std::int32_t file, std::vector<std::uint8_t> bytes);
    std::vector<std::uint8_t> memoryBytes(std::int32_t address, std::int32_t length) const;
    const std::string& readBinary(const std::string& name, std::int32_t file);
    std::string readFileName(Cursor& cursor);
    std::optional<std::string> findFile(const std::string& name, std::int32_t file);
    void expectLineEnd(Cursor& cursor);
    void finishOutputs();

    // Memory.
    [[gnu::always_inline]] void emitByte(std::uint8_t value)
    {
        if (m_out > 0xFFFF) {
            if (!m_pastEndReported)
                error("code runs past #FFFF");
            m_pastEndReported = true;
        } else {
            m_memory.write(static_cast<std::uint16_t>(m_out), value);
            m_lowest = m_out < m_lowest ? m_out : m_lowest;
            m_highest = m_out > m_highest ? m_out : m_highest;
            if (m_output != nullptr)
                m_output->bytes.push_back(value);
            if (m_collecting)
                m_code.bytes.push_back(value);
        }
        ++m_out;
        ++m_address;
        if (++m_bytesOut > kMaxBytesPerPass) [[unlikely]]
            bytesOverBudget();
    }

    std::int32_t loadSource(const std::string& path, const std::string& name);

    FileAccess& m_files;
    AssemblerOptions m_options;
    std::deque<SourceFile> m_sources;
    NameMap<std::int32_t> m_sourceByPath;
    NameMap<std::string> m_binaryByPath;
    NameMap<Symbol> m_symbols;
    struct DefineText {
        std::string text;
        Location at;
    };
    NameMap<DefineText> m_defines;
    NameMap<Macro> m_macros;

    // State of the pass.
    std::int32_t m_pass = 0;
    bool m_changed = false;
    bool m_ended = false;
    bool m_overBudget = false; // a budget ran out: the pass stops, and no other follows
    bool m_cancelled = false;  // the options' cancel flag was seen: likewise
    std::int64_t m_linesRead = 0;
    std::int64_t m_bytesOut = 0;
    std::int64_t m_failures = 0;
    std::size_t m_symbolsDefined = 0; // symbols that this pass has defined so far
    // Added to the errors of the line being assembled: a first-column word taken for an instruction or directive
    // that may have been meant as a label without its colon.
    std::string m_lineHint;
    std::int32_t m_address = 0;     // the address that labels and '$' see
    std::int32_t m_out = 0;         // where bytes land in memory; differs from m_address inside DISP
    std::int32_t m_lineAddress = 0; // '$': the address at the start of the statement
    bool m_displaced = false;
    bool m_pastEndReported = false;
    std::int32_t m_lowest = 0x10000;
    std::int32_t m_highest = -1;
    std::optional<std::int32_t> m_firstOrg;
    std::optional<std::int32_t> m_entry;
    bool m_deviceChosen = false;
    bool m_saveAsked = false;
    int m_slot = 3;
    DeviceMemory m_memory;
    std::vector<Condition> m_conditions;
    std::vector<std::string> m_modules; // prefixes "a." "a.b." of the open modules
    std::string m_lastGlobal;
    std::string m_localScope;
    int m_macroDepth = 0;
    int m_includeDepth = 0;
    std::int32_t m_macroCounter = 0;
    std::optional<Location> m_callSite;
    Location m_at;
    std::vector<std::string> m_lines;
    std::vector<Report> m_reports;
    int m_errors = 0;
    int m_warnings = 0;
    std::unordered_set<std::uint64_t> m_faultyLines;
    std::deque<PendingOutput> m_outputs;
    PendingOutput* m_output = nullptr;
    std::int32_t m_mainFile = 0;

    // The code map, kept by the passes after the first when it is asked for: the last one is the final pass.
    bool m_collecting = false;
    CodeMap m_code;
    std::uint64_t m_instructionBytes = 0; // put out by instructions in this pass
    std::uint64_t m_lineInstructionStart = 0;
    std::vector<std::size_t> m_openModuleSpans;
    std::vector<std::string> m_originalTexts; // by source, for the listing

    // Scratch buffers kept between lines so that a line allocates nothing.
    std::string m_name;
    std::string m_substituted;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace kavro::assembler
