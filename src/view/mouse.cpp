// Mouse handling of the editor control: caret placement, drag selection, fold boxes, word and section
// selection by double click, middle-button panning, the wheel and the cursor shapes.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"
#include "view/editor_view.h"
#include "view/key_codes.h"
#include "view/scroller.h"

namespace kavro::view {

namespace {

// Half-open test matching Rect: the left and top edges are inside, the right and bottom edges are
// outside, so Rect{0, 0, 10, 10} holds (9, 9) but not (10, 5).
bool contains(const Rect& r, QPoint p)
{
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

} // namespace

void EditorView::mousePressEvent(QMouseEvent* event)
{
    // Positions are rounded to whole client pixels, because all the handlers below work in integer
    // coordinates.
    const QPoint p = event->position().toPoint();
    // The control's own handling runs before the base class sees the press.
    mouseDown(event->button(), shiftStateOf(*event), p.x(), p.y());
    QWidget::mousePressEvent(event);
    // The base class ignores the event, which would hand the press on to the parent widgets: the
    // control has dealt with it.
    event->accept();
}

void EditorView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // shiftStateOf folds the held buttons and modifiers into one value, and mouseMove compares it
    // exactly, so adding a modifier during a drag stops the drag from following the pointer.
    mouseMove(shiftStateOf(*event), p.x(), p.y());
    QWidget::mouseMoveEvent(event);
    event->accept();
}

void EditorView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // mouseUp ignores which button was let go, so any release ends both a selection drag and a
    // pan.
    mouseUp(event->button());
    event->accept();
}

void EditorView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click only takes the focus; then the double click itself.
    const QPoint p = event->position().toPoint();
    // mouseDown compares the state with ssLeft and ssMiddle exactly, so the added ssDouble keeps
    // this press from starting a selection or a pan.
    mouseDown(event->button(), static_cast<ShiftState>(shiftStateOf(*event) | ssDouble), p.x(), p.y());
    QWidget::mouseDoubleClickEvent(event);
    // Ctrl counts if either the live keyboard state or the event's own modifiers report it.
    if (event->button() == Qt::LeftButton)
        doubleClickAt(p, (QGuiApplication::queryKeyboardModifiers() | event->modifiers()) & Qt::ControlModifier);
    event->accept();
}

void EditorView::wheelEvent(QWheelEvent* event)
{
    QWidget::wheelEvent(event);
    // The control follows the vertical wheel only. The platform reports a wheel turned with Alt held as
    // a sideways one, which still counts; a sideways wheel or swipe of its own is left alone.
    const QPoint delta = event->angleDelta();
    // For example, angleDelta (0, 120) gives 120; (120, 0) gives 120 with Alt held and 0 without
    // it.
    const int steps = delta.y() != 0 ? delta.y() : event->modifiers().testAnyFlag(Qt::AltModifier) ? delta.x() : 0;
    // A turn that doesn't count returns without accept, so the event stays ignored as the base
    // class left it and the parent widgets may take it.
    if (steps == 0)
        return;
    // Only the sign of steps is used further on: each event moves by one step, however large the
    // delta.
    wheelSteps(steps, event->modifiers().testAnyFlag(Qt::ControlModifier));
    event->accept();
}

void EditorView::mouseDown(Qt::MouseButton button, ShiftState shift, int x, int y)
{
    // Any button takes the focus, even one that does nothing else here.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const QPoint p(x, y);
    if (button == Qt::LeftButton && shift == ssLeft) {
        // A left click in the gutter never moves the caret; it can only toggle a fold box.
        if (contains(areaRect(-1, RowArea::Gutter), p)) {
            int textX = 0;
            int row = 0;
            // With false the second output is a screen row, which lineAtRowOffset turns into a
            // document line counted from the first visible line, so rows hidden by collapsed
            // sections are skipped.
            scroller().pointToTextPos(p, false, textX, row);
            const int line = lineAtRowOffset(scroller().firstVisibleLine(), row, false);
            if (!lines()->hasLine(line))
                return;
            const document::Section* section = sections()->sectionOfLine(line);
            // Only the first line of a section of level 1 or more carries a box, and the click
            // must land inside it; any other gutter click does nothing.
            if (section->level >= 1 && section->firstLine == line && contains(foldBoxRect(row, section->level), p)) {
                if (section->collapsed)
                    sections()->expand(line, false, false);
                else
                    sections()->collapse(line, false, false);
            }
            return;
        }
        // The drag starts even when the press falls below the last line; the caret is only moved
        // when it lands on a line.
        m_selecting = true;
        // The old selection is dropped first, so that the extensions made while dragging start
        // from the new caret.
        textCursor()->resetSelection();
        int textX = 0;
        int line = 0;
        scroller().pointToTextPos(p, true, textX, line);
        if (lines()->hasLine(line))
            textCursor()->setCaretPos({xToColumn(textX, line).column, line});
    } else if (button == Qt::MiddleButton && shift == ssMiddle) {
        m_panning = true;
        setCursor(Qt::SizeAllCursor);
        // The grab point is kept in text pixels and screen rows, the units mouseMove compares
        // against.
        scroller().pointToTextPos(p, false, m_panStartX, m_panStartRow);
    }
}

void EditorView::mouseMove(ShiftState shift, int x, int y)
{
    const QPoint p(x, y);
    if (m_selecting && shift == ssLeft) {
        int textX = 0;
        int line = 0;
        scroller().pointToTextPos(p, true, textX, line);
        if (!lines()->hasLine(line))
            return;
        document::TextCursor& r = *textCursor();
        const int col = xToColumn(textX, line).column;
        // A move that stays on the same character changes nothing.
        if (document::TextPos{col, line} == r.caret())
            return;
        r.extendSelection(line - r.caret().y, true, false);
        r.extendSelection(col - r.caret().x, false, false);
    } else if (m_panning && shift == ssMiddle) {
        int textX = 0;
        int row = 0;
        scroller().pointToTextPos(p, false, textX, row);
        // Dragging down scrolls up: grabbed at row 5 and now at row 8, the offset is -3, so the
        // text moves three visible lines with the pointer. The new row then becomes the grab row
        // for the next move.
        if (row != m_panStartRow) {
            scroller().scrollAxisTo(ScrollAxis::Vertical,
                                    lineAtRowOffset(scroller().firstVisibleLine(), m_panStartRow - row, true));
            m_panStartRow = row;
        }
        // Example: grabbed at x 200, now at 230 with an offset of 50, the offset becomes 20, and
        // the text moves 30 pixels right with the pointer.
        if (textX != m_panStartX)
            scroller().scrollAxisTo(ScrollAxis::Horizontal, m_panStartX + scroller().horizontalOffset() - textX);
    } else if (shift == 0) {
        // With nothing held, the cursor shape only shows whether the pointer is over the gutter.
        setCursor(contains(areaRect(-1, RowArea::Gutter), p) ? Qt::ArrowCursor : Qt::IBeamCursor);
    }
}

void EditorView::mouseUp(Qt::MouseButton /*button*/)
{
    // Only a pan changed the cursor shape, so only a pan restores it.
    if (m_panning) {
        m_panning = false;
        setCursor(Qt::IBeamCursor);
    }
    m_selecting = false;
}

void EditorView::doubleClickAt(QPoint p, bool ctrl)
{
    document::TextCursor& r = *textCursor();
    // Ctrl with a double click selects the section under the point as whole lines.
    if (ctrl) {
        int textX = 0;
        int line = 0;
        scroller().pointToTextPos(p, true, textX, line);
        if (!lines()->hasLine(line))
            return;
        const document::Section* section = sections()->sectionOfLine(line);
        // The bounds are read before the section is expanded.
        const int first = section->firstLine;
        const int last = section->lastLine;
        sections()->expand(line, false, true);
        r.resetSelection();
        r.setCaretPos({0, std::clamp(first, 0, lines()->lineCount() - 1)});
        r.extendSelection(last - first + 1, true, false);
        return;
    }
    int line = 0;
    TokenHit hit;
    if (!tokenAtPoint(p.x(), p.y(), line, hit))
        return;
    // Blanks between tokens and past the last one select nothing; the indentation counts with the first
    // token, as it does for the word keys.
    const bool indentation = hit.place == TokenPlace::Before && hit.index == 0;
    if (hit.place != TokenPlace::Inside && !indentation)
        return;
    const document::Token token = lines()->tokens(line)[hit.index];
    r.resetSelection();
    // The token's start and length are narrowed to int for the cursor calls.
    r.setCaretPos({static_cast<int>(token.start), line});
    r.extendSelection(static_cast<int>(token.length), false, false);
}

void EditorView::wheelSteps(int delta, bool ctrl)
{
    // With Ctrl the text shifts 4 pixels sideways per step; a turn away from the user moves left
    // and stops at offset 0.
    if (ctrl)
        scroller().scrollAxisTo(ScrollAxis::Horizontal,
                                delta > 0 ? std::max(scroller().horizontalOffset() - 4, 0)
                                          : scroller().horizontalOffset() + 4);
    else
        scroller().scrollAxisTo(ScrollAxis::Vertical,
                                lineAtRowOffset(scroller().firstVisibleLine(), delta > 0 ? -1 : 1, true));
}

bool EditorView::tokenAtPoint(int x, int y, int& line, TokenHit& token) const
{
    int textX = 0;
    int l = 0;
    scroller().pointToTextPos(QPoint(x, y), true, textX, l);
    if (!lines()->hasLine(l))
        return false;
    // line and token are written only when the point is on a line.
    line = l;
    token = xToColumn(textX, l).token;
    return true;
}

} // namespace kavro::view
