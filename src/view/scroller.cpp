// The scroll position of the editor view, its scroll bars, and keeping lines and the caret in view.
#include "view/scroller.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <cstdint>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/syntax/tokenizer.h"
#include "document/text_cursor.h"
#include "view/editor_view.h"
#include "view/row_repainter.h"
#include "view/steady_scroll_bar.h"

namespace kavro::view {

Scroller::Scroller(EditorView& view)
    : m_view(view), m_vertScrollBar(new SteadyScrollBar(Qt::Vertical, &view)),
      m_horzScrollBar(new SteadyScrollBar(Qt::Horizontal, &view))
{
    // The view is the context: it cuts these connections before its parts go.
    for (QScrollBar* bar : {m_vertScrollBar, m_horzScrollBar})
        QObject::connect(bar, &QScrollBar::valueChanged, &view, [this, bar] { scrollBarChange(bar); });
}

bool Scroller::isScrollBar(const QObject* object) const
{
    return object != nullptr && (object == m_vertScrollBar || object == m_horzScrollBar);
}

void Scroller::dockScrollBars()
{
    // The horizontal bar spans the whole width; the vertical one stands above it at the right edge.
    const int extent = m_view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_vertScrollBar);
    const int width = m_view.width();
    const int height = m_view.height();
    m_horzScrollBar->setGeometry(0, height - extent, width, extent);
    m_vertScrollBar->setGeometry(width - extent, 0, extent, std::max(height - extent, 0));
    m_horzScrollBar->show();
    m_vertScrollBar->show();
}

int Scroller::vertScrollMax() const { return std::max(m_view.sections()->rowCount() - m_view.visibleRowCount(), 0); }

int Scroller::horzScrollMax() const
{
    // Ten pixels per character whatever the font: the longest line is known in characters only. Where
    // tabs reach to tab stops a character may be as wide as a whole tab stop.
    const Rect text = m_view.areaRect(-1, RowArea::Text);
    const ViewGeometry geometry = m_view.viewGeometry();
    const std::int64_t perCharacter = geometry.expandsTabs()
        ? std::max<std::int64_t>(10, std::int64_t{geometry.charWidths[' ']} * geometry.tabWidth)
        : 10;
    const std::int64_t range = std::int64_t{m_view.lines()->maxLineLength()} * perCharacter + text.left - text.right;
    return static_cast<int>(std::clamp<std::int64_t>(range, 0, INT32_MAX));
}

void Scroller::scrollTo(document::TextPos p)
{
    // The ranges are computed here rather than read from the bars, which are not updated while an
    // update bracket is open.
    m_view.sections()->ensureLayout();
    int x = p.x;
    int y = p.y;
    if (x != m_leftOffset)
        x = std::clamp(x, 0, horzScrollMax());
    if (y != m_topLine) {
        // A line that does not exist, or is hidden, has no visible index and so gives the top.
        y = m_view.mapLine(std::clamp(m_view.mapLine(y, document::MapDirection::LineToRow), 0, vertScrollMax()),
                           document::MapDirection::RowToLine);
        // An empty document still has its top at line 0.
        y = std::max(y, 0);
    }
    if (x == m_leftOffset && y == m_topLine)
        return;
    m_leftOffset = x;
    m_topLine = y;
    // Rows still on screen after a vertical scroll are moved rather than painted again.
    m_view.rowRepainter().markAllMoved();
    updateScrollBars();
}

void Scroller::scrollAxisTo(ScrollAxis which, int value)
{
    switch (which) {
    case ScrollAxis::Horizontal: scrollTo(document::TextPos{value, m_topLine}); break;
    case ScrollAxis::Vertical: scrollTo(document::TextPos{m_leftOffset, value}); break;
    }
}

void Scroller::scrollIntoView(int col, int line, int marginChars)
{
    // The caret may have moved into lines that an open update has just inserted or folded.
    m_view.sections()->ensureLayout();
    int top = m_topLine;
    switch (lineToRow(line).place) {
    case RowPlace::Hidden: return;
    case RowPlace::Above: top = line; break;
    // The line becomes the last row.
    case RowPlace::Below: top = m_view.lineAtRowOffset(line, 1 - m_view.visibleRowCount(), true); break;
    case RowPlace::OnScreen: break;
    }

    const int width = m_view.areaRect(-1, RowArea::Text).width();
    const int margin = marginChars * 10;
    const int x = m_view.lineColumnToX(col, line);
    int left = m_leftOffset;
    if (x < m_leftOffset)
        left = x;
    else if (x + margin - m_leftOffset > width)
        left = x + margin - width;

    if (left != m_leftOffset || top != m_topLine)
        scrollTo(document::TextPos{left, top});
}

void Scroller::goToLine(int col, int line)
{
    document::LineStore* lines = m_view.lines();
    if (!lines->hasLine(line))
        return;
    document::Transaction bracket(*m_view.document());
    m_view.sections()->expand(line, false, true);
    // The rows must reflect the opened sections before the line's row is asked for.
    m_view.sections()->ensureLayout();
    scrollTo(document::TextPos{0, m_view.lineAtRowOffset(line, -2, true)});
    m_view.textCursor()->setCaretPos(document::TextPos{col, line});
}

void Scroller::revealToken(int line, int tokenIndex)
{
    const document::LineStore* lines = m_view.lines();
    if (!lines->hasLine(line))
        return;
    const document::LineTokens& tokens = lines->tokens(line);
    if (tokenIndex < 0 || tokenIndex >= tokens.count())
        return;
    const document::Token& token = tokens[tokenIndex];
    scrollIntoView(static_cast<int>(token.start), line, static_cast<int>(token.length));
}

void Scroller::reset()
{
    m_leftOffset = 0;
    m_topLine = 0;
}

void Scroller::updateScrollBars()
{
    if (m_view.parentWidget() == nullptr || m_view.document()->inTransaction())
        return;
    {
        const QSignalBlocker detached(m_vertScrollBar);
        const int maximum = vertScrollMax();
        m_vertScrollBar->setRange(0, maximum);
        m_vertScrollBar->setEnabled(maximum > 0);
        m_vertScrollBar->setValue(m_view.lines()->lineCount() == 0 ? 0 : topVisibleIndex());
        m_vertScrollBar->setSingleStep(1);
        // Two rows stay in view when paging.
        m_vertScrollBar->setPageStep(std::max(m_view.visibleRowCount() - 2, 1));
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

void Scroller::scrollBarChange(QScrollBar* sender)
{
    if (sender == m_vertScrollBar)
        scrollAxisTo(ScrollAxis::Vertical, m_view.mapLine(sender->value(), document::MapDirection::RowToLine));
    else if (sender == m_horzScrollBar)
        scrollAxisTo(ScrollAxis::Horizontal, sender->value());
}

bool Scroller::normalizeTopLine()
{
    const int count = m_view.lines()->lineCount();
    int line = std::clamp(m_topLine, 0, std::max(count - 1, 0));
    // A top line folded away gives way to the header of the outermost collapsed section around it.
    if (count > 0 && m_view.mapLine(line, document::MapDirection::LineToRow) < 0) {
        for (const document::Section* s = m_view.sections()->sectionOfLine(line);
             s != nullptr && s->level > 0 && m_view.mapLine(line, document::MapDirection::LineToRow) < 0;
             s = s->parent())
            line = m_view.sections()->firstLineOf(s);
        if (m_view.mapLine(line, document::MapDirection::LineToRow) < 0)
            line = std::max(m_view.mapLine(0, document::MapDirection::RowToLine), 0);
    }
    if (line == m_topLine)
        return false;
    m_topLine = line;
    return true;
}

// ---- Lines, rows and points ---------------------------------------------------------------------

int Scroller::topVisibleIndex() const
{
    return std::max(m_view.mapLine(m_topLine, document::MapDirection::LineToRow), 0);
}

LineRow Scroller::lineToRow(int line) const
{
    if (line < m_topLine)
        return {RowPlace::Above, 0};
    const int visible = m_view.mapLine(line, document::MapDirection::LineToRow);
    if (visible < 0)
        return {RowPlace::Hidden, 0};
    const int d = visible - topVisibleIndex();
    if (d < 0)
        return {RowPlace::Above, 0};
    if (d >= m_view.visibleRowCount())
        return {RowPlace::Below, 0};
    return {RowPlace::OnScreen, d};
}

bool Scroller::lineOnScreen(int line, int* row) const
{
    const LineRow r = lineToRow(line);
    if (row != nullptr && r.onScreen())
        *row = r.row;
    return r.onScreen();
}

void Scroller::pointToTextPos(QPoint p, bool toLine, int& x, int& row) const
{
    const Rect text = m_view.areaRect(0, RowArea::Text);
    const int lineHeight = m_view.lineHeight();
    x = p.x() + m_leftOffset - text.left;
    // Division truncates towards zero, so the half row above the text area still counts as row 0.
    row = lineHeight > 0 ? (p.y() - text.top) / lineHeight : 0;
    if (toLine)
        row = m_view.lineAtRowOffset(m_topLine, row, false);
}

QPoint Scroller::textPosToPoint(int x, int row) const
{
    const Rect text = m_view.areaRect(row, RowArea::Text);
    return QPoint(x + text.left - m_leftOffset, text.top);
}

} // namespace kavro::view
