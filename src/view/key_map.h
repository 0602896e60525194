// What the keyboard does in the editor view: the key map, character input with indentation after Enter,
// word information mode and word-wise caret motion.
#pragma once

#include <Qt>

#include "view/view_geometry.h"

class QKeyEvent;

namespace kavro::view {

class EditorView;

// The keys of one view and what each does with the modifiers held: caret motion and selection, editing,
// the clipboard, undo, bookmarks and sections. Keys are Qt's, with the keypad's digits, plus and minus
// told apart by the keypad modifier; of the modifiers only Shift, Ctrl and Alt choose a command.
class KeyMap {
public:
    explicit KeyMap(EditorView& view);

    // The Ctrl key held alone shows word information, with hints, until any key is released.
    bool wordInfoMode() const { return m_wordInfoMode; }
    bool hintsShown() const { return m_showHints; }

    // A key press: its command from the key map, then its text as CP1251 characters unless Ctrl is held
    // without Alt (Ctrl+Alt is AltGr, which types).
    void keyPressed(const QKeyEvent& event);
    // Any key released ends word information mode.
    void keyReleased(const QKeyEvent& event);
    // The command of a key with the modifiers held; keys outside the map do nothing.
    void handleKey(Qt::Key key, Qt::KeyboardModifiers modifiers);
    // The place of a column among the tokens of its line (after the last token for no line).
    TokenHit tokenIndexAt(int col, int line) const;

private:
    // Character input of a CP1251 code; Enter (13) copies the indentation of the line above.
    void typeCharacter(unsigned char key);
    void backspace();
    void enterWordInfoMode();
    void endWordInfo();
    // The targets of Ctrl+Right and Ctrl+Left.
    bool nextWordPos(int& col, int& line) const;
    bool prevWordPos(int& col, int& line) const;

    EditorView& m_view;
    bool m_wordInfoMode = false;
    bool m_showHints = false;
};

} // namespace kavro::view
