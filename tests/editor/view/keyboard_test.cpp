// Keyboard handling of the editor control: the key map with its modifier rows, character input,
// Backspace, bookmarks, sections, word motion and word information mode, driven by key events.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <initializer_list>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/view/bookmarks.h"
#include "input_fixture.h"

namespace {

// Short names for the modifier sets in the tables; Keypad marks keys from the numeric keypad,
// whose minus and plus act as section keys while the main keyboard's do not.
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers CtrlShift = Ctrl | Shift;
constexpr Qt::KeyboardModifiers Keypad = Qt::KeypadModifier;

// One key on a document in caret notation, and the document it leaves.
struct TKeyCase {
    // Caret notation: "|" is the caret, "[..]" a selection with the caret at its end unless "|"
    // opens it, "~" a column of virtual space, and "{<-}", "{<+}", "{>>}" mark section lines.
    const char* Before;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    const char* After;
};

struct TStroke {
    int Key;
    // Modifiers default to none, so a table row can write just {Qt::Key_Tab}.
    Qt::KeyboardModifiers Modifiers = None;
};

class Keyboard : public TInputFixture {
protected:
    // Clicks each stroke in order through Key, so one row can chain commands such as typing
    // followed by Ctrl+Z and Ctrl+Y.
    void Press(std::initializer_list<TStroke> strokes)
    {
        for (const TStroke& s : strokes)
            Key(s.Key, s.Modifiers);
    }
};

// ---- Editing keys -------------------------------------------------------------------------------

TEST_F(Keyboard, EditingKeysTable)
{
    struct TCase {
        const char* Name;
        const char* Before;
        std::initializer_list<TStroke> Keys;
        const char* After;
        // Options are applied after the document is set and before the keys; the smoReadOnly rows
        // check that the key leaves the document unchanged.
        TLXSynMemoOptions Options = 0;
    };
    // Tab pads to the next multiple of four: from column 5 it adds three blanks to reach 8, from 8
    // four to reach 12. With a selection the count starts at the caret, so "ab[cde]f" (caret 5)
    // gives three blanks and "ab[|cde]f" (caret 2) gives two, and both replace the selected text.
    const TCase cases[] = {
        {"tab at column 5 inserts three blanks", "ld a,|b", {{Qt::Key_Tab}}, "ld a,   |b"},
        {"tab at column 8 inserts four", "ld a,(ix|)", {{Qt::Key_Tab}}, "ld a,(ix    |)"},
        {"tab at column 0", "|nop", {{Qt::Key_Tab}}, "    |nop"},
        {"tab replaces the selection, counted from the caret at its end", "ab[cde]f", {{Qt::Key_Tab}}, "ab   |f"},
        {"tab replaces the selection, counted from the caret at its start", "ab[|cde]f", {{Qt::Key_Tab}}, "ab  |f"},
        {"shift+tab inserts blanks too", "a|", {{Qt::Key_Backtab, Shift}}, "a   |"},
        {"tab in read-only mode", "a|b", {{Qt::Key_Tab}}, "a|b", smoReadOnly},

        {"enter copies the indentation", "    ld a,b|", {{Qt::Key_Return}}, "    ld a,b\n    |"},
        {"enter copies tabs and blanks as they stand", "\t  nop|\nx", {{Qt::Key_Return}}, "\t  nop\n\t  |\nx"},
        {"enter at column 0 copies nothing", "|    ld a,b", {{Qt::Key_Return}}, "\n|    ld a,b"},
        // The split line loses its trailing blank as the caret leaves it.
        {"enter splits an indented line", "    ld |a,b", {{Qt::Key_Return}}, "    ld\n    |a,b"},
        {"keypad enter", "  a|", {{Qt::Key_Enter, Keypad}}, "  a\n  |"},
        {"enter in read-only mode", "    ld a|", {{Qt::Key_Return}}, "    ld a|", smoReadOnly},

        {"delete", "a|bc", {{Qt::Key_Delete}}, "a|c"},
        {"shift+delete deletes, it does not cut", "a|bc", {{Qt::Key_Delete, Shift}}, "a|c"},
        {"delete joins the next line", "ab|\ncd", {{Qt::Key_Delete}}, "ab|cd"},
        {"delete the selection", "a[bc]d", {{Qt::Key_Delete}}, "a|d"},
        {"delete in read-only mode", "a|bc", {{Qt::Key_Delete}}, "a|bc", smoReadOnly},

        {"backspace deletes the character before the caret", "ab|c", {{Qt::Key_Backspace}}, "a|c"},
        {"backspace at the line end", "abc|", {{Qt::Key_Backspace}}, "ab|"},
        {"backspace at column 0 joins the line above", "ab\n|cd", {{Qt::Key_Backspace}}, "ab|cd"},
        {"backspace deletes the selection", "[ab]c", {{Qt::Key_Backspace}}, "|c"},
        {"backspace at column 0 deletes the selection", "x\n[|ab]c", {{Qt::Key_Backspace}}, "x\n|c"},
        {"backspace joining a line of blanks is undone whole",
         "ab\n|  ",
         {{Qt::Key_Backspace}, {Qt::Key_Z, Ctrl}},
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
         {{Qt::Key_Down, Shift}, {Qt::Key_Up, Shift}, {Qt::Key_Backspace}, {Qt::Key_Backspace}, {Qt::Key_Backspace}},
         "a|\ncd"},
        {"backspace below a collapsed section does nothing",
         "{<-}h\nin\n{>>}end\n|x",
         {{Qt::Key_Backspace}},
         "h\nin\nend\n|x"},
        {"backspace below a collapsed section deletes the selection",
         "{<-}h\nin\n{>>}end\n[|x]y",
         {{Qt::Key_Backspace}},
         "h\nin\nend\n|y"},
        {"backspace in read-only mode", "ab|c", {{Qt::Key_Backspace}}, "ab|c", smoReadOnly},

        {"right at the line end goes into virtual space", "ab|\ncd", {{Qt::Key_Right}}, "ab~|\ncd"},
        {"typing in virtual space pads with blanks", "ab|", {{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_X}}, "ab  x|"},
        {"typing replaces the selection", "a[bc]d", {{Qt::Key_X}}, "ax|d"},
        {"typing in read-only mode", "a|", {{Qt::Key_X}}, "a|", smoReadOnly},
        {"ctrl+letter types nothing", "a|", {{Qt::Key_Q, Ctrl}, {Qt::Key_Q, CtrlShift}}, "a|"},
        {"alt+letter types it", "a|", {{Qt::Key_Q, Alt}}, "aq|"},
        {"keypad digit without ctrl types it", "a|", {{Qt::Key_5, Keypad}}, "a5|"},
        {"escape types nothing", "a|", {{Qt::Key_Escape}}, "a|"},

        {"ctrl+z undoes", "ab|", {{Qt::Key_C}, {Qt::Key_D}, {Qt::Key_Z, Ctrl}}, "abc|"},
        {"ctrl+y redoes what ctrl+z undid",
         "ab|",
         {{Qt::Key_C}, {Qt::Key_D}, {Qt::Key_Z, Ctrl}, {Qt::Key_Z, Ctrl}, {Qt::Key_Y, Ctrl}},
         "abc|"},
        {"ctrl+shift+z redoes too", "ab|", {{Qt::Key_C}, {Qt::Key_Z, Ctrl}, {Qt::Key_Z, CtrlShift}}, "abc|"},
        {"typing after an undo leaves nothing to redo",
         "ab|",
         {{Qt::Key_C}, {Qt::Key_Z, Ctrl}, {Qt::Key_D}, {Qt::Key_Y, Ctrl}},
         "abd|"},
        {"ctrl+z with nothing to undo", "ab|", {{Qt::Key_Z, Ctrl}}, "ab|"},
        {"undo after a redo that waited while a line was trimmed gives the blank back once",
         "a |",
         {{Qt::Key_Home},
          {Qt::Key_Return},
          {Qt::Key_Right},
          {Qt::Key_Delete},
          {Qt::Key_Z, Ctrl},
          {Qt::Key_Up},
          {Qt::Key_Y, Ctrl},
          {Qt::Key_Z, Ctrl},
          {Qt::Key_Z, Ctrl}},
         "|a "},
        {"undo of a copied indentation takes one blank at a time",
         "  a|",
         {{Qt::Key_Return}, {Qt::Key_Z, Ctrl}},
         "  a\n |"},
    };
    // SetOptions replaces the whole set, so a row with no options clears the read-only flag the
    // previous row left behind.
    for (const TCase& c : cases) {
        SetDoc(c.Before);
        Memo->SetOptions(c.Options);
        Press(c.Keys);
        EXPECT_EQ(Doc(), c.After) << c.Name;
    }
}

// Undo is not blocked by read-only mode: the "c" typed before the flag was set is still taken
// back.
TEST_F(Keyboard, UndoWorksInReadOnlyMode)
{
    SetDoc("ab|");
    Press({{Qt::Key_C}});
    Memo->SetOptions(smoReadOnly);
    Press({{Qt::Key_Z, Ctrl}});
    EXPECT_EQ(Doc(), "ab|");
}

TEST_F(Keyboard, CharactersCrossAsCp1251)
{
    SetDoc("|");
    // A Cyrillic letter becomes its CP1251 byte; a character the code page cannot hold is dropped.
    Type(QString::fromUtf8("ж中€"));
    EXPECT_EQ(Memo->Lines()->Get(0), "\xE6\x88");
    // AltGr arrives as Ctrl+Alt and types its character.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_At, Ctrl | Alt, QStringLiteral("@"));
    QApplication::sendEvent(Memo, &press);
    EXPECT_EQ(Memo->Lines()->Get(0), "\xE6\x88@");

    // The platform attaches the control characters of their keys as text: Delete's DEL is no more a
    // character to type than Escape's or Backspace's.
    SetDoc("a|bc");
    // Delete removes "b", Escape does nothing and Backspace removes "a", leaving "|c"; had the DEL
    // or ESC text been typed, it would show up in the document.
    SendKey(QEvent::KeyPress, Qt::Key_Delete, None, QStringLiteral("\x7f"));
    SendKey(QEvent::KeyPress, Qt::Key_Escape, None, QStringLiteral("\x1b"));
    SendKey(QEvent::KeyPress, Qt::Key_Backspace, None, QStringLiteral("\b"));
    EXPECT_EQ(Doc(), "|c");
}

TEST_F(Keyboard, InsertTogglesOverwriteAndTypingStillInserts)
{
    SetDoc("a|bc");
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    // Starting with overwrite off, three presses with none, Shift and Ctrl each flip it and report
    // only ciOptions, so it ends up on.
    for (const Qt::KeyboardModifiers m : {None, Shift, Ctrl}) {
        const bool before = Memo->HasOption(smoOverwrite);
        ClearChanges();
        Key(Qt::Key_Insert, m);
        EXPECT_NE(Memo->HasOption(smoOverwrite), before) << m;
        EXPECT_EQ(Changes, std::vector<TChangedItems>{ciOptions}) << m;
    }
    // Shift+Insert pasted nothing, Ctrl+Insert copied nothing.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clip"));
    ASSERT_TRUE(Memo->HasOption(smoOverwrite));
    // Even with overwrite on, typing "x" before "b" inserts it rather than replacing "b".
    Key(Qt::Key_X);
    EXPECT_EQ(Doc(), "ax|bc");

    Memo->SetOptions(smoReadOnly);
    // In read-only mode Insert toggles nothing: the options stay exactly smoReadOnly.
    Key(Qt::Key_Insert);
    EXPECT_EQ(Memo->Options(), smoReadOnly);
}

// ---- Navigation ---------------------------------------------------------------------------------

// Forty lines "line 0" .. "line 39" in a window of twelve rows (the last one partly visible).
TEST_F(Keyboard, NavigationTable)
{
    struct TCase {
        TPoint Caret;
        int Top; // -1: wherever placing the caret left the view
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* After;
    };
    const TCase cases[] = {
        {{2, 0}, -1, Qt::Key_PageDown, None, "caret 2,11 top 0"},
        {{0, 11}, -1, Qt::Key_PageDown, None, "caret 0,22 top 11"},
        {{0, 35}, 28, Qt::Key_PageDown, None, "caret 0,39 top 28"},
        {{0, 22}, 11, Qt::Key_PageUp, None, "caret 0,11 top 11"},
        {{0, 5}, 0, Qt::Key_PageUp, None, "caret 0,0 top 0"},
        {{3, 15}, 10, Qt::Key_PageUp, Ctrl, "caret 3,10 top 10"},
        {{3, 12}, 10, Qt::Key_PageDown, Ctrl, "caret 3,21 top 10"},
        {{2, 0}, -1, Qt::Key_PageDown, Shift, "caret 2,11 sel 2,0-2,11 top 0"},
        {{2, 35}, 28, Qt::Key_PageDown, Shift, "caret 2,39 sel 2,35-2,39 top 28"},
        {{2, 20}, 10, Qt::Key_PageUp, Shift, "caret 2,9 sel 2,9-2,20 top 9"},
        {{2, 3}, 0, Qt::Key_PageDown, CtrlShift, "caret 2,11 sel 2,3-2,11 top 0"},
        {{2, 15}, 10, Qt::Key_PageUp, CtrlShift, "caret 2,10 sel 2,10-2,15 top 10"},

        {{2, 5}, -1, Qt::Key_End, None, "caret 6,5 top 0"},
        {{2, 5}, -1, Qt::Key_End, Ctrl, "caret 7,39 top 28"},
        {{2, 5}, -1, Qt::Key_End, Shift, "caret 6,5 sel 2,5-6,5 top 0"},
        {{2, 5}, -1, Qt::Key_End, CtrlShift, "caret 7,39 sel 2,5-7,39 top 28"},
        {{4, 5}, -1, Qt::Key_Home, None, "caret 0,5 top 0"},
        {{4, 30}, -1, Qt::Key_Home, Ctrl, "caret 0,0 top 0"},
        {{4, 5}, -1, Qt::Key_Home, Shift, "caret 0,5 sel 0,5-4,5 top 0"},
        {{4, 30}, -1, Qt::Key_Home, CtrlShift, "caret 0,0 sel 0,0-4,30 top 0"},
        {{4, 5}, -1, Qt::Key_Home, Alt, "caret 0,5 top 0"},

        {{0, 5}, -1, Qt::Key_Left, None, "caret 0,5 top 0"},
        {{3, 5}, -1, Qt::Key_Left, Shift, "caret 2,5 sel 2,5-3,5 top 0"},
        {{6, 5}, -1, Qt::Key_Right, None, "caret 7,5 top 0"},
        {{6, 5}, -1, Qt::Key_Right, Shift, "caret 6,5 top 0"},
        {{3, 5}, -1, Qt::Key_Up, None, "caret 3,4 top 0"},
        {{3, 0}, -1, Qt::Key_Up, None, "caret 3,0 top 0"},
        {{3, 5}, -1, Qt::Key_Down, None, "caret 3,6 top 0"},
        {{3, 39}, -1, Qt::Key_Down, None, "caret 3,39 top 28"},
        {{3, 5}, -1, Qt::Key_Up, Shift, "caret 3,4 sel 3,4-3,5 top 0"},
        {{3, 5}, -1, Qt::Key_Down, Shift, "caret 3,6 sel 3,5-3,6 top 0"},
        {{3, 11}, -1, Qt::Key_Down, None, "caret 3,12 top 1"},

        // Ctrl+Down moves the view; the caret follows only when it would leave the first row.
        {{0, 0}, -1, Qt::Key_Down, Ctrl, "caret 0,1 top 1"},
        {{2, 5}, -1, Qt::Key_Down, Ctrl, "caret 2,5 top 1"},
        {{0, 28}, 28, Qt::Key_Down, Ctrl, "caret 0,28 top 28"},
        {{2, 21}, 10, Qt::Key_Up, Ctrl, "caret 2,20 top 9"},
        {{2, 15}, 10, Qt::Key_Up, Ctrl, "caret 2,15 top 9"},
        {{2, 3}, 0, Qt::Key_Up, Ctrl, "caret 2,3 top 0"},
    };
    Load(Numbered(40));
    // Each row resets the view and the selection before placing the caret, and only forces the top
    // afterwards, because placing the caret can scroll the view.
    for (const TCase& c : cases) {
        Memo->SetTopLeft(TPoint{0, 0});
        Memo->Range()->ResetSelection();
        Memo->Range()->SetCaretPos(c.Caret);
        if (c.Top >= 0)
            Memo->SetTopLeft(TPoint{0, c.Top});
        Key(c.Key, c.Modifiers);
        EXPECT_EQ(Where(), c.After) << "key " << c.Key << " mods " << c.Modifiers << " from " << c.Caret.X << ","
                                    << c.Caret.Y << " top " << c.Top;
    }
}

TEST_F(Keyboard, VerticalKeysStepOverCollapsedSections)
{
    const TKeyCase cases[] = {
        {"a\n{<-}hea|d\nin 1\nin 2\n{>>}end\nb", Qt::Key_Down, None, "a\nhead\nin 1\nin 2\nend\nb~~|"},
        {"a\n{<-}head\nin 1\nin 2\n{>>}end\n|b", Qt::Key_Up, None, "a\n|head\nin 1\nin 2\nend\nb"},
        {"a\n{<-}|head\nin 1\nin 2\n{>>}end\nb", Qt::Key_Down, Shift, "a\n[head\nin 1\nin 2\nend\n]b"},
        // Shift+Page keys count document lines, hidden ones included.
        {"|a\n{<-}head\nin 1\nin 2\n{>>}end\nb", Qt::Key_PageDown, Shift, "[a\nhead\nin 1\nin 2\nend\n]b"},
    };
    for (const TKeyCase& c : cases) {
        SetDoc(c.Before);
        Key(c.Key, c.Modifiers);
        EXPECT_EQ(Doc(), c.After) << c.Before;
    }
}

// ---- Word motion --------------------------------------------------------------------------------

TEST_F(Keyboard, WordMotion)
{
    // Ctrl+Right goes to the start of the next token, to the line end after the last one, and from
    // a line end to the first token of the next line past its indentation or onto an empty line.
    // Ctrl+Left goes to the start of the previous token: from before "b" in "ld a,b" to before
    // ",", and from the blanks after "ld" to column 0.
    const TKeyCase cases[] = {
        {"|ld a,b\nnop", Qt::Key_Right, Ctrl, "ld |a,b\nnop"},
        {"ld| a,b\nnop", Qt::Key_Right, Ctrl, "ld |a,b\nnop"},
        {"ld a,|b\nnop", Qt::Key_Right, Ctrl, "ld a,b|\nnop"},
        {"ld a,b|\n  nop", Qt::Key_Right, Ctrl, "ld a,b\n  |nop"},
        {"ld a,b|\n\nnop", Qt::Key_Right, Ctrl, "ld a,b\n|\nnop"},
        {"nop\nld a,b|", Qt::Key_Right, Ctrl, "nop\nld a,b|"},
        {"ld a,b\nnop|", Qt::Key_Left, Ctrl, "ld a,b\n|nop"},
        {"ld a,|b", Qt::Key_Left, Ctrl, "ld a|,b"},
        {"ld a,b  |", Qt::Key_Left, Ctrl, "ld a,|b  "},
        {"ld   |a,b", Qt::Key_Left, Ctrl, "|ld   a,b"},
        {"ld a,b\n|nop", Qt::Key_Left, Ctrl, "ld a,b|\nnop"},
        {"ld a,b\n\n|\nx", Qt::Key_Left, Ctrl, "ld a,b\n|\n\nx"},
        {"|nop\nld", Qt::Key_Left, Ctrl, "|nop\nld"},
        // From the leading blanks: right to the second token, left to the first.
        {"x\n  |  ld a", Qt::Key_Right, Ctrl, "x\n    ld |a"},
        {"x\n  |  ld a", Qt::Key_Left, Ctrl, "x\n    |ld a"},
        // From the blanks right after the first token, left goes to the end of the line above.
        {"x y\n  ld | a", Qt::Key_Left, Ctrl, "x y|\n  ld  a"},
        // Word motion hops over a collapsed section.
        {"a|\n{<-}h\nin\n{>>}e\nb", Qt::Key_Right, Ctrl, "a\n|h\nin\ne\nb"},
        {"a\n{<-}h\nin\n{>>}e\n|b", Qt::Key_Left, Ctrl, "a\nh|\nin\ne\nb"},
        // With Shift the selection is extended to the same places.
        {"|ld a,b", Qt::Key_Right, CtrlShift, "[ld ]a,b"},
        {"ld a,b\n  n|op", Qt::Key_Left, CtrlShift, "ld a,b\n  [|n]op"},
        {"ld a,b\n|nop", Qt::Key_Left, CtrlShift, "ld a,b[|\n]nop"},
        {"ld a,b|\n  nop", Qt::Key_Right, CtrlShift, "ld a,b[\n  ]nop"},
    };
    for (const TKeyCase& c : cases) {
        SetDoc(c.Before);
        Key(c.Key, c.Modifiers);
        EXPECT_EQ(Doc(), c.After) << c.Before << " " << (c.Key == Qt::Key_Left ? "left" : "right") << " "
                                  << c.Modifiers;
    }
}

TEST_F(Keyboard, TokenIndexAt)
{
    // Tokens: "ld" at 2..3, "a" at 5, "," at 6, "b" at 7; the other columns are blanks or lie past
    // the end.
    SetDoc("  ld a,b");
    constexpr auto inside = TLXTokenPlace::Inside;
    constexpr auto before = TLXTokenPlace::Before;
    const TLXTokenHit after{TLXTokenPlace::After, 0};
    // Tokens: "ld" 2..3, "a" 5, "," 6, "b" 7.
    const TLXTokenHit expected[] = {{before, 0}, {before, 0}, {inside, 0}, {inside, 0}, {before, 1},
                                    {inside, 1}, {inside, 2}, {inside, 3}, after,       after};
    for (int col = 0; col < 10; ++col)
        EXPECT_EQ(Memo->TokenIndexAt(col, 0), expected[col]) << col;
    // Lines that do not exist, below or above the document, give the same after result as columns
    // past the end.
    EXPECT_EQ(Memo->TokenIndexAt(0, 1), after);
    EXPECT_EQ(Memo->TokenIndexAt(0, -1), after);
}

// ---- Bookmarks, sections, clipboard -------------------------------------------------------------

TEST_F(Keyboard, Bookmarks)
{
    Load(Numbered(40));
    // The modified flag is cleared here so the final check proves that no digit was typed by any
    // bookmark key.
    Memo->Lines()->SetModified(false);
    TLXBookmarkManager& marks = *Memo->Bookmarks();
    TLXSynMemoRange& r = *Memo->Range();

    r.SetCaretPos(TPoint{3, 20});
    Key(Qt::Key_5, CtrlShift);
    EXPECT_EQ(marks.GetBookmarkLine(5), 20);
    // The US layout gives the shifted symbol for Shift+5; it is still digit 5.
    r.SetCaretPos(TPoint{0, 25});
    Key(Qt::Key_Percent, CtrlShift);
    EXPECT_EQ(marks.GetBookmarkLine(5), 25);

    r.SetCaretPos(TPoint{2, 0});
    Key(Qt::Key_5, Ctrl);
    EXPECT_EQ(Where(), "caret 0,25 top 23");

    // Pressed again on its line, the bookmark goes; jumping to it then does nothing.
    Key(Qt::Key_5, CtrlShift);
    // Toggled again on its own line the bookmark is removed, and GetBookmarkLine then gives -1.
    EXPECT_EQ(marks.GetBookmarkLine(5), -1);
    r.SetCaretPos(TPoint{1, 2});
    Key(Qt::Key_5, Ctrl);
    EXPECT_EQ(Where(), "caret 1,2 top 2");
    Key(Qt::Key_7, Ctrl);
    EXPECT_EQ(Where(), "caret 1,2 top 2");

    // Keypad digits work the same.
    r.SetCaretPos(TPoint{0, 30});
    Key(Qt::Key_2, CtrlShift | Keypad);
    EXPECT_EQ(marks.GetBookmarkLine(2), 30);
    r.SetCaretPos(TPoint{0, 0});
    Key(Qt::Key_2, Ctrl | Keypad);
    EXPECT_EQ(Where(), "caret 0,30 top 28");
    // No digit was typed anywhere.
    EXPECT_FALSE(Memo->Lines()->Modified());
}

TEST_F(Keyboard, BookmarkJumpOpensTheSection)
{
    SetDoc("a\n{<-}h\nin\n{>>}e\nb");
    Memo->Bookmarks()->ToggleBookmark(1, 2);
    Key(Qt::Key_1, Ctrl);
    EXPECT_EQ(Tree(), "1..3");
    EXPECT_EQ(Where(), "caret 0,2 top 0");
}

TEST_F(Keyboard, SectionKeys)
{
    struct TCase {
        const char* Name;
        const char* Before;
        std::initializer_list<TStroke> Keys;
        const char* Tree;
        const char* After;
        TLXSynMemoOptions Options = 0;
    };
    const TCase cases[] = {
        {"f5 on one line adds a line and makes a section", "a\nb|c\nd", {{Qt::Key_F5}}, "1..2", "a\n|bc\n\nd"},
        {"f5 on a selection of lines", "a\n[b\nc]\nd", {{Qt::Key_F5}}, "1..2", "a\nb\n|c\nd"},
        {"f5 in read-only mode", "a\nb|c\nd", {{Qt::Key_F5}}, "1..2", "a\n|bc\n\nd", smoReadOnly},
        {"ctrl+keypad minus collapses from inside",
         "{<+}h\nb|c\n{>>}d",
         {{Qt::Key_Minus, Ctrl | Keypad}},
         "-0..2",
         "|h\nbc\nd"},
        {"ctrl+keypad plus expands", "{<-}|h\nbc\n{>>}d", {{Qt::Key_Plus, Ctrl | Keypad}}, "0..2", "|h\nbc\nd"},
        {"ctrl+shift+keypad minus collapses the inner sections",
         "{<+}|a\n{<+}b\n{>>}c\n{<+}d\n{>>}e\n{>>}f",
         {{Qt::Key_Minus, CtrlShift | Keypad}},
         "0..5 -1..2 -3..4",
         "|a\nb\nc\nd\ne\nf"},
        {"ctrl+shift+keypad plus expands them all",
         "{<-}|a\n{<-}b\n{>>}c\n{>>}f",
         {{Qt::Key_Plus, CtrlShift | Keypad}},
         "0..3 1..2",
         "|a\nb\nc\nf"},
        {"the main keyboard's minus is no section key",
         "{<+}h\nb|c\n{>>}d",
         {{Qt::Key_Minus, Ctrl}},
         "0..2",
         "h\nb|c\nd"},
        {"f6 removes the innermost section", "{<+}a\n{<+}b|\n{>>}c\n{>>}d", {{Qt::Key_F6}}, "0..3", "a\nb|\nc\nd"},
        {"ctrl+f6 removes the nested ones too", "{<+}a|\n{<+}b\n{>>}c\n{>>}d", {{Qt::Key_F6, Ctrl}}, "", "a|\nb\nc\nd"},
        {"ctrl+shift+down jumps to the next section",
         "|x\n{<+}a\n{>>}b\n{<+}c\n{>>}d",
         {{Qt::Key_Down, CtrlShift}, {Qt::Key_Down, CtrlShift}},
         "1..2 3..4",
         "x\na\nb\n|c\nd"},
        {"ctrl+shift+up jumps back",
         "x\n{<+}a\n{>>}b\n{<+}c\n{>>}d|",
         {{Qt::Key_Up, CtrlShift}},
         "1..2 3..4",
         "x\n|a\nb\nc\nd"},
    };
    for (const TCase& c : cases) {
        SetDoc(c.Before);
        Memo->SetOptions(c.Options);
        Press(c.Keys);
        // The section tree is checked on its own, since the After notation shows no section marks.
        EXPECT_EQ(Tree(), c.Tree) << c.Name;
        EXPECT_EQ(Doc(), c.After) << c.Name;
    }
}

TEST_F(Keyboard, ClipboardKeys)
{
    QClipboard& clipboard = *QApplication::clipboard();
    SetDoc("a[bc]d");
    clipboard.setText(QStringLiteral("old"));
    // Ctrl+Shift+C copies the selection exactly as Ctrl+C does.
    Key(Qt::Key_C, CtrlShift);
    EXPECT_EQ(clipboard.text(), QStringLiteral("bc"));
    clipboard.setText(QStringLiteral("old"));
    Key(Qt::Key_C, Ctrl);
    EXPECT_EQ(clipboard.text(), QStringLiteral("bc"));

    // With Shift, V and X are no commands.
    Key(Qt::Key_X, CtrlShift);
    Key(Qt::Key_V, CtrlShift);
    EXPECT_EQ(Doc(), "a[bc]d");
    Key(Qt::Key_X, Ctrl);
    // Ctrl+X cuts "bc" into the clipboard, so each of the two pastes inserts "bc" and leaves the
    // caret after it.
    EXPECT_EQ(Doc(), "a|d");
    Key(Qt::Key_V, Ctrl);
    Key(Qt::Key_V, Ctrl);
    EXPECT_EQ(Doc(), "abcbc|d");

    // Read-only: copying works, cutting and pasting do not.
    SetDoc("[ab]c");
    Memo->SetOptions(smoReadOnly);
    clipboard.setText(QStringLiteral("old"));
    // In read-only mode cut and paste change neither the document nor the clipboard, while the
    // copy at the end still replaces "old".
    Key(Qt::Key_X, Ctrl);
    Key(Qt::Key_V, Ctrl);
    EXPECT_EQ(Doc(), "[ab]c");
    EXPECT_EQ(clipboard.text(), QStringLiteral("old"));
    Key(Qt::Key_C, Ctrl);
    EXPECT_EQ(clipboard.text(), QStringLiteral("ab"));
}

// ---- Word information mode ----------------------------------------------------------------------

TEST_F(Keyboard, WordInformationMode)
{
    struct TReport {
        int X, Y, WordIndex, Row;
        bool Showing;
    };
    std::vector<TReport> reports;
    // Each notification is recorded, after checking that it comes from the control under test.
    Memo->OnWordInfo = [&](TLXCustomSyntaxMemo* sender, int x, int y, int word, int row, bool showing) {
        EXPECT_EQ(sender, Memo);
        reports.push_back({x, y, word, row, showing});
    };
    SetDoc("ld a,b|");

    // The toolkit counts the modifier key itself among the modifiers of its own press.
    SendKey(QEvent::KeyPress, Qt::Key_Control, None);
    // Ctrl alone turns the mode on, shows hints and switches to the pointing-hand cursor;
    // HoverWord stays at -1,-1 and no report is sent when the mode starts.
    EXPECT_TRUE(Memo->WordInfoMode());
    EXPECT_TRUE(Memo->ShowHints());
    EXPECT_EQ(Memo->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Memo->HoverWord(), (TPoint{-1, -1}));
    EXPECT_TRUE(reports.empty());
    // Holding the key repeats the press; the mode stays on.
    SendKey(QEvent::KeyPress, Qt::Key_Control, Ctrl, QString(), true);
    SendKey(QEvent::KeyRelease, Qt::Key_Control, Ctrl, QString(), true);
    EXPECT_TRUE(Memo->WordInfoMode());
    EXPECT_TRUE(reports.empty());

    // Releasing any key, here Shift, ends the mode.
    SendKey(QEvent::KeyRelease, Qt::Key_Shift, CtrlShift);
    EXPECT_FALSE(Memo->WordInfoMode());
    EXPECT_FALSE(Memo->ShowHints());
    EXPECT_EQ(Memo->cursor().shape(), Qt::IBeamCursor);
    // Leaving the mode sends one report with zero coordinates, word and row -1, and Showing false.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].X, 0);
    EXPECT_EQ(reports[0].Y, 0);
    EXPECT_EQ(reports[0].WordIndex, -1);
    EXPECT_EQ(reports[0].Row, -1);
    EXPECT_FALSE(reports[0].Showing);

    // Ctrl pressed while Shift is held is no Ctrl alone.
    SendKey(QEvent::KeyPress, Qt::Key_Shift, None);
    SendKey(QEvent::KeyPress, Qt::Key_Control, Shift);
    // The mode only begins when Ctrl is pressed without other modifiers, so Ctrl pressed while
    // Shift is held does not start it.
    EXPECT_FALSE(Memo->WordInfoMode());
    SendKey(QEvent::KeyRelease, Qt::Key_Control, CtrlShift);
    SendKey(QEvent::KeyRelease, Qt::Key_Shift, Shift);

    // Ctrl as part of a shortcut: the mode begins with Ctrl and ends with the shortcut's key.
    reports.clear();
    SendKey(QEvent::KeyPress, Qt::Key_Control, None);
    SendKey(QEvent::KeyPress, Qt::Key_Left, Ctrl);
    EXPECT_TRUE(Memo->WordInfoMode());
    SendKey(QEvent::KeyRelease, Qt::Key_Left, Ctrl);
    EXPECT_FALSE(Memo->WordInfoMode());
    SendKey(QEvent::KeyRelease, Qt::Key_Control, Ctrl);
    // Two reports arrive during this sequence, and the shortcut still acts: Ctrl+Left moved the
    // caret from the line end to before "b".
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(Doc(), "ld a,|b");
}

} // namespace
