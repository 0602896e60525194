// Export of a highlighted document as RTF.
#include "app/rtf_writer.h"

#include <algorithm>
#include <cstdio>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/syntax_attributes.h"
#include "editor/model/syntax_parser.h"

namespace {

// Copies text[from, from + length), cut off at the end of text, escaping RTF's special characters.
// Tabs become \tab, and control bytes and bytes of 0x80 and above become hex escapes, so byte 0xC0
// is written as \'c0 and the output stays 7-bit.
void AppendEscaped(std::string& out, const std::string& text, std::size_t from, std::size_t length)
{
    const std::size_t end = std::min(text.size(), from + length);
    for (std::size_t i = from; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 0x80 || c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
}

} // namespace

// clDefault and clNone become black, and ordinary RGB colours pass through unchanged. For a system
// colour, the low byte is its index and picks a fixed RGB value, with gray for any index not
// listed.
TColor ClassicSystemColor(TColor color)
{
    if (color == clDefault || color == clNone)
        return clBlack;
    if (!IsSystemColor(color))
        return color;
    switch (color & 0xFF) {
    case 5: return clWhite; // window
    case 8:
    case 7:
    case 9:
    case 18:
    case 23: return clBlack;  // texts
    case 13: return 0x6A240A; // highlight
    case 14: return clWhite;  // highlight text
    case 15:
    case 4: return 0xC8D0D4; // button face, menu
    case 16:
    case 17: return clGray; // shadow, gray text
    case 20:
    case 22: return clWhite;  // button highlight, 3-D light
    case 21: return 0x404040; // 3-D dark shadow
    case 24: return 0xE1FFFF; // info background
    default: return clGray;
    }
}

std::string WriteRtf(const std::vector<std::string>& lines, const std::vector<std::vector<TRtfRun>>& runs,
                     const std::string& fontName, int pointSize, const std::function<TColor(TColor)>& resolve)
{
    // Colour 1 is the default text colour; the others follow in order of first use.
    std::vector<TColor> colors{clBlack};
    // Returns the 1-based \cf number of a colour. The colour table opens with an empty entry,
    // number 0, so colors[0] is \cf1. For example, the first blue run is pushed as the second
    // entry and gets 2, and a later run in the same blue finds it and also gets 2. Black resolves
    // to the stored black and gets 1.
    auto colorIndex = [&](TColor color) {
        const TColor rgb = resolve(color) & 0xFFFFFF;
        const auto it = std::find(colors.begin(), colors.end(), rgb);
        if (it != colors.end())
            return static_cast<int>(it - colors.begin()) + 1;
        colors.push_back(rgb);
        return static_cast<int>(colors.size());
    };
    std::string body;
    for (std::size_t y = 0; y < lines.size(); ++y) {
        const std::string& line = lines[y];
        std::size_t column = 0;
        if (y < runs.size()) {
            for (const TRtfRun& run : runs[y]) {
                // A negative Start counts as column 0. A run that is empty or starts at or past
                // the end of the line writes nothing.
                const auto start = static_cast<std::size_t>(std::max(run.Start, 0));
                if (start >= line.size() || run.Length <= 0)
                    continue;
                // The text between the previous run and this one is written without a group, in
                // the default colour.
                if (start > column)
                    AppendEscaped(body, line, column, start - column);
                body += "{\\cf" + std::to_string(colorIndex(run.Fore));
                if (run.Style & fsBold)
                    body += "\\b";
                if (run.Style & fsItalic)
                    body += "\\i";
                if (run.Style & fsUnderline)
                    body += "\\ul";
                if (run.Style & fsStrikeOut)
                    body += "\\strike";
                body += ' ';
                AppendEscaped(body, line, start, static_cast<std::size_t>(run.Length));
                body += '}';
                // The column stays within the line even when the run's length reaches past its
                // end.
                column = std::min(line.size(), start + static_cast<std::size_t>(run.Length));
            }
        }
        if (column < line.size())
            AppendEscaped(body, line, column, line.size() - column);
        // \par separates lines here, and the last line gets its \par from the closing text below.
        if (y + 1 < lines.size())
            body += "\\par\r\n";
    }

    // The ANSI code page 1251 and the font's charset declare the CP1251 bytes that AppendEscaped
    // writes as hex escapes.
    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 ";
    AppendEscaped(out, fontName, 0, fontName.size());
    out += ";}}\r\n{\\colortbl ;";
    // TColor holds red in its low byte, then green, then blue.
    for (TColor c : colors)
        out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
            std::to_string((c >> 16) & 0xFF) + ";";
    // \fs counts half-points, so a 10-point font is written as \fs20. \cf1 makes the default
    // colour black for text outside runs.
    out += "}\r\n\\pard\\plain\\f0\\fs" + std::to_string(pointSize * 2) + "\\cf1 " + body + "\\par\r\n}\r\n";
    return out;
}

// Gives one run list per line, in token order. Tokens whose style is the same as tokText are left
// out, so plain text is written without a group.
std::vector<std::vector<TRtfRun>> DocumentRuns(const TLXSynMemoModel& memo)
{
    const TLXSynMemoStrings& lines = *memo.Lines();
    const TLXSyntaxAttributes& attributes = *memo.SyntaxAttributes();
    std::vector<std::vector<TRtfRun>> runs(static_cast<std::size_t>(lines.Count()));
    for (int y = 0; y < lines.Count(); ++y) {
        const TLXSyntaxParser tokens = lines.LineInfo(y);
        for (const TLXSyntaxToken& token : tokens.Tokens) {
            if (attributes.IsSameStyle(token.Token, tokText))
                continue;
            runs[static_cast<std::size_t>(y)].push_back(
                TRtfRun{static_cast<int>(token.Start), static_cast<int>(token.Length),
                        attributes.GetTokenColor(token.Token, false), attributes.GetTokenStyle(token.Token)});
        }
    }
    return runs;
}
