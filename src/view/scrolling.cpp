// Scrolling of the editor control: the scroll position, its scroll bars and keeping positions in view.
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/syntax/tokenizer.h"
#include "document/text_cursor.h"
#include "view/editor_view.h"

namespace kavro::view {

int EditorView::vertScrollMax() const { return std::max(sections()->rowCount() - visibleRowCount(), 0); }

int EditorView::horzScrollMax() const
{
    // Ten pixels per character whatever the font: the longest line is known in characters only.
    const Rect text = areaRect(-1, RowArea::Text);
    const std::int64_t range = std::int64_t{lines()->maxLineLength()} * 10 + text.left - text.right;
    return static_cast<int>(std::clamp<std::int64_t>(range, 0, INT32_MAX));
}

void EditorView::scrollTo(document::TextPos p)
{
    // The ranges are computed here rather than read from the bars, which are not updated while an
    // update bracket is open.
    sections()->ensureLayout();
    int x = p.x;
    int y = p.y;
    if (x != m_leftOffset)
        x = std::clamp(x, 0, horzScrollMax());
    if (y != m_topLine) {
        // A line that does not exist, or is hidden, has no visible index and so gives the top.
        y = mapLine(std::clamp(mapLine(y, document::MapDirection::LineToRow), 0, vertScrollMax()),
                    document::MapDirection::RowToLine);
        // An empty document still has its top at line 0.
        y = std::max(y, 0);
    }
    if (x == m_leftOffset && y == m_topLine)
        return;
    m_leftOffset = x;
    m_topLine = y;
    // Rows still on screen after a vertical scroll are moved rather than painted again.
    markRowsFrom(0, RowState::Moved);
    paintDirtyRows();
    updateScrollBars();
}

void EditorView::scrollAxisTo(ScrollAxis which, int value)
{
    switch (which) {
    case ScrollAxis::Horizontal: scrollTo(document::TextPos{value, m_topLine}); break;
    case ScrollAxis::Vertical: scrollTo(document::TextPos{m_leftOffset, value}); break;
    }
}

void EditorView::scrollIntoView(int col, int line, int marginChars)
{
    // The caret may have moved into lines that an open update has just inserted or folded.
    sections()->ensureLayout();
    int top = m_topLine;
    switch (lineToRow(line).place) {
    case RowPlace::Hidden: return;
    case RowPlace::Above: top = line; break;
    // The line becomes the last row.
    case RowPlace::Below: top = lineAtRowOffset(line, 1 - visibleRowCount(), true); break;
    case RowPlace::OnScreen: break;
    }

    const int width = areaRect(-1, RowArea::Text).width();
    const int margin = marginChars * 10;
    const int x = lineColumnToX(col, line);
    int left = m_leftOffset;
    if (x < m_leftOffset)
        left = x;
    else if (x + margin - m_leftOffset > width)
        left = x + margin - width;

    if (left != m_leftOffset || top != m_topLine)
        scrollTo(document::TextPos{left, top});
}

void EditorView::goToLine(int col, int line)
{
    if (!lines()->hasLine(line))
        return;
    const document::UpdateScope bracket(lines());
    sections()->expand(line, false, true);
    // The rows must reflect the opened sections before the line's row is asked for.
    sections()->ensureLayout();
    scrollTo(document::TextPos{0, lineAtRowOffset(line, -2, true)});
    textCursor()->setCaretPos(document::TextPos{col, line});
}

void EditorView::revealToken(int line, int tokenIndex)
{
    if (!lines()->hasLine(line))
        return;
    const document::LineTokens& tokens = lines()->tokens(line);
    if (tokenIndex < 0 || tokenIndex >= tokens.count())
        return;
    const document::Token& token = tokens[tokenIndex];
    scrollIntoView(static_cast<int>(token.start), line, static_cast<int>(token.length));
}

void EditorView::showReportedLine(std::int32_t line)
{
    revealToken(line, 1);
    // The lowest number names no line at all, and one less would not be a number.
    if (line > std::numeric_limits<std::int32_t>::min())
        goToLine(1, line - 1);
    textCursor()->selectToSameColumnOnNextLine();
}

void EditorView::updateScrollBars()
{
    if (parentWidget() == nullptr || lines()->updating())
        return;
    {
        const QSignalBlocker detached(m_vertScrollBar);
        const int maximum = vertScrollMax();
        m_vertScrollBar->setRange(0, maximum);
        m_vertScrollBar->setEnabled(maximum > 0);
        m_vertScrollBar->setValue(lines()->lineCount() == 0 ? 0 : topVisibleIndex());
        m_vertScrollBar->setSingleStep(1);
        // Two rows stay in view when paging.
        m_vertScrollBar->setPageStep(std::max(visibleRowCount() - 2, 1));
    }
    {
        const QSignalBlocker detached(m_horzScrollBar);
        const int maximum = horzScrollMax();
        m_horzScrollBar->setRange(0, maximum);
        m_horzScrollBar->setEnabled(maximum > 0);
        m_horzScrollBar->setValue(m_leftOffset);
        m_horzScrollBar->setSingleStep(1);
        m_horzScrollBar->setPageStep(32);
    }
}

void EditorView::scrollBarChange(QScrollBar* sender)
{
    if (sender == m_vertScrollBar)
        scrollAxisTo(ScrollAxis::Vertical, mapLine(sender->value(), document::MapDirection::RowToLine));
    else if (sender == m_horzScrollBar)
        scrollAxisTo(ScrollAxis::Horizontal, sender->value());
}

bool EditorView::normalizeTopLine()
{
    const int count = lines()->lineCount();
    int line = std::clamp(m_topLine, 0, std::max(count - 1, 0));
    // A top line folded away gives way to the header of the outermost collapsed section around it.
    if (count > 0 && mapLine(line, document::MapDirection::LineToRow) < 0) {
        for (const document::Section* s = sections()->sectionOfLine(line);
             s != nullptr && s->level > 0 && mapLine(line, document::MapDirection::LineToRow) < 0; s = s->parent())
            line = s->firstLine;
        if (mapLine(line, document::MapDirection::LineToRow) < 0)
            line = std::max(mapLine(0, document::MapDirection::RowToLine), 0);
    }
    if (line == m_topLine)
        return false;
    m_topLine = line;
    return true;
}

} // namespace kavro::view
