// The caret notation of the editor tests: parsing, loading into a document and printing.
#include "editor/caret_notation.h"

#include <algorithm>
#include <sstream>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/section_markers.h"

// Walks the notation once, keeping column x and line y in the text that reaches FileText, so '|',
// '[' and ']' record a position but add no character. Example: "ab|c\nd" gives FileText
// "abc\r\nd\r\n" and Caret {2, 0}.
TCaretNotation ParseCaretNotation(const std::string& notation)
{
    TCaretNotation out;
    bool haveCaret = false, haveStart = false, haveEnd = false;
    int x = 0, y = 0;
    for (std::size_t i = 0; i < notation.size(); ++i) {
        const char c = notation[i];
        const bool lineStart = i == 0 || notation[i - 1] == '\n';
        // A section marker at a line start is copied whole into FileText without moving x, so
        // columns count only the visible text. The index skips kMarkerLength - 1 because the
        // loop's own ++i adds the last step.
        if (lineStart && MarkerKind(std::string_view(notation).substr(i)) != TLXMarker::None) {
            out.FileText.append(notation, i, kMarkerLength);
            i += kMarkerLength - 1;
        } else if (c == '|') {
            out.Caret = {x, y};
            haveCaret = true;
        } else if (c == '[') {
            out.SelStart = {x, y};
            haveStart = true;
        } else if (c == ']') {
            out.SelEnd = {x, y};
            haveEnd = true;
        } else if (c == '~') {
            // '~' stands for virtual space past the line end: it widens the column but writes no
            // text.
            ++x;
        } else if (c == '\n') {
            out.FileText += "\r\n";
            x = 0;
            ++y;
        } else {
            out.FileText += c;
            ++x;
        }
    }
    // Every line, the last included, ends with a break, so "a" loads as one line and not as "a"
    // plus an empty line.
    out.FileText += "\r\n";
    // A selection needs both brackets; with only one, all three positions collapse onto the caret,
    // which is {0, 0} when no '|' was written.
    out.HasSelection = haveStart && haveEnd;
    if (out.HasSelection) {
        // The caret stays on the start only when '|' sits exactly at '['. That is how a backwards
        // selection is written. Otherwise the caret goes to the end.
        if (!(haveCaret && out.Caret == out.SelStart))
            out.Caret = out.SelEnd;
    } else {
        out.SelStart = out.SelEnd = out.Caret;
    }
    return out;
}

// Puts '\r' before every '\n' and keeps all other characters as text, '|', '[' and ']' included.
// No final break is added.
void LoadLines(TLXSynMemoModel& document, const std::string& text)
{
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    std::istringstream in(crlf);
    document.Lines()->LoadFromStream(in);
}

void SetCaretNotation(TLXSynMemoModel& document, const std::string& notation, bool scroll)
{
    const TCaretNotation parsed = ParseCaretNotation(notation);
    std::istringstream in(parsed.FileText);
    document.Lines()->LoadFromStream(in);
    // Loading would otherwise leave the document marked modified.
    document.Lines()->SetModified(false);
    TLXSynMemoRange& r = *document.Range();
    if (scroll)
        r.SetCaretPos(parsed.Caret);
    // The last argument is true only for a selection whose caret sits at its start, as
    // ParseCaretNotation marks a backwards one.
    r.SetSelection(parsed.SelStart, parsed.SelEnd, parsed.HasSelection && parsed.Caret == parsed.SelStart);
}

// Inverse of ParseCaretNotation: lines are joined by '\n' with no final break, and each row is
// padded with '~' far enough to reach any caret or selection point on it. Example: caret {3, 0} on
// line "a" prints "a~~|".
std::string CaretNotationOf(const TLXSynMemoModel& document)
{
    const TLXSynMemoRange& r = *document.Range();
    const TLXSynMemoStrings& lines = *document.Lines();
    const bool empty = r.SelectionIsEmpty();
    std::string out;
    // Rows run past the last line when the caret is there, so its position can still be printed.
    for (int y = 0; y < std::max(lines.Count(), r.CaretPos().Y + 1); ++y) {
        if (y > 0)
            out += '\n';
        const std::string line = y < lines.Count() ? std::string(lines.Get(y)) : std::string();
        int width = static_cast<int>(line.size());
        for (const TPoint p : {r.CaretPos(), r.SelStart(), r.SelEnd()})
            if (p.Y == y)
                width = std::max(width, p.X);
        for (int x = 0; x <= width; ++x) {
            const TPoint p{x, y};
            if (!empty && p == r.SelStart())
                out += '[';
            // With a selection the caret is printed only at the start. A forward selection prints
            // as "a[bc]d", which parses back with the caret at the end.
            if (p == r.CaretPos() && (empty || p == r.SelStart()))
                out += '|';
            if (!empty && p == r.SelEnd())
                out += ']';
            if (x < static_cast<int>(line.size()))
                out += line[static_cast<std::size_t>(x)];
            else if (x < width)
                out += '~'; // virtual space
        }
    }
    return out;
}
