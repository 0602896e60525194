// Export of a highlighted document as RTF.
#include "app/core/rtf_writer.h"

#include <algorithm>
#include <cstdio>

#include "document/document.h"
#include "document/line_store.h"
#include "document/syntax/syntax_profile.h"
#include "document/syntax/tokenizer.h"

namespace kavro::app {

namespace {

// Writes bytes from..from+length of text as RTF: backslash and braces get a backslash, a tab
// becomes \tab, and every control byte or byte of 0x80 and up becomes a hex escape (0xE0 gives
// \'e0). The end is clamped to the text, so a length past it, or a from at or past its end, writes
// less or nothing.
void appendEscaped(std::string& out, const std::string& text, std::size_t from, std::size_t length)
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

platform::Color classicSystemColor(platform::Color color)
{
    // The default colour and "none" both mean plain text colour, which the RTF header makes black.
    if (color == platform::colors::kDefaultColor || color == platform::colors::kNone)
        return platform::colors::kBlack;
    if (!platform::isSystemColor(color))
        return color;
    // System colours are told apart by their low byte alone.
    switch (color & 0xFF) {
    case 5: return platform::colors::kWhite; // window
    case 8:
    case 7:
    case 9:
    case 18:
    case 23: return platform::colors::kBlack; // texts
    case 13: return 0x6A240A;                 // highlight
    case 14: return platform::colors::kWhite; // highlight text
    case 15:
    case 4: return 0xC8D0D4; // button face, menu
    case 16:
    case 17: return platform::colors::kGray; // shadow, gray text
    case 20:
    case 22: return platform::colors::kWhite; // button highlight, 3-D light
    case 21: return 0x404040;                 // 3-D dark shadow
    case 24: return 0xE1FFFF;                 // info background
    default: return platform::colors::kGray;
    }
}

std::string writeRtf(const std::vector<std::string>& lines, const std::vector<std::vector<RtfRun>>& runs,
                     const std::string& fontName, int pointSize,
                     const std::function<platform::Color(platform::Color)>& resolve)
{
    // Colour 1 is the default text colour; the others follow in order of first use.
    std::vector<platform::Color> palette{platform::colors::kBlack};
    // Returns a 1-based \cf index: the colour table starts with an empty entry, so palette[0]
    // (black) is \cf1 and the first new colour is \cf2. Only the low 24 bits of the resolved
    // colour count, so colours that differ above them share one entry.
    auto colorIndex = [&](platform::Color color) {
        const platform::Color rgb = resolve(color) & 0xFFFFFF;
        const auto it = std::find(palette.begin(), palette.end(), rgb);
        if (it != palette.end())
            return static_cast<int>(it - palette.begin()) + 1;
        palette.push_back(rgb);
        return static_cast<int>(palette.size());
    };
    std::string body;
    for (std::size_t y = 0; y < lines.size(); ++y) {
        const std::string& line = lines[y];
        std::size_t column = 0;
        if (y < runs.size()) {
            for (const RtfRun& run : runs[y]) {
                // Runs are taken in the order given; a run that starts past the line's end, or has
                // no length, is skipped, and a negative start counts as 0.
                const auto start = static_cast<std::size_t>(std::max(run.start, 0));
                if (start >= line.size() || run.length <= 0)
                    continue;
                // The text between the previous run and this one is written unformatted.
                if (start > column)
                    appendEscaped(body, line, column, start - column);
                body += "{\\cf" + std::to_string(colorIndex(run.fore));
                if (run.style & document::FontStyle::Bold)
                    body += "\\b";
                if (run.style & document::FontStyle::Italic)
                    body += "\\i";
                if (run.style & document::FontStyle::Underline)
                    body += "\\ul";
                if (run.style & document::FontStyle::StrikeOut)
                    body += "\\strike";
                body += ' ';
                appendEscaped(body, line, start, static_cast<std::size_t>(run.length));
                body += '}';
                // The next gap starts after this run, clamped so that a run reaching past the
                // line's end leaves no tail to write.
                column = std::min(line.size(), start + static_cast<std::size_t>(run.length));
            }
        }
        if (column < line.size())
            appendEscaped(body, line, column, line.size() - column);
        // Lines are joined by \par; the paragraph after the last line is closed once, after the
        // body.
        if (y + 1 < lines.size())
            body += "\\par\r\n";
    }

    // Code page 1251 and the Cyrillic character set match the CP1251 bytes that appendEscaped
    // writes as hex escapes.
    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 ";
    appendEscaped(out, fontName, 0, fontName.size());
    out += ";}}\r\n{\\colortbl ;";
    // The low byte is red and the third byte blue: 0x0000FF is written as \red255\green0\blue0.
    for (platform::Color c : palette)
        out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
            std::to_string((c >> 16) & 0xFF) + ";";
    // RTF font sizes are in half points, so 10 points becomes \fs20.
    out += "}\r\n\\pard\\plain\\f0\\fs" + std::to_string(pointSize * 2) + "\\cf1 " + body + "\\par\r\n}\r\n";
    return out;
}

std::vector<std::vector<RtfRun>> documentRuns(const document::Document& source)
{
    const document::LineStore& lines = *source.lines();
    const document::SyntaxProfile& attributes = *source.syntaxProfile();
    // One entry per line, so writeRtf finds a (possibly empty) run list for every line.
    std::vector<std::vector<RtfRun>> runs(static_cast<std::size_t>(lines.lineCount()));
    for (int y = 0; y < lines.lineCount(); ++y) {
        const document::LineTokens tokens = lines.tokens(y);
        for (const document::Token& token : tokens.tokens) {
            // Tokens drawn like plain text need no run; they come out in the default colour and
            // style from the gaps between runs.
            if (attributes.isSameStyle(token.token, document::TokenKind::Text))
                continue;
            runs[static_cast<std::size_t>(y)].push_back(
                RtfRun{static_cast<int>(token.start), static_cast<int>(token.length),
                       attributes.color(token.token, false), attributes.style(token.token)});
        }
    }
    return runs;
}

} // namespace kavro::app
