// Keyboard handling of the editor control: the key map, character input with indentation after Enter,
// word information mode and word-wise caret motion.
#include <QKeyEvent>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/view/bookmarks.h"
#include "editor/view/control.h"
#include "editor/view/key_codes.h"
#include "platform/cp1251.h"

namespace {

int LengthOf(const TLXSynMemoStrings& lines, int line)
{
    // A missing line measures 0, so End and the selection arithmetic treat it as empty.
    return lines.IsValidLine(line) ? static_cast<int>(lines.Get(line).size()) : 0;
}

// The word keys treat the indentation before the first token as part of that token.
TLXTokenHit WordKeyPlace(TLXTokenHit hit)
{
    // On "  foo bar", a caret in the leading blanks counts as inside "foo", so Ctrl+Right moves to
    // the start of "bar".
    if (hit.Place == TLXTokenPlace::Before && hit.Index == 0)
        return {TLXTokenPlace::Inside, 0};
    return hit;
}

} // namespace

void TLXCustomSyntaxMemo::keyPressEvent(QKeyEvent* event)
{
    // The key first goes through the key map in KeyDown; then each character of its text goes to
    // KeyPress. The event is accepted either way.
    const TShiftState shift = ShiftStateOf(*event);
    const int key = VirtualKeyOf(*event);
    if (key != 0)
        KeyDown(key, shift);
    // Characters typed with Ctrl (and not AltGr, which arrives as Ctrl+Alt) are commands, not text.
    if ((shift & ssCtrl) == 0 || (shift & ssAlt) != 0) {
        for (const char32_t codePoint : event->text().toUcs4()) {
            // Characters without a CP1251 code map to a negative value and are dropped.
            const int code = cp1251::FromUnicode(codePoint);
            // The platform gives the Delete key the text DEL; that key has done its work in KeyDown.
            if (code >= 0 && code != 127)
                KeyPress(static_cast<unsigned char>(code));
        }
    }
    event->accept();
}

void TLXCustomSyntaxMemo::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat releases are skipped, so word info mode ends only on a real release, whichever
    // key it is.
    if (!event->isAutoRepeat())
        KeyUp(VirtualKeyOf(*event), ShiftStateOf(*event));
    event->accept();
}

void TLXCustomSyntaxMemo::KeyDown(int key, TShiftState shift)
{
    // Plain navigation resets the selection and moves the caret; Shift variants extend the
    // selection through ExtendSelection. Each handled key returns, so only keys that no case
    // handles reach the digit handling at the end.
    TLXSynMemoRange& r = *Range();
    const TLXSynMemoStrings& lines = *Lines();
    const bool readOnly = HasOption(smoReadOnly);
    const bool ctrl = (shift & ssCtrl) != 0;
    const bool shifted = (shift & ssShift) != 0;
    const bool ctrlOnly = (shift & (ssCtrl | ssShift | ssAlt)) == ssCtrl;
    // The rows of the navigation keys: none, Ctrl, Shift, Ctrl+Shift.
    enum {
        None,
        Ctrl,
        Shift,
        CtrlShift
    };
    // The index matches the enum: Ctrl adds 1 and Shift adds 2. Alt plays no part in it.
    const int row = (ctrl ? 1 : 0) + (shifted ? 2 : 0);
    const int x = r.CaretPos().X;
    const int y = r.CaretPos().Y;
    const int rows = VisibleRowCount();
    auto vlo = [this](int line, int delta) { return VisibleLineOffset(line, delta, true); };

    switch (key) {
    case VK_BACK:
        if (!readOnly)
            Backspace();
        return;
    case VK_TAB:
        if (!readOnly)
            r.ReplaceSelection(std::string(static_cast<std::size_t>(4 - x % 4), ' '));
        return;
    case VK_RETURN:
        if (!readOnly)
            r.ReplaceSelection("\r\n");
        return;
    case VK_CONTROL:
        // Ctrl held down repeats key downs; the flag makes the mode start only once per press.
        if (ctrlOnly && !FWordInfoMode)
            EnterWordInfoMode();
        return;
    case VK_PRIOR:
        switch (row) {
        case None:
            r.ResetSelection();
            // A page moves rows - 1 visible lines, so one row stays in view: 20 rows move 19
            // lines.
            r.SetCaretCoord(TLXCoord::Y, vlo(y, -(rows - 1)));
            break;
        case Ctrl:
            r.ResetSelection();
            r.SetCaretCoord(TLXCoord::Y, TopLine());
            break;
        case Shift: r.ExtendSelection(-(rows - 1), true, false); break;
        // The selection is extended by the number of lines from the caret up to the top line.
        case CtrlShift: r.ExtendSelection(TopLine() - y, true, false); break;
        }
        return;
    case VK_NEXT:
        switch (row) {
        case None:
            r.ResetSelection();
            r.SetCaretCoord(TLXCoord::Y, vlo(y, rows - 1));
            break;
        case Ctrl:
            r.ResetSelection();
            r.SetCaretCoord(TLXCoord::Y, vlo(TopLine(), rows - 1));
            break;
        case Shift: r.ExtendSelection(rows - 1, true, false); break;
        // The target is the window's last row, the partly visible one included.
        case CtrlShift: r.ExtendSelection(TopLine() + rows - 1 - y, true, false); break;
        }
        return;
    case VK_END:
        switch (row) {
        case None:
            r.ResetSelection();
            r.SetCaretCoord(TLXCoord::X, LengthOf(lines, y));
            break;
        case Ctrl:
            r.ResetSelection();
            r.SetCaretCoord(TLXCoord::Y, lines.Count() - 1);
            // The column is read back from the caret's new line, after the Y move.
            r.SetCaretCoord(TLXCoord::X, LengthOf(lines, r.CaretPos().Y));
            break;
        case Shift: r.ExtendSelection(LengthOf(lines, y) - x, false, false); break;
        case CtrlShift:
            r.ExtendSelection(lines.Count() - 1 - y, true, false);
            // Lines are extended first, then columns counted from wherever the caret landed.
            r.ExtendSelection(LengthOf(lines, r.CaretPos().Y) - r.CaretPos().X, false, false);
            break;
        }
        return;
    case VK_HOME:
        switch (row) {
        case None:
            r.ResetSelection();
            r.SetCaretCoord(TLXCoord::X, 0);
            break;
        case Ctrl:
            r.ResetSelection();
            r.SetCaretCoord(TLXCoord::Y, 0);
            r.SetCaretCoord(TLXCoord::X, 0);
            break;
        case Shift: r.ExtendSelection(-x, false, false); break;
        case CtrlShift:
            r.ExtendSelection(-y, true, false);
            r.ExtendSelection(-r.CaretPos().X, false, false);
            break;
        }
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = key == VK_LEFT;
        int col = 0;
        int line = 0;
        switch (row) {
        case None:
            r.ResetSelection();
            r.SetCaretCoord(TLXCoord::X, left ? x - 1 : x + 1);
            break;
        case Ctrl:
            r.ResetSelection();
            // When no word position exists (no further line), the caret stays put, although the
            // selection has already been reset.
            if (left ? PrevWordPos(col, line) : NextWordPos(col, line))
                r.SetCaretPos({col, line});
            break;
        case Shift: r.ExtendSelection(left ? -1 : 1, false, false); break;
        case CtrlShift:
            if (left ? PrevWordPos(col, line) : NextWordPos(col, line)) {
                // This is the same two-step extension as Ctrl+Shift+End, towards the word
                // position.
                r.ExtendSelection(line - y, true, false);
                r.ExtendSelection(col - r.CaretPos().X, false, false);
            }
            break;
        }
        return;
    }
    case VK_UP:
        switch (row) {
        case None:
            r.ResetSelection();
            r.SetCaretCoord(TLXCoord::Y, vlo(y, -1));
            break;
        case Ctrl:
            // The window scrolls first; the caret is then compared with the new top line and
            // pulled onto the last row if the selection start has fallen below the window.
            ScrollTo(TLXScrollBar::Vertical, vlo(TopLine(), -1));
            if (r.SelStart().Y >= TopLine() + rows) {
                r.ResetSelection();
                r.SetCaretCoord(TLXCoord::Y, TopLine() + rows - 1);
            }
            break;
        case Shift: r.ExtendSelection(-1, true, true); break;
        case CtrlShift: r.JumpToSection(false); break;
        }
        return;
    case VK_DOWN:
        switch (row) {
        case None:
            r.ResetSelection();
            r.SetCaretCoord(TLXCoord::Y, vlo(y, 1));
            break;
        case Ctrl:
            // The window scrolls down one visible line; a selection start left above it brings the
            // caret to the new top line.
            ScrollTo(TLXScrollBar::Vertical, vlo(TopLine(), 1));
            if (r.SelStart().Y < TopLine()) {
                r.ResetSelection();
                r.SetCaretCoord(TLXCoord::Y, TopLine());
            }
            break;
        case Shift: r.ExtendSelection(1, true, true); break;
        case CtrlShift: r.JumpToSection(true); break;
        }
        return;
    case VK_INSERT:
        if (!readOnly)
            SetOptions(Options() ^ smoOverwrite);
        return;
    case VK_DELETE:
        if (!readOnly)
            r.DeleteForward();
        return;
    case 'C':
        // Copy accepts Ctrl with any other modifiers; Paste and Cut need Ctrl alone.
        if (ctrl)
            r.CopyToClipboard();
        return;
    case 'V':
        if (ctrlOnly && !readOnly)
            r.PasteFromClipboard();
        return;
    case 'X':
        if (ctrlOnly)
            r.CutToClipboard();
        return;
    case 'Z':
        // Ctrl+Shift+Z redoes, as Ctrl+Y does.
        if (ctrl && shifted) {
            if (r.CanRedo())
                r.Redo();
        } else if (ctrl && r.CanUndo()) {
            r.Undo();
        }
        return;
    case 'Y':
        if (ctrlOnly && r.CanRedo())
            r.Redo();
        return;
    case VK_ADD:
        // Shift is passed on to the expand and collapse calls on the numeric keypad's plus and
        // minus.
        if (ctrl)
            r.ExpandSectionAtCaret(shifted);
        return;
    case VK_SUBTRACT:
        if (ctrl)
            r.CollapseSectionAtCaret(shifted);
        return;
    // F5 and F6 act whatever the modifiers; only F6 passes Ctrl on.
    case VK_F5: r.CreateSectionFromSelection(); return;
    case VK_F6: r.RemoveSectionAtCaret(ctrl); return;
    default: break;
    }
    int digit = -1;
    // Digits come from either the top row or the numeric keypad. Ctrl+Shift+digit toggles that
    // bookmark on the caret's line, and Ctrl+digit goes to its line.
    if (key >= '0' && key <= '9')
        digit = key - '0';
    else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
        digit = key - VK_NUMPAD0;
    if (digit >= 0 && ctrl) {
        if (shifted)
            Bookmarks()->ToggleBookmark(digit, y);
        else
            GotoLine(0, Bookmarks()->GetBookmarkLine(digit));
    }
}

void TLXCustomSyntaxMemo::Backspace()
{
    TLXSynMemoRange& r = *Range();
    const TLXSynMemoStrings& lines = *Lines();
    const int x = r.CaretPos().X;
    const int y = r.CaretPos().Y;
    const int length = LengthOf(lines, y);
    // One update for the caret step and the deletion, so that the undo step of the deletion also owns
    // the blanks trimmed off the line the caret steps away from.
    TLXUpdateBracket bracket(Lines());
    if (!r.SelectionIsEmpty()) {
        // A selection goes wherever the caret stands; stepping the caret first would take it off the
        // selection's ends.
        r.ReplaceSelection("");
    } else if (x == 0 && y > 0 && VisibleLineOffset(y, -1, true) == y - 1) {
        // Joins the line to the one above.
        r.SetCaretPos({LengthOf(lines, y - 1), y - 1});
        // Deleting forward at the end of the line above removes the line break. This happens only
        // when one visible step up from y lands on y - 1.
        r.DeleteForward();
    } else if (x > 0 && x <= length) {
        r.SetCaretCoord(TLXCoord::X, x - 1);
        r.DeleteForward();
    } else if (x > length) {
        // In virtual space the caret steps back over the blank that is not there.
        r.SetCaretCoord(TLXCoord::X, x - 1);
    }
}

void TLXCustomSyntaxMemo::KeyPress(unsigned char key)
{
    // Read-only controls take no character input at all.
    if (HasOption(smoReadOnly))
        return;
    TLXSynMemoRange& r = *Range();
    if (key == 13) {
        // Copies the indentation of the line above: its leading blanks, tabs and control characters,
        // each as an edit of its own.
        const int y = r.CaretPos().Y;
        // The first line, or a line whose predecessor is missing, gets no indentation.
        if (y <= 0 || !Lines()->IsValidLine(y - 1))
            return;
        // The text is copied, so the loop reads a fixed text while the insertions below change the
        // store.
        const std::string above(Lines()->Get(y - 1));
        for (const char c : above) {
            // Copying stops at the first character above 32: "\t  x = 1" yields a tab and two
            // spaces.
            if (static_cast<unsigned char>(c) > 32)
                break;
            r.ReplaceSelection(std::string(1, c));
        }
        return;
    }
    // Other control characters, such as 8 and 9, are left to KeyDown; codes 32..255 are inserted
    // as typed.
    if (key >= 32)
        r.ReplaceSelection(std::string(1, static_cast<char>(key)));
}

void TLXCustomSyntaxMemo::EnterWordInfoMode()
{
    // The hover word -1, -1 clears any previous hover before hints are switched on.
    setCursor(Qt::PointingHandCursor);
    setToolTip(QString());
    SetHoverWord({-1, -1});
    FShowHints = true;
    FWordInfoMode = true;
}

void TLXCustomSyntaxMemo::KeyUp(int /*key*/, TShiftState /*shift*/)
{
    // Any real key release leaves the mode. The OnWordInfo callback, if one is set, receives
    // positions -1, -1 and false.
    setCursor(Qt::IBeamCursor);
    FShowHints = false;
    SetHoverWord({-1, -1});
    if (OnWordInfo)
        OnWordInfo(this, 0, 0, -1, -1, false);
    FWordInfoMode = false;
}

TLXTokenHit TLXCustomSyntaxMemo::TokenIndexAt(int col, int line) const
{
    // A missing line gives the default After, 0.
    if (!Lines()->IsValidLine(line))
        return {};
    const TLXSyntaxParser& tokens = Lines()->LineInfo(line);
    // The first token starting past col gives Before, and one covering col gives Inside. For
    // example, with tokens Start 2 Length 3 and Start 8 Length 2, col 0 gives Before 0, col 3
    // gives Inside 0, col 6 gives Before 1 and col 12 gives After.
    for (int i = 0; i < tokens.Count(); ++i) {
        if (static_cast<long long>(tokens[i].Start) > col)
            return {TLXTokenPlace::Before, i};
        if (static_cast<long long>(tokens[i].Start) + tokens[i].Length > col)
            return {TLXTokenPlace::Inside, i};
    }
    return {};
}

bool TLXCustomSyntaxMemo::NextWordPos(int& col, int& line) const
{
    const TLXSynMemoRange& r = *Range();
    const TLXTokenHit hit = WordKeyPlace(TokenIndexAt(r.CaretPos().X, r.CaretPos().Y));
    const int p = hit.Index;
    line = r.CaretPos().Y;
    // After the last token, the move goes to the next line's first token, or to column 0 on a line
    // without tokens. It returns false only when no next line exists.
    if (hit.Place == TLXTokenPlace::After) {
        line = VisibleLineOffset(r.CaretPos().Y, 1, false);
        if (line < 0)
            return false;
        const TLXSyntaxParser& next = Lines()->LineInfo(line);
        col = next.Count() > 0 ? static_cast<int>(next[0].Start) : 0;
        return true;
    }
    const TLXSyntaxParser& tokens = Lines()->LineInfo(line);
    // Before a token, the move goes to that token's start. Inside a token, it goes to the next
    // token's start, or to the end of the last token.
    if (hit.Place == TLXTokenPlace::Before)
        col = static_cast<int>(tokens[p].Start);
    else if (p == tokens.Count() - 1)
        col = static_cast<int>(tokens[p].Start + tokens[p].Length);
    else
        col = static_cast<int>(tokens[p + 1].Start);
    return true;
}

bool TLXCustomSyntaxMemo::PrevWordPos(int& col, int& line) const
{
    const TLXSynMemoRange& r = *Range();
    const TLXTokenHit hit = WordKeyPlace(TokenIndexAt(r.CaretPos().X, r.CaretPos().Y));
    const int p = hit.Index;
    line = r.CaretPos().Y;
    auto endOfPreviousLine = [&]() {
        line = VisibleLineOffset(r.CaretPos().Y, -1, false);
        if (line < 0)
            return false;
        const TLXSyntaxParser& previous = Lines()->LineInfo(line);
        col = previous.Count() > 0
            ? static_cast<int>(previous[previous.Count() - 1].Start + previous[previous.Count() - 1].Length)
            : 0;
        return true;
    };
    if (hit.Place == TLXTokenPlace::Before && p == 1)
        return endOfPreviousLine();
    // After the last token, the move goes to that token's start. A line with no tokens falls back
    // to the end of the previous line.
    if (hit.Place == TLXTokenPlace::After) {
        if (!Lines()->IsValidLine(line) || Lines()->LineInfo(line).Count() == 0)
            return endOfPreviousLine();
        const TLXSyntaxParser& tokens = Lines()->LineInfo(line);
        col = static_cast<int>(tokens[tokens.Count() - 1].Start);
        return true;
    }
    const TLXSyntaxParser& tokens = Lines()->LineInfo(line);
    if (hit.Place == TLXTokenPlace::Before) {
        col = static_cast<int>(tokens[p - 1].Start);
        return true;
    }
    // A caret at the very start of a token moves to the previous token's start, or for the first
    // token to the end of the previous line.
    if (static_cast<int>(tokens[p].Start) == r.CaretPos().X) {
        if (p == 0)
            return endOfPreviousLine();
        col = static_cast<int>(tokens[p - 1].Start);
        return true;
    }
    // A caret within a token moves back to that token's start.
    col = static_cast<int>(tokens[p].Start);
    return true;
}
