// The listing of an assembly.
#include "listing.h"

#include <cstdio>
#include <span>

#include "z80_timing.h"

namespace kavro::assembler {

namespace {

// At most eight bytes are listed per line. Each byte is "XX" with a separating space, so the
// column is 8 * 3 - 1 = 23 characters wide.
constexpr std::size_t kListedBytes = 8;
constexpr std::size_t kBytesWidth = kListedBytes * 3 - 1;
constexpr std::size_t kTStatesWidth = 5;

// Lines shorter than four characters cannot match, because substr returns the shorter line.
bool isSectionMarker(std::string_view line)
{
    const std::string_view head = line.substr(0, 4);
    return head == "{<+}" || head == "{<-}" || head == "{>>}";
}

void appendPadded(std::string& out, std::string_view text, std::size_t width)
{
    out += text;
    if (text.size() < width)
        out.append(width - text.size(), ' ');
}

} // namespace

// Splits on '\n', '\r' or "\r\n", taking the pair as one break: "a\r\nb" gives "a" and "b". A
// final newline adds no empty line, and empty text gives no lines. Section markers are stripped
// from the start of a line.
std::vector<std::string_view> sourceLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        std::string_view line = text.substr(start, end - start);
        if (isSectionMarker(line))
            line.remove_prefix(4);
        lines.push_back(line);
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

std::string tStatesText(const LineCode& line, const CodeMap& code)
{
    // Cycle counts are shown only for a line whose bytes are all instruction bytes; a line with
    // data gives an empty field.
    if (line.size == 0 || line.instructionBytes != line.size)
        return {};
    const auto timing =
        codeTiming(std::span(code.bytes).subspan(line.offset, line.size), static_cast<std::uint16_t>(line.address));
    if (!timing)
        return {};
    if (timing->conditionals == 0)
        return std::to_string(timing->taken);
    // A line with a conditional instruction shows the taken and not-taken counts, such as "12/7".
    return std::to_string(timing->taken) + "/" + std::to_string(timing->notTaken);
}

// Walks code.lines in order and lists each source's lines as it reaches them. Lines between
// entries are listed without code, and the lines after the last entry are listed at the end.
std::string formatListing(const CodeMap& code, const std::vector<std::string>& texts)
{
    std::vector<std::vector<std::string_view>> lines;
    lines.reserve(texts.size());
    for (const std::string& text : texts)
        lines.push_back(sourceLines(text));
    // The next line of each source to list, from 1.
    std::vector<std::int32_t> next(texts.size(), 1);

    std::string out;
    auto listLine = [&](std::int32_t number, const LineCode* entry, std::string_view source) {
        char head[16];
        // Columns: the line number, five wide; the address in four hex digits, or six blanks; the
        // bytes; the cycle counts; then the source text.
        std::snprintf(head, sizeof head, "%5d  ", number);
        out += head;
        if (entry != nullptr && entry->address >= 0) {
            std::snprintf(head, sizeof head, "%04X  ", static_cast<unsigned>(entry->address) & 0xFFFF);
            out += head;
        } else {
            out += "      ";
        }
        std::string bytes;
        if (entry != nullptr) {
            for (std::uint32_t i = 0; i < entry->size; ++i) {
                // With more than eight bytes, only the first seven are shown, followed by " ..".
                // Ten bytes give 20 + 3 = 23 characters, which exactly fills the column.
                if (i == kListedBytes - 1 && entry->size > kListedBytes) {
                    bytes += " ..";
                    break;
                }
                std::snprintf(head, sizeof head, "%s%02X", i == 0 ? "" : " ", code.bytes[entry->offset + i]);
                bytes += head;
            }
        }
        appendPadded(out, bytes, kBytesWidth);
        out += "  ";
        appendPadded(out, entry != nullptr ? tStatesText(*entry, code) : std::string(), kTStatesWidth);
        out += "  ";
        // A line without source text has its trailing padding trimmed.
        if (source.empty()) {
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
        } else {
            out += source;
        }
        out += '\n';
    };
    // Lists the lines of a source up to (and with) line, those that the final pass did not reach without code.
    auto listUpTo = [&](std::int32_t source, std::int32_t line, const LineCode* entry) {
        if (source < 0 || static_cast<std::size_t>(source) >= lines.size())
            return;
        const std::vector<std::string_view>& text = lines[static_cast<std::size_t>(source)];
        std::int32_t& n = next[static_cast<std::size_t>(source)];
        // Clamping to the text's length means an entry whose line lies past the end of its source
        // lists nothing of its own.
        const auto last = std::min<std::int32_t>(line, static_cast<std::int32_t>(text.size()));
        for (; n <= last; ++n)
            listLine(n, n == line ? entry : nullptr, text[static_cast<std::size_t>(n - 1)]);
    };
    for (const LineCode& entry : code.lines) {
        // Entries for lines already listed are skipped, so only the first entry of each line
        // appears in the listing.
        if (entry.line >= next[static_cast<std::size_t>(entry.source)])
            listUpTo(entry.source, entry.line, &entry);
    }
    // Lists the remaining lines of every source, which have no code.
    for (std::size_t source = 0; source < lines.size(); ++source)
        listUpTo(static_cast<std::int32_t>(source), static_cast<std::int32_t>(lines[source].size()), nullptr);
    return out;
}

} // namespace kavro::assembler
