// What the mouse does in the editor view: caret placement, drag selection, fold boxes, word and section
// selection by double click, middle-button panning, the wheel and the cursor shapes.
#include "view/mouse_input.h"

#include <algorithm>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/syntax/tokenizer.h"
#include "document/text_cursor.h"
#include "view/editor_view.h"
#include "view/scroller.h"

namespace kavro::view {

namespace {

bool contains(const Rect& r, QPoint p)
{
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

// Whether exactly these of the left, right and middle buttons are held, with none of Shift, Ctrl and Alt.
bool heldAlone(Qt::MouseButtons held, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    // Only these three modifiers count, so for example Caps Lock or keypad state never blocks a
    // click; among buttons, extra side buttons are ignored too.
    constexpr Qt::KeyboardModifiers kCounted = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    constexpr Qt::MouseButtons kCountedButtons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
    // The counted buttons held must equal the set given exactly: with left and right both held, a
    // test for the left button alone fails.
    return (modifiers & kCounted) == Qt::NoModifier && (held & kCountedButtons) == buttons;
}

} // namespace

MouseInput::MouseInput(EditorView& view) : m_view(view) { }

void MouseInput::takeFocus()
{
    if (!m_view.hasFocus())
        m_view.setFocus(Qt::MouseFocusReason);
}

void MouseInput::press(Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers, QPoint p)
{
    // Focus is taken before any branch, so a press that does nothing else still moves the focus
    // here.
    takeFocus();
    Scroller& scroller = m_view.scroller();
    // Both the pressed button and the full set of held buttons are checked, so a left press while
    // the middle button is held starts nothing.
    if (button == Qt::LeftButton && heldAlone(held, modifiers, Qt::LeftButton)) {
        if (contains(m_view.areaRect(-1, RowArea::Gutter), p)) {
            int textX = 0;
            int row = 0;
            scroller.pointToTextPos(p, false, textX, row);
            // The screen row from pointToTextPos is mapped to a document line past any collapsed
            // sections above it.
            const int line = m_view.lineAtRowOffset(scroller.firstVisibleLine(), row, false);
            if (!m_view.lines()->hasLine(line))
                return;
            document::SectionTree& sections = *m_view.sections();
            const document::Section* section = sections.sectionOfLine(line);
            // The box exists only on the first line of a section of level 1 or more, and the click
            // must land inside it.
            if (section->level >= 1 && m_view.sections()->firstLineOf(section) == line &&
                contains(m_view.foldBoxRect(row, section->level), p)) {
                if (section->collapsed)
                    sections.expand(line, false, false);
                else
                    sections.collapse(line, false, false);
            }
            // Any left click in the gutter ends here without moving the caret or starting a
            // selection.
            return;
        }
        // The drag is flagged even when the press is below the last line; move ignores points off
        // the text.
        m_selecting = true;
        m_view.textCursor()->resetSelection();
        int textX = 0;
        int line = 0;
        scroller.pointToTextPos(p, true, textX, line);
        if (m_view.lines()->hasLine(line))
            m_view.textCursor()->setCaretPos({m_view.xToColumn(textX, line).column, line});
    } else if (button == Qt::LeftButton && m_view.onCtrlClick &&
               (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier &&
               contains(m_view.areaRect(-1, RowArea::Text), p)) {
        int textX = 0;
        int line = 0;
        scroller.pointToTextPos(p, true, textX, line);
        if (!m_view.lines()->hasLine(line))
            return;
        m_view.textCursor()->resetSelection();
        // The caret is moved to the clicked character before the callback runs, so the callback
        // can read the clicked position from the cursor. No drag starts.
        m_view.textCursor()->setCaretPos({m_view.xToColumn(textX, line).column, line});
        m_view.onCtrlClick(&m_view);
    } else if (button == Qt::MiddleButton && heldAlone(held, modifiers, Qt::MiddleButton)) {
        m_panning = true;
        m_view.setCursor(Qt::SizeAllCursor);
        // The grab point is stored in text pixels and screen rows, the units move compares with.
        scroller.pointToTextPos(p, false, m_panStartX, m_panStartRow);
    }
}

void MouseInput::move(Qt::MouseButtons held, Qt::KeyboardModifiers modifiers, QPoint p)
{
    Scroller& scroller = m_view.scroller();
    if (m_selecting && heldAlone(held, modifiers, Qt::LeftButton)) {
        int textX = 0;
        int line = 0;
        scroller.pointToTextPos(p, true, textX, line);
        if (!m_view.lines()->hasLine(line))
            return;
        document::TextCursor& r = *m_view.textCursor();
        const int col = m_view.xToColumn(textX, line).column;
        // A move that stays on the same character changes nothing.
        if (document::TextPos{col, line} == r.caret())
            return;
        // Lines first, then columns measured from where the vertical step left the caret; with
        // caret (3, 5) and pointer (8, 2), the caret goes up three lines, then sideways to column
        // 8.
        r.extendSelection(line - r.caret().y, true, false);
        r.extendSelection(col - r.caret().x, false, false);
    } else if (m_panning && heldAlone(held, modifiers, Qt::MiddleButton)) {
        int textX = 0;
        int row = 0;
        scroller.pointToTextPos(p, false, textX, row);
        // Grabbed at row 5 and now at row 8 gives an offset of -3: the top moves three visible
        // lines back, so the text follows the pointer; the current row becomes the new grab row.
        if (row != m_panStartRow) {
            scroller.scrollAxisTo(ScrollAxis::Vertical,
                                  m_view.lineAtRowOffset(scroller.firstVisibleLine(), m_panStartRow - row, true));
            m_panStartRow = row;
        }
        // Example: grabbed at x 200, now at 230, offset 50: the new offset is 20 and the text
        // moves 30 pixels right.
        if (textX != m_panStartX)
            scroller.scrollAxisTo(ScrollAxis::Horizontal, m_panStartX + scroller.horizontalOffset() - textX);
    } else if (heldAlone(held, modifiers, Qt::NoButton)) {
        m_view.setCursor(contains(m_view.areaRect(-1, RowArea::Gutter), p) ? Qt::ArrowCursor : Qt::IBeamCursor);
    }
}

void MouseInput::release()
{
    // Only a pan changed the cursor shape, so only a pan sets it back.
    if (m_panning) {
        m_panning = false;
        m_view.setCursor(Qt::IBeamCursor);
    }
    m_selecting = false;
}

void MouseInput::doubleClick(QPoint p, bool ctrl)
{
    document::TextCursor& r = *m_view.textCursor();
    const document::LineStore& lines = *m_view.lines();
    if (ctrl) {
        int textX = 0;
        int line = 0;
        m_view.scroller().pointToTextPos(p, true, textX, line);
        if (!lines.hasLine(line))
            return;
        document::SectionTree& sections = *m_view.sections();
        const document::Section* section = sections.sectionOfLine(line);
        // The section's bounds are read before expanding it.
        const int first = m_view.sections()->firstLineOf(section);
        const int last = m_view.sections()->lastLineOf(section);
        sections.expand(line, false, true);
        r.resetSelection();
        r.setCaretPos({0, std::clamp(first, 0, lines.lineCount() - 1)});
        r.extendSelection(last - first + 1, true, false);
        return;
    }
    int line = 0;
    TokenHit hit;
    if (!tokenAtPoint(p, line, hit))
        return;
    // Blanks between tokens and past the last one select nothing; the indentation counts with the first
    // token, as it does for the word keys.
    const bool indentation = hit.place == TokenPlace::Before && hit.index == 0;
    if (hit.place != TokenPlace::Inside && !indentation)
        return;
    const document::Token token = lines.tokens(line)[hit.index];
    r.resetSelection();
    r.setCaretPos({static_cast<int>(token.start), line});
    r.extendSelection(static_cast<int>(token.length), false, false);
}

bool MouseInput::wheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers)
{
    // A vertical delta wins; a horizontal one counts only with Alt held. For example (120, 0)
    // gives 120 with Alt and 0 without it.
    const int delta = angleDelta.y() != 0        ? angleDelta.y()
        : modifiers.testAnyFlag(Qt::AltModifier) ? angleDelta.x()
                                                 : 0;
    // false lets the caller leave the event to the parent widgets.
    if (delta == 0)
        return false;
    Scroller& scroller = m_view.scroller();
    // Only the sign of delta matters: one step per event, 4 pixels sideways with Ctrl (stopping at
    // offset 0 going left), else one visible line.
    if (modifiers.testAnyFlag(Qt::ControlModifier))
        scroller.scrollAxisTo(ScrollAxis::Horizontal,
                              delta > 0 ? std::max(scroller.horizontalOffset() - 4, 0)
                                        : scroller.horizontalOffset() + 4);
    else
        scroller.scrollAxisTo(ScrollAxis::Vertical,
                              m_view.lineAtRowOffset(scroller.firstVisibleLine(), delta > 0 ? -1 : 1, true));
    return true;
}

void MouseInput::reset()
{
    // Only the flags are cleared; the cursor shape is left as it is.
    m_selecting = false;
    m_panning = false;
}

bool MouseInput::tokenAtPoint(QPoint p, int& line, TokenHit& token) const
{
    int textX = 0;
    int l = 0;
    m_view.scroller().pointToTextPos(p, true, textX, l);
    if (!m_view.lines()->hasLine(l))
        return false;
    // line and token are written only when the point falls on a line.
    line = l;
    token = m_view.xToColumn(textX, l).token;
    return true;
}

} // namespace kavro::view
