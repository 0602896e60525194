// The rows of the editor view's back image: which need painting, what each shows, and painting them.
#include "view/row_repainter.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <optional>

#include "document/document_observer.h"
#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "qt/qt_colors.h"
#include "view/editor_view.h"
#include "view/scroller.h"

namespace kavro::view {

RowRepainter::RowRepainter(EditorView& view) : m_view(view) { }

void RowRepainter::fitToView()
{
    m_dirtyRows.resize(static_cast<std::size_t>(m_view.visibleRowCount()));
    // A new size or font: nothing painted so far can be reused.
    forgetRowKeys();

    const Rect row = m_view.areaRect(0, RowArea::Row);
    if (row.width() > 0 && row.height() > 0) {
        if (m_lineBuffer.width() != row.width() || m_lineBuffer.height() != row.height())
            m_lineBuffer = QImage(row.width(), row.height(), QImage::Format_RGB32);
    } else {
        m_lineBuffer = QImage();
    }
    if (m_backImage.size() != m_view.size()) {
        m_backImage = QImage(m_view.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        m_backImage.fill(Qt::white);
        m_backStale = true;
    }
}

void RowRepainter::markRowsFrom(int row, RowState state)
{
    const auto first = std::clamp<std::ptrdiff_t>(row, 0, static_cast<std::ptrdiff_t>(m_dirtyRows.size()));
    for (auto it = m_dirtyRows.begin() + first; it != m_dirtyRows.end(); ++it)
        *it = std::max(*it, state);
}

void RowRepainter::markLineRow(int line)
{
    int row = -1;
    if (m_view.scroller().lineOnScreen(line, &row) && row < static_cast<int>(m_dirtyRows.size()))
        m_dirtyRows[static_cast<std::size_t>(row)] = RowState::Changed;
}

void RowRepainter::markRowsFromLine(int line)
{
    // Lines were inserted or deleted at this line: every row from its row down shows other lines now.
    // When that happens above the window, every row does; at the end of the document, the rows that
    // showed the removed lines must be cleared. The lines that changed are reported on their own, so
    // these rows may take the pixels of the rows that showed their lines before.
    const Scroller& scroller = m_view.scroller();
    const LineRow row = scroller.lineToRow(line);
    switch (row.place) {
    case RowPlace::OnScreen: markRowsFrom(row.row, RowState::Moved); break;
    case RowPlace::Above: markRowsFrom(0, RowState::Moved); break;
    case RowPlace::Hidden:
        markRowsFrom(line >= m_view.lines()->lineCount() ? m_view.sections()->rowCount() - scroller.topVisibleIndex()
                                                         : 0,
                     RowState::Moved);
        break;
    case RowPlace::Below: break;
    }
}

void RowRepainter::markLineChanged(int line)
{
    if (m_view.parentWidget() == nullptr)
        return;
    markLineRow(line);
    paintDirtyRows();
}

void RowRepainter::markLinesShifted(int line)
{
    if (m_view.parentWidget() == nullptr)
        return;
    markRowsFromLine(line);
    paintDirtyRows();
}

void RowRepainter::markAllChanged()
{
    markRowsFrom(0, RowState::Changed);
    paintDirtyRows();
}

void RowRepainter::markAllMoved()
{
    markRowsFrom(0, RowState::Moved);
    paintDirtyRows();
}

void RowRepainter::repaintChanged(const document::ChangeRecord& record)
{
    if (record.all) {
        // Undo, folding, a new text: rows whose content is unchanged are found by their keys.
        markRowsFrom(0, RowState::Moved);
    } else if (m_view.parentWidget() != nullptr && record.shiftFrom >= 0) {
        markRowsFromLine(record.shiftFrom);
    }
    if (m_view.parentWidget() != nullptr && !record.lines.empty()) {
        // The rows on screen are few; each is checked against the record, however long it is.
        const int topIndex = m_view.scroller().topVisibleIndex();
        for (std::size_t i = 0; i < m_dirtyRows.size(); ++i) {
            const int line = m_view.mapLine(topIndex + static_cast<int>(i), document::MapDirection::RowToLine);
            if (line >= 0 && record.contains(line))
                m_dirtyRows[i] = RowState::Changed;
        }
    }
    paintDirtyRows();
}

void RowRepainter::forgetRowKeys() { m_rowKeys.assign(m_dirtyRows.size(), std::string()); }

void RowRepainter::paintDirtyRows()
{
    if (m_view.parentWidget() == nullptr || m_view.document()->inTransaction())
        return;
    if (m_view.scroller().normalizeTopLine())
        markRowsFrom(0, RowState::Moved);
    m_view.hideTextCaret();
    if (std::any_of(m_dirtyRows.begin(), m_dirtyRows.end(), [](RowState r) { return r != RowState::Clean; }))
        paintMarkedRows();
    flushScreenUpdate();
    m_view.showTextCaret();
}

void RowRepainter::paintMarkedRows()
{
    if (m_rowKeys.size() != m_dirtyRows.size())
        forgetRowKeys();
    // One style for the whole pass; rows painted in another look tell nothing about this one.
    const PaintStyle style = m_view.paintStyle();
    if (!style.sameLook(m_keyStyle)) {
        forgetRowKeys();
        m_keyStyle = style;
    }
    const RowPainter painter(*m_view.document(), m_view.bookmarks(), style, &m_view.lineMarks());
    const int topIndex = m_view.scroller().topVisibleIndex();
    const std::size_t rows = m_dirtyRows.size();
    // Kept between passes, so that the keys' buffers are reused.
    std::vector<int>& shown = m_shownLines;
    std::vector<std::string>& wanted = m_wantedKeys;
    shown.assign(rows, -1);
    wanted.resize(rows);
    bool anyMoved = false;
    for (std::size_t i = 0; i < rows; ++i) {
        if (m_dirtyRows[i] == RowState::Clean)
            continue;
        const int row = static_cast<int>(i);
        shown[i] =
            m_view.lines()->lineCount() > 0 ? m_view.mapLine(topIndex + row, document::MapDirection::RowToLine) : -1;
        painter.rowKey(row, shown[i], wanted[i]);
        anyMoved = anyMoved || m_dirtyRows[i] == RowState::Moved;
    }
    if (anyMoved && m_view.isVisible() && !m_lineBuffer.isNull())
        moveRows(wanted);
    // One painter for every row of the pass: it keeps its fonts, which a new painter looks up again.
    std::optional<QPainter> canvas;
    for (std::size_t i = 0; i < rows; ++i) {
        const RowState state = m_dirtyRows[i];
        m_dirtyRows[i] = RowState::Clean;
        if (state == RowState::Clean || (state == RowState::Moved && wanted[i] == m_rowKeys[i]))
            continue;
        if (!canvas && m_view.isVisible() && !m_lineBuffer.isNull())
            canvas.emplace(&m_backImage);
        paintRowWith(painter, canvas ? &*canvas : nullptr, static_cast<int>(i), shown[i]);
        // A row that could not be painted holds what nobody knows.
        if (m_view.isVisible() && !m_lineBuffer.isNull())
            m_rowKeys[i].swap(wanted[i]);
        else
            m_rowKeys[i].clear();
    }
}

void RowRepainter::moveRows(const std::vector<std::string>& wanted)
{
    // Each move takes the longest run of rows that another run of rows already shows, at one distance;
    // a line break or a deleted line needs one move, a scroll by less than a window one. Hashes make
    // the search cheap; equal hashes are confirmed on the keys themselves.
    const int rows = static_cast<int>(wanted.size());
    std::vector<std::size_t> want(wanted.size());
    std::vector<std::size_t> have(wanted.size());
    const std::hash<std::string> hash;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        want[i] = hash(wanted[i]);
        have[i] = hash(m_rowKeys[i]);
    }
    // Only rows marked as moved take pixels from elsewhere; the others are painted or stay.
    const auto holds = [&](int target, int source) {
        const auto t = static_cast<std::size_t>(target);
        const auto s = static_cast<std::size_t>(source);
        return m_dirtyRows[t] == RowState::Moved && want[t] == have[s] && wanted[t] == m_rowKeys[s];
    };
    const int lineHeight = m_view.lineHeight();
    const qsizetype bytesPerLine = m_backImage.bytesPerLine();
    // A few moves are all an edit or a scroll calls for; more would cost more searching than painting.
    for (int move = 0; move < 4; ++move) {
        int bestLength = 0;
        int bestFirst = 0;
        int bestShift = 0;
        for (int shift = 1 - rows; shift < rows; ++shift) {
            if (shift == 0)
                continue;
            int run = 0;
            for (int i = std::max(0, shift); i < std::min(rows, rows + shift); ++i) {
                const bool done = want[static_cast<std::size_t>(i)] == have[static_cast<std::size_t>(i)] &&
                    wanted[static_cast<std::size_t>(i)] == m_rowKeys[static_cast<std::size_t>(i)];
                run = !done && holds(i, i - shift) ? run + 1 : 0;
                if (run > bestLength) {
                    bestLength = run;
                    bestFirst = i - run + 1;
                    bestShift = shift;
                }
            }
        }
        if (bestLength == 0)
            return;
        const int targetTop = bestFirst * lineHeight;
        const int sourceTop = (bestFirst - bestShift) * lineHeight;
        // Whole rows only: the keys move with the pixels, so rows that do not fit are painted instead.
        const int height = bestLength * lineHeight;
        if (std::max(targetTop, sourceTop) + height > m_backImage.height())
            return;
        uchar* bits = m_backImage.bits();
        std::memmove(bits + targetTop * bytesPerLine, bits + sourceTop * bytesPerLine,
                     static_cast<std::size_t>(height) * static_cast<std::size_t>(bytesPerLine));
        // The keys move with their pixels, in the order that reads each before it is overwritten.
        const auto moveKey = [&](int i) {
            const auto t = static_cast<std::size_t>(i);
            const auto s = static_cast<std::size_t>(i - bestShift);
            m_rowKeys[t] = m_rowKeys[s];
            have[t] = have[s];
        };
        if (bestShift > 0)
            for (int i = bestFirst + bestLength - 1; i >= bestFirst; --i)
                moveKey(i);
        else
            for (int i = bestFirst; i < bestFirst + bestLength; ++i)
                moveKey(i);
        m_screenUpdate |= QRect(0, targetTop, rowsWidth(), height);
    }
}

void RowRepainter::paintRowWith(const RowPainter& painter, QPainter* canvas, int row, int line)
{
    if (!m_view.isVisible()) {
        m_backStale = true;
        return;
    }
    if (m_lineBuffer.isNull())
        return;
    // The row is painted straight into the back image, clipped to its rectangle; the column between
    // the rows and the vertical scroll bar, which no row covers, takes the view's colour.
    const Rect r = m_view.areaRect(row, RowArea::Row);
    const int top = std::max(r.top, 0);
    const int bottom = std::min({r.bottom, m_backImage.height(), r.top + m_lineBuffer.height()});
    const int copyWidth = std::clamp(r.width(), 0, std::min(m_backImage.width(), m_lineBuffer.width()));
    if (bottom > top) {
        std::optional<QPainter> own;
        if (canvas == nullptr)
            canvas = &own.emplace(&m_backImage);
        canvas->save();
        canvas->setClipRect(QRect(0, top, copyWidth, bottom - top));
        canvas->translate(0, r.top);
        painter.paintRow(*canvas, row, line);
        canvas->restore();
        if (copyWidth < m_backImage.width())
            canvas->fillRect(QRect(copyWidth, top, m_backImage.width() - copyWidth, bottom - top),
                             qt::toQColor(m_view.pageColor()));
        m_screenUpdate |= QRect(0, top, rowsWidth(), bottom - top);
    }
    if (onRowPainted)
        onRowPainted(row, line);
}

int RowRepainter::rowsWidth() const
{
    // The vertical scroll bar covers the rest; asking the toolkit to show it would repaint the bar.
    const QScrollBar* bar = m_view.scroller().vertScrollBar();
    return bar != nullptr && bar->isVisible() ? std::min(bar->x(), m_view.width()) : m_view.width();
}

void RowRepainter::flushScreenUpdate()
{
    // Inside the paint event the image is shown right after; elsewhere the toolkit is asked to show it.
    if (m_inPaintEvent || m_screenUpdate.isEmpty())
        return;
    m_view.update(m_screenUpdate);
    m_screenUpdate = QRect();
}

void RowRepainter::repaintAll()
{
    if (m_view.parentWidget() != nullptr)
        markAllChanged();
}

void RowRepainter::repaintStaleRows()
{
    if (!m_backStale || m_view.parentWidget() == nullptr || m_view.document()->inTransaction())
        return;
    m_backStale = false;
    m_inPaintEvent = true;
    repaintAll();
    m_inPaintEvent = false;
}

void RowRepainter::shown(const QRect& area)
{
    if (m_screenUpdate.isEmpty())
        return;
    if (!area.contains(m_screenUpdate))
        m_view.update(m_screenUpdate);
    m_screenUpdate = QRect();
}

} // namespace kavro::view
