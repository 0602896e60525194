// Questions about the code that a check or a build assembled.
#include "toolchain/core/code_index.h"

#include <algorithm>
#include <cstdio>

#include "assembler/listing.h"
#include "assembler/z80_timing.h"

namespace kavro::toolchain {

namespace {

// Masks to 16 bits, so an address always shows four hex digits: -1 gives "#FFFF" and 0x12345 gives
// "#2345".
std::string hexWord(std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%04X", static_cast<unsigned>(value) & 0xFFFF);
    return text;
}

// "#4000 (16384)"; a value outside 16 bits in as many hex digits as it needs.
std::string valueText(std::int32_t value)
{
    // A negative value goes through the unsigned cast, so -1 reads "#FFFFFFFF (-1)".
    char text[48];
    std::snprintf(text, sizeof text, value < 0 || value > 0xFFFF ? "#%X (%d)" : "#%04X (%d)",
                  static_cast<unsigned>(value), value);
    return text;
}

// '.' counts as part of a name so that a local ".loop" and its full form "main.loop" read as one
// word, and '@' stays on for definitionOf to see.
bool isNamePart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
        c == '@' || c == '?' || c == '!';
}

} // namespace

std::string_view nameAt(std::string_view line, int column)
{
    if (column < 0)
        return {};
    auto at = std::min(static_cast<std::size_t>(column), line.size());
    // A caret just past a name still finds it: in "ld a,foo" column 8 lies at the end, so the
    // search steps back to the 'o' at 7 and returns "foo".
    if ((at == line.size() || !isNamePart(line[at])) && at > 0 && isNamePart(line[at - 1]))
        --at;
    if (at >= line.size() || !isNamePart(line[at]))
        return {};
    std::size_t start = at;
    while (start > 0 && isNamePart(line[start - 1]))
        --start;
    std::size_t end = at;
    while (end < line.size() && isNamePart(line[end]))
        ++end;
    std::string_view name = line.substr(start, end - start);
    // A trailing '.' ends a sentence in a comment, not a name.
    while (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    // Stripping dots can leave nothing (a bare "..."), and a leading digit marks a number such as
    // "10" or "0FFh", not a name.
    if (name.empty() || (name.front() >= '0' && name.front() <= '9'))
        return {};
    return name;
}

std::string timingText(const LinesTiming& timing, bool severalLines)
{
    std::string text;
    if (!severalLines) {
        text = std::to_string(timing.taken);
        if (timing.conditionals > 0) {
            text += '/';
            text += std::to_string(timing.notTaken);
        }
    } else {
        // With least 38, most 46 and 10 bytes this gives "38-46, 10 bytes, 0.07%"; the share takes
        // the worst case, 100 × 46 / 69888 ≈ 0.066.
        text = std::to_string(timing.least);
        if (timing.most != timing.least) {
            text += '-';
            text += std::to_string(timing.most);
        }
        text += ", ";
        text += std::to_string(timing.bytes);
        text += timing.bytes == 1 ? " byte, " : " bytes, ";
        char share[32];
        std::snprintf(share, sizeof share, "%.2f%%", 100.0 * timing.most / kFrameTStates);
        text += share;
    }
    if (timing.contention > 0) {
        text += " + up to ";
        text += std::to_string(timing.contention);
    }
    return text;
}

// Both tables hold pointers and indexes into the const result that this object keeps alive, so
// they stay valid for its lifetime.
CodeIndex::CodeIndex(std::shared_ptr<const CheckResult> result) : m_result(std::move(result))
{
    const assembler::CodeMap& code = m_result->code;
    m_byName.reserve(code.definitions.size());
    // A name defined twice keeps its later definition, since each one overwrites the map entry.
    for (const assembler::Definition& d : code.definitions)
        m_byName[d.name] = &d;
    m_firstEntry.resize(m_result->sources.size());
    for (std::size_t i = 0; i < code.lines.size(); ++i) {
        const assembler::LineCode& line = code.lines[i];
        if (line.source < 0 || static_cast<std::size_t>(line.source) >= m_firstEntry.size() || line.line <= 0)
            continue;
        std::vector<std::int32_t>& entries = m_firstEntry[static_cast<std::size_t>(line.source)];
        // The per-source vector grows to the highest line seen, and gaps hold -1 for no code.
        if (entries.size() <= static_cast<std::size_t>(line.line))
            entries.resize(static_cast<std::size_t>(line.line) + 1, -1);
        // Entries are scanned in order, so a line assembled more than once keeps the index of its
        // first entry.
        if (entries[static_cast<std::size_t>(line.line)] < 0)
            entries[static_cast<std::size_t>(line.line)] = static_cast<std::int32_t>(i);
    }
}

// Exact string comparison, so the name must be spelled as the check stored it.
std::int32_t CodeIndex::sourceIndex(const std::string& file) const
{
    const std::vector<std::string>& sources = m_result->sources;
    const auto it = std::find(sources.begin(), sources.end(), file);
    return it == sources.end() ? -1 : static_cast<std::int32_t>(it - sources.begin());
}

const std::string& CodeIndex::fileOf(const assembler::Definition& definition) const
{
    // at() throws std::out_of_range when the definition's source index lies outside the list.
    return m_result->sources.at(static_cast<std::size_t>(definition.source));
}

const assembler::Definition* CodeIndex::named(const std::string& name) const
{
    const auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

const assembler::Definition* CodeIndex::definitionOf(const std::string& file, std::int32_t line,
                                                     std::string_view word) const
{
    if (word.empty())
        return nullptr;
    // '@name' skips the local and module rules and is looked up bare.
    if (word.front() == '@')
        return named(std::string(word.substr(1)));
    const std::int32_t source = sourceIndex(file);
    const std::vector<assembler::Definition>& all = m_result->code.definitions;
    if (word.front() == '.') {
        // Under the nearest label above the line that has such a local label: its global label.
        const auto end =
            std::upper_bound(all.begin(), all.end(), std::pair(source, line),
                             [](const std::pair<std::int32_t, std::int32_t>& at, const assembler::Definition& d) {
                                 return at < std::pair(d.source, d.line);
                             });
        for (auto it = std::make_reverse_iterator(end); it != all.rend() && it->source == source; ++it) {
            if (it->kind != assembler::DefinitionKind::Label)
                continue;
            if (const assembler::Definition* d = named(it->name + std::string(word)))
                return d;
        }
        return nullptr;
    }
    // Inside modules, the innermost module's names first.
    std::vector<const assembler::ModuleSpan*> around;
    for (const assembler::ModuleSpan& span : m_result->code.modules) {
        if (span.source == source && span.firstLine <= line && line <= span.lastLine)
            around.push_back(&span);
    }
    // Sorting by prefix length takes the longest as innermost: with prefix P1 longer than P2,
    // P1+word is tried, then P2+word, then the bare word.
    std::sort(around.begin(), around.end(), [](const assembler::ModuleSpan* a, const assembler::ModuleSpan* b) {
        return a->prefix.size() > b->prefix.size();
    });
    for (const assembler::ModuleSpan* span : around) {
        if (const assembler::Definition* d = named(span->prefix + std::string(word)))
            return d;
    }
    // A file the check never read has source -1, matches no span, and still finds global names
    // here.
    return named(std::string(word));
}

std::vector<const assembler::Definition*> CodeIndex::definitionsIn(const std::string& file) const
{
    std::vector<const assembler::Definition*> out;
    const std::int32_t source = sourceIndex(file);
    for (const assembler::Definition& d : m_result->code.definitions) {
        if (d.source == source)
            out.push_back(&d);
    }
    return out;
}

const assembler::LineCode* CodeIndex::lineCode(const std::string& file, std::int32_t line) const
{
    const std::int32_t source = sourceIndex(file);
    // Null for an unread file, for a line below 1, for a line past the last indexed one, or for a
    // line with no code entry.
    if (source < 0 || line <= 0)
        return nullptr;
    const std::vector<std::int32_t>& entries = m_firstEntry[static_cast<std::size_t>(source)];
    if (static_cast<std::size_t>(line) >= entries.size() || entries[static_cast<std::size_t>(line)] < 0)
        return nullptr;
    return &m_result->code.lines[static_cast<std::size_t>(entries[static_cast<std::size_t>(line)])];
}

std::span<const std::uint8_t> CodeIndex::bytesOf(const assembler::LineCode& code) const
{
    // A view into the result's byte buffer; offset plus size must lie within it.
    return std::span(m_result->code.bytes).subspan(code.offset, code.size);
}

std::optional<LinesTiming> CodeIndex::timing(const std::string& file, std::int32_t first, std::int32_t last) const
{
    const std::int32_t source = sourceIndex(file);
    if (source < 0)
        return std::nullopt;
    LinesTiming sum;
    bool any = false;
    const std::vector<std::int32_t>& entries = m_firstEntry[static_cast<std::size_t>(source)];
    // Clamped to the last indexed line; an empty index gives -1. A range with first after last
    // returns nullopt.
    last = std::min<std::int32_t>(last, static_cast<std::int32_t>(entries.size()) - 1);
    for (std::int32_t line = std::max(first, 1); line <= last; ++line) {
        const std::int32_t entry = entries[static_cast<std::size_t>(line)];
        if (entry < 0)
            continue;
        const assembler::LineCode& code = m_result->code.lines[static_cast<std::size_t>(entry)];
        // Lines with no bytes, or with no address, count neither bytes nor time.
        if (code.size == 0 || code.address < 0)
            continue;
        any = true;
        sum.bytes += code.size;
        // A line that mixes data with instructions adds its bytes but no T-states, so a range of
        // data alone returns a sum with only bytes set.
        if (code.instructionBytes != code.size)
            continue;
        const std::optional<assembler::CodeTiming> timing =
            assembler::codeTiming(bytesOf(code), static_cast<std::uint16_t>(code.address));
        if (!timing)
            continue;
        sum.instructions += timing->instructions;
        sum.conditionals += timing->conditionals;
        sum.taken += timing->taken;
        sum.notTaken += timing->notTaken;
        sum.least += timing->least;
        sum.most += timing->most;
        sum.contention += timing->contention;
    }
    if (!any)
        return std::nullopt;
    return sum;
}

std::string CodeIndex::hoverText(const std::string& file, std::int32_t line, std::string_view word) const
{
    // A symbol wins over the line's code, since every kind returns here.
    if (const assembler::Definition* d = definitionOf(file, line, word)) {
        switch (d->kind) {
        case assembler::DefinitionKind::Label: return d->name + ": label, address " + valueText(d->value);
        case assembler::DefinitionKind::Equ:
        case assembler::DefinitionKind::Defl: return d->name + " = " + valueText(d->value);
        case assembler::DefinitionKind::Define: return d->name + ": DEFINE " + d->text;
        case assembler::DefinitionKind::Macro: return d->name + ": macro, line " + std::to_string(d->line);
        }
    }
    const assembler::LineCode* code = lineCode(file, line);
    if (code == nullptr || code->size == 0 || code->instructionBytes != code->size)
        return {};
    // For a two-byte instruction at #8000 the text starts "#8000: 3E 07"; the T-states part is
    // added only when tStatesText gives one.
    std::string text = hexWord(code->address) + ":";
    for (const std::uint8_t b : bytesOf(*code)) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        text += hex;
    }
    const std::string tStates = assembler::tStatesText(*code, m_result->code);
    if (!tStates.empty())
        text += ", " + tStates + " T-states";
    return text;
}

} // namespace kavro::toolchain
