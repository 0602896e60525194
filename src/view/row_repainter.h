// The rows of the editor view's back image: which need painting, what each shows, and painting them.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "view/row_painter.h"

class QPainter;
namespace kavro::document {
class ChangeRecord;
} // namespace kavro::document

namespace kavro::view {

class EditorView;

// What a screen row of the back image needs before it is shown again: nothing; to show whatever it
// shows now, which an earlier row's pixels may already hold (lines moved, the window scrolled, an undo);
// or to be painted, because what it shows has changed.
enum class RowState : std::uint8_t {
    Clean,
    Moved,
    Changed
};

// Keeps the back image that the view's paint event shows, row by row: each row is marked clean, moved
// or changed as the document and the view change, and the marked rows are brought up to date at once
// unless an update of the document is open. A moved row whose row key another row of the back image
// already holds takes that row's pixels; every other marked row is painted by a RowPainter straight into
// the back image, clipped to its row.
class RowRepainter {
public:
    explicit RowRepainter(EditorView& view);

    // Everything painted so far, the size of the view; the paint event shows it.
    const QImage& backImage() const { return m_backImage; }
    // An image of one row's size: rows are painted only while the rows have an area, and no larger than it.
    const QImage& lineBuffer() const { return m_lineBuffer; }
    const std::vector<RowState>& dirtyRows() const { return m_dirtyRows; }

    // Called after each row has been painted, with the row and the line it shows. For tests and
    // diagnostics; nothing in the view depends on it.
    std::function<void(int row, int line)> onRowPainted;

    // Sizes the row states, the line buffer and the back image to the view's rows and client area; a new
    // size or font leaves nothing painted so far that could be reused.
    void fitToView();
    // Rows were skipped or the system colours changed: the next paint event repaints every row.
    void markStale() { m_backStale = true; }

    // Marks the rows showing a line, the rows from a line's row down, or every row as changed, or every
    // row as moved (a scroll); they are painted at once unless an update of the document is open.
    void markLineChanged(int line);
    void markLinesShifted(int line);
    void markAllChanged();
    void markAllMoved();
    // The rows that a finished update of the document changed or moved, painted.
    void repaintChanged(const document::ChangeRecord& record);
    // Repaints every row.
    void repaintAll();

    // Inside the paint event, before the back image is shown: every row again after rows were skipped.
    void repaintStaleRows();
    // The paint event has shown this area of the back image; what changed outside it is asked for again.
    void shown(const QRect& area);

private:
    void markRowsFrom(int row, RowState state);
    void markLineRow(int line);
    void markRowsFromLine(int line);
    void paintDirtyRows();
    // The marked rows, moved where their pixels are on screen already and painted otherwise.
    void paintMarkedRows();
    // Rows of the back image whose content is unknown from here on (resized, restyled, skipped).
    void forgetRowKeys();
    // Moves runs of back image rows to the rows marked as moved that are to show what they hold, with
    // their keys.
    void moveRows(const std::vector<std::string>& wanted);
    // Paints on the canvas when one is open on the back image, else on a painter of its own.
    void paintRowWith(const RowPainter& painter, QPainter* canvas, int row, int line);
    // The width of the rows that the window shows, up to the vertical scroll bar.
    int rowsWidth() const;
    void flushScreenUpdate();

    EditorView& m_view;
    std::vector<RowState> m_dirtyRows;
    QImage m_lineBuffer;
    QImage m_backImage;
    // Rows were skipped while the view was hidden or resized; the next paint event repaints all.
    bool m_backStale = true;
    // Back image area changed since the last request to show it.
    QRect m_screenUpdate;
    bool m_inPaintEvent = false;
    // What each row of the back image shows, as the painter's row key (empty when unknown), and the
    // look that those rows were painted with.
    std::vector<std::string> m_rowKeys;
    PaintStyle m_keyStyle;
    // Scratch of a repaint pass: the line and the wanted key of each row.
    std::vector<int> m_shownLines;
    std::vector<std::string> m_wantedKeys;
};

} // namespace kavro::view
