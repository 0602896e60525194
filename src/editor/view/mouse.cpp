// Mouse handling of the editor control: caret placement, drag selection, fold boxes, word and section
// selection by double click, middle-button panning, the wheel and the cursor shapes.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/view/control.h"
#include "editor/view/key_codes.h"

namespace {

// The rectangle is half-open, so a point on Right or Bottom is outside it. With Left 0 and Right
// 10, x values 0 to 9 are inside and 10 is not.
bool Contains(const TRect& r, QPoint p)
{
    return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom;
}

} // namespace

void TLXCustomSyntaxMemo::mousePressEvent(QMouseEvent* event)
{
    // The event position is fractional, and toPoint rounds it to the whole pixel that every hit
    // test below works in.
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), ShiftStateOf(*event), p.x(), p.y());
    QWidget::mousePressEvent(event);
    // The base class ignores the event, which would hand the press on to the parent widgets: the
    // control has dealt with it.
    event->accept();
}

void TLXCustomSyntaxMemo::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // MouseMove tells a selection drag, a pan and a plain hover apart by this state alone, and it
    // compares the state for exact equality.
    MouseMove(ShiftStateOf(*event), p.x(), p.y());
    QWidget::mouseMoveEvent(event);
    event->accept();
}

void TLXCustomSyntaxMemo::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // MouseUp ignores which button was released, so letting go of any button ends both a selection
    // drag and a pan.
    MouseUp(event->button());
    event->accept();
}

void TLXCustomSyntaxMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click only takes the focus; then the double click itself.
    const QPoint p = event->position().toPoint();
    // MouseDown compares the state for exact equality with ssLeft or ssMiddle, so the added
    // ssDouble flag keeps both of its branches from running and the caret stays where the first
    // press put it.
    MouseDown(event->button(), static_cast<TShiftState>(ShiftStateOf(*event) | ssDouble), p.x(), p.y());
    QWidget::mouseDoubleClickEvent(event);
    // Ctrl counts when either the keyboard state queried now or the event's own modifiers hold it.
    // With Ctrl the section under the point is selected; without it, the word is.
    if (event->button() == Qt::LeftButton)
        DoubleClick(p, (QGuiApplication::queryKeyboardModifiers() | event->modifiers()) & Qt::ControlModifier);
    event->accept();
}

void TLXCustomSyntaxMemo::wheelEvent(QWheelEvent* event)
{
    QWidget::wheelEvent(event);
    // The control follows the vertical wheel only. The platform reports a wheel turned with Alt held as
    // a sideways one, which still counts; a sideways wheel or swipe of its own is left alone.
    const QPoint delta = event->angleDelta();
    // An angle delta of (0, 120) gives 120, and (120, 0) with Alt also gives 120. (120, 0) without
    // Alt gives 0, which returns before the event is accepted.
    const int steps = delta.y() != 0 ? delta.y() : (event->modifiers() & Qt::AltModifier) != 0 ? delta.x() : 0;
    if (steps == 0)
        return;
    // MouseWheel uses only the sign, so each event scrolls one step whatever the size of the turn.
    MouseWheel(steps, (event->modifiers() & Qt::ControlModifier) != 0);
    event->accept();
}

void TLXCustomSyntaxMemo::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    // Any press takes the focus, including presses of other buttons and the second press of a
    // double click.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const QPoint p(x, y);
    // Only an exact match counts, so any further flag in the state makes the press do nothing here
    // beyond taking the focus.
    if (button == Qt::LeftButton && shift == ssLeft) {
        if (Contains(GetAreaRect(-1, TLXArea::Gutter), p)) {
            int textX = 0;
            int row = 0;
            // With false the point gives a screen row rather than a document line, and
            // VisibleLineOffset then counts that many visible lines down from the top line.
            PointToTextPos(p, false, textX, row);
            const int line = VisibleLineOffset(TopLine(), row, false);
            if (!Lines()->IsValidLine(line))
                return;
            const TLXSynMemoSection* section = Sections()->SectionOfLine(line);
            // Only the fold box on the first line of a section of level 1 or more toggles the
            // section; a press anywhere else in the gutter does nothing.
            if (section->Level >= 1 && section->FirstLine == line && Contains(GetFoldBoxRect(row, section->Level), p)) {
                if (section->Collapsed)
                    Sections()->Expand(line, false, false);
                else
                    Sections()->Collapse(line, false, false);
            }
            // A press in the gutter never starts a selection.
            return;
        }
        // Selecting is flagged even when the point lies past the last line. A drag that comes back
        // onto text then extends from wherever the caret already was.
        FSelecting = true;
        Range()->ResetSelection();
        int textX = 0;
        int line = 0;
        PointToTextPos(p, true, textX, line);
        if (Lines()->IsValidLine(line))
            Range()->SetCaretPos({XToColumn(textX, line).Column, line});
    } else if (button == Qt::MiddleButton && shift == ssMiddle) {
        // The pan start is kept as a text x and a screen row, and MouseMove scrolls by the
        // pointer's distance from it.
        FPanning = true;
        setCursor(Qt::SizeAllCursor);
        PointToTextPos(p, false, FPanStartX, FPanStartRow);
    }
}

void TLXCustomSyntaxMemo::MouseMove(TShiftState shift, int x, int y)
{
    const QPoint p(x, y);
    if (FSelecting && shift == ssLeft) {
        int textX = 0;
        int line = 0;
        PointToTextPos(p, true, textX, line);
        if (!Lines()->IsValidLine(line))
            return;
        TLXSynMemoRange& r = *Range();
        const int col = XToColumn(textX, line).Column;
        // A move within the same character cell changes nothing.
        if (TPoint{col, line} == r.CaretPos())
            return;
        // Lines are extended first, then columns. The column step is measured from the caret after
        // the line step, so the caret ends on the column under the pointer even if the line step
        // moved its column.
        r.ExtendSelection(line - r.CaretPos().Y, true, false);
        r.ExtendSelection(col - r.CaretPos().X, false, false);
    } else if (FPanning && shift == ssMiddle) {
        int textX = 0;
        int row = 0;
        PointToTextPos(p, false, textX, row);
        // The start row moves on with each step, so this scrolling is relative. Dragging down two
        // rows gives FPanStartRow - row = -2, which puts the top two visible lines further back.
        if (row != FPanStartRow) {
            ScrollTo(TLXScrollBar::Vertical, VisibleLineOffset(TopLine(), FPanStartRow - row, true));
            FPanStartRow = row;
        }
        // The start x never moves on, so the target is the start plus the current offset minus the
        // pointer x. With FPanStartX 100, LeftOffset 40 and textX 110, the view scrolls to 30.
        if (textX != FPanStartX)
            ScrollTo(TLXScrollBar::Horizontal, FPanStartX + LeftOffset() - textX);
    } else if (shift == 0) {
        // The cursor follows the pointer only when no flag is set: an arrow over the gutter and an
        // I-beam over the rest.
        setCursor(Contains(GetAreaRect(-1, TLXArea::Gutter), p) ? Qt::ArrowCursor : Qt::IBeamCursor);
    }
}

void TLXCustomSyntaxMemo::MouseUp(Qt::MouseButton /*button*/)
{
    if (FPanning) {
        FPanning = false;
        setCursor(Qt::IBeamCursor);
    }
    FSelecting = false;
}

void TLXCustomSyntaxMemo::DoubleClick(QPoint p, bool ctrl)
{
    TLXSynMemoRange& r = *Range();
    if (ctrl) {
        int textX = 0;
        int line = 0;
        PointToTextPos(p, true, textX, line);
        if (!Lines()->IsValidLine(line))
            return;
        const TLXSynMemoSection* section = Sections()->SectionOfLine(line);
        const int first = section->FirstLine;
        const int last = section->LastLine;
        // The section is expanded before its lines are selected.
        Sections()->Expand(line, false, true);
        r.ResetSelection();
        // The caret goes to column 0 of the section's first line, clamped to the document.
        r.SetCaretPos({0, std::clamp(first, 0, Lines()->Count() - 1)});
        r.ExtendSelection(last - first + 1, true, false);
        return;
    }
    int line = 0;
    TLXTokenHit hit;
    if (!TokenAtPoint(p.x(), p.y(), line, hit))
        return;
    // Blanks between tokens and past the last one select nothing; the indentation counts with the first
    // token, as it does for the word keys.
    const bool indentation = hit.Place == TLXTokenPlace::Before && hit.Index == 0;
    if (hit.Place != TLXTokenPlace::Inside && !indentation)
        return;
    // A token with Start 4 and Length 3 selects columns 4 to 6.
    const TLXSyntaxToken token = Lines()->LineInfo(line)[hit.Index];
    r.ResetSelection();
    r.SetCaretPos({static_cast<int>(token.Start), line});
    r.ExtendSelection(static_cast<int>(token.Length), false, false);
}

void TLXCustomSyntaxMemo::MouseWheel(int delta, bool ctrl)
{
    // Ctrl scrolls sideways by four pixels per event, leftwards for a positive delta and never
    // past 0, so LeftOffset 2 goes to 0 and 40 goes to 36. Without Ctrl the view moves one visible
    // line up for a positive delta and one down otherwise.
    if (ctrl)
        ScrollTo(TLXScrollBar::Horizontal, delta > 0 ? std::max(LeftOffset() - 4, 0) : LeftOffset() + 4);
    else
        ScrollTo(TLXScrollBar::Vertical, VisibleLineOffset(TopLine(), delta > 0 ? -1 : 1, true));
}

// Fills line and token only when the point lies on a valid line. Otherwise both are left as passed
// and the result is false.
bool TLXCustomSyntaxMemo::TokenAtPoint(int x, int y, int& line, TLXTokenHit& token) const
{
    int textX = 0;
    int l = 0;
    PointToTextPos(QPoint(x, y), true, textX, l);
    if (!Lines()->IsValidLine(l))
        return false;
    line = l;
    token = XToColumn(textX, l).Token;
    return true;
}
