// The caret notation of the editor tests: parsing, loading into a document and printing.
#include "document/caret_notation.h"

#include <algorithm>
#include <sstream>

#include "document/document.h"
#include "document/line_store.h"
#include "document/sections/section_markers.h"
#include "document/text_cursor.h"

namespace kavro::document {

// Walks the notation with a column x and row y; markers, '|', '[' and ']' take no column, '~'
// takes one without text. For example "a|b" gives fileText "ab\r\n" and caret {1,0}.
CaretNotation parseCaretNotation(const std::string& notation)
{
    CaretNotation out;
    bool haveCaret = false, haveStart = false, haveEnd = false;
    int x = 0, y = 0;
    for (std::size_t i = 0; i < notation.size(); ++i) {
        const char c = notation[i];
        const bool lineStart = i == 0 || notation[i - 1] == '\n';
        // A marker counts only at the start of a line; it is copied into fileText but x stays put.
        if (lineStart && markerKind(std::string_view(notation).substr(i)) != SectionMarker::None) {
            out.fileText.append(notation, i, kMarkerLength);
            // One less, because the loop's ++i moves past the last marker character.
            i += kMarkerLength - 1;
        } else if (c == '|') {
            out.caret = {x, y};
            haveCaret = true;
        } else if (c == '[') {
            out.selStart = {x, y};
            haveStart = true;
        } else if (c == ']') {
            out.selEnd = {x, y};
            haveEnd = true;
        } else if (c == '~') {
            ++x;
        } else if (c == '\n') {
            out.fileText += "\r\n";
            x = 0;
            ++y;
        } else {
            out.fileText += c;
            ++x;
        }
    }
    // Every line, the last included, ends with CR LF, so "a\n" loads as the lines "a" and "".
    out.fileText += "\r\n";
    out.hasSelection = haveStart && haveEnd;
    if (out.hasSelection) {
        // The caret goes to the selection start only when '|' stood at the same place as '[';
        // otherwise it sits at ']'.
        if (!(haveCaret && out.caret == out.selStart))
            out.caret = out.selEnd;
    } else {
        // Without both '[' and ']', the selection collapses onto the caret, which is {0,0} if no
        // '|' was given.
        out.selStart = out.selEnd = out.caret;
    }
    return out;
}

// A CR is inserted before each LF, so a final '\n' ends the last line instead of starting a new
// empty one.
void loadLines(Document& document, const std::string& text)
{
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    std::istringstream in(crlf);
    document.lines()->load(in);
}

void setCaretNotation(Document& document, const std::string& notation, bool scroll)
{
    const CaretNotation parsed = parseCaretNotation(notation);
    std::istringstream in(parsed.fileText);
    document.lines()->load(in);
    // Loading leaves the document unmodified, so tests start from a saved state.
    document.lines()->setModified(false);
    TextCursor& r = *document.cursor();
    if (scroll)
        r.setCaretPos(parsed.caret);
    r.setSelection(parsed.selStart, parsed.selEnd, parsed.hasSelection && parsed.caret == parsed.selStart);
}

std::string caretNotationOf(const Document& document)
{
    const TextCursor& r = *document.cursor();
    const LineStore& lines = *document.lines();
    const bool empty = r.selectionIsEmpty();
    std::string out;
    // Rows go on to the caret's row, so a caret below the last line is still printed.
    for (int y = 0; y < std::max(lines.lineCount(), r.caret().y + 1); ++y) {
        if (y > 0)
            out += '\n';
        const std::string line = y < lines.lineCount() ? std::string(lines.line(y)) : std::string();
        int width = static_cast<int>(line.size());
        // The row widens to the furthest of the caret and selection ends, and '~' fills from the
        // line's end up to it.
        for (const TextPos p : {r.caret(), r.selectionStart(), r.selectionEnd()})
            if (p.y == y)
                width = std::max(width, p.x);
        // Up to width inclusive, so a marker after the last character is printed.
        for (int x = 0; x <= width; ++x) {
            const TextPos p{x, y};
            if (!empty && p == r.selectionStart())
                out += '[';
            // With a selection the caret is printed only at its start; at the end ']' already
            // shows it.
            if (p == r.caret() && (empty || p == r.selectionStart()))
                out += '|';
            if (!empty && p == r.selectionEnd())
                out += ']';
            if (x < static_cast<int>(line.size()))
                out += line[static_cast<std::size_t>(x)];
            else if (x < width)
                out += '~'; // virtual space
        }
    }
    return out;
}

} // namespace kavro::document
