// The passes of the assembler, the reading of lines, symbols, diagnostics, macros and repetition.
#include "assembler.h"

#include <algorithm>
#include <tuple>

#include "asm_error.h"
#include "directive_words.h"

namespace kavro::assembler {

namespace {

// Passes beyond the second are needed only while a forward reference moves code; this many never settle.
constexpr int kMaxPasses = 8;
constexpr int kMaxNesting = 64;
constexpr std::int32_t kMaxRepeat = 1'000'000;

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> lowerWords)
{
    for (const std::string_view w : lowerWords) {
        if (equalsLower(word, w))
            return true;
    }
    return false;
}

// Copies text to out with every whole name found in names replaced by its text; quotes and comments are kept.
template <typename TFind>
void replaceNames(std::string_view text, std::string& out, TFind find)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ';' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            out.append(text.substr(i));
            return;
        }
        if (c == '"' || (c == '\'' && !(i > 0 && isNameChar(text[i - 1])))) {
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
        if (isNameStart(c) && !(i > 0 && isNameChar(text[i - 1]))) {
            std::size_t j = i;
            while (j < text.size() && isNameChar(text[j]))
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

// How a word in the first column without a colon reads.
enum class FirstColumn : std::uint8_t {
    Label,     // a label, and a statement may follow
    Operation, // the instruction or directive it names
    Ambiguous, // the instruction or data directive it names, which a label without its colon might have been too
    Alone,     // an instruction or directive word with nothing after it
};

// After the name that follows a first-column instruction word: whether the operand of that instruction could go on
// here (the end, a comma, a bracket or an operator), so that the name may be its operand.
bool continuesOperand(Cursor rest)
{
    if (rest.atLineEnd())
        return true;
    const char c = rest.peek();
    if (std::string_view(",)]+-*/%&|^<>=!").find(c) != std::string_view::npos)
        return true;
    if (!isAlpha(c))
        return false;
    return isOneOf(rest.name(), {"mod", "shl", "shr", "and", "or", "xor"});
}

// A word in the first column is a label unless it names an instruction or a directive. A mnemonic or a data
// directive there is that instruction also when a directive word follows, which is then its operand ("call
// display", "jp end", "dw abyte+0,L2"), unless that word cannot begin its operands ("ld end", "ret end", "halt
// end", "db db 1": a label, as it always was). Before a mnemonic it is a label, as it always was ("block ldir",
// "cp halt": labels of these names without a colon are common; symbols named like instructions are not).
// Another directive is a label when a statement follows ("size equ 4", "display nop"). A word followed by EQU,
// DEFL, MACRO or '=' is the name they give.
FirstColumn readFirstColumn(std::string_view first, Cursor rest)
{
    const std::optional<Directive> directive = findDirective(first);
    const std::optional<Mnemonic> mnemonic = directive ? std::nullopt : findMnemonic(first);
    if (!directive && !mnemonic)
        return FirstColumn::Label;
    if (rest.atLineEnd())
        return first.front() == '.' ? FirstColumn::Label : FirstColumn::Alone; // ".error" is a local label
    if (rest.peek() == '=')
        return FirstColumn::Label;
    if (!isNameStart(rest.peek()))
        return FirstColumn::Operation;
    const std::string_view next = rest.name();
    if (rest.peek() == ':')
        return FirstColumn::Label;
    const bool nextIsDirective = isDirectiveWord(next);
    if (!nextIsDirective && !findMnemonic(next))
        return FirstColumn::Operation;
    if (!nextIsDirective || isOneOf(next, {"equ", "defl", "macro"}))
        return FirstColumn::Label;
    if (directive ? !isDataDirective(*directive) : !takesValueFirst(*mnemonic))
        return FirstColumn::Label;
    return continuesOperand(rest) ? FirstColumn::Ambiguous : FirstColumn::Label;
}

} // namespace

Assembler::Assembler(FileAccess& files, AssemblerOptions options) : m_files(files), m_options(std::move(options)) { }

Assembler::~Assembler() = default;

std::int32_t Assembler::loadSource(const std::string& path, const std::string& name)
{
    if (const auto it = m_sourceByPath.find(path); it != m_sourceByPath.end())
        return it->second;
    std::optional<std::string> text = m_files.read(path);
    if (!text)
        return -1;
    SourceFile& file = m_sources.emplace_back();
    file.name = name;
    file.path = path;
    file.folder = folderOf(path);
    file.text = std::move(*text);
    if (!m_options.listing.empty())
        m_originalTexts.push_back(file.text);
    prepareSource(file);
    const auto index = static_cast<std::int32_t>(m_sources.size() - 1);
    m_sourceByPath.emplace(path, index);
    return index;
}

Assembly Assembler::run(const std::string& path)
{
    Assembly result;
    m_mainFile = loadSource(path, path);
    if (m_mainFile < 0) {
        result.status = ExitStatus::Unreadable;
        result.errors = 1;
        result.lines.push_back("kavroplus: error: cannot read '" + path + "'");
        result.summary = "kavroplus: 1 error, 0 warnings; nothing written";
        return result;
    }
    // About one symbol for every few lines: reserving spares the table its rehashes during the first pass.
    m_symbols.reserve(m_sources[m_mainFile].lines.size() / 3 + 64);
    const bool wantCode = m_options.collectCode || !m_options.listing.empty();
    for (m_pass = 1;; ++m_pass) {
        m_changed = false;
        // The first pass is never the final one.
        m_collecting = wantCode && m_pass >= 2;
        m_code = {};
        m_instructionBytes = m_lineInstructionStart = 0;
        m_openModuleSpans.clear();
        runPass();
        if (m_overBudget || (m_pass >= 2 && !m_changed))
            break;
        if (m_pass == kMaxPasses) {
            m_at = {m_mainFile, 0};
            error("the values of the labels do not settle after " + std::to_string(kMaxPasses) + " passes");
            break;
        }
    }
    if (m_collecting) {
        closeLineCode();
        m_collecting = false;
    }
    if (m_errors == 0 && !m_cancelled)
        finishOutputs();
    for (const PendingOutput& output : m_outputs) {
        if (m_errors == 0)
            result.written.push_back(output.name);
    }
    result.cancelled = m_cancelled;
    if (wantCode && !m_cancelled)
        collectDefinitions(result);
    result.reports = std::move(m_reports);
    for (const SourceFile& source : m_sources)
        result.sources.push_back(source.path);
    result.lines = std::move(m_lines);
    result.errors = m_errors;
    result.warnings = m_warnings;
    result.status = m_errors == 0 ? ExitStatus::Success : ExitStatus::Errors;
    std::string summary = "kavroplus: " + std::to_string(m_errors) + (m_errors == 1 ? " error, " : " errors, ") +
        std::to_string(m_warnings) + (m_warnings == 1 ? " warning; " : " warnings; ");
    if (result.written.empty()) {
        summary += "nothing written";
    } else {
        summary += "wrote ";
        for (std::size_t i = 0; i < result.written.size(); ++i)
            summary += (i == 0 ? "" : ", ") + result.written[i];
    }
    result.summary = std::move(summary);
    return result;
}

void Assembler::runPass()
{
    m_address = m_out = m_lineAddress = 0;
    m_displaced = false;
    m_pastEndReported = false;
    m_lowest = 0x10000;
    m_highest = -1;
    m_firstOrg.reset();
    m_entry.reset();
    m_deviceChosen = false;
    m_saveAsked = false;
    m_slot = 3;
    m_memory.reset(Device::Flat);
    m_conditions.clear();
    m_modules.clear();
    m_lastGlobal.clear();
    m_localScope.clear();
    m_defines.clear();
    m_macroDepth = 0;
    m_includeDepth = 0;
    m_macroCounter = 0;
    m_callSite.reset();
    m_lines.clear();
    m_reports.clear();
    m_errors = m_warnings = 0;
    m_faultyLines.clear();
    m_outputs.clear();
    m_output = nullptr;
    m_ended = false;
    m_linesRead = 0;
    m_bytesOut = 0;
    m_failures = 0;
    m_symbolsDefined = 0;
    m_lineHint.clear();

    const SourceFile& main = m_sources[m_mainFile];
    assembleLines(m_mainFile, main.lines.data(), main.lines.size());
    if (m_overBudget)
        return;

    forgetEarlierPasses();
    for (const Condition& condition : m_conditions) {
        m_at = {condition.file, condition.line};
        error("IF without ENDIF");
    }
    if (!m_modules.empty()) {
        m_at = {m_mainFile, static_cast<std::int32_t>(main.lines.size())};
        error("MODULE without ENDMODULE");
    }
}

// What only an earlier pass defined is gone: the next pass, and so the final one, sees only what it defines itself.
// When this pass read such a symbol or called such a macro, its lines assembled with a value that no longer exists,
// so another pass follows, in which they are undefined.
void Assembler::forgetEarlierPasses()
{
    // Mostly every symbol is defined again: then there is nothing to look through.
    for (auto it = m_symbols.size() == m_symbolsDefined ? m_symbols.end() : m_symbols.begin(); it != m_symbols.end();) {
        if (it->second.pass == m_pass) {
            ++it;
            continue;
        }
        if (it->second.usedPass == m_pass)
            m_changed = true;
        it = m_symbols.erase(it);
    }
    for (auto it = m_macros.begin(); it != m_macros.end();) {
        if (it->second.pass == m_pass) {
            ++it;
            continue;
        }
        if (it->second.usedPass == m_pass)
            m_changed = true;
        it = m_macros.erase(it);
    }
}

void Assembler::assembleLines(std::int32_t file, const SourceLine* lines, std::size_t count)
{
    for (std::size_t i = 0; i < count && !m_ended; ++i) {
        m_at = {file, lines[i].number};
        if (m_collecting && !m_callSite) [[unlikely]]
            beginLineCode(file, lines[i].number, !m_conditions.empty() && !m_conditions.back().active);
        if (++m_linesRead > kMaxLinesPerPass) [[unlikely]] {
            linesOverBudget();
            break;
        }
        if ((m_linesRead & 1023) == 0 && m_options.cancel != nullptr &&
            m_options.cancel->load(std::memory_order_relaxed)) [[unlikely]] {
            m_cancelled = m_overBudget = true;
            break;
        }
        if (!m_conditions.empty() && !m_conditions.back().active) {
            skipLine(lines[i].text);
            continue;
        }
        try {
            i = assembleLine(file, lines, count, i);
        } catch (const AsmError& failure) {
            if (m_overBudget) // the budget's own error is reported already
                break;
            error(failure.what());
            countFailure();
        }
    }
}

void Assembler::reportOverBudget(const std::string& message)
{
    // Reported even on a line that has an error already, and the pass stops.
    const Location at = m_callSite ? *m_callSite : m_at;
    ++m_errors;
    m_lines.push_back(where(at) + ": error: " + message);
    m_reports.push_back({m_sources[at.file].path, at.line, false, message});
    m_overBudget = true;
    m_ended = true;
}

void Assembler::linesOverBudget()
{
    if (!m_overBudget)
        reportOverBudget("more than " + std::to_string(kMaxLinesPerPass) +
                         " source lines in one pass (a REPT, a macro or an INCLUDE that repeats without end?)");
}

void Assembler::countFailure()
{
    if (++m_failures > kMaxFailuresPerPass && !m_overBudget)
        reportOverBudget("more than " + std::to_string(kMaxFailuresPerPass) +
                         " failing lines in one pass (a REPT or a macro that repeats an error?)");
}

void Assembler::chargeLines(std::int64_t lines)
{
    m_linesRead += lines;
    if (m_linesRead > kMaxLinesPerPass) {
        linesOverBudget();
        throw AsmError("");
    }
}

void Assembler::chargeBytes(std::int64_t bytes)
{
    m_bytesOut += bytes;
    if (m_bytesOut > kMaxBytesPerPass)
        bytesOverBudget();
}

void Assembler::bytesOverBudget()
{
    if (!m_overBudget)
        reportOverBudget("more than " + std::to_string(kMaxBytesPerPass) +
                         " bytes of output in one pass (a REPT that repeats without end?)");
    throw AsmError("");
}

std::string_view Assembler::headWord(std::string_view text)
{
    Cursor c(text);
    if (!c.atEnd() && isNameStart(*c.p)) {
        const std::string_view first = c.name();
        if (c.peek() == ':')
            ++c.p;
        else if (readFirstColumn(first, c) != FirstColumn::Label)
            return first;
    }
    c.skipBlanks();
    if (!isNameStart(c.peek()))
        return {};
    const std::string_view word = c.name();
    if (c.peek() != ':')
        return word;
    ++c.p;
    c.skipBlanks();
    return c.name();
}

void Assembler::skipLine(std::string_view text)
{
    const std::string_view word = headWord(text);
    if (word.empty())
        return;
    if (isOneOf(word, {"if", "ifn", "ifdef", "ifndef"})) {
        m_conditions.push_back({false, false, true, false, m_at.file, m_at.line});
    } else if (equalsLower(word, "else")) {
        Condition& top = m_conditions.back();
        if (top.seenElse)
            error("ELSE after ELSE");
        top.seenElse = true;
        top.active = top.parentActive && !top.taken;
        top.taken = true;
    } else if (equalsLower(word, "endif")) {
        m_conditions.pop_back();
    }
}

// The blocks close as follows: REPT and DUP with ENDR or EDUP, or (pasmo's way) with ENDM; MACRO and pasmo's IRP
// with ENDM. A closer closes the innermost open block, except that ENDR and EDUP close only a REPT or DUP and pass
// over a macro body, as they always have.
std::size_t Assembler::findBlockEnd(const SourceLine* lines, std::size_t count, std::size_t index, BlockKind kind)
{
    std::string open(1, static_cast<char>(kind)); // the kinds of the blocks open at the line, innermost last
    std::size_t j = index + 1;
    for (; j < count; ++j) {
        const std::string_view word = headWord(lines[j].text);
        if (word.empty())
            continue;
        if (isOneOf(word, {"rept", "dup"})) {
            open += static_cast<char>(BlockKind::Repeat);
        } else if (isOneOf(word, {"macro", "irp"})) {
            open += static_cast<char>(BlockKind::Macro);
        } else if (isOneOf(word, {"endr", "edup"}) ? open.back() == static_cast<char>(BlockKind::Repeat)
                                                   : equalsLower(word, "endm")) {
            open.pop_back();
            if (open.empty())
                break;
        }
    }
    // Looking for the end is work too: a block inside a repetition is looked through at every turn.
    chargeLines(static_cast<std::int64_t>(j - index));
    return j;
}

std::string_view Assembler::substituteDefines(std::string_view text)
{
    if (isOneOf(headWord(text), {"define", "ifdef", "ifndef"}))
        return text;
    m_substituted.clear();
    replaceNames(text, m_substituted, [this](std::string_view name) -> std::optional<std::string_view> {
        const auto it = m_defines.find(name);
        if (it == m_defines.end())
            return std::nullopt;
        return std::string_view(it->second.text);
    });
    return m_substituted;
}

std::size_t Assembler::assembleLine(std::int32_t file, const SourceLine* lines, std::size_t count, std::size_t index)
{
    std::string_view text = lines[index].text;
    if (!m_defines.empty())
        text = substituteDefines(text);
    Cursor c(text);
    m_lineAddress = m_address;
    std::string_view label;
    std::string_view word;
    FirstColumn reading = FirstColumn::Label;
    if (!c.atEnd() && !isBlank(*c.p)) {
        if (isNameStart(*c.p)) {
            label = c.name();
            if (c.peek() == ':') {
                ++c.p;
            } else {
                reading = readFirstColumn(label, c);
                if (reading != FirstColumn::Label) {
                    // A directive or instruction written in the first column is taken for what it is, not a label.
                    word = label;
                    label = {};
                }
            }
        } else if (!c.atLineEnd()) {
            throw AsmError(std::string("unexpected '") + *c.p + "' at the start of the line");
        }
    }
    if (reading == FirstColumn::Alone && standsAlone(word))
        reading = FirstColumn::Operation;
    if (reading == FirstColumn::Label || reading == FirstColumn::Operation)
        return assembleStatement(label, word, c, file, lines, count, index);
    // The word might have been meant as a label without its colon: its errors say how to write one.
    m_lineHint = " (a label named '" + std::string(word) + "' needs a colon)";
    try {
        const std::size_t next = reading == FirstColumn::Alone
            ? assembleAlone(word, c, file, lines, count, index)
            : assembleStatement(label, word, c, file, lines, count, index);
        m_lineHint.clear();
        return next;
    } catch (const AsmError& failure) {
        const std::string message = failure.what() + m_lineHint;
        m_lineHint.clear();
        throw AsmError(message);
    }
}

// Whether a first-column instruction or directive word alone on its line is that instruction or directive: one that
// takes no operands (NOP, RET, ENDIF, END, ...), a word of pasmo's or a LUA block, refused by name, or a macro.
bool Assembler::standsAlone(std::string_view word)
{
    if (const std::optional<Mnemonic> mnemonic = findMnemonic(word))
        return hasFormWithoutOperands(*mnemonic);
    using D = Directive;
    switch (*findDirective(word)) {
    case D::Ent:
    case D::Else:
    case D::Endif:
    case D::Endm:
    case D::Endr:
    case D::Endmodule:
    case D::End: return true;
    case D::Unsupported:
        return isPasmoWord(word) || isOneOf(word, {"lua", "endlua"}) || m_macros.find(word) != m_macros.end();
    default: return false;
    }
}

// A first-column instruction or directive word alone on its line that needs operands: the error says so (and the
// caller adds how to write a label). A block opener reports through its own path, which keeps its block together.
std::size_t Assembler::assembleAlone(std::string_view word, Cursor& cursor, std::int32_t file, const SourceLine* lines,
                                     std::size_t count, std::size_t index)
{
    if (const std::optional<Directive> directive = findDirective(word)) {
        using D = Directive;
        switch (*directive) {
        case D::If:
        case D::Ifn:
        case D::Ifdef:
        case D::Ifndef:
        case D::Macro:
        case D::Rept:
        case D::Module: return assembleStatement({}, word, cursor, file, lines, count, index);
        case D::Unsupported: throw AsmError("directive " + upperCase(word) + " is not supported");
        default: break;
        }
    }
    throw AsmError(upperCase(word) + " needs operands");
}

std::size_t Assembler::assembleStatement(std::string_view label, std::string_view word, Cursor& c, std::int32_t file,
                                         const SourceLine* lines, std::size_t count, std::size_t index)
{
    if (word.empty()) {
        if (c.atLineEnd()) {
            if (!label.empty())
                defineLabel(label, m_address, SymbolKind::Label);
            return index;
        }
        if (c.peek() == '=') {
            if (label.empty())
                throw AsmError("'=' needs a name before it");
            ++c.p;
            const Value value = evaluate(c);
            expectLineEnd(c);
            defineLabel(label, value.value, SymbolKind::Defl);
            return index;
        }
        if (!isNameStart(c.peek()))
            throw AsmError(std::string("unexpected '") + c.peek() + "'");
        word = c.name();
        if (c.peek() == ':' && label.empty()) {
            label = word;
            ++c.p;
            if (c.atLineEnd()) {
                defineLabel(label, m_address, SymbolKind::Label);
                return index;
            }
            if (!isNameStart(c.peek()))
                throw AsmError(std::string("unexpected '") + c.peek() + "'");
            word = c.name();
        }
    }
    if (const auto mnemonic = findMnemonic(word)) {
        if (!label.empty())
            defineLabel(label, m_address, SymbolKind::Label);
        assembleInstruction(*mnemonic, c);
        return index;
    }
    std::size_t next = index;
    if (assembleDirective(word, label, c, file, lines, count, next))
        return next;
    // An indented name that a symbol-naming directive follows ("  x equ 5", "  m macro a") is that name.
    std::string_view following;
    Cursor after = c;
    if (label.empty()) {
        after.skipBlanks();
        if (after.peek() == '=') {
            ++after.p;
            const Value value = evaluate(after);
            expectLineEnd(after);
            defineLabel(word, value.value, SymbolKind::Defl);
            return index;
        }
        following = after.name();
        if (isOneOf(following, {"equ", "defl", "macro"}) &&
            assembleDirective(following, word, after, file, lines, count, next))
            return next;
    }
    if (const auto it = m_macros.find(word); it != m_macros.end()) {
        if (!label.empty())
            defineLabel(label, m_address, SymbolKind::Label);
        it->second.usedPass = m_pass;
        expandMacro(it->first, it->second, c);
        return index;
    }
    // pasmo's indented label without a colon: a name that is nothing else, before an instruction or data.
    if (!following.empty()) {
        if (const auto mnemonic = findMnemonic(following)) {
            defineLabel(word, m_address, SymbolKind::Label);
            assembleInstruction(*mnemonic, after);
            return index;
        }
        if (const std::optional<Directive> directive = findDirective(following); directive &&
            isDataDirective(*directive) && assembleDirective(following, word, after, file, lines, count, next))
            return next;
    }
    // Reported without an exception, which costs as much as forty lines: in the first pass every call of a macro
    // that the source defines further down comes here.
    error("unknown instruction '" + std::string(word) + "'");
    return index;
}

void Assembler::beginLineCode(std::int32_t file, std::int32_t line, bool skipped)
{
    closeLineCode();
    m_code.lines.push_back(
        {file, line, skipped ? -1 : m_address, static_cast<std::uint32_t>(m_code.bytes.size()), 0, 0});
    m_lineInstructionStart = m_instructionBytes;
}

void Assembler::closeLineCode()
{
    if (m_code.lines.empty())
        return;
    LineCode& last = m_code.lines.back();
    last.size = static_cast<std::uint32_t>(m_code.bytes.size() - last.offset);
    last.instructionBytes = static_cast<std::uint32_t>(m_instructionBytes - m_lineInstructionStart);
    // A line without bytes stands where the next one starts: after ORG, at its address.
    if (last.size == 0 && last.address >= 0)
        last.address = m_address;
}

void Assembler::collectDefinitions(Assembly& result)
{
    result.code = std::move(m_code);
    m_code = {};
    std::vector<Definition>& out = result.code.definitions;
    out.reserve(m_symbols.size() + m_macros.size() + m_defines.size());
    for (const auto& [name, symbol] : m_symbols) {
        // The labels local to one expansion of a macro ("name>3.loop") are no name the source can write.
        if (symbol.pass != m_pass || name.find('>') != std::string::npos)
            continue;
        const DefinitionKind kind = symbol.kind == SymbolKind::Label ? DefinitionKind::Label
            : symbol.kind == SymbolKind::Equ                         ? DefinitionKind::Equ
                                                                     : DefinitionKind::Defl;
        out.push_back({name, kind, symbol.file, symbol.line, symbol.value, {}});
    }
    for (const auto& [name, macro] : m_macros) {
        if (macro.pass == m_pass)
            out.push_back({name, DefinitionKind::Macro, macro.file, macro.line, 0, {}});
    }
    for (const auto& [name, define] : m_defines)
        out.push_back({name, DefinitionKind::Define, define.at.file, define.at.line, 0, define.text});
    std::sort(out.begin(), out.end(), [](const Definition& a, const Definition& b) {
        return std::tie(a.source, a.line, a.name) < std::tie(b.source, b.line, b.name);
    });
}

const LineCode* CodeMap::find(std::int32_t source, std::int32_t line) const
{
    for (const LineCode& code : lines) {
        if (code.source == source && code.line == line)
            return &code;
    }
    return nullptr;
}

const std::string& Assembler::definitionName(std::string_view name)
{
    if (name.front() == '.') {
        m_name = m_localScope;
        m_name += name;
    } else if (name.front() == '@') {
        m_name.assign(name.substr(1));
    } else {
        m_name = m_modules.empty() ? std::string_view() : std::string_view(m_modules.back());
        m_name += name;
    }
    return m_name;
}

void Assembler::defineLabel(std::string_view name, std::int32_t value, SymbolKind kind)
{
    const std::string& full = definitionName(name);
    if (name.front() != '.' && kind == SymbolKind::Label) {
        m_lastGlobal = full;
        m_localScope = full;
    }
    const Location at = m_callSite ? *m_callSite : m_at;
    const auto it = m_symbols.find(full);
    if (it == m_symbols.end()) {
        ++m_symbolsDefined;
        m_symbols.emplace(full, Symbol{value, m_pass, kind, at.file, at.line});
        if (m_pass > 1 && kind != SymbolKind::Defl)
            m_changed = true;
        return;
    }
    Symbol& symbol = it->second;
    const bool reassignable = kind == SymbolKind::Defl && symbol.kind == SymbolKind::Defl;
    if (symbol.pass == m_pass && !reassignable) {
        std::string where = "line " + std::to_string(symbol.line);
        if (symbol.file != at.file)
            where += " of " + m_sources[symbol.file].name;
        error("label '" + full + "' is already defined at " + where);
        return;
    }
    if (kind != SymbolKind::Defl && symbol.value != value)
        m_changed = true;
    if (symbol.pass != m_pass)
        ++m_symbolsDefined;
    symbol = Symbol{value, m_pass, kind, at.file, at.line, symbol.usedPass};
}

std::optional<std::int32_t> Assembler::lookup(std::string_view name)
{
    if (name.front() == '_') {
        if (name == "_version")
            return kVersionMajor;
        if (name == "_release")
            return kVersionRelease;
        if (name == "_errors")
            return m_errors;
        if (name == "_warnings")
            return m_warnings;
    }
    if (name.front() == '.' || name.front() == '@' || m_modules.empty()) {
        const auto it = m_symbols.find(definitionName(name));
        if (it == m_symbols.end())
            return std::nullopt;
        it->second.usedPass = m_pass;
        return it->second.value;
    }
    // Inside a module its own names come first, then those of the enclosing modules and the global ones.
    for (auto module = m_modules.rbegin(); module != m_modules.rend(); ++module) {
        m_name = *module;
        m_name += name;
        if (const auto it = m_symbols.find(m_name); it != m_symbols.end()) {
            it->second.usedPass = m_pass;
            return it->second.value;
        }
    }
    const auto it = m_symbols.find(name);
    if (it == m_symbols.end())
        return std::nullopt;
    it->second.usedPass = m_pass;
    return it->second.value;
}

bool Assembler::isDefined(std::string_view name)
{
    if (m_defines.find(name) != m_defines.end())
        return true;
    if (name == "_version" || name == "_release" || name == "_errors" || name == "_warnings")
        return true;
    const auto it = m_symbols.find(definitionName(name));
    return it != m_symbols.end() && it->second.pass == m_pass;
}

Value Assembler::evaluate(Cursor& cursor)
{
    const Value value = evaluateExpression(cursor, *this);
    if (value.unresolved && m_pass >= 2)
        throw AsmError("undefined symbol '" + std::string(value.firstUnresolved) + "'");
    return value;
}

std::string Assembler::where(const Location& at) const
{
    const std::string& name = m_sources[at.file].name;
    if (at.line <= 0)
        return name;
    return name + "(" + std::to_string(at.line) + ")";
}

void Assembler::error(const std::string& message)
{
    const Location at = m_callSite ? *m_callSite : m_at;
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(at.file)) << 32) | static_cast<std::uint32_t>(at.line);
    if (at.line > 0 && !m_faultyLines.insert(key).second)
        return;
    ++m_errors;
    m_lines.push_back(where(at) + ": error: " + message);
    m_reports.push_back({m_sources[at.file].path, at.line, false, message});
}

void Assembler::warning(const std::string& message)
{
    const Location at = m_callSite ? *m_callSite : m_at;
    ++m_warnings;
    m_lines.push_back(where(at) + ": warning: " + message);
    m_reports.push_back({m_sources[at.file].path, at.line, true, message});
}

std::size_t Assembler::defineMacro(std::string_view name, Cursor& cursor, const SourceLine* lines, std::size_t count,
                                   std::size_t index)
{
    const std::size_t end = findBlockEnd(lines, count, index, BlockKind::Macro);
    if (end == count) {
        error("MACRO without ENDM");
        return count - 1;
    }
    const auto [it, added] = m_macros.try_emplace(std::string(name));
    Macro& macro = it->second;
    if (!added && macro.pass == m_pass) {
        error("macro '" + std::string(name) + "' is already defined");
        return end;
    }
    macro.pass = m_pass;
    macro.file = here().file;
    macro.line = here().line;
    macro.parameters.clear();
    while (!cursor.atLineEnd()) {
        if (!isNameStart(cursor.peek()))
            throw AsmError("a macro parameter must be a name");
        macro.parameters.emplace_back(cursor.name());
        if (cursor.atLineEnd())
            break;
        if (cursor.peek() != ',')
            throw AsmError(std::string("unexpected '") + cursor.peek() + "' in the macro parameters");
        ++cursor.p;
    }
    macro.body.clear();
    for (std::size_t j = index + 1; j < end; ++j) {
        macro.body.append(lines[j].text);
        macro.body += '\n';
    }
    macro.lines.clear();
    std::size_t offset = 0;
    for (std::size_t j = index + 1; j < end; ++j) {
        macro.lines.push_back({std::string_view(macro.body).substr(offset, lines[j].text.size()), lines[j].number});
        offset += lines[j].text.size() + 1;
    }
    return end;
}

void Assembler::expandMacro(const std::string& name, Macro& macro, Cursor& cursor)
{
    // The arguments are copied: the line they come from may be a scratch buffer that the body reuses.
    std::vector<std::string> arguments;
    while (!cursor.atLineEnd()) {
        const char* start = cursor.p;
        int depth = 0;
        while (!cursor.atEnd()) {
            const char c = *cursor.p;
            if (c == '"' || (c == '\'' && !(cursor.p > start && isNameChar(cursor.p[-1])))) {
                std::string ignored;
                readStringLiteral(cursor, ignored);
                continue;
            }
            if (c == '(' || c == '[')
                ++depth;
            else if ((c == ')' || c == ']') && depth > 0)
                --depth;
            else if ((c == ',' && depth == 0) || c == ';' || (c == '/' && cursor.peek(1) == '/'))
                break;
            ++cursor.p;
        }
        std::string_view argument = trim({start, static_cast<std::size_t>(cursor.p - start)});
        if (argument.size() >= 2 && argument.front() == '<' && argument.back() == '>')
            argument = argument.substr(1, argument.size() - 2);
        arguments.emplace_back(argument);
        if (cursor.peek() != ',')
            break;
        ++cursor.p;
    }
    if (arguments.size() > macro.parameters.size()) {
        const std::size_t n = macro.parameters.size();
        throw AsmError("macro '" + name + "' takes " + std::to_string(n) +
                       (n == 1 ? " argument, not " : " arguments, not ") + std::to_string(arguments.size()));
    }
    // As in pasmo, the parameters that a call leaves out are empty.
    arguments.resize(macro.parameters.size());
    if (m_macroDepth >= kMaxNesting) {
        // Reported without an exception: a macro that calls itself reaches this at every leaf of its calls.
        error("macros nest too deeply");
        return;
    }

    std::string body;
    std::vector<std::size_t> ends;
    ends.reserve(macro.lines.size());
    for (const SourceLine& line : macro.lines) {
        replaceNames(line.text, body, [&](std::string_view word) -> std::optional<std::string_view> {
            for (std::size_t p = 0; p < macro.parameters.size(); ++p) {
                if (macro.parameters[p] == word)
                    return std::string_view(arguments[p]);
            }
            return std::nullopt;
        });
        ends.push_back(body.size());
    }
    std::vector<SourceLine> lines;
    lines.reserve(macro.lines.size());
    std::size_t start = 0;
    for (std::size_t j = 0; j < macro.lines.size(); ++j) {
        lines.push_back({std::string_view(body).substr(start, ends[j] - start), macro.lines[j].number});
        start = ends[j];
    }

    const std::string savedScope = m_localScope;
    const std::string savedGlobal = m_lastGlobal;
    const Location savedAt = m_at;
    const bool outermost = !m_callSite;
    if (outermost)
        m_callSite = m_at;
    m_localScope = name + ">" + std::to_string(++m_macroCounter);
    ++m_macroDepth;
    assembleLines(m_at.file, lines.data(), lines.size());
    --m_macroDepth;
    m_localScope = savedScope;
    m_lastGlobal = savedGlobal;
    m_at = savedAt;
    if (outermost)
        m_callSite.reset();
}

std::size_t Assembler::repeat(Cursor& cursor, std::int32_t file, const SourceLine* lines, std::size_t count,
                              std::size_t index)
{
    const std::size_t end = findBlockEnd(lines, count, index, BlockKind::Repeat);
    if (end == count) {
        error("REPT without ENDR");
        return count - 1;
    }
    std::int32_t times = 0;
    try {
        times = evaluate(cursor).value;
        expectLineEnd(cursor);
        if (times < 0)
            throw AsmError("repeat count " + std::to_string(times) + " is negative");
        if (times > kMaxRepeat)
            throw AsmError("repeat count " + std::to_string(times) + " is too large");
    } catch (const AsmError& failure) {
        // The block is skipped as a whole, so that its lines do not run once outside the repetition.
        error(failure.what() + m_lineHint);
        countFailure();
        return end;
    }
    if (m_includeDepth + m_macroDepth >= kMaxNesting * 2) {
        error("blocks nest too deeply");
        return end;
    }
    const Location at = m_at;
    ++m_macroDepth;
    for (std::int32_t k = 0; k < times && !m_ended; ++k)
        assembleLines(file, lines + index + 1, end - index - 1);
    --m_macroDepth;
    m_at = at;
    return end;
}

} // namespace kavro::assembler
