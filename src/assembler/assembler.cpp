// The passes of the assembler, the reading of lines, symbols, diagnostics, macros and repetition.
#include "assembler.h"

#include "asm_error.h"
#include "directive_words.h"

namespace kavroasm {

namespace {

// Passes beyond the second are needed only while a forward reference moves code; this many never settle.
constexpr int kMaxPasses = 8;
constexpr int kMaxNesting = 64;
constexpr std::int32_t kMaxRepeat = 1'000'000;

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> lowerWords)
{
    for (const std::string_view w : lowerWords) {
        if (EqualsLower(word, w))
            return true;
    }
    return false;
}

// Copies text to out with every whole name found in names replaced by its text; quotes and comments are kept.
template <typename TFind>
void ReplaceNames(std::string_view text, std::string& out, TFind find)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ';' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            out.append(text.substr(i));
            return;
        }
        if (c == '"' || (c == '\'' && !(i > 0 && IsNameChar(text[i - 1])))) {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != c) {
                if (c == '"' && text[j] == '\\')
                    ++j;
                ++j;
            }
            j = j < text.size() ? j + 1 : text.size();
            out.append(text.substr(i, j - i));
            i = j;
            continue;
        }
        if (IsNameStart(c) && !(i > 0 && IsNameChar(text[i - 1]))) {
            std::size_t j = i;
            while (j < text.size() && IsNameChar(text[j]))
                ++j;
            const std::string_view name = text.substr(i, j - i);
            if (const std::optional<std::string_view> replacement = find(name))
                out.append(*replacement);
            else
                out.append(name);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
}

// A word in the first column is a label, unless it names a directive or an instruction and what follows is not
// itself one (as in "org 32768" or "endif" written without indentation; "size equ 4" keeps its label).
bool FirstColumnIsOperation(std::string_view first, TCursor rest)
{
    if (!IsDirectiveWord(first) && !FindMnemonic(first))
        return false;
    rest.SkipBlanks();
    if (rest.Peek() == '=')
        return false;
    if (!IsNameStart(rest.Peek()))
        return true;
    const std::string_view next = rest.Name();
    return !IsDirectiveWord(next) && !FindMnemonic(next) && rest.Peek() != ':';
}

} // namespace

TAssembler::TAssembler(TFileAccess& files, TAssemblerOptions options) : FFiles(files), FOptions(std::move(options)) { }

TAssembler::~TAssembler() = default;

std::int32_t TAssembler::LoadSource(const std::string& path, const std::string& name)
{
    if (const auto it = FSourceByPath.find(path); it != FSourceByPath.end())
        return it->second;
    std::optional<std::string> text = FFiles.Read(path);
    if (!text)
        return -1;
    TSourceFile& file = FSources.emplace_back();
    file.Name = name;
    file.Path = path;
    file.Folder = FolderOf(path);
    file.Text = std::move(*text);
    PrepareSource(file);
    const auto index = static_cast<std::int32_t>(FSources.size() - 1);
    FSourceByPath.emplace(path, index);
    return index;
}

TAssembly TAssembler::Run(const std::string& path)
{
    TAssembly result;
    FMainFile = LoadSource(path, path);
    if (FMainFile < 0) {
        result.Status = TExitStatus::Unreadable;
        result.Errors = 1;
        result.Lines.push_back("kavroplus: error: cannot read '" + path + "'");
        result.Summary = "kavroplus: 1 error, 0 warnings; nothing written";
        return result;
    }
    // About one symbol for every few lines: reserving spares the table its rehashes during the first pass.
    FSymbols.reserve(FSources[FMainFile].Lines.size() / 3 + 64);
    for (FPass = 1;; ++FPass) {
        FChanged = false;
        RunPass();
        if (FPass >= 2 && !FChanged)
            break;
        if (FPass == kMaxPasses) {
            FAt = {FMainFile, 0};
            Error("the values of the labels do not settle after " + std::to_string(kMaxPasses) + " passes");
            break;
        }
    }
    if (FErrors == 0)
        FinishOutputs();
    for (const TPendingOutput& output : FOutputs) {
        if (FErrors == 0)
            result.Written.push_back(output.Name);
    }
    result.Lines = std::move(FLines);
    result.Errors = FErrors;
    result.Warnings = FWarnings;
    result.Status = FErrors == 0 ? TExitStatus::Success : TExitStatus::Errors;
    std::string summary = "kavroplus: " + std::to_string(FErrors) + (FErrors == 1 ? " error, " : " errors, ") +
        std::to_string(FWarnings) + (FWarnings == 1 ? " warning; " : " warnings; ");
    if (result.Written.empty()) {
        summary += "nothing written";
    } else {
        summary += "wrote ";
        for (std::size_t i = 0; i < result.Written.size(); ++i)
            summary += (i == 0 ? "" : ", ") + result.Written[i];
    }
    result.Summary = std::move(summary);
    return result;
}

void TAssembler::RunPass()
{
    FAddress = FOut = FLineAddress = 0;
    FDisplaced = false;
    FPastEndReported = false;
    FLowest = 0x10000;
    FHighest = -1;
    FFirstOrg.reset();
    FEntry.reset();
    FDeviceChosen = false;
    FSaveAsked = false;
    FSlot = 3;
    FMemory.Reset(TDevice::Flat);
    FConditions.clear();
    FModules.clear();
    FLastGlobal.clear();
    FLocalScope.clear();
    FDefines.clear();
    FMacroDepth = 0;
    FIncludeDepth = 0;
    FMacroCounter = 0;
    FCallSite.reset();
    FLines.clear();
    FErrors = FWarnings = 0;
    FFaultyLines.clear();
    FOutputs.clear();
    FOutput = nullptr;
    FEnded = false;

    const TSourceFile& main = FSources[FMainFile];
    AssembleLines(FMainFile, main.Lines.data(), main.Lines.size());

    for (const TCondition& condition : FConditions) {
        FAt = {condition.File, condition.Line};
        Error("IF without ENDIF");
    }
    if (!FModules.empty()) {
        FAt = {FMainFile, static_cast<std::int32_t>(main.Lines.size())};
        Error("MODULE without ENDMODULE");
    }
}

void TAssembler::AssembleLines(std::int32_t file, const TSourceLine* lines, std::size_t count)
{
    for (std::size_t i = 0; i < count && !FEnded; ++i) {
        FAt = {file, lines[i].Number};
        if (!FConditions.empty() && !FConditions.back().Active) {
            SkipLine(lines[i].Text);
            continue;
        }
        try {
            i = AssembleLine(file, lines, count, i);
        } catch (const TAsmError& error) {
            Error(error.what());
        }
    }
}

std::string_view TAssembler::HeadWord(std::string_view text)
{
    TCursor c(text);
    if (!c.AtEnd() && IsNameStart(*c.P)) {
        const std::string_view first = c.Name();
        if (c.Peek() == ':')
            ++c.P;
        else if (FirstColumnIsOperation(first, c))
            return first;
    }
    c.SkipBlanks();
    if (!IsNameStart(c.Peek()))
        return {};
    const std::string_view word = c.Name();
    if (c.Peek() != ':')
        return word;
    ++c.P;
    c.SkipBlanks();
    return c.Name();
}

void TAssembler::SkipLine(std::string_view text)
{
    const std::string_view word = HeadWord(text);
    if (word.empty())
        return;
    if (IsOneOf(word, {"if", "ifn", "ifdef", "ifndef"})) {
        FConditions.push_back({false, false, true, false, FAt.File, FAt.Line});
    } else if (EqualsLower(word, "else")) {
        TCondition& top = FConditions.back();
        if (top.SeenElse)
            Error("ELSE after ELSE");
        top.SeenElse = true;
        top.Active = top.ParentActive && !top.Taken;
        top.Taken = true;
    } else if (EqualsLower(word, "endif")) {
        FConditions.pop_back();
    }
}

std::size_t TAssembler::FindBlockEnd(const TSourceLine* lines, std::size_t count, std::size_t index,
                                     std::initializer_list<std::string_view> openers,
                                     std::initializer_list<std::string_view> closers)
{
    int depth = 0;
    for (std::size_t j = index + 1; j < count; ++j) {
        const std::string_view word = HeadWord(lines[j].Text);
        if (word.empty())
            continue;
        if (IsOneOf(word, openers)) {
            ++depth;
        } else if (IsOneOf(word, closers)) {
            if (depth == 0)
                return j;
            --depth;
        }
    }
    return count;
}

std::string_view TAssembler::SubstituteDefines(std::string_view text)
{
    if (IsOneOf(HeadWord(text), {"define", "ifdef", "ifndef"}))
        return text;
    FSubstituted.clear();
    ReplaceNames(text, FSubstituted, [this](std::string_view name) -> std::optional<std::string_view> {
        const auto it = FDefines.find(name);
        if (it == FDefines.end())
            return std::nullopt;
        return std::string_view(it->second);
    });
    return FSubstituted;
}

std::size_t TAssembler::AssembleLine(std::int32_t file, const TSourceLine* lines, std::size_t count, std::size_t index)
{
    std::string_view text = lines[index].Text;
    if (!FDefines.empty())
        text = SubstituteDefines(text);
    TCursor c(text);
    FLineAddress = FAddress;
    std::string_view label;
    std::string_view word;
    if (!c.AtEnd() && !IsBlank(*c.P)) {
        if (IsNameStart(*c.P)) {
            label = c.Name();
            if (c.Peek() == ':') {
                ++c.P;
            } else if (FirstColumnIsOperation(label, c)) {
                // A directive or instruction written in the first column is taken for what it is, not a label.
                word = label;
                label = {};
            }
        } else if (!c.AtLineEnd()) {
            throw TAsmError(std::string("unexpected '") + *c.P + "' at the start of the line");
        }
    }
    if (word.empty()) {
        if (c.AtLineEnd()) {
            if (!label.empty())
                DefineLabel(label, FAddress, TSymbolKind::Label);
            return index;
        }
        if (c.Peek() == '=') {
            if (label.empty())
                throw TAsmError("'=' needs a name before it");
            ++c.P;
            const TValue value = Evaluate(c);
            ExpectLineEnd(c);
            DefineLabel(label, value.Value, TSymbolKind::Defl);
            return index;
        }
        if (!IsNameStart(c.Peek()))
            throw TAsmError(std::string("unexpected '") + c.Peek() + "'");
        word = c.Name();
        if (c.Peek() == ':' && label.empty()) {
            label = word;
            ++c.P;
            if (c.AtLineEnd()) {
                DefineLabel(label, FAddress, TSymbolKind::Label);
                return index;
            }
            if (!IsNameStart(c.Peek()))
                throw TAsmError(std::string("unexpected '") + c.Peek() + "'");
            word = c.Name();
        }
    }
    if (const auto mnemonic = FindMnemonic(word)) {
        if (!label.empty())
            DefineLabel(label, FAddress, TSymbolKind::Label);
        AssembleInstruction(*mnemonic, c);
        return index;
    }
    std::size_t next = index;
    if (AssembleDirective(word, label, c, file, lines, count, next))
        return next;
    // An indented name that a symbol-naming directive follows ("  x equ 5", "  m macro a") is that name.
    if (label.empty()) {
        TCursor after = c;
        after.SkipBlanks();
        if (after.Peek() == '=') {
            ++after.P;
            const TValue value = Evaluate(after);
            ExpectLineEnd(after);
            DefineLabel(word, value.Value, TSymbolKind::Defl);
            return index;
        }
        const std::string_view following = after.Name();
        if (IsOneOf(following, {"equ", "defl", "macro"}) &&
            AssembleDirective(following, word, after, file, lines, count, next))
            return next;
    }
    if (const auto it = FMacros.find(word); it != FMacros.end()) {
        if (!label.empty())
            DefineLabel(label, FAddress, TSymbolKind::Label);
        ExpandMacro(it->first, it->second, c);
        return index;
    }
    throw TAsmError("unknown instruction '" + std::string(word) + "'");
}

const std::string& TAssembler::DefinitionName(std::string_view name)
{
    if (name.front() == '.') {
        FName = FLocalScope;
        FName += name;
    } else if (name.front() == '@') {
        FName.assign(name.substr(1));
    } else {
        FName = FModules.empty() ? std::string_view() : std::string_view(FModules.back());
        FName += name;
    }
    return FName;
}

void TAssembler::DefineLabel(std::string_view name, std::int32_t value, TSymbolKind kind)
{
    const std::string& full = DefinitionName(name);
    if (name.front() != '.' && kind == TSymbolKind::Label) {
        FLastGlobal = full;
        FLocalScope = full;
    }
    const TLocation at = FCallSite ? *FCallSite : FAt;
    const auto it = FSymbols.find(full);
    if (it == FSymbols.end()) {
        FSymbols.emplace(full, TSymbol{value, FPass, kind, at.File, at.Line});
        if (FPass > 1 && kind != TSymbolKind::Defl)
            FChanged = true;
        return;
    }
    TSymbol& symbol = it->second;
    const bool reassignable = kind == TSymbolKind::Defl && symbol.Kind == TSymbolKind::Defl;
    if (symbol.Pass == FPass && !reassignable) {
        std::string where = "line " + std::to_string(symbol.Line);
        if (symbol.File != at.File)
            where += " of " + FSources[symbol.File].Name;
        Error("label '" + full + "' is already defined at " + where);
        return;
    }
    if (kind != TSymbolKind::Defl && symbol.Value != value)
        FChanged = true;
    symbol = TSymbol{value, FPass, kind, at.File, at.Line};
}

std::optional<std::int32_t> TAssembler::Lookup(std::string_view name)
{
    if (name.front() == '_') {
        if (name == "_version")
            return kVersionMajor;
        if (name == "_release")
            return kVersionRelease;
        if (name == "_errors")
            return FErrors;
        if (name == "_warnings")
            return FWarnings;
    }
    if (name.front() == '.' || name.front() == '@' || FModules.empty()) {
        const auto it = FSymbols.find(DefinitionName(name));
        if (it == FSymbols.end())
            return std::nullopt;
        return it->second.Value;
    }
    // Inside a module its own names come first, then those of the enclosing modules and the global ones.
    for (auto module = FModules.rbegin(); module != FModules.rend(); ++module) {
        FName = *module;
        FName += name;
        if (const auto it = FSymbols.find(FName); it != FSymbols.end())
            return it->second.Value;
    }
    const auto it = FSymbols.find(name);
    if (it == FSymbols.end())
        return std::nullopt;
    return it->second.Value;
}

bool TAssembler::IsDefined(std::string_view name)
{
    if (FDefines.find(name) != FDefines.end())
        return true;
    if (name == "_version" || name == "_release" || name == "_errors" || name == "_warnings")
        return true;
    const auto it = FSymbols.find(DefinitionName(name));
    return it != FSymbols.end() && it->second.Pass == FPass;
}

TValue TAssembler::Evaluate(TCursor& cursor)
{
    const TValue value = EvaluateExpression(cursor, *this);
    if (value.Unresolved && FPass >= 2)
        throw TAsmError("undefined symbol '" + std::string(value.FirstUnresolved) + "'");
    return value;
}

std::string TAssembler::Where(const TLocation& at) const
{
    const std::string& name = FSources[at.File].Name;
    if (at.Line <= 0)
        return name;
    return name + "(" + std::to_string(at.Line) + ")";
}

void TAssembler::Error(const std::string& message)
{
    const TLocation at = FCallSite ? *FCallSite : FAt;
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(at.File)) << 32) | static_cast<std::uint32_t>(at.Line);
    if (at.Line > 0 && !FFaultyLines.insert(key).second)
        return;
    ++FErrors;
    FLines.push_back(Where(at) + ": error: " + message);
}

void TAssembler::Warning(const std::string& message)
{
    const TLocation at = FCallSite ? *FCallSite : FAt;
    ++FWarnings;
    FLines.push_back(Where(at) + ": warning: " + message);
}

std::size_t TAssembler::DefineMacro(std::string_view name, TCursor& cursor, const TSourceLine* lines, std::size_t count,
                                    std::size_t index)
{
    const std::size_t end = FindBlockEnd(lines, count, index, {"macro"}, {"endm"});
    if (end == count) {
        Error("MACRO without ENDM");
        return count - 1;
    }
    const auto [it, added] = FMacros.try_emplace(std::string(name));
    TMacro& macro = it->second;
    if (!added && macro.Pass == FPass) {
        Error("macro '" + std::string(name) + "' is already defined");
        return end;
    }
    macro.Pass = FPass;
    macro.Parameters.clear();
    while (!cursor.AtLineEnd()) {
        if (!IsNameStart(cursor.Peek()))
            throw TAsmError("a macro parameter must be a name");
        macro.Parameters.emplace_back(cursor.Name());
        if (cursor.AtLineEnd())
            break;
        if (cursor.Peek() != ',')
            throw TAsmError(std::string("unexpected '") + cursor.Peek() + "' in the macro parameters");
        ++cursor.P;
    }
    macro.Body.clear();
    for (std::size_t j = index + 1; j < end; ++j) {
        macro.Body.append(lines[j].Text);
        macro.Body += '\n';
    }
    macro.Lines.clear();
    std::size_t offset = 0;
    for (std::size_t j = index + 1; j < end; ++j) {
        macro.Lines.push_back({std::string_view(macro.Body).substr(offset, lines[j].Text.size()), lines[j].Number});
        offset += lines[j].Text.size() + 1;
    }
    return end;
}

void TAssembler::ExpandMacro(const std::string& name, TMacro& macro, TCursor& cursor)
{
    // The arguments are copied: the line they come from may be a scratch buffer that the body reuses.
    std::vector<std::string> arguments;
    while (!cursor.AtLineEnd()) {
        const char* start = cursor.P;
        int depth = 0;
        while (!cursor.AtEnd()) {
            const char c = *cursor.P;
            if (c == '"' || (c == '\'' && !(cursor.P > start && IsNameChar(cursor.P[-1])))) {
                std::string ignored;
                ReadStringLiteral(cursor, ignored);
                continue;
            }
            if (c == '(' || c == '[')
                ++depth;
            else if ((c == ')' || c == ']') && depth > 0)
                --depth;
            else if ((c == ',' && depth == 0) || c == ';' || (c == '/' && cursor.Peek(1) == '/'))
                break;
            ++cursor.P;
        }
        std::string_view argument = Trim({start, static_cast<std::size_t>(cursor.P - start)});
        if (argument.size() >= 2 && argument.front() == '<' && argument.back() == '>')
            argument = argument.substr(1, argument.size() - 2);
        arguments.emplace_back(argument);
        if (cursor.Peek() != ',')
            break;
        ++cursor.P;
    }
    if (arguments.size() != macro.Parameters.size())
        throw TAsmError("macro '" + name + "' takes " + std::to_string(macro.Parameters.size()) + " arguments, not " +
                        std::to_string(arguments.size()));
    if (FMacroDepth >= kMaxNesting)
        throw TAsmError("macros nest too deeply");

    std::string body;
    std::vector<std::size_t> ends;
    ends.reserve(macro.Lines.size());
    for (const TSourceLine& line : macro.Lines) {
        ReplaceNames(line.Text, body, [&](std::string_view word) -> std::optional<std::string_view> {
            for (std::size_t p = 0; p < macro.Parameters.size(); ++p) {
                if (macro.Parameters[p] == word)
                    return std::string_view(arguments[p]);
            }
            return std::nullopt;
        });
        ends.push_back(body.size());
    }
    std::vector<TSourceLine> lines;
    lines.reserve(macro.Lines.size());
    std::size_t start = 0;
    for (std::size_t j = 0; j < macro.Lines.size(); ++j) {
        lines.push_back({std::string_view(body).substr(start, ends[j] - start), macro.Lines[j].Number});
        start = ends[j];
    }

    const std::string savedScope = FLocalScope;
    const std::string savedGlobal = FLastGlobal;
    const TLocation savedAt = FAt;
    const bool outermost = !FCallSite;
    if (outermost)
        FCallSite = FAt;
    FLocalScope = name + ">" + std::to_string(++FMacroCounter);
    ++FMacroDepth;
    AssembleLines(FAt.File, lines.data(), lines.size());
    --FMacroDepth;
    FLocalScope = savedScope;
    FLastGlobal = savedGlobal;
    FAt = savedAt;
    if (outermost)
        FCallSite.reset();
}

std::size_t TAssembler::Repeat(TCursor& cursor, std::int32_t file, const TSourceLine* lines, std::size_t count,
                               std::size_t index)
{
    const std::size_t end = FindBlockEnd(lines, count, index, {"rept", "dup"}, {"endr", "edup"});
    if (end == count) {
        Error("REPT without ENDR");
        return count - 1;
    }
    std::int32_t times = 0;
    try {
        times = Evaluate(cursor).Value;
        ExpectLineEnd(cursor);
        if (times < 0)
            throw TAsmError("repeat count " + std::to_string(times) + " is negative");
        if (times > kMaxRepeat)
            throw TAsmError("repeat count " + std::to_string(times) + " is too large");
        if (FIncludeDepth + FMacroDepth >= kMaxNesting * 2)
            throw TAsmError("blocks nest too deeply");
    } catch (const TAsmError& error) {
        // The block is skipped as a whole, so that its lines do not run once outside the repetition.
        Error(error.what());
        return end;
    }
    const TLocation at = FAt;
    ++FMacroDepth;
    for (std::int32_t k = 0; k < times && !FEnded; ++k)
        AssembleLines(file, lines + index + 1, end - index - 1);
    --FMacroDepth;
    FAt = at;
    return end;
}

} // namespace kavroasm
