// Keyboard handling of the editor control: the key map with its modifier rows, character input,
// Backspace, bookmarks, sections, word motion and word information mode, driven by key events.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <initializer_list>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"
#include "view/bookmarks.h"
#include "view/input_fixture.h"

namespace kavro::view {

namespace {

// Short names keep the case tables to one line per case; kKeypad marks keys of the numeric keypad.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = kCtrl | kShift;
constexpr Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

// One key on a document in caret notation, and the document it leaves.
struct KeyCase {
    const char* before;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* after;
};

// Modifiers default to none, so {Qt::Key_Tab} is the bare key.
struct Stroke {
    int key;
    Qt::KeyboardModifiers modifiers = kNone;
};

class Keyboard : public InputFixture {
protected:
    // Strokes go through key() in order, each as a full press and release, so a case can build up
    // state such as an undo history.
    void press(std::initializer_list<Stroke> strokes)
    {
        for (const Stroke& s : strokes)
            key(s.key, s.modifiers);
    }
};

// ---- Editing keys -------------------------------------------------------------------------------

TEST_F(Keyboard, EditingKeysTable)
{
    // The default of 0 means a case runs with no options set.
    struct Case {
        const char* name;
        const char* before;
        std::initializer_list<Stroke> keys;
        const char* after;
        document::EditorOptions options = 0;
    };
    // Tabs stop every four columns: column 5 gets three blanks to reach 8, and column 8 gets four
    // to reach 12. With a selection, the count starts from the caret: column 5 at the end gives 3,
    // column 2 at the start gives 2. "~" in the notation marks virtual space past the line end.
    const Case cases[] = {
        {"tab at column 5 inserts three blanks", "ld a,|b", {{Qt::Key_Tab}}, "ld a,   |b"},
        {"tab at column 8 inserts four", "ld a,(ix|)", {{Qt::Key_Tab}}, "ld a,(ix    |)"},
        {"tab at column 0", "|nop", {{Qt::Key_Tab}}, "    |nop"},
        {"tab replaces the selection, counted from the caret at its end", "ab[cde]f", {{Qt::Key_Tab}}, "ab   |f"},
        {"tab replaces the selection, counted from the caret at its start", "ab[|cde]f", {{Qt::Key_Tab}}, "ab  |f"},
        {"shift+tab inserts blanks too", "a|", {{Qt::Key_Backtab, kShift}}, "a   |"},
        {"tab in read-only mode", "a|b", {{Qt::Key_Tab}}, "a|b", document::EditorOption::ReadOnly},

        {"enter copies the indentation", "    ld a,b|", {{Qt::Key_Return}}, "    ld a,b\n    |"},
        {"enter copies tabs and blanks as they stand", "\t  nop|\nx", {{Qt::Key_Return}}, "\t  nop\n\t  |\nx"},
        {"enter at column 0 copies nothing", "|    ld a,b", {{Qt::Key_Return}}, "\n|    ld a,b"},
        // The split line loses its trailing blank as the caret leaves it.
        {"enter splits an indented line", "    ld |a,b", {{Qt::Key_Return}}, "    ld\n    |a,b"},
        {"keypad enter", "  a|", {{Qt::Key_Enter, kKeypad}}, "  a\n  |"},
        {"enter in read-only mode", "    ld a|", {{Qt::Key_Return}}, "    ld a|", document::EditorOption::ReadOnly},

        {"delete", "a|bc", {{Qt::Key_Delete}}, "a|c"},
        {"shift+delete deletes, it does not cut", "a|bc", {{Qt::Key_Delete, kShift}}, "a|c"},
        {"delete joins the next line", "ab|\ncd", {{Qt::Key_Delete}}, "ab|cd"},
        {"delete the selection", "a[bc]d", {{Qt::Key_Delete}}, "a|d"},
        {"delete in read-only mode", "a|bc", {{Qt::Key_Delete}}, "a|bc", document::EditorOption::ReadOnly},

        {"backspace deletes the character before the caret", "ab|c", {{Qt::Key_Backspace}}, "a|c"},
        {"backspace at the line end", "abc|", {{Qt::Key_Backspace}}, "ab|"},
        {"backspace at column 0 joins the line above", "ab\n|cd", {{Qt::Key_Backspace}}, "ab|cd"},
        {"backspace deletes the selection", "[ab]c", {{Qt::Key_Backspace}}, "|c"},
        {"backspace at column 0 deletes the selection", "x\n[|ab]c", {{Qt::Key_Backspace}}, "x\n|c"},
        {"backspace joining a line of blanks is undone whole",
         "ab\n|  ",
         {{Qt::Key_Backspace}, {Qt::Key_Z, kCtrl}},
         "ab|\n  "},
        {"backspace at the start of the document does nothing", "|ab\ncd", {{Qt::Key_Backspace}}, "|ab\ncd"},
        {"backspace at the start deletes the selection only", "[|ab]c", {{Qt::Key_Backspace}}, "|c"},
        {"backspace in virtual space steps left", "ab~~|\ncd", {{Qt::Key_Backspace}}, "ab~|\ncd"},
        {"backspace in virtual space reaches the line end",
         "ab~|\ncd",
         {{Qt::Key_Backspace}, {Qt::Key_Backspace}},
         "a|\ncd"},
        {"backspace in virtual space deletes the selection", "a[b~~]\ncd", {{Qt::Key_Backspace}}, "a|\ncd"},
        {"backspace in virtual space after shift+down and shift+up deletes at the third press",
         "ab~~|\ncd",
         {{Qt::Key_Down, kShift}, {Qt::Key_Up, kShift}, {Qt::Key_Backspace}, {Qt::Key_Backspace}, {Qt::Key_Backspace}},
         "a|\ncd"},
        {"backspace below a collapsed section does nothing",
         "{<-}h\nin\n{>>}end\n|x",
         {{Qt::Key_Backspace}},
         "h\nin\nend\n|x"},
        {"backspace below a collapsed section deletes the selection",
         "{<-}h\nin\n{>>}end\n[|x]y",
         {{Qt::Key_Backspace}},
         "h\nin\nend\n|y"},
        {"backspace in read-only mode", "ab|c", {{Qt::Key_Backspace}}, "ab|c", document::EditorOption::ReadOnly},

        {"right at the line end goes into virtual space", "ab|\ncd", {{Qt::Key_Right}}, "ab~|\ncd"},
        {"typing in virtual space pads with blanks", "ab|", {{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_X}}, "ab  x|"},
        {"typing replaces the selection", "a[bc]d", {{Qt::Key_X}}, "ax|d"},
        {"typing in read-only mode", "a|", {{Qt::Key_X}}, "a|", document::EditorOption::ReadOnly},
        {"ctrl+letter types nothing", "a|", {{Qt::Key_Q, kCtrl}, {Qt::Key_Q, kCtrlShift}}, "a|"},
        {"alt+letter types it", "a|", {{Qt::Key_Q, kAlt}}, "aq|"},
        {"keypad digit without ctrl types it", "a|", {{Qt::Key_5, kKeypad}}, "a5|"},
        {"escape types nothing", "a|", {{Qt::Key_Escape}}, "a|"},

        {"ctrl+z undoes", "ab|", {{Qt::Key_C}, {Qt::Key_D}, {Qt::Key_Z, kCtrl}}, "abc|"},
        {"ctrl+y redoes what ctrl+z undid",
         "ab|",
         {{Qt::Key_C}, {Qt::Key_D}, {Qt::Key_Z, kCtrl}, {Qt::Key_Z, kCtrl}, {Qt::Key_Y, kCtrl}},
         "abc|"},
        {"ctrl+shift+z redoes too", "ab|", {{Qt::Key_C}, {Qt::Key_Z, kCtrl}, {Qt::Key_Z, kCtrlShift}}, "abc|"},
        {"typing after an undo leaves nothing to redo",
         "ab|",
         {{Qt::Key_C}, {Qt::Key_Z, kCtrl}, {Qt::Key_D}, {Qt::Key_Y, kCtrl}},
         "abd|"},
        {"ctrl+z with nothing to undo", "ab|", {{Qt::Key_Z, kCtrl}}, "ab|"},
        {"undo after a redo that waited while a line was trimmed gives the blank back once",
         "a |",
         {{Qt::Key_Home},
          {Qt::Key_Return},
          {Qt::Key_Right},
          {Qt::Key_Delete},
          {Qt::Key_Z, kCtrl},
          {Qt::Key_Up},
          {Qt::Key_Y, kCtrl},
          {Qt::Key_Z, kCtrl},
          {Qt::Key_Z, kCtrl}},
         "|a "},
        {"undo of a copied indentation takes one blank at a time",
         "  a|",
         {{Qt::Key_Return}, {Qt::Key_Z, kCtrl}},
         "  a\n |"},
    };
    // Options are written after setDoc and before the keys, so each case, default 0 included,
    // replaces the options of the previous one.
    for (const Case& c : cases) {
        setDoc(c.before);
        m_memo->setOptions(c.options);
        press(c.keys);
        EXPECT_EQ(doc(), c.after) << c.name;
    }
}

TEST_F(Keyboard, UndoWorksInReadOnlyMode)
{
    // The character is typed while the control is writable, so there is something to undo.
    setDoc("ab|");
    press({{Qt::Key_C}});
    m_memo->setOptions(document::EditorOption::ReadOnly);
    // Undo still runs with ReadOnly on, taking the typed "c" back.
    press({{Qt::Key_Z, kCtrl}});
    EXPECT_EQ(doc(), "ab|");
}

TEST_F(Keyboard, CharactersCrossAsCp1251)
{
    setDoc("|");
    // A Cyrillic letter becomes its CP1251 byte; a character the code page cannot hold is dropped.
    type(QString::fromUtf8("ж中€"));
    EXPECT_EQ(m_memo->lines()->line(0), "\xE6\x88");
    // AltGr arrives as Ctrl+Alt and types its character.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_At, kCtrl | kAlt, QStringLiteral("@"));
    QApplication::sendEvent(m_memo, &press);
    EXPECT_EQ(m_memo->lines()->line(0), "\xE6\x88@");

    // The platform attaches the control characters of their keys as text: Delete's DEL is no more a
    // character to type than Escape's or Backspace's.
    setDoc("a|bc");
    // Of the three keys only their actions count: Delete removes "b", Escape does nothing, and
    // Backspace removes "a", leaving "|c" with no control character inserted.
    sendKey(QEvent::KeyPress, Qt::Key_Delete, kNone, QStringLiteral("\x7f"));
    sendKey(QEvent::KeyPress, Qt::Key_Escape, kNone, QStringLiteral("\x1b"));
    sendKey(QEvent::KeyPress, Qt::Key_Backspace, kNone, QStringLiteral("\b"));
    EXPECT_EQ(doc(), "|c");
}

TEST_F(Keyboard, InsertTogglesOverwriteAndTypingStillInserts)
{
    setDoc("a|bc");
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    // Insert with no modifier, with Shift and with Ctrl each toggles Overwrite and reports
    // Change::Options exactly once. After three toggles from off, Overwrite is on.
    for (const Qt::KeyboardModifiers m : {kNone, kShift, kCtrl}) {
        const bool before = m_memo->hasOption(document::EditorOption::Overwrite);
        clearChanges();
        key(Qt::Key_Insert, m);
        EXPECT_NE(m_memo->hasOption(document::EditorOption::Overwrite), before) << m;
        EXPECT_EQ(m_changes, std::vector<document::Changes>{document::Change::Options}) << m;
    }
    // Shift+Insert pasted nothing, Ctrl+Insert copied nothing.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clip"));
    ASSERT_TRUE(m_memo->hasOption(document::EditorOption::Overwrite));
    key(Qt::Key_X);
    // Even in overwrite mode the typed x is inserted before "bc" instead of replacing "b".
    EXPECT_EQ(doc(), "ax|bc");

    m_memo->setOptions(document::EditorOption::ReadOnly);
    key(Qt::Key_Insert);
    // In read-only mode Insert leaves the options as they are.
    EXPECT_EQ(m_memo->options(), document::EditorOption::ReadOnly);
}

// ---- Navigation ---------------------------------------------------------------------------------

// Forty lines "line 0" .. "line 39" in a window of twelve rows (the last one partly visible).
TEST_F(Keyboard, NavigationTable)
{
    struct Case {
        document::TextPos caret;
        // With top at -1, the case keeps whatever scrolling setting the caret caused.
        int top; // -1: wherever placing the caret left the view
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* after;
    };
    const Case cases[] = {
        {{2, 0}, -1, Qt::Key_PageDown, kNone, "caret 2,11 top 0"},
        {{0, 11}, -1, Qt::Key_PageDown, kNone, "caret 0,22 top 11"},
        {{0, 35}, 28, Qt::Key_PageDown, kNone, "caret 0,39 top 28"},
        {{0, 22}, 11, Qt::Key_PageUp, kNone, "caret 0,11 top 11"},
        {{0, 5}, 0, Qt::Key_PageUp, kNone, "caret 0,0 top 0"},
        {{3, 15}, 10, Qt::Key_PageUp, kCtrl, "caret 3,10 top 10"},
        {{3, 12}, 10, Qt::Key_PageDown, kCtrl, "caret 3,21 top 10"},
        {{2, 0}, -1, Qt::Key_PageDown, kShift, "caret 2,11 sel 2,0-2,11 top 0"},
        {{2, 35}, 28, Qt::Key_PageDown, kShift, "caret 2,39 sel 2,35-2,39 top 28"},
        {{2, 20}, 10, Qt::Key_PageUp, kShift, "caret 2,9 sel 2,9-2,20 top 9"},
        {{2, 3}, 0, Qt::Key_PageDown, kCtrlShift, "caret 2,11 sel 2,3-2,11 top 0"},
        {{2, 15}, 10, Qt::Key_PageUp, kCtrlShift, "caret 2,10 sel 2,10-2,15 top 10"},

        {{2, 5}, -1, Qt::Key_End, kNone, "caret 6,5 top 0"},
        {{2, 5}, -1, Qt::Key_End, kCtrl, "caret 7,39 top 28"},
        {{2, 5}, -1, Qt::Key_End, kShift, "caret 6,5 sel 2,5-6,5 top 0"},
        {{2, 5}, -1, Qt::Key_End, kCtrlShift, "caret 7,39 sel 2,5-7,39 top 28"},
        {{4, 5}, -1, Qt::Key_Home, kNone, "caret 0,5 top 0"},
        {{4, 30}, -1, Qt::Key_Home, kCtrl, "caret 0,0 top 0"},
        {{4, 5}, -1, Qt::Key_Home, kShift, "caret 0,5 sel 0,5-4,5 top 0"},
        {{4, 30}, -1, Qt::Key_Home, kCtrlShift, "caret 0,0 sel 0,0-4,30 top 0"},
        {{4, 5}, -1, Qt::Key_Home, kAlt, "caret 0,5 top 0"},

        {{0, 5}, -1, Qt::Key_Left, kNone, "caret 0,5 top 0"},
        {{3, 5}, -1, Qt::Key_Left, kShift, "caret 2,5 sel 2,5-3,5 top 0"},
        {{6, 5}, -1, Qt::Key_Right, kNone, "caret 7,5 top 0"},
        {{6, 5}, -1, Qt::Key_Right, kShift, "caret 6,5 top 0"},
        {{3, 5}, -1, Qt::Key_Up, kNone, "caret 3,4 top 0"},
        {{3, 0}, -1, Qt::Key_Up, kNone, "caret 3,0 top 0"},
        {{3, 5}, -1, Qt::Key_Down, kNone, "caret 3,6 top 0"},
        {{3, 39}, -1, Qt::Key_Down, kNone, "caret 3,39 top 28"},
        {{3, 5}, -1, Qt::Key_Up, kShift, "caret 3,4 sel 3,4-3,5 top 0"},
        {{3, 5}, -1, Qt::Key_Down, kShift, "caret 3,6 sel 3,5-3,6 top 0"},
        {{3, 11}, -1, Qt::Key_Down, kNone, "caret 3,12 top 1"},

        // Ctrl+Down moves the view; the caret follows only when it would leave the first row.
        {{0, 0}, -1, Qt::Key_Down, kCtrl, "caret 0,1 top 1"},
        {{2, 5}, -1, Qt::Key_Down, kCtrl, "caret 2,5 top 1"},
        {{0, 28}, 28, Qt::Key_Down, kCtrl, "caret 0,28 top 28"},
        {{2, 21}, 10, Qt::Key_Up, kCtrl, "caret 2,20 top 9"},
        {{2, 15}, 10, Qt::Key_Up, kCtrl, "caret 2,15 top 9"},
        {{2, 3}, 0, Qt::Key_Up, kCtrl, "caret 2,3 top 0"},
    };
    load(numbered(40));
    for (const Case& c : cases) {
        // Each case starts from the top with no selection. The caret is placed, which may scroll
        // the view, and then the given top is applied.
        m_memo->scroller().scrollTo(document::TextPos{0, 0});
        m_memo->textCursor()->resetSelection();
        m_memo->textCursor()->setCaretPos(c.caret);
        if (c.top >= 0)
            m_memo->scroller().scrollTo(document::TextPos{0, c.top});
        key(c.key, c.modifiers);
        // The message names the key, the modifiers and the start, since the cases have no names.
        EXPECT_EQ(where(), c.after) << "key " << c.key << " mods " << c.modifiers << " from " << c.caret.x << ","
                                    << c.caret.y << " top " << c.top;
    }
}

TEST_F(Keyboard, VerticalKeysStepOverCollapsedSections)
{
    const KeyCase cases[] = {
        {"a\n{<-}hea|d\nin 1\nin 2\n{>>}end\nb", Qt::Key_Down, kNone, "a\nhead\nin 1\nin 2\nend\nb~~|"},
        {"a\n{<-}head\nin 1\nin 2\n{>>}end\n|b", Qt::Key_Up, kNone, "a\n|head\nin 1\nin 2\nend\nb"},
        {"a\n{<-}|head\nin 1\nin 2\n{>>}end\nb", Qt::Key_Down, kShift, "a\n[head\nin 1\nin 2\nend\n]b"},
        // Shift+Page keys count document lines, hidden ones included.
        {"|a\n{<-}head\nin 1\nin 2\n{>>}end\nb", Qt::Key_PageDown, kShift, "[a\nhead\nin 1\nin 2\nend\n]b"},
    };
    for (const KeyCase& c : cases) {
        setDoc(c.before);
        key(c.key, c.modifiers);
        EXPECT_EQ(doc(), c.after) << c.before;
    }
}

// ---- Word motion --------------------------------------------------------------------------------

TEST_F(Keyboard, WordMotion)
{
    // Ctrl+Right stops at the start of the next token, or at the line end after the last token,
    // and then at the first token of the next line. Ctrl+Left stops at token starts, or at the end
    // of the line above. At the document's ends the caret stays.
    const KeyCase cases[] = {
        {"|ld a,b\nnop", Qt::Key_Right, kCtrl, "ld |a,b\nnop"},
        {"ld| a,b\nnop", Qt::Key_Right, kCtrl, "ld |a,b\nnop"},
        {"ld a,|b\nnop", Qt::Key_Right, kCtrl, "ld a,b|\nnop"},
        {"ld a,b|\n  nop", Qt::Key_Right, kCtrl, "ld a,b\n  |nop"},
        {"ld a,b|\n\nnop", Qt::Key_Right, kCtrl, "ld a,b\n|\nnop"},
        {"nop\nld a,b|", Qt::Key_Right, kCtrl, "nop\nld a,b|"},
        {"ld a,b\nnop|", Qt::Key_Left, kCtrl, "ld a,b\n|nop"},
        {"ld a,|b", Qt::Key_Left, kCtrl, "ld a|,b"},
        {"ld a,b  |", Qt::Key_Left, kCtrl, "ld a,|b  "},
        {"ld   |a,b", Qt::Key_Left, kCtrl, "|ld   a,b"},
        {"ld a,b\n|nop", Qt::Key_Left, kCtrl, "ld a,b|\nnop"},
        {"ld a,b\n\n|\nx", Qt::Key_Left, kCtrl, "ld a,b\n|\n\nx"},
        {"|nop\nld", Qt::Key_Left, kCtrl, "|nop\nld"},
        // From the leading blanks: right to the second token, left to the first.
        {"x\n  |  ld a", Qt::Key_Right, kCtrl, "x\n    ld |a"},
        {"x\n  |  ld a", Qt::Key_Left, kCtrl, "x\n    |ld a"},
        // From the blanks right after the first token, left goes to the end of the line above.
        {"x y\n  ld | a", Qt::Key_Left, kCtrl, "x y|\n  ld  a"},
        // Word motion hops over a collapsed section.
        {"a|\n{<-}h\nin\n{>>}e\nb", Qt::Key_Right, kCtrl, "a\n|h\nin\ne\nb"},
        {"a\n{<-}h\nin\n{>>}e\n|b", Qt::Key_Left, kCtrl, "a\nh|\nin\ne\nb"},
        // With Shift the selection is extended to the same places.
        {"|ld a,b", Qt::Key_Right, kCtrlShift, "[ld ]a,b"},
        {"ld a,b\n  n|op", Qt::Key_Left, kCtrlShift, "ld a,b\n  [|n]op"},
        {"ld a,b\n|nop", Qt::Key_Left, kCtrlShift, "ld a,b[|\n]nop"},
        {"ld a,b|\n  nop", Qt::Key_Right, kCtrlShift, "ld a,b[\n  ]nop"},
    };
    for (const KeyCase& c : cases) {
        setDoc(c.before);
        key(c.key, c.modifiers);
        EXPECT_EQ(doc(), c.after) << c.before << " " << (c.key == Qt::Key_Left ? "left" : "right") << " "
                                  << c.modifiers;
    }
}

TEST_F(Keyboard, TokenIndexAt)
{
    setDoc("  ld a,b");
    // The expected table is indexed by column, from 0 to 9, on the one line "  ld a,b".
    constexpr auto inside = TokenPlace::Inside;
    constexpr auto before = TokenPlace::Before;
    const TokenHit after{TokenPlace::After, 0};
    // Tokens: "ld" 2..3, "a" 5, "," 6, "b" 7.
    const TokenHit expected[] = {{before, 0}, {before, 0}, {inside, 0}, {inside, 0}, {before, 1},
                                 {inside, 1}, {inside, 2}, {inside, 3}, after,       after};
    for (int col = 0; col < 10; ++col)
        EXPECT_EQ(m_memo->keyMap().tokenIndexAt(col, 0), expected[col]) << col;
    EXPECT_EQ(m_memo->keyMap().tokenIndexAt(0, 1), after);
    EXPECT_EQ(m_memo->keyMap().tokenIndexAt(0, -1), after);
}

// ---- Bookmarks, sections, clipboard -------------------------------------------------------------

TEST_F(Keyboard, Bookmarks)
{
    load(numbered(40));
    // The flag is cleared so that the check at the end shows whether any digit key typed text.
    m_memo->lines()->setModified(false);
    Bookmarks& marks = *m_memo->bookmarks();
    document::TextCursor& r = *m_memo->textCursor();

    r.setCaretPos(document::TextPos{3, 20});
    // Ctrl+Shift with a digit sets that bookmark on the caret's line.
    key(Qt::Key_5, kCtrlShift);
    EXPECT_EQ(marks.getBookmarkLine(5), 20);
    // The US layout gives the shifted symbol for Shift+5; it is still digit 5.
    r.setCaretPos(document::TextPos{0, 25});
    key(Qt::Key_Percent, kCtrlShift);
    EXPECT_EQ(marks.getBookmarkLine(5), 25);

    r.setCaretPos(document::TextPos{2, 0});
    key(Qt::Key_5, kCtrl);
    // Ctrl with the digit moves the caret to column 0 of the bookmarked line and scrolls it into
    // view.
    EXPECT_EQ(where(), "caret 0,25 top 23");

    // Pressed again on its line, the bookmark goes; jumping to it then does nothing.
    key(Qt::Key_5, kCtrlShift);
    EXPECT_EQ(marks.getBookmarkLine(5), -1);
    r.setCaretPos(document::TextPos{1, 2});
    key(Qt::Key_5, kCtrl);
    // Jumping to the removed bookmark 5, or to bookmark 7, which was never set, leaves the caret
    // and the view where they were.
    EXPECT_EQ(where(), "caret 1,2 top 2");
    key(Qt::Key_7, kCtrl);
    EXPECT_EQ(where(), "caret 1,2 top 2");

    // Keypad digits work the same.
    r.setCaretPos(document::TextPos{0, 30});
    key(Qt::Key_2, kCtrlShift | kKeypad);
    EXPECT_EQ(marks.getBookmarkLine(2), 30);
    r.setCaretPos(document::TextPos{0, 0});
    key(Qt::Key_2, kCtrl | kKeypad);
    EXPECT_EQ(where(), "caret 0,30 top 28");
    // No digit was typed anywhere.
    EXPECT_FALSE(m_memo->lines()->modified());
}

TEST_F(Keyboard, BookmarkJumpOpensTheSection)
{
    setDoc("a\n{<-}h\nin\n{>>}e\nb");
    m_memo->bookmarks()->toggleBookmark(1, 2);
    key(Qt::Key_1, kCtrl);
    // The jump expands the section before placing the caret on the hidden line.
    EXPECT_EQ(tree(), "1..3");
    EXPECT_EQ(where(), "caret 0,2 top 0");
}

TEST_F(Keyboard, SectionKeys)
{
    struct Case {
        const char* name;
        const char* before;
        std::initializer_list<Stroke> keys;
        const char* tree;
        const char* after;
        document::EditorOptions options = 0;
    };
    // F5 and its ReadOnly case give the same result, so the section command is not blocked by
    // ReadOnly. The keypad minus and plus collapse and expand, while the main keyboard's minus
    // does nothing.
    const Case cases[] = {
        {"f5 on one line adds a line and makes a section", "a\nb|c\nd", {{Qt::Key_F5}}, "1..2", "a\n|bc\n\nd"},
        {"f5 on a selection of lines", "a\n[b\nc]\nd", {{Qt::Key_F5}}, "1..2", "a\nb\n|c\nd"},
        {"f5 in read-only mode", "a\nb|c\nd", {{Qt::Key_F5}}, "1..2", "a\n|bc\n\nd", document::EditorOption::ReadOnly},
        {"ctrl+keypad minus collapses from inside",
         "{<+}h\nb|c\n{>>}d",
         {{Qt::Key_Minus, kCtrl | kKeypad}},
         "-0..2",
         "|h\nbc\nd"},
        {"ctrl+keypad plus expands", "{<-}|h\nbc\n{>>}d", {{Qt::Key_Plus, kCtrl | kKeypad}}, "0..2", "|h\nbc\nd"},
        {"ctrl+shift+keypad minus collapses the inner sections",
         "{<+}|a\n{<+}b\n{>>}c\n{<+}d\n{>>}e\n{>>}f",
         {{Qt::Key_Minus, kCtrlShift | kKeypad}},
         "0..5 -1..2 -3..4",
         "|a\nb\nc\nd\ne\nf"},
        {"ctrl+shift+keypad plus expands them all",
         "{<-}|a\n{<-}b\n{>>}c\n{>>}f",
         {{Qt::Key_Plus, kCtrlShift | kKeypad}},
         "0..3 1..2",
         "|a\nb\nc\nf"},
        {"the main keyboard's minus is no section key",
         "{<+}h\nb|c\n{>>}d",
         {{Qt::Key_Minus, kCtrl}},
         "0..2",
         "h\nb|c\nd"},
        {"f6 removes the innermost section", "{<+}a\n{<+}b|\n{>>}c\n{>>}d", {{Qt::Key_F6}}, "0..3", "a\nb|\nc\nd"},
        {"ctrl+f6 removes the nested ones too",
         "{<+}a|\n{<+}b\n{>>}c\n{>>}d",
         {{Qt::Key_F6, kCtrl}},
         "",
         "a|\nb\nc\nd"},
        {"ctrl+shift+down jumps to the next section",
         "|x\n{<+}a\n{>>}b\n{<+}c\n{>>}d",
         {{Qt::Key_Down, kCtrlShift}, {Qt::Key_Down, kCtrlShift}},
         "1..2 3..4",
         "x\na\nb\n|c\nd"},
        {"ctrl+shift+up jumps back",
         "x\n{<+}a\n{>>}b\n{<+}c\n{>>}d|",
         {{Qt::Key_Up, kCtrlShift}},
         "1..2 3..4",
         "x\n|a\nb\nc\nd"},
    };
    for (const Case& c : cases) {
        setDoc(c.before);
        m_memo->setOptions(c.options);
        press(c.keys);
        // The section tree is compared first; doc() repeats the text with the caret but without
        // markers.
        EXPECT_EQ(tree(), c.tree) << c.name;
        EXPECT_EQ(doc(), c.after) << c.name;
    }
}

TEST_F(Keyboard, ClipboardKeys)
{
    QClipboard& clipboard = *QApplication::clipboard();
    setDoc("a[bc]d");
    clipboard.setText(QStringLiteral("old"));
    // Ctrl+Shift+C copies like Ctrl+C.
    key(Qt::Key_C, kCtrlShift);
    EXPECT_EQ(clipboard.text(), QStringLiteral("bc"));
    clipboard.setText(QStringLiteral("old"));
    key(Qt::Key_C, kCtrl);
    EXPECT_EQ(clipboard.text(), QStringLiteral("bc"));

    // With Shift, V and X are no commands.
    key(Qt::Key_X, kCtrlShift);
    key(Qt::Key_V, kCtrlShift);
    // Neither Ctrl+Shift+X nor Ctrl+Shift+V changed the document or the selection.
    EXPECT_EQ(doc(), "a[bc]d");
    key(Qt::Key_X, kCtrl);
    EXPECT_EQ(doc(), "a|d");
    key(Qt::Key_V, kCtrl);
    // Each paste inserts "bc" at the caret, so two pastes after the cut give "abcbc|d".
    key(Qt::Key_V, kCtrl);
    EXPECT_EQ(doc(), "abcbc|d");

    // Read-only: copying works, cutting and pasting do not.
    setDoc("[ab]c");
    m_memo->setOptions(document::EditorOption::ReadOnly);
    clipboard.setText(QStringLiteral("old"));
    // In read-only mode the cut neither removed the text nor replaced "old" on the clipboard.
    key(Qt::Key_X, kCtrl);
    key(Qt::Key_V, kCtrl);
    EXPECT_EQ(doc(), "[ab]c");
    EXPECT_EQ(clipboard.text(), QStringLiteral("old"));
    key(Qt::Key_C, kCtrl);
    EXPECT_EQ(clipboard.text(), QStringLiteral("ab"));
}

// ---- Word information mode ----------------------------------------------------------------------

TEST_F(Keyboard, WordInformationMode)
{
    struct Report {
        int x, y, wordIndex, row;
        bool showing;
    };
    std::vector<Report> reports;
    // Every report must come from the fixture's own control; its arguments are kept for the checks
    // below.
    m_memo->onWordInfo = [&](EditorView* sender, int x, int y, int word, int row, bool showing) {
        EXPECT_EQ(sender, m_memo);
        reports.push_back({x, y, word, row, showing});
    };
    setDoc("ld a,b|");

    // The toolkit counts the modifier key itself among the modifiers of its own press.
    sendKey(QEvent::KeyPress, Qt::Key_Control, kNone);
    EXPECT_TRUE(m_memo->keyMap().wordInfoMode());
    EXPECT_TRUE(m_memo->keyMap().hintsShown());
    EXPECT_EQ(m_memo->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(m_memo->framedToken(), (document::TextPos{-1, -1}));
    EXPECT_TRUE(reports.empty());
    // Holding the key repeats the press; the mode stays on.
    sendKey(QEvent::KeyPress, Qt::Key_Control, kCtrl, QString(), true);
    sendKey(QEvent::KeyRelease, Qt::Key_Control, kCtrl, QString(), true);
    EXPECT_TRUE(m_memo->keyMap().wordInfoMode());
    EXPECT_TRUE(reports.empty());

    // Releasing any key, here Shift, ends the mode.
    sendKey(QEvent::KeyRelease, Qt::Key_Shift, kCtrlShift);
    EXPECT_FALSE(m_memo->keyMap().wordInfoMode());
    EXPECT_FALSE(m_memo->keyMap().hintsShown());
    EXPECT_EQ(m_memo->cursor().shape(), Qt::IBeamCursor);
    // Ending the mode gives one report with x 0, y 0, word -1, row -1 and showing false.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].x, 0);
    EXPECT_EQ(reports[0].y, 0);
    EXPECT_EQ(reports[0].wordIndex, -1);
    EXPECT_EQ(reports[0].row, -1);
    EXPECT_FALSE(reports[0].showing);

    // Ctrl pressed while Shift is held is no Ctrl alone.
    sendKey(QEvent::KeyPress, Qt::Key_Shift, kNone);
    sendKey(QEvent::KeyPress, Qt::Key_Control, kShift);
    // The Ctrl press arrives with Shift already held, so the mode does not start.
    EXPECT_FALSE(m_memo->keyMap().wordInfoMode());
    sendKey(QEvent::KeyRelease, Qt::Key_Control, kCtrlShift);
    sendKey(QEvent::KeyRelease, Qt::Key_Shift, kShift);

    // Ctrl as part of a shortcut: the mode begins with Ctrl and ends with the shortcut's key.
    reports.clear();
    sendKey(QEvent::KeyPress, Qt::Key_Control, kNone);
    // Ctrl+Left still moves the caret one word left, from the end to before "b", while the mode is
    // on.
    sendKey(QEvent::KeyPress, Qt::Key_Left, kCtrl);
    EXPECT_TRUE(m_memo->keyMap().wordInfoMode());
    sendKey(QEvent::KeyRelease, Qt::Key_Left, kCtrl);
    EXPECT_FALSE(m_memo->keyMap().wordInfoMode());
    sendKey(QEvent::KeyRelease, Qt::Key_Control, kCtrl);
    // The mode's start and its end with the release of Left give two reports in all.
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(doc(), "ld a,|b");
}

} // namespace

} // namespace kavro::view
