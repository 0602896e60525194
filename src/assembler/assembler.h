// The assembler: passes over the source, symbols, macros, conditions, directives and the outputs.
#pragma once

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
#include "source_file.h"
#include "z80_encoder.h"

namespace kavroasm {

inline constexpr std::string_view kVersionText = "1.0";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionRelease = 0;

struct TAssemblerOptions {
    // Besides what the source asks for, the bytes from the lowest to the highest address written (gaps zero).
    std::string RawOutput;
};

enum class TExitStatus {
    Success = 0,
    Errors = 1,
    Unreadable = 2
};

struct TAssembly {
    TExitStatus Status = TExitStatus::Success;
    // Diagnostics and DISPLAY texts in source order, one line each, without line ends.
    std::vector<std::string> Lines;
    int Errors = 0;
    int Warnings = 0;
    std::vector<std::string> Written; // output file names as the source gave them
    std::string Summary;
};

class TAssembler final : private TSymbolResolver {
public:
    TAssembler(TFileAccess& files, TAssemblerOptions options = {});
    ~TAssembler() override;

    // Assembles the file at path (relative to the current folder) and writes the outputs when there is no error.
    TAssembly Run(const std::string& path);

private:
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template <typename T>
    using TNameMap = std::unordered_map<std::string, T, THash, std::equal_to<>>;

    enum class TSymbolKind : std::uint8_t {
        Label,
        Equ,
        Defl
    };
    struct TSymbol {
        std::int32_t Value = 0;
        std::int32_t Pass = 0;
        TSymbolKind Kind = TSymbolKind::Label;
        std::int32_t File = 0;
        std::int32_t Line = 0;
    };
    struct TMacro {
        std::vector<std::string> Parameters;
        std::string Body;
        std::vector<TSourceLine> Lines;
        std::int32_t Pass = 0;
    };
    struct TCondition {
        bool ParentActive;
        bool Active;
        bool Taken;
        bool SeenElse;
        std::int32_t File;
        std::int32_t Line;
    };
    struct TPendingOutput {
        std::string Name; // as the source wrote it
        std::string Path;
        std::vector<std::uint8_t> Bytes;
    };
    struct TLocation {
        std::int32_t File = 0;
        std::int32_t Line = 0;
    };

    // TSymbolResolver
    std::optional<std::int32_t> Lookup(std::string_view name) override;
    std::int32_t CurrentAddress() override { return FLineAddress; }

    // Passes and lines (assembler.cpp).
    void RunPass();
    void AssembleLines(std::int32_t file, const TSourceLine* lines, std::size_t count);
    std::size_t AssembleLine(std::int32_t file, const TSourceLine* lines, std::size_t count, std::size_t index);
    void SkipLine(std::string_view text);
    std::size_t FindBlockEnd(const TSourceLine* lines, std::size_t count, std::size_t index,
                             std::initializer_list<std::string_view> openers,
                             std::initializer_list<std::string_view> closers);
    static std::string_view HeadWord(std::string_view text);
    std::string_view SubstituteDefines(std::string_view text);

    // Symbols (assembler.cpp).
    const std::string& DefinitionName(std::string_view name);
    void DefineLabel(std::string_view name, std::int32_t value, TSymbolKind kind);
    bool IsDefined(std::string_view name);
    TValue Evaluate(TCursor& cursor);

    // Diagnostics (assembler.cpp).
    void Error(const std::string& message);
    void Warning(const std::string& message);
    std::string Where(const TLocation& at) const;

    // Macros and repetition (assembler.cpp).
    std::size_t DefineMacro(std::string_view name, TCursor& cursor, const TSourceLine* lines, std::size_t count,
                            std::size_t index);
    void ExpandMacro(const std::string& name, TMacro& macro, TCursor& cursor);
    std::size_t Repeat(TCursor& cursor, std::int32_t file, const TSourceLine* lines, std::size_t count,
                       std::size_t index);

    // Instructions (operands.cpp).
    void AssembleInstruction(TMnemonic mnemonic, TCursor& cursor);
    TOperand ParseOperand(TCursor& cursor);

    // Directives (directives.cpp).
    bool AssembleDirective(std::string_view word, std::string_view label, TCursor& cursor, std::int32_t file,
                           const TSourceLine* lines, std::size_t count, std::size_t& index);
    void DataBytes(TCursor& cursor, int width, bool terminateStrings, bool markLast, std::int32_t offset);
    void Space(TCursor& cursor);
    void Align(TCursor& cursor);
    void Include(TCursor& cursor, std::int32_t file);
    void IncludeBinary(TCursor& cursor, std::int32_t file);
    void Display(TCursor& cursor);
    void SetDevice(TCursor& cursor);
    void SaveSnapshot(TCursor& cursor, std::int32_t file);
    void SaveBinary(TCursor& cursor, std::int32_t file);
    void StartOutput(TCursor& cursor, std::int32_t file);
    std::string ReadFileName(TCursor& cursor);
    std::optional<std::string> FindFile(const std::string& name, std::int32_t file);
    void ExpectLineEnd(TCursor& cursor);
    void FinishOutputs();

    // Memory.
    void EmitByte(std::uint8_t value)
    {
        if (FOut > 0xFFFF) {
            if (!FPastEndReported)
                Error("code runs past #FFFF");
            FPastEndReported = true;
        } else {
            FMemory.Write(static_cast<std::uint16_t>(FOut), value);
            FLowest = FOut < FLowest ? FOut : FLowest;
            FHighest = FOut > FHighest ? FOut : FHighest;
            if (FOutput != nullptr)
                FOutput->Bytes.push_back(value);
        }
        ++FOut;
        ++FAddress;
    }

    std::int32_t LoadSource(const std::string& path, const std::string& name);

    TFileAccess& FFiles;
    TAssemblerOptions FOptions;
    std::deque<TSourceFile> FSources;
    TNameMap<std::int32_t> FSourceByPath;
    TNameMap<std::string> FBinaryByPath;
    TNameMap<TSymbol> FSymbols;
    TNameMap<std::string> FDefines;
    TNameMap<TMacro> FMacros;

    // State of the pass.
    std::int32_t FPass = 0;
    bool FChanged = false;
    bool FEnded = false;
    std::int32_t FAddress = 0;     // the address that labels and '$' see
    std::int32_t FOut = 0;         // where bytes land in memory; differs from FAddress inside DISP
    std::int32_t FLineAddress = 0; // '$': the address at the start of the statement
    bool FDisplaced = false;
    bool FPastEndReported = false;
    std::int32_t FLowest = 0x10000;
    std::int32_t FHighest = -1;
    std::optional<std::int32_t> FFirstOrg;
    std::optional<std::int32_t> FEntry;
    bool FDeviceChosen = false;
    bool FSaveAsked = false;
    int FSlot = 3;
    TDeviceMemory FMemory;
    std::vector<TCondition> FConditions;
    std::vector<std::string> FModules; // prefixes "a." "a.b." of the open modules
    std::string FLastGlobal;
    std::string FLocalScope;
    int FMacroDepth = 0;
    int FIncludeDepth = 0;
    std::int32_t FMacroCounter = 0;
    std::optional<TLocation> FCallSite;
    TLocation FAt;
    std::vector<std::string> FLines;
    int FErrors = 0;
    int FWarnings = 0;
    std::unordered_set<std::uint64_t> FFaultyLines;
    std::deque<TPendingOutput> FOutputs;
    TPendingOutput* FOutput = nullptr;
    std::int32_t FMainFile = 0;

    // Scratch buffers kept between lines so that a line allocates nothing.
    std::string FName;
    std::string FSubstituted;
    std::vector<std::uint8_t> FBytes;
};

} // namespace kavroasm
