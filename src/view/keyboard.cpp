// Keyboard handling of the editor control: the key map, character input with indentation after Enter,
// word information mode and word-wise caret motion.
#include <QKeyEvent>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"
#include "platform/cp1251.h"
#include "view/bookmarks.h"
#include "view/editor_view.h"
#include "view/key_codes.h"
#include "view/scroller.h"

namespace kavro::view {

namespace {

// The length of a line, or 0 for a line the store does not have, so End, Home and Backspace need
// no check of their own.
int lengthOf(const document::LineStore& lines, int line)
{
    return lines.hasLine(line) ? static_cast<int>(lines.line(line).size()) : 0;
}

// The word keys treat the indentation before the first token as part of that token.
TokenHit wordKeyPlace(TokenHit hit)
{
    // Example: on the line "    foo bar" with the caret at column 2, the hit Before 0 becomes
    // Inside 0, so Ctrl+Right goes to column 8 (start of bar) and Ctrl+Left goes to column 4.
    if (hit.place == TokenPlace::Before && hit.index == 0)
        return {TokenPlace::Inside, 0};
    return hit;
}

} // namespace

void EditorView::keyPressEvent(QKeyEvent* event)
{
    // The command runs before the text is typed; for Enter this means handleKey has already broken
    // the line when the text "\r" reaches typeCharacter, which then indents the new line.
    const ShiftState shift = shiftStateOf(*event);
    const int key = virtualKeyOf(*event);
    if (key != 0)
        handleKey(key, shift);
    // Characters typed with Ctrl (and not AltGr, which arrives as Ctrl+Alt) are commands, not text.
    if (!((shift & ssCtrl) != 0) || ((shift & ssAlt) != 0)) {
        for (const char32_t codePoint : event->text().toUcs4()) {
            // Code points that CP1251 cannot hold come back negative and are dropped.
            const int code = platform::cp1251::fromUnicode(codePoint);
            // The platform gives the Delete key the text DEL; that key has done its work in handleKey.
            if (code >= 0 && code != 127)
                typeCharacter(static_cast<unsigned char>(code));
        }
    }
    // Accepting the event keeps Qt from passing the key on to the parent widget.
    event->accept();
}

void EditorView::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat releases are skipped, so holding a key down does not end word information mode;
    // only a real release does.
    if (!event->isAutoRepeat())
        endWordInfo(virtualKeyOf(*event), shiftStateOf(*event));
    event->accept();
}

// Keys with a case of their own return from the switch; all others fall through to the digit keys
// that set and jump to bookmarks.
void EditorView::handleKey(int key, ShiftState shift)
{
    document::TextCursor& r = *textCursor();
    const document::LineStore& store = *lines();
    const bool readOnly = hasOption(document::EditorOption::ReadOnly);
    const bool ctrl = ((shift & ssCtrl) != 0);
    const bool shifted = ((shift & ssShift) != 0);
    // True only for Ctrl with neither Shift nor Alt, while ctrl alone is also true for Ctrl+Shift
    // or Ctrl+Alt.
    const bool ctrlOnly = (shift & (ssCtrl | ssShift | ssAlt)) == ssCtrl;
    // The rows of the navigation keys: none, Ctrl, Shift, Ctrl+Shift.
    enum {
        None,
        Ctrl,
        Shift,
        CtrlShift
    };
    // Example: Ctrl+Shift gives 1 + 2 = 3, the CtrlShift row; Alt does not change the row.
    const int row = (ctrl ? 1 : 0) + (shifted ? 2 : 0);
    const int x = r.caret().x;
    const int y = r.caret().y;
    const int rows = visibleRowCount();
    // The line delta visible rows away from line, as lineAtRowOffset counts them.
    auto vlo = [this](int line, int delta) { return lineAtRowOffset(line, delta, true); };

    switch (key) {
    case VK_BACK:
        if (!readOnly)
            backspace();
        return;
    case VK_TAB:
        if (!readOnly)
            r.replaceSelection(std::string(static_cast<std::size_t>(4 - x % 4), ' '));
        return;
    case VK_RETURN:
        if (!readOnly)
            r.replaceSelection("\r\n");
        return;
    case VK_CONTROL:
        // Word information starts only when Ctrl goes down with no other modifier, and only once
        // while it is held.
        if (ctrlOnly && !m_wordInfoMode)
            enterWordInfoMode();
        return;
    case VK_PRIOR:
        switch (row) {
        case None:
            r.resetSelection();
            // One row less than the page, so the old top row stays in view.
            r.setCaretCoordinate(document::CaretCoordinate::Y, vlo(y, -(rows - 1)));
            break;
        case Ctrl:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, scroller().firstVisibleLine());
            break;
        case Shift: r.extendSelection(-(rows - 1), true, false); break;
        // The distance from the caret's line to the first visible line, so the selection reaches
        // the top of the view.
        case CtrlShift: r.extendSelection(scroller().firstVisibleLine() - y, true, false); break;
        }
        return;
    case VK_NEXT:
        switch (row) {
        case None:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, vlo(y, rows - 1));
            break;
        case Ctrl:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, vlo(scroller().firstVisibleLine(), rows - 1));
            break;
        case Shift: r.extendSelection(rows - 1, true, false); break;
        case CtrlShift: r.extendSelection(scroller().firstVisibleLine() + rows - 1 - y, true, false); break;
        }
        return;
    case VK_END:
        switch (row) {
        case None:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::X, lengthOf(store, y));
            break;
        case Ctrl:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, store.lineCount() - 1);
            // Reads the caret again because the line has just changed; its length, not that of the
            // old line, gives the column.
            r.setCaretCoordinate(document::CaretCoordinate::X, lengthOf(store, r.caret().y));
            break;
        case Shift: r.extendSelection(lengthOf(store, y) - x, false, false); break;
        case CtrlShift:
            // Two steps: first the lines to the last line, then the columns to its end, measured
            // from where the first step left the caret.
            r.extendSelection(store.lineCount() - 1 - y, true, false);
            r.extendSelection(lengthOf(store, r.caret().y) - r.caret().x, false, false);
            break;
        }
        return;
    case VK_HOME:
        switch (row) {
        case None:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::X, 0);
            break;
        case Ctrl:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, 0);
            r.setCaretCoordinate(document::CaretCoordinate::X, 0);
            break;
        case Shift: r.extendSelection(-x, false, false); break;
        case CtrlShift:
            r.extendSelection(-y, true, false);
            r.extendSelection(-r.caret().x, false, false);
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
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::X, left ? x - 1 : x + 1);
            break;
        case Ctrl:
            r.resetSelection();
            // With no word target the caret stays where it is, but the selection has already been
            // dropped.
            if (left ? prevWordPos(col, line) : nextWordPos(col, line))
                r.setCaretPos({col, line});
            break;
        case Shift: r.extendSelection(left ? -1 : 1, false, false); break;
        case CtrlShift:
            if (left ? prevWordPos(col, line) : nextWordPos(col, line)) {
                r.extendSelection(line - y, true, false);
                r.extendSelection(col - r.caret().x, false, false);
            }
            break;
        }
        return;
    }
    case VK_UP:
        switch (row) {
        case None:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, vlo(y, -1));
            break;
        case Ctrl:
            // Scrolls the view one row without moving the caret, unless the selection start would
            // fall below the last visible row; then the caret is brought to that row.
            scroller().scrollAxisTo(ScrollAxis::Vertical, vlo(scroller().firstVisibleLine(), -1));
            if (r.selectionStart().y >= scroller().firstVisibleLine() + rows) {
                r.resetSelection();
                r.setCaretCoordinate(document::CaretCoordinate::Y, scroller().firstVisibleLine() + rows - 1);
            }
            break;
        case Shift: r.extendSelection(-1, true, true); break;
        case CtrlShift: r.jumpToSection(false); break;
        }
        return;
    case VK_DOWN:
        switch (row) {
        case None:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, vlo(y, 1));
            break;
        case Ctrl:
            scroller().scrollAxisTo(ScrollAxis::Vertical, vlo(scroller().firstVisibleLine(), 1));
            // Same as Ctrl+Up, but a selection start above the new first visible line brings the
            // caret to that line.
            if (r.selectionStart().y < scroller().firstVisibleLine()) {
                r.resetSelection();
                r.setCaretCoordinate(document::CaretCoordinate::Y, scroller().firstVisibleLine());
            }
            break;
        case Shift: r.extendSelection(1, true, true); break;
        case CtrlShift: r.jumpToSection(true); break;
        }
        return;
    case VK_INSERT:
        if (!readOnly)
            setOptions(options() ^ document::EditorOption::Overwrite);
        return;
    case VK_DELETE:
        if (!readOnly)
            r.deleteForward();
        return;
    case 'C':
        // Copy answers Ctrl with any other modifiers and works in read-only mode too.
        if (ctrl)
            r.copyToClipboard();
        return;
    case 'V':
        if (ctrlOnly && !readOnly)
            r.pasteFromClipboard();
        return;
    case 'X':
        if (ctrlOnly)
            r.cutToClipboard();
        return;
    case 'Z':
        // Ctrl+Shift+Z redoes, as Ctrl+Y does.
        if (ctrl && shifted) {
            if (r.canRedo())
                r.redo();
        } else if (ctrl && r.canUndo()) {
            r.undo();
        }
        return;
    case 'Y':
        if (ctrlOnly && r.canRedo())
            r.redo();
        return;
    case VK_ADD:
        if (ctrl)
            r.expandSectionAtCaret(shifted);
        return;
    case VK_SUBTRACT:
        if (ctrl)
            r.collapseSectionAtCaret(shifted);
        return;
    case VK_F5: r.createSectionFromSelection(); return;
    case VK_F6: r.removeSectionAtCaret(ctrl); return;
    default: break;
    }
    // Top-row digits arrive as their ASCII codes, keypad digits from VK_NUMPAD0 upward; both give
    // 0 to 9.
    int digit = -1;
    if (key >= '0' && key <= '9')
        digit = key - '0';
    else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
        digit = key - VK_NUMPAD0;
    // Ctrl+Shift+digit toggles that bookmark on the caret's line; Ctrl+digit goes to the
    // bookmarked line.
    if (digit >= 0 && ctrl) {
        if (shifted)
            bookmarks()->toggleBookmark(digit, y);
        else
            scroller().goToLine(0, bookmarks()->getBookmarkLine(digit));
    }
}

void EditorView::backspace()
{
    document::TextCursor& r = *textCursor();
    const document::LineStore& store = *lines();
    const int x = r.caret().x;
    const int y = r.caret().y;
    const int length = lengthOf(store, y);
    // One update for the caret step and the deletion, so that the undo step of the deletion also owns
    // the blanks trimmed off the line the caret steps away from.
    document::UpdateScope bracket(lines());
    if (!r.selectionIsEmpty()) {
        // A selection goes wherever the caret stands; stepping the caret first would take it off the
        // selection's ends.
        r.replaceSelection("");
    } else if (x == 0 && y > 0 && lineAtRowOffset(y, -1, true) == y - 1) {
        // Joins the line to the one above.
        r.setCaretPos({lengthOf(store, y - 1), y - 1});
        // With the caret at the end of the line above, deleting forward removes the line break and
        // joins the lines.
        r.deleteForward();
    } else if (x > 0 && x <= length) {
        r.setCaretCoordinate(document::CaretCoordinate::X, x - 1);
        // Example: at column 3 on a line of length 5 the caret steps to column 2 and the character
        // at index 2 is deleted.
        r.deleteForward();
    } else if (x > length) {
        // In virtual space the caret steps back over the blank that is not there.
        r.setCaretCoordinate(document::CaretCoordinate::X, x - 1);
    }
}

void EditorView::typeCharacter(unsigned char key)
{
    // Typed text is ignored in read-only mode, the line break of Enter included, since handleKey
    // checks that too.
    if (hasOption(document::EditorOption::ReadOnly))
        return;
    document::TextCursor& r = *textCursor();
    if (key == 13) {
        // Copies the indentation of the line above: its leading blanks, tabs and control characters,
        // each as an edit of its own.
        const int y = r.caret().y;
        // The first line has no line above, so it gets no indentation.
        if (y <= 0 || !lines()->hasLine(y - 1))
            return;
        // A copy, so the loop reads a fixed text while its own edits change the store.
        const std::string above(lines()->line(y - 1));
        for (const char c : above) {
            // Stops at the first byte above the space; example: "\t  x = 1" gives a tab and two
            // spaces.
            if (static_cast<unsigned char>(c) > 32)
                break;
            r.replaceSelection(std::string(1, c));
        }
        return;
    }
    // Control codes other than 13 type nothing.
    if (key >= 32)
        r.replaceSelection(std::string(1, static_cast<char>(key)));
}

void EditorView::enterWordInfoMode()
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(QString());
    // {-1, -1} frames no token, so no token stays framed from before the mode.
    setFramedToken({-1, -1});
    m_showHints = true;
    m_wordInfoMode = true;
}

void EditorView::endWordInfo(int /*key*/, ShiftState /*shift*/)
{
    setCursor(Qt::IBeamCursor);
    m_showHints = false;
    setFramedToken({-1, -1});
    // The callback, if one is set, learns that word information has ended: no token and false.
    if (onWordInfo)
        onWordInfo(this, 0, 0, -1, -1, false);
    // The flag is cleared last, after the view and the callback have been reset.
    m_wordInfoMode = false;
}

TokenHit EditorView::tokenIndexAt(int col, int line) const
{
    // For no line, and for columns past the last token, the default TokenHit is returned, the
    // place after the last token.
    if (!lines()->hasLine(line))
        return {};
    const document::LineTokens& tokens = lines()->tokens(line);
    for (int i = 0; i < tokens.count(); ++i) {
        // Tokens are scanned in order; the first one starting right of col gives Before. Example:
        // with tokens at [4,7) and [8,11), column 2 gives Before 0, column 5 Inside 0, column 7
        // Before 1 and column 12 the default.
        if (static_cast<long long>(tokens[i].start) > col)
            return {TokenPlace::Before, i};
        // The sum is taken in long long so that start plus length cannot overflow int.
        if (static_cast<long long>(tokens[i].start) + tokens[i].length > col)
            return {TokenPlace::Inside, i};
    }
    return {};
}

bool EditorView::nextWordPos(int& col, int& line) const
{
    const document::TextCursor& r = *textCursor();
    const TokenHit hit = wordKeyPlace(tokenIndexAt(r.caret().x, r.caret().y));
    const int p = hit.index;
    line = r.caret().y;
    // Past the last token the target is the first token of the next line, or column 0 on a line
    // without tokens; false only when there is no next line.
    if (hit.place == TokenPlace::After) {
        line = lineAtRowOffset(r.caret().y, 1, false);
        if (line < 0)
            return false;
        const document::LineTokens& next = lines()->tokens(line);
        col = next.count() > 0 ? static_cast<int>(next[0].start) : 0;
        return true;
    }
    const document::LineTokens& tokens = lines()->tokens(line);
    // From a gap the target is the start of the next token; inside the last token it is that
    // token's end; inside any other token it is the start of the one after.
    if (hit.place == TokenPlace::Before)
        col = static_cast<int>(tokens[p].start);
    else if (p == tokens.count() - 1)
        col = static_cast<int>(tokens[p].start + tokens[p].length);
    else
        col = static_cast<int>(tokens[p + 1].start);
    return true;
}

bool EditorView::prevWordPos(int& col, int& line) const
{
    const document::TextCursor& r = *textCursor();
    const TokenHit hit = wordKeyPlace(tokenIndexAt(r.caret().x, r.caret().y));
    const int p = hit.index;
    line = r.caret().y;
    auto endOfPreviousLine = [&]() {
        line = lineAtRowOffset(r.caret().y, -1, false);
        if (line < 0)
            return false;
        const document::LineTokens& previous = lines()->tokens(line);
        col = previous.count() > 0
            ? static_cast<int>(previous[previous.count() - 1].start + previous[previous.count() - 1].length)
            : 0;
        return true;
    };
    if (hit.place == TokenPlace::Before && p == 1)
        return endOfPreviousLine();
    // Past the last token the target is that token's start; a line without tokens, or no line,
    // goes to the end of the line above.
    if (hit.place == TokenPlace::After) {
        if (!lines()->hasLine(line) || lines()->tokens(line).count() == 0)
            return endOfPreviousLine();
        const document::LineTokens& tokens = lines()->tokens(line);
        col = static_cast<int>(tokens[tokens.count() - 1].start);
        return true;
    }
    const document::LineTokens& tokens = lines()->tokens(line);
    // A gap before token p goes to the start of token p - 1; p is not 0 here, since wordKeyPlace
    // turns Before 0 into Inside 0.
    if (hit.place == TokenPlace::Before) {
        col = static_cast<int>(tokens[p - 1].start);
        return true;
    }
    // At the very start of a token the target is the previous token's start, or the end of the
    // line above for the first token.
    if (static_cast<int>(tokens[p].start) == r.caret().x) {
        if (p == 0)
            return endOfPreviousLine();
        col = static_cast<int>(tokens[p - 1].start);
        return true;
    }
    // Inside a token, but not at its start, the target is the start of that same token.
    col = static_cast<int>(tokens[p].start);
    return true;
}

} // namespace kavro::view
