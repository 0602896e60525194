// The scroll position of the editor view, its scroll bars, and keeping lines and the caret in view.
#pragma once

#include <QPoint>

#include "document/text_types.h"
#include "view/view_geometry.h"

class QObject;
class QScrollBar;

namespace kavro::view {

class EditorView;

// The first visible line and the horizontal offset of the view, the two scroll bars that show and set
// them, and the mapping between client points and text positions that depends on them.
//
// The top is kept as a document line, firstVisibleLine; the rows below it show the lines that follow it
// in the visible-line list of the sections. The horizontal offset is in text pixels.
class Scroller {
public:
    // Creates the scroll bars as children of the view.
    explicit Scroller(EditorView& view);

    int firstVisibleLine() const { return m_topLine; }
    int horizontalOffset() const { return m_leftOffset; }
    QScrollBar* vertScrollBar() const { return m_vertScrollBar; }
    QScrollBar* horzScrollBar() const { return m_horzScrollBar; }
    bool isScrollBar(const QObject* object) const;

    // The horizontal bar along the bottom edge, the vertical one above it along the right edge.
    void dockScrollBars();
    // Ranges and values from the document and the scroll position; not while an update is open.
    void updateScrollBars();

    // X is the new horizontal offset, Y the new first visible line; both are clamped to the scroll ranges.
    void scrollTo(document::TextPos p);
    // The new horizontal offset for the horizontal axis, the new first visible line for the vertical one.
    void scrollAxisTo(ScrollAxis which, int value);
    // Scrolls as little as needed to show the column of the line with marginChars x 10 pixels to spare.
    void scrollIntoView(int col, int line, int marginChars);
    // Opens the sections around the line, shows it as the third row and puts the caret on it.
    void goToLine(int col, int line);
    // Scrolls a token of a line into view, the token's length to spare.
    void revealToken(int line, int tokenIndex);
    // Back to the top left, without repainting: the document has been reset.
    void reset();
    // Moves the first visible line to a line that is shown when edits or folding have left it hidden or past
    // the end; whether it moved.
    bool normalizeTopLine();

    // The visible index (row counted from the top of the document) of the first visible line.
    int topVisibleIndex() const;
    LineRow lineToRow(int line) const;
    // Whether the line is shown in a row of the window; row receives that row.
    bool lineOnScreen(int line, int* row = nullptr) const;
    // A client point as text pixels and a row (with toLine, the line shown in that row, or -1).
    void pointToTextPos(QPoint p, bool toLine, int& x, int& row) const;
    QPoint textPosToPoint(int x, int row) const;

private:
    int vertScrollMax() const;
    int horzScrollMax() const;
    void scrollBarChange(QScrollBar* sender);

    EditorView& m_view;
    int m_leftOffset = 0;
    int m_topLine = 0;
    QScrollBar* m_vertScrollBar = nullptr;
    QScrollBar* m_horzScrollBar = nullptr;
};

} // namespace kavro::view
