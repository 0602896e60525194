// What the keyboard does in the editor view: the key map, character input with indentation after Enter,
// word information mode and word-wise caret motion.
#include "view/key_map.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "document/line_store.h"
#include "document/syntax/tokenizer.h"
#include "document/text_cursor.h"
#include "document/undo_stack.h"
#include "platform/cp1251.h"
#include "view/bookmarks.h"
#include "view/editor_view.h"
#include "view/scroller.h"

namespace kavro::view {

namespace {

int lengthOf(const document::LineStore& lines, int line)
{
    return lines.hasLine(line) ? static_cast<int>(lines.line(line).size()) : 0;
}

// The word keys treat the indentation before the first token as part of that token.
TokenHit wordKeyPlace(TokenHit hit)
{
    if (hit.place == TokenPlace::Before && hit.index == 0)
        return {TokenPlace::Inside, 0};
    return hit;
}

Qt::Key digitKey(int digit) { return static_cast<Qt::Key>(Qt::Key_0 + digit); }

// The digit of a key of the top row from its key code, whatever the layout puts on it and whichever
// modifiers are held (on AZERTY layouts the digits themselves need Shift): X key codes 10..19 are the
// keys 1..9, 0. Only the X11 and Wayland platforms give such key codes; -1 elsewhere.
int topRowDigit(const QKeyEvent& event)
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return -1;
    const quint32 scan = event.nativeScanCode();
    if (scan < 10 || scan > 19)
        return -1;
    return scan == 19 ? 0 : static_cast<int>(1 + (scan - 10));
}

// The digit a shifted key of the top row stands for on a US layout, where no key code tells; -1 for
// other keys.
int shiftedDigit(int key)
{
    switch (key) {
    case Qt::Key_Exclam: return 1;
    case Qt::Key_At: return 2;
    case Qt::Key_NumberSign: return 3;
    case Qt::Key_Dollar: return 4;
    case Qt::Key_Percent: return 5;
    case Qt::Key_AsciiCircum: return 6;
    case Qt::Key_Ampersand: return 7;
    case Qt::Key_Asterisk: return 8;
    case Qt::Key_ParenLeft: return 9;
    case Qt::Key_ParenRight: return 0;
    default: return -1;
    }
}

// The key that the key map looks up for a key event. The keypad's digits, plus and minus stay what they
// are, told apart by the keypad modifier that they carry. A digit of the top row is that digit whatever
// symbol the layout puts on the key, with Shift held too; Backtab is Tab and the keypad's Enter is Return.
Qt::Key mappedKey(const QKeyEvent& event)
{
    const int key = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers.testAnyFlag(Qt::KeypadModifier) &&
        ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Plus || key == Qt::Key_Minus))
        return static_cast<Qt::Key>(key);
    if (const int digit = topRowDigit(event); digit >= 0)
        return digitKey(digit);
    switch (key) {
    case Qt::Key_Backtab: return Qt::Key_Tab;
    case Qt::Key_Enter: return Qt::Key_Return;
    default: break;
    }
    if (modifiers.testAnyFlag(Qt::ShiftModifier))
        if (const int digit = shiftedDigit(key); digit >= 0)
            return digitKey(digit);
    return static_cast<Qt::Key>(key);
}

} // namespace

KeyMap::KeyMap(EditorView& view) : m_view(view) { }

void KeyMap::keyPressed(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    handleKey(mappedKey(event), modifiers);
    // Characters typed with Ctrl (and not AltGr, which arrives as Ctrl+Alt) are commands, not text.
    if (!modifiers.testAnyFlag(Qt::ControlModifier) || modifiers.testAnyFlag(Qt::AltModifier)) {
        for (const char32_t codePoint : event.text().toUcs4()) {
            const int code = platform::cp1251::fromUnicode(codePoint);
            // The platform gives the Delete key the text DEL; that key has done its work in handleKey.
            if (code >= 0 && code != 127)
                typeCharacter(static_cast<unsigned char>(code));
        }
    }
}

void KeyMap::keyReleased(const QKeyEvent& event)
{
    if (!event.isAutoRepeat())
        endWordInfo();
}

void KeyMap::handleKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    document::TextCursor& r = *m_view.textCursor();
    document::UndoStack& undo = *m_view.undoStack();
    const document::LineStore& store = *m_view.lines();
    Scroller& scroller = m_view.scroller();
    const bool readOnly = m_view.hasOption(document::EditorOption::ReadOnly);
    const bool ctrl = modifiers.testAnyFlag(Qt::ControlModifier);
    const bool shifted = modifiers.testAnyFlag(Qt::ShiftModifier);
    const bool keypad = modifiers.testAnyFlag(Qt::KeypadModifier);
    const bool ctrlOnly =
        (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
    // The rows of the navigation keys: none, Ctrl, Shift, Ctrl+Shift.
    enum {
        None,
        Ctrl,
        Shift,
        CtrlShift
    };
    const int row = (ctrl ? 1 : 0) + (shifted ? 2 : 0);
    const int x = r.caret().x;
    const int y = r.caret().y;
    const int rows = m_view.visibleRowCount();
    auto vlo = [this](int line, int delta) { return m_view.lineAtRowOffset(line, delta, true); };

    switch (key) {
    case Qt::Key_Backspace:
        if (!readOnly)
            backspace();
        return;
    case Qt::Key_Tab:
        if (!readOnly)
            r.replaceSelection(std::string(static_cast<std::size_t>(4 - x % 4), ' '));
        return;
    case Qt::Key_Return:
        if (!readOnly)
            r.replaceSelection("\r\n");
        return;
    case Qt::Key_Control:
        if (ctrlOnly && !m_wordInfoMode)
            enterWordInfoMode();
        return;
    case Qt::Key_PageUp:
        switch (row) {
        case None:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, vlo(y, -(rows - 1)));
            break;
        case Ctrl:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, scroller.firstVisibleLine());
            break;
        case Shift: r.extendSelection(-(rows - 1), true, false); break;
        case CtrlShift: r.extendSelection(scroller.firstVisibleLine() - y, true, false); break;
        }
        return;
    case Qt::Key_PageDown:
        switch (row) {
        case None:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, vlo(y, rows - 1));
            break;
        case Ctrl:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, vlo(scroller.firstVisibleLine(), rows - 1));
            break;
        case Shift: r.extendSelection(rows - 1, true, false); break;
        case CtrlShift: r.extendSelection(scroller.firstVisibleLine() + rows - 1 - y, true, false); break;
        }
        return;
    case Qt::Key_End:
        switch (row) {
        case None:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::X, lengthOf(store, y));
            break;
        case Ctrl:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, store.lineCount() - 1);
            r.setCaretCoordinate(document::CaretCoordinate::X, lengthOf(store, r.caret().y));
            break;
        case Shift: r.extendSelection(lengthOf(store, y) - x, false, false); break;
        case CtrlShift:
            r.extendSelection(store.lineCount() - 1 - y, true, false);
            r.extendSelection(lengthOf(store, r.caret().y) - r.caret().x, false, false);
            break;
        }
        return;
    case Qt::Key_Home:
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
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool left = key == Qt::Key_Left;
        int col = 0;
        int line = 0;
        switch (row) {
        case None:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::X, left ? x - 1 : x + 1);
            break;
        case Ctrl:
            r.resetSelection();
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
    case Qt::Key_Up:
        switch (row) {
        case None:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, vlo(y, -1));
            break;
        case Ctrl:
            scroller.scrollAxisTo(ScrollAxis::Vertical, vlo(scroller.firstVisibleLine(), -1));
            if (r.selectionStart().y >= scroller.firstVisibleLine() + rows) {
                r.resetSelection();
                r.setCaretCoordinate(document::CaretCoordinate::Y, scroller.firstVisibleLine() + rows - 1);
            }
            break;
        case Shift: r.extendSelection(-1, true, true); break;
        case CtrlShift: r.jumpToSection(false); break;
        }
        return;
    case Qt::Key_Down:
        switch (row) {
        case None:
            r.resetSelection();
            r.setCaretCoordinate(document::CaretCoordinate::Y, vlo(y, 1));
            break;
        case Ctrl:
            scroller.scrollAxisTo(ScrollAxis::Vertical, vlo(scroller.firstVisibleLine(), 1));
            if (r.selectionStart().y < scroller.firstVisibleLine()) {
                r.resetSelection();
                r.setCaretCoordinate(document::CaretCoordinate::Y, scroller.firstVisibleLine());
            }
            break;
        case Shift: r.extendSelection(1, true, true); break;
        case CtrlShift: r.jumpToSection(true); break;
        }
        return;
    case Qt::Key_Insert:
        if (!readOnly)
            m_view.setOptions(m_view.options() ^ document::EditorOption::Overwrite);
        return;
    case Qt::Key_Delete:
        if (!readOnly)
            r.deleteForward();
        return;
    case Qt::Key_C:
        if (ctrl)
            r.copyToClipboard();
        return;
    case Qt::Key_V:
        if (ctrlOnly && !readOnly)
            r.pasteFromClipboard();
        return;
    case Qt::Key_X:
        if (ctrlOnly)
            r.cutToClipboard();
        return;
    case Qt::Key_Z:
        // Ctrl+Shift+Z redoes, as Ctrl+Y does.
        if (ctrl && shifted) {
            if (undo.canRedo())
                undo.redo();
        } else if (ctrl && undo.canUndo()) {
            undo.undo();
        }
        return;
    case Qt::Key_Y:
        if (ctrlOnly && undo.canRedo())
            undo.redo();
        return;
    // The keypad's plus and minus only; those of the main keyboard are no section keys.
    case Qt::Key_Plus:
        if (keypad && ctrl)
            r.expandSectionAtCaret(shifted);
        return;
    case Qt::Key_Minus:
        if (keypad && ctrl)
            r.collapseSectionAtCaret(shifted);
        return;
    case Qt::Key_F5: r.createSectionFromSelection(); return;
    case Qt::Key_F6: r.removeSectionAtCaret(ctrl); return;
    default: break;
    }
    // The digits of the top row and of the keypad alike.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && ctrl) {
        const int digit = key - Qt::Key_0;
        if (shifted)
            m_view.bookmarks()->toggleBookmark(digit, y);
        else
            scroller.goToLine(0, m_view.bookmarks()->getBookmarkLine(digit));
    }
}

void KeyMap::backspace()
{
    document::TextCursor& r = *m_view.textCursor();
    const document::LineStore& store = *m_view.lines();
    const int x = r.caret().x;
    const int y = r.caret().y;
    const int length = lengthOf(store, y);
    // One update for the caret step and the deletion, so that the undo step of the deletion also owns
    // the blanks trimmed off the line the caret steps away from.
    document::Transaction bracket(*m_view.document());
    if (!r.selectionIsEmpty()) {
        // A selection goes wherever the caret stands; stepping the caret first would take it off the
        // selection's ends.
        r.replaceSelection("");
    } else if (x == 0 && y > 0 && m_view.lineAtRowOffset(y, -1, true) == y - 1) {
        // Joins the line to the one above.
        r.setCaretPos({lengthOf(store, y - 1), y - 1});
        r.deleteForward();
    } else if (x > 0 && x <= length) {
        r.setCaretCoordinate(document::CaretCoordinate::X, x - 1);
        r.deleteForward();
    } else if (x > length) {
        // In virtual space the caret steps back over the blank that is not there.
        r.setCaretCoordinate(document::CaretCoordinate::X, x - 1);
    }
}

void KeyMap::typeCharacter(unsigned char key)
{
    if (m_view.hasOption(document::EditorOption::ReadOnly))
        return;
    document::TextCursor& r = *m_view.textCursor();
    const document::LineStore& lines = *m_view.lines();
    if (key == 13) {
        // Copies the indentation of the line above: its leading blanks, tabs and control characters,
        // each as an edit of its own.
        const int y = r.caret().y;
        if (y <= 0 || !lines.hasLine(y - 1))
            return;
        const std::string above(lines.line(y - 1));
        for (const char c : above) {
            if (static_cast<unsigned char>(c) > 32)
                break;
            r.replaceSelection(std::string(1, c));
        }
        return;
    }
    if (key >= 32)
        r.replaceSelection(std::string(1, static_cast<char>(key)));
}

void KeyMap::enterWordInfoMode()
{
    m_view.setCursor(Qt::PointingHandCursor);
    m_view.setToolTip(QString());
    m_view.setFramedToken({-1, -1});
    m_showHints = true;
    m_wordInfoMode = true;
}

void KeyMap::endWordInfo()
{
    m_view.setCursor(Qt::IBeamCursor);
    m_showHints = false;
    m_view.setFramedToken({-1, -1});
    if (m_view.onWordInfo)
        m_view.onWordInfo(&m_view, 0, 0, -1, -1, false);
    m_wordInfoMode = false;
}

TokenHit KeyMap::tokenIndexAt(int col, int line) const
{
    const document::LineStore& lines = *m_view.lines();
    if (!lines.hasLine(line))
        return {};
    const document::LineTokens& tokens = lines.tokens(line);
    for (int i = 0; i < tokens.count(); ++i) {
        if (static_cast<long long>(tokens[i].start) > col)
            return {TokenPlace::Before, i};
        if (static_cast<long long>(tokens[i].start) + tokens[i].length > col)
            return {TokenPlace::Inside, i};
    }
    return {};
}

bool KeyMap::nextWordPos(int& col, int& line) const
{
    const document::TextCursor& r = *m_view.textCursor();
    const document::LineStore& lines = *m_view.lines();
    const TokenHit hit = wordKeyPlace(tokenIndexAt(r.caret().x, r.caret().y));
    const int p = hit.index;
    line = r.caret().y;
    if (hit.place == TokenPlace::After) {
        line = m_view.lineAtRowOffset(r.caret().y, 1, false);
        if (line < 0)
            return false;
        const document::LineTokens& next = lines.tokens(line);
        col = next.count() > 0 ? static_cast<int>(next[0].start) : 0;
        return true;
    }
    const document::LineTokens& tokens = lines.tokens(line);
    if (hit.place == TokenPlace::Before)
        col = static_cast<int>(tokens[p].start);
    else if (p == tokens.count() - 1)
        col = static_cast<int>(tokens[p].start + tokens[p].length);
    else
        col = static_cast<int>(tokens[p + 1].start);
    return true;
}

bool KeyMap::prevWordPos(int& col, int& line) const
{
    const document::TextCursor& r = *m_view.textCursor();
    const document::LineStore& lines = *m_view.lines();
    const TokenHit hit = wordKeyPlace(tokenIndexAt(r.caret().x, r.caret().y));
    const int p = hit.index;
    line = r.caret().y;
    auto endOfPreviousLine = [&]() {
        line = m_view.lineAtRowOffset(r.caret().y, -1, false);
        if (line < 0)
            return false;
        const document::LineTokens& previous = lines.tokens(line);
        col = previous.count() > 0
            ? static_cast<int>(previous[previous.count() - 1].start + previous[previous.count() - 1].length)
            : 0;
        return true;
    };
    if (hit.place == TokenPlace::Before && p == 1)
        return endOfPreviousLine();
    if (hit.place == TokenPlace::After) {
        if (!lines.hasLine(line) || lines.tokens(line).count() == 0)
            return endOfPreviousLine();
        const document::LineTokens& tokens = lines.tokens(line);
        col = static_cast<int>(tokens[tokens.count() - 1].start);
        return true;
    }
    const document::LineTokens& tokens = lines.tokens(line);
    if (hit.place == TokenPlace::Before) {
        col = static_cast<int>(tokens[p - 1].start);
        return true;
    }
    if (static_cast<int>(tokens[p].start) == r.caret().x) {
        if (p == 0)
            return endOfPreviousLine();
        col = static_cast<int>(tokens[p - 1].start);
        return true;
    }
    col = static_cast<int>(tokens[p].start);
    return true;
}

} // namespace kavro::view
