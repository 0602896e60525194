// Caret, selection and the editing operations; every text change goes through replaceSelection.
#include "document/text_cursor.h"

#include <algorithm>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_lines.h"
#include "document/undo_stack.h"

namespace kavro::document {

namespace {

// Splits a text at CR LF, lone CR and lone LF as if a line break were appended, so that the result
// always has at least one piece and a text ending in a break gives a last empty piece. Every other byte,
// NUL included, is a character of its line: undo replays texts through here and must get them back whole.
std::vector<std::string> splitPieces(std::string_view text)
{
    std::vector<std::string> pieces = splitLines(text);
    if (text.empty() || text.back() == '\r' || text.back() == '\n')
        pieces.emplace_back();
    return pieces;
}

int lengthOf(std::string_view s) { return static_cast<int>(s.size()); }

} // namespace

TextCursor::TextCursor(LineStore& lines, SectionTree& sections, UndoStack& undo, EditSession& session,
                       const CursorHost& host)
    : m_lines(lines), m_sections(sections), m_undo(undo), m_session(session), m_host(host)
{
}

TextCursor::~TextCursor() = default;

// ---- Caret and selection ------------------------------------------------------------------------

void TextCursor::setCaretPos(TextPos p)
{
    if (p == m_caret)
        return;
    LineStore* lines = &m_lines;
    Transaction bracket(m_session);
    const bool leaving = p.y != m_caret.y;
    int y = std::clamp(p.y, 0, lines->lineCount());
    if (y == lines->lineCount() && needsLineForCaret(leaving)) {
        appendLineForCaret(leaving);
        setCaretPos(TextPos{0, lines->lineCount() - 1});
    } else if (leaving) {
        trimCaretLine();
    }
    y = std::min(y, lines->lineCount() - 1);
    settleCaret(TextPos{std::max(0, p.x), y});
    reportSelection();
    bracket.close();
}

bool TextCursor::needsLineForCaret(bool leaving) const
{
    const LineStore* lines = &m_lines;
    if (lines->lineCount() == 0)
        return true;
    // The last line as it will be once the line the caret leaves is trimmed.
    const int last = lines->lineCount() - 1;
    const std::string_view text = lines->line(last);
    if (!leaving || m_caret.y != last)
        return !text.empty();
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 32; });
}

void TextCursor::placeCaret(TextPos p)
{
    Transaction bracket(m_session);
    settleCaret(TextPos{std::max(0, p.x), std::clamp(p.y, 0, std::max(m_lines.lineCount() - 1, 0))});
    reportSelection();
    bracket.close();
}

void TextCursor::settleCaret(TextPos p)
{
    m_caret = p;
    if (m_collapsesOnMove) {
        m_selectionStart = m_selectionEnd = m_caret;
    } else if (m_caret != m_selectionStart && m_caret != m_selectionEnd) {
        // A caret away from both ends would leave the next extension moving the wrong end (down to
        // negative columns) and the next edit working on text the user does not see selected.
        resetSelection();
    }
    m_session.record().reveal = ChangeRecord::Reveal{m_caret.x, m_caret.y, 1};
}

void TextCursor::appendLineForCaret(bool trimFirst)
{
    LineStore* lines = &m_lines;
    const int count = lines->lineCount();
    // The step is recorded before anything changes: it keeps the section tree of the shorter document,
    // and the trim of the line the caret leaves becomes part of it, so that its undo restores the blanks
    // and then joins the added line back onto the last line as it stood.
    UndoStep* item = m_session.replaying() ? nullptr : m_undo.record("");
    const int lastLength = count > 0 ? lengthOf(lines->line(count - 1)) : 0;
    if (trimFirst)
        trimCaretLine();
    lines->appendLine("");
    if (item == nullptr)
        return;
    item->noLines = count == 0;
    if (count > 0) {
        item->spanStart = TextPos{lastLength, count - 1};
        item->spanEnd = TextPos{0, count};
    } else {
        item->spanStart = item->spanEnd = TextPos{};
    }
    item->collapsesOnMove = true;
}

void TextCursor::setCaretCoordinate(CaretCoordinate coord, int value)
{
    if (coord == CaretCoordinate::X)
        setCaretPos(TextPos{value, m_caret.y});
    else
        setCaretPos(TextPos{m_caret.x, value});
}

void TextCursor::setSelection(TextPos start, TextPos end, bool caretAtStart)
{
    const int lastLine = std::max(m_lines.lineCount() - 1, 0);
    for (TextPos* p : {&start, &end})
        *p = TextPos{std::max(p->x, 0), std::clamp(p->y, 0, lastLine)};
    if (pointBefore(end, start))
        std::swap(start, end);
    Transaction bracket(m_session);
    const int oldFirst = m_selectionStart.y;
    const int oldLast = m_selectionEnd.y;
    m_selectionStart = start;
    m_selectionEnd = end;
    m_caret = caretAtStart ? start : end;
    m_collapsesOnMove = start == end;
    for (int line = oldFirst; line <= oldLast; ++line)
        m_session.record().addLine(line);
    for (int line = start.y; line <= end.y; ++line)
        m_session.record().addLine(line);
    reportSelection();
}

void TextCursor::reset()
{
    m_caret = TextPos{};
    m_selectionStart = TextPos{};
    m_selectionEnd = TextPos{};
    m_collapsesOnMove = true;
}

void TextCursor::resetSelection()
{
    const int oldFirst = m_selectionStart.y;
    const int oldLast = m_selectionEnd.y;
    const bool wasEmpty = selectionIsEmpty();
    m_collapsesOnMove = true;
    m_selectionStart = m_selectionEnd = m_caret;
    if (!wasEmpty) {
        Transaction bracket(m_session);
        for (int line = oldFirst; line <= oldLast; ++line)
            m_session.record().addLine(line);
    }
    reportSelection();
}

void TextCursor::extendSelection(int delta, bool vertical, bool byRows)
{
    LineStore* lines = &m_lines;
    Transaction bracket(m_session);
    // The end at the caret moves; a caret at neither end starts a new selection where it stands.
    if (m_caret != m_selectionStart && m_caret != m_selectionEnd)
        m_selectionStart = m_selectionEnd = m_caret;
    m_collapsesOnMove = false;
    if (vertical) {
        const int target = byRows ? lineAtRowOffset(m_caret.y, delta)
                                  : std::clamp(m_caret.y + delta, 0, std::max(lines->lineCount() - 1, 0));
        if (target >= 0 && target != m_caret.y) {
            if (m_caret == m_selectionStart)
                m_selectionStart.y = target;
            else
                m_selectionEnd.y = target;
            if (pointBefore(m_selectionEnd, m_selectionStart))
                std::swap(m_selectionStart, m_selectionEnd);
            const int oldLine = m_caret.y;
            setCaretCoordinate(CaretCoordinate::Y, target);
            for (int line = std::min(oldLine, target); line <= std::max(oldLine, target); ++line)
                m_session.record().addLine(line);
        }
    } else if (lines->hasLine(m_caret.y)) {
        const int length = lengthOf(lines->line(m_caret.y));
        int d = delta;
        if (m_caret.x + delta < 0)
            d = -m_caret.x;
        else if (m_caret.x + delta > length)
            d = length - m_caret.x;
        if (d != 0) {
            if (m_caret == m_selectionStart)
                m_selectionStart.x += d;
            else
                m_selectionEnd.x += d;
            if (m_selectionStart.y == m_selectionEnd.y && m_selectionEnd.x < m_selectionStart.x)
                std::swap(m_selectionStart.x, m_selectionEnd.x);
            setCaretCoordinate(CaretCoordinate::X, m_caret.x + d);
            m_session.record().addLine(m_caret.y);
        }
    }
    reportSelection();
    bracket.close();
}

void TextCursor::trimCaretLine() { trimLine(m_caret.y); }

void TextCursor::trimLine(int line)
{
    std::string blanks = m_lines.trimLineEnd(line);
    if (!blanks.empty())
        m_undo.noteTrim(line, std::move(blanks));
}

int TextCursor::lineAtRowOffset(int line, int delta) const
{
    const int row = std::clamp(m_sections.lineRow(line) + delta, 0, std::max(m_sections.rowCount() - 1, 0));
    return m_sections.rowLine(row);
}

void TextCursor::reportSelection()
{
    Transaction bracket(m_session.inTransaction() ? nullptr : &m_session);
    m_session.record().changes |= Change::Selection;
    bracket.close();
}

void TextCursor::replaceSpan(TextPos start, TextPos end, bool collapsesOnMove, std::string_view text)
{
    m_selectionStart = start;
    m_selectionEnd = end;
    m_collapsesOnMove = collapsesOnMove;
    replaceSelection(text);
}

void TextCursor::restoreSelection(TextPos start, TextPos end, bool sealing)
{
    // Only a selection that the caret ends and the document holds comes back; anything else would
    // leave the caret away from both ends.
    const int count = m_lines.lineCount();
    if (pointBefore(end, start) || (m_caret != start && m_caret != end) || start.y < 0 || end.y >= std::max(count, 1))
        return;
    m_selectionStart = start;
    m_selectionEnd = end;
    m_collapsesOnMove = sealing;
}

// ---- Editing ------------------------------------------------------------------------------------

void TextCursor::replaceSelection(std::string_view text)
{
    LineStore* lines = &m_lines;
    Transaction bracket(m_session);
    const bool replaying = m_session.replaying();
    const TextPos oldCaret = m_caret;
    const bool noLines = lines->lineCount() == 0;
    if (noLines && replaying) {
        // Undo of a step made on a document without lines: there is no text to put back.
        m_selectionStart = m_selectionEnd = TextPos{};
        m_collapsesOnMove = true;
        return;
    }
    // Recorded before any line changes, so that the step keeps the section tree as it was.
    UndoStep* item = replaying ? nullptr : m_undo.record("");
    // A document without lines gets its first line here, so that the edit has a line to work on; undo
    // takes it away again.
    if (noLines)
        lines->appendLine("");
    m_selectionStart.y = std::clamp(m_selectionStart.y, 0, lines->lineCount() - 1);
    m_selectionEnd.y = std::clamp(m_selectionEnd.y, m_selectionStart.y, lines->lineCount() - 1);
    m_selectionStart.x = std::max(m_selectionStart.x, 0);
    m_selectionEnd.x = std::max(m_selectionEnd.x, 0);
    // New lines go after the touched ones unless the selection starts at column 0; a start in virtual
    // space counts as past column 0 even on an empty line, whatever the undo record below says.
    const bool newLinesAfter = m_selectionStart.x > 0;

    TextPos undoStart = m_selectionStart;
    if (selectionIsEmpty()) {
        // Typing in virtual space pads the line with blanks up to the insertion point first. The blanks
        // are part of what the step inserted, so its undo takes them away with the text.
        const std::string line(lines->line(m_selectionStart.y));
        if (lengthOf(line) < m_selectionStart.x && !replaying) {
            undoStart.x = lengthOf(line);
            lines->setLine(m_selectionStart.y,
                           line + std::string(static_cast<std::size_t>(m_selectionStart.x - lengthOf(line)), ' '));
        }
    } else if (m_selectionStart.x > lengthOf(lines->line(m_selectionStart.y))) {
        // A selection that starts in virtual space starts, as far as the text goes, at the line's end;
        // recording that point keeps the undo of this edit exact.
        m_selectionStart.x = lengthOf(lines->line(m_selectionStart.y));
        undoStart = m_selectionStart;
    }
    if (selectionIsEmpty() && m_selectionStart.x > lengthOf(lines->line(m_selectionStart.y))) {
        // Only while replaying: nothing was inserted here, and no blanks are made up.
        m_selectionStart.x = m_selectionEnd.x = lengthOf(lines->line(m_selectionStart.y));
    }
    const TextPos s = m_selectionStart;
    const TextPos e = m_selectionEnd;

    std::vector<std::string> pieces = splitPieces(text);
    const int n = static_cast<int>(pieces.size());
    const int m = e.y - s.y + 1;
    // Copies: the lines change below while these are still read.
    const std::string first(lines->line(s.y));
    pieces.front().insert(0, first, 0, std::min<std::size_t>(static_cast<std::size_t>(s.x), first.size()));
    const int l = lengthOf(pieces.back());
    const std::string last(lines->line(e.y));
    if (static_cast<std::size_t>(e.x) < last.size())
        pieces.back().append(last, static_cast<std::size_t>(e.x), std::string::npos);

    if (item != nullptr) {
        std::string replaced;
        if (static_cast<std::size_t>(s.x) < first.size())
            replaced.assign(first, static_cast<std::size_t>(s.x), std::string::npos);
        for (int y = s.y + 1; y <= e.y; ++y) {
            replaced += "\r\n";
            replaced += lines->line(y);
        }
        // Cut at column E.X of the last line (its end when E.X lies beyond it).
        const std::size_t lastLength = last.size();
        const std::size_t cut = lastLength - std::min<std::size_t>(static_cast<std::size_t>(e.x), lastLength);
        if (s.y == e.y) {
            const std::size_t firstTail =
                first.size() - std::min<std::size_t>(static_cast<std::size_t>(s.x), first.size());
            replaced.resize(firstTail - std::min(cut, firstTail));
        } else {
            replaced.resize(replaced.size() - cut);
        }
        item->spanStart = undoStart;
        item->spanEnd = TextPos{l, s.y + n - 1};
        item->replacedText = std::move(replaced);
        item->noLines = noLines;
    }

    if (n > m)
        lines->insertLines(newLinesAfter ? s.y + m : s.y, n - m);
    else if (m > n)
        lines->removeLines(s.y, m - n);
    for (int k = 0; k < n; ++k)
        lines->setLine(s.y + k, pieces[static_cast<std::size_t>(k)]);

    const TextPos caret{l, s.y + n - 1};
    m_selectionStart = m_selectionEnd = caret;
    m_collapsesOnMove = true;
    // The caret leaves a line only when it stood on the first edited line, which keeps that line's
    // start; from the end of a selection over several lines it stays with the text after the end.
    // Lines outside the edited range are never touched.
    if (!replaying && oldCaret.y == s.y && caret.y != s.y)
        trimLine(s.y);
    placeCaret(caret);
    bracket.close();
}

void TextCursor::deleteForward()
{
    LineStore* lines = &m_lines;
    if (!selectionIsEmpty()) {
        replaceSelection("");
        return;
    }
    if (!lines->hasLine(m_caret.y))
        return;
    const int length = lengthOf(lines->line(m_caret.y));
    if (m_caret.x < length) {
        m_selectionEnd.x = m_selectionStart.x + 1;
        replaceSelection("");
    } else if (m_caret.y < lines->lineCount() - 1) {
        // Joins the next line; from virtual space too, without padding.
        m_selectionEnd = TextPos{0, m_selectionStart.y + 1};
        replaceSelection("");
    }
}

std::string TextCursor::selectedText() const
{
    if (selectionIsEmpty())
        return {};
    const LineStore* lines = &m_lines;
    auto part = [](std::string_view line, int from, int to) {
        const std::size_t a = std::min<std::size_t>(static_cast<std::size_t>(std::max(from, 0)), line.size());
        const std::size_t b = std::min<std::size_t>(static_cast<std::size_t>(std::max(to, 0)), line.size());
        return b > a ? std::string(line.substr(a, b - a)) : std::string();
    };
    if (!lines->hasLine(m_selectionStart.y) || !lines->hasLine(m_selectionEnd.y))
        return {};
    if (m_selectionStart.y == m_selectionEnd.y)
        return part(lines->line(m_selectionStart.y), m_selectionStart.x, m_selectionEnd.x);
    std::string result =
        part(lines->line(m_selectionStart.y), m_selectionStart.x, lengthOf(lines->line(m_selectionStart.y)));
    for (int y = m_selectionStart.y + 1; y < m_selectionEnd.y; ++y) {
        result += "\r\n";
        result += lines->line(y);
    }
    result += "\r\n";
    result += part(lines->line(m_selectionEnd.y), 0, m_selectionEnd.x);
    return result;
}

// ---- Selection shortcuts ------------------------------------------------------------------------

void TextCursor::setSelStart(int offset)
{
    resetSelection();
    setCaretPos(m_lines.positionOf(offset));
}

void TextCursor::setSelLength(int count)
{
    const LineStore* lines = &m_lines;
    long long c = count;
    int column = m_selectionStart.x;
    int passed = 0;
    for (int y = m_selectionStart.y; y >= 0 && y < lines->lineCount(); ++y) {
        const long long n = lengthOf(lines->line(y));
        const long long r = c + column - n - 2;
        if (r <= 0) {
            extendSelection(passed, true, false);
            const long long target = n + r + 2;
            extendSelection(static_cast<int>(std::clamp<long long>(target - m_caret.x, -(1LL << 30), 1LL << 30)), false,
                            false);
            return;
        }
        c = r;
        column = 0;
        ++passed;
    }
}

void TextCursor::selectAll()
{
    setSelStart(0);
    setSelLength(m_lines.offsetOf(0, m_lines.lineCount()));
}

void TextCursor::selectToStart()
{
    const int offset = m_lines.offsetOf(m_caret.x, m_caret.y);
    setSelStart(0);
    setSelLength(offset);
}

void TextCursor::selectToSameColumnOnNextLine()
{
    const LineStore* lines = &m_lines;
    const int o = lines->offsetOf(m_caret.x, m_caret.y);
    const int o2 = lines->offsetOf(m_caret.x, m_caret.y + 1);
    setSelStart(o - 1);
    setSelLength(o2 - o);
}

void TextCursor::selectRange(int start, int length)
{
    setSelStart(start - 1);
    setSelLength(length);
}

} // namespace kavro::document
