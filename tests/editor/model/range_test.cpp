// Tests of the caret, the selection, the editing primitive and undo, in caret notation
// ('|' caret, '[' ']' selection, '~' virtual space, lines separated by '\n').
#include <gtest/gtest.h>

#include <functional>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "model_checks.h"
#include "test_host.h"

namespace {

// One table row: the document in caret notation before the edit, the edit applied to the host's
// range, and the expected document afterwards.
struct TEditCase {
    const char* Name;
    std::string Before;
    std::function<void(TLXSynMemoRange&)> Edit;
    std::string After;
    // The section tree right after the edit (TreeShape), for cases about sections; empty: not checked.
    std::string TreeAfter = {};
};

// Each case runs on a fresh host. After checking the result, the case undoes every recorded step
// and expects the original text and tree back. Caret and selection are not compared after the
// undo.
void RunCases(const std::vector<TEditCase>& cases)
{
    for (const TEditCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestHost host;
        host.SetDoc(c.Before);
        const std::string original = host.PlainText();
        const std::string tree = TreeShape(host);
        c.Edit(*host.Range());
        EXPECT_EQ(host.Doc(), c.After);
        // An empty TreeAfter skips the tree comparison, as in most rows.
        if (!c.TreeAfter.empty()) {
            EXPECT_EQ(TreeShape(host), c.TreeAfter);
        }
        // Every case undoes back to the text and sections it started from.
        while (host.Range()->CanUndo())
            host.Range()->Undo();
        EXPECT_EQ(host.PlainText(), original) << "after undo";
        EXPECT_EQ(TreeShape(host), tree) << "after undo";
        EXPECT_EQ(CheckSectionTree(host), "") << "after undo";
    }
}

} // namespace

TEST(RangeEdit, ReplaceSelectionTable)
{
    // The text is captured by value, so each edit the helper returns keeps its own string.
    auto type = [](std::string t) { return [t](TLXSynMemoRange& r) { r.ReplaceSelection(t); }; };
    // In the virtual-space row the caret stands at column 8 of a two-character line, so six blanks
    // are padded in front of the x.
    RunCases({
        {"type into a line", "ld a|b", type("x"), "ld ax|b"},
        {"type in virtual space pads with blanks", "ab~~~~~~|", type("x"), "ab      x|"},
        {"replace a selection", "ld [ab]c", type("x"), "ld x|c"},
        {"line break splits", "ab|cd", type("\r\n"), "ab\n|cd"},
        {"lone CR and LF break too", "|x", type("1\r2\n3"), "1\n2\n3|x"},
        {"delete across lines", "a[b\nc\nd]e", type(""), "a|e"},
        {"three lines over two", "[a\nb]", type("1\r\n2\r\n3"), "1\n2\n3|"},
        {"a NUL is a character", "|x", type(std::string("ab\0cd", 5)), std::string("ab\0cd|x", 7)},
        {"replacing text that holds a NUL", std::string("a[b\0c]d", 7), type("X"), "aX|d"},
        {"selection starting in virtual space", "ab~~[~\nc]d", type(""), "ab|d"},
        {"more lines over a selection from virtual space on an empty section header go after it", "{<+}~~[~\na]\n{>>}b",
         type("1\r\n2\r\n3"), "1\n2\n3|\nb", "0:-1..4 1:0..3 "},
    });
}

TEST(RangeEdit, DeleteForwardTable)
{
    // Deletes the selection when there is one, otherwise the single character after the caret, or
    // the line break at a line end.
    auto del = [](TLXSynMemoRange& r) { r.DeleteForward(); };
    RunCases({
        {"one character", "a|bc", del, "a|c"},
        {"at the end joins the next line", "ab|\ncd", del, "ab|cd"},
        {"in virtual space joins without padding", "ab~~|\ncd", del, "ab|cd"},
        {"at the end of the last line nothing", "ab\ncd|", del, "ab\ncd|"},
        {"a selection", "[ab]c", del, "|c"},
    });
}

TEST(RangeEdit, InsertingAtColumnZeroKeepsTheLineAndItsSection)
{
    TTestHost host;
    LoadText(host, "0\r\n1\r\n2\r\n3\r\n4\r\n{<+}5\r\n{>>}6\r\n");
    host.Range()->SetCaretPos({0, 5});
    host.Range()->ReplaceSelection("\r\n");
    EXPECT_EQ(host.Lines()->Get(5), "");
    EXPECT_EQ(host.Lines()->Get(6), "5");
    EXPECT_EQ(TreeShape(host), "0:-1..8 1:6..7 ");
}

TEST(RangeCaret, CaretMovesTable)
{
    RunCases({
        {"beyond the last line appends an empty line", "ab|",
         [](auto& r) {
             // Row 5 lies far past the only line, yet the expected text gains a single empty line.
             // The caret keeps column 1 there in virtual space.
             r.SetCaretPos({1, 5});
         },
         "ab\n~|"},
        {"beyond a last line that ends in blanks", "ab  |",
         [](auto& r) {
             r.SetCaretPos({0, 3});
         },
         "ab\n|"},
        {"onto an empty last line adds none", "ab|\n",
         [](auto& r) {
             r.SetCaretPos({0, 9});
         },
         "ab\n|"},
        {"negative column clamps", "a|b", [](auto& r) { r.SetCaretCoord(TLXCoord::X, -3); }, "|ab"},
        {"leaving a line trims its trailing blanks", "ab|\ncd",
         [](auto& r) {
             r.ReplaceSelection(" \t");
             r.SetCaretCoord(TLXCoord::Y, 1);
         },
         "ab\ncd~~|"},
        {"shift+right at the end stays", "a|", [](auto& r) { r.ExtendSelection(1, false, false); }, "a|"},
        {"shift+right in virtual space pulls back", "a~~|", [](auto& r) { r.ExtendSelection(1, false, false); },
         "a[|~~]"},
        {"selection then up one line", "ab\ncdefg\nxy",
         [](auto& r) {
             // The anchor stays at (5,1). Shift+Down goes to row 2, three steps left reach column
             // 2, and Shift+Up returns to row 1. The result is a selection from column 2 to 5 with
             // the caret at its start.
             r.SetCaretPos({5, 1});
             r.ExtendSelection(1, true, false);
             r.ExtendSelection(-3, false, false);
             r.ExtendSelection(-1, true, false);
         },
         "ab\ncd[|efg]\nxy"},
        {"reset keeps the caret", "a[bc]", [](auto& r) { r.ResetSelection(); }, "abc|"},
    });
}

// Trimming on leaving a line is expected to neither set the modified flag nor record an undo step.
TEST(RangeCaret, TrimmingIsNotAnEdit)
{
    TTestHost host;
    host.SetDoc("ab  |\ncd");
    host.Range()->SetCaretCoord(TLXCoord::Y, 1);
    EXPECT_EQ(host.Lines()->Get(0), "ab");
    EXPECT_FALSE(host.Lines()->Modified());
    EXPECT_FALSE(host.Range()->CanUndo());
}

TEST(RangeSelect, SelectionShortcutsTable)
{
    // The SelectRange rows agree with a 1-based start and a length in which a line break counts as
    // two characters. For example, (3,4) covers c, the CR-LF pair and d, and (2,3) ends on the CR
    // and so stops at the line end.
    RunCases({
        {"range 1,3", "|abcdef\nx", [](auto& r) { r.SelectRange(1, 3); }, "[abc]def\nx"},
        {"range over a line break", "|abc\ndef", [](auto& r) { r.SelectRange(3, 4); }, "ab[c\nd]ef"},
        {"range ending in a line break ends at the line end", "|abc\ndef", [](auto& r) { r.SelectRange(2, 3); },
         "a[bc]\ndef"},
        {"line at column 1", "ab\nc|de\nf",
         [](auto& r) {
             r.SetCaretPos({1, 1}), r.SelectLine();
         },
         "ab\n[cde]\nf"},
        {"line at column 0 of a later line", "ab\n|cde\nf", [](auto& r) { r.SelectLine(); }, "ab~[\ncde]\nf"},
        {"line at column 0 of line 0", "|ab\nc", [](auto& r) { r.SelectLine(); }, "[ab]\nc"},
        {"all", "a|b\ncd", [](auto& r) { r.SelectAll(); }, "[ab\ncd]"},
        {"to start", "ab\nc|d", [](auto& r) { r.SelectToStart(); }, "[ab\nc]d"},
        {"range past the end extends nothing", "|ab", [](auto& r) { r.SelectRange(2, 50); }, "a|b"},
    });
    // The selected text is expected to join lines with CR-LF.
    TTestHost host;
    host.SetDoc("a[bc\nde\nf]g");
    EXPECT_EQ(host.Range()->GetSelText(), "bc\r\nde\r\nf");
}

// Each ReplaceSelection is its own step. An Undo with an empty stack is expected to leave the
// document as it is.
TEST(RangeUndo, UndoTakesBackEditsOneByOne)
{
    TTestHost host;
    host.SetDoc("x|");
    for (const char* c : {"a", "b", "c"})
        host.Range()->ReplaceSelection(c);
    EXPECT_EQ(host.Doc(), "xabc|");
    host.Range()->Undo();
    host.Range()->Undo();
    EXPECT_EQ(host.Doc(), "xa|");
    host.Range()->Undo();
    EXPECT_EQ(host.Doc(), "x|");
    EXPECT_FALSE(host.Range()->CanUndo());
    host.Range()->Undo();
    EXPECT_EQ(host.Doc(), "x|");
}

TEST(RangeUndo, PasteOverASelectionAndUndo)
{
    TTestHost host;
    host.SetDoc("a[b\nc]d\ne");
    host.Range()->ReplaceSelection("1\r\n2\r\n3");
    EXPECT_EQ(host.Doc(), "a1\n2\n3|d\ne");
    // Undo selects again what the paste replaced.
    host.Range()->Undo();
    EXPECT_EQ(host.Doc(), "a[b\nc]d\ne");
}

TEST(RangeUndo, UndoRestoresTheSectionTreeAndKeepsModified)
{
    TTestHost host;
    LoadText(host, "0\r\n{<+}1\r\n2\r\n{>>}3\r\n4\r\n");
    host.Range()->SetCaretPos({1, 1});
    host.Range()->SetSelection({1, 1}, {0, 2}, true);
    host.Range()->ReplaceSelection(""); // joins the section's first line: the section goes
    EXPECT_EQ(TreeShape(host), "0:-1..4 ");
    // The modified flag is cleared between the edit and the undo, and the undo is expected to
    // leave it cleared.
    host.Lines()->SetModified(false);
    host.Range()->Undo();
    EXPECT_EQ(TreeShape(host), "0:-1..5 1:1..3 ");
    EXPECT_EQ(host.PlainText(), "0\n1\n2\n3\n4");
    EXPECT_FALSE(host.Lines()->Modified());
    EXPECT_EQ(CheckSectionTree(host), "");
    EXPECT_EQ(CheckLayout(host), "");
    EXPECT_EQ(CheckTokens(host), "");
}

// The deletion starts at virtual column 4 of "ab". Undo must bring back the plain break, without
// the two virtual blanks.
TEST(RangeUndo, UndoOfADeletionInVirtualSpaceRestoresTheText)
{
    TTestHost host;
    host.SetDoc("ab~~|\ncd");
    host.Range()->DeleteForward();
    EXPECT_EQ(host.Doc(), "ab|cd");
    host.Range()->Undo();
    EXPECT_EQ(host.PlainText(), "ab\ncd");
}

// Of the 101 steps only the newest 100 are expected to stay, so undoing all of them leaves the
// first x in place.
TEST(RangeUndo, StackKeepsTheNewestHundred)
{
    TTestHost host;
    host.SetDoc("|");
    for (int i = 0; i < 101; ++i)
        host.Range()->ReplaceSelection("x");
    EXPECT_EQ(host.Range()->UndoItems().size(), 100u);
    while (host.Range()->CanUndo())
        host.Range()->Undo();
    EXPECT_EQ(host.Doc(), "x|");
    // Dropping the oldest item must also release its hold on a section tree.
    EXPECT_EQ(CheckReferenceCounts(host), "");
}

TEST(RangeUndo, LoadingEmptiesTheStack)
{
    TTestHost host;
    host.SetDoc("a|");
    host.Range()->ReplaceSelection("b");
    ASSERT_TRUE(host.Range()->CanUndo());
    LoadText(host, "new\r\n");
    EXPECT_FALSE(host.Range()->CanUndo());
}

TEST(RangeUndo, UndoReplaysAtTheSelectionStartWhereverTheCaretStands)
{
    // The line of the deleted text lost its trailing blanks when the caret left it; undo pads that line,
    // not the caret's, before it puts the text back.
    TTestHost host;
    host.SetDoc("ab  [cd]\n123456789");
    host.Range()->ReplaceSelection("");
    host.Range()->SetCaretPos({5, 1});
    ASSERT_EQ(host.Lines()->Get(0), "ab");
    host.Range()->Undo();
    EXPECT_EQ(host.PlainText(), "ab  cd\n123456789");
}

TEST(RangeUndo, UndoPutsBackTheBlanksTrimmedAfterEachStep)
{
    auto text = [](TLXSynMemoRange& r, std::string t) { r.ReplaceSelection(t); };
    RunCases({
        // Enter before the comment trims the blank before it; the indentation copied after Enter is a
        // step of its own.
        {"enter before a comment, then indentation", "\tld a, b |; comment",
         [&](auto& r) {
             text(r, "\r\n");
             text(r, "\t");
         },
         "\tld a, b\n\t|; comment"},
        {"enter after the indentation", "\t\t|ld a,1", [&](auto& r) { text(r, "\r\n"); }, "\n|ld a,1"},
        {"typed over a selection, then enter in the blank", "ab [cd]",
         [&](auto& r) {
             // "Q" replaces "cd" to give "ab Q". The caret then moves between the blank and the Q,
             // and Enter trims the blank from the first line.
             text(r, "Q");
             r.SetCaretCoord(TLXCoord::X, 3);
             text(r, "\r\n");
         },
         "ab\n|Q"},
        // The line left behind is the one that held the caret, not the line that takes its old index.
        {"deleting lines from above a line that ends in blanks", "|a\nb\nc\nd\ne\nf\ng  \nh",
         [](auto& r) {
             for (int i = 0; i < 3; ++i)
                 r.ExtendSelection(1, true, true);
             r.DeleteForward();
         },
         "|d\ne\nf\ng  \nh"},
    });
}

TEST(RangeUndo, AStepUndoneTakesBackTheTrimItCaused)
{
    // The trimmed blank belongs to the Enter step: undoing the step brings both back, and the text before
    // the step is all there is to undo to.
    TTestHost host;
    host.SetDoc("\t\t|ld a,1");
    host.Range()->ReplaceSelection("\r\n");
    host.Range()->Undo();
    // Only the Enter step was recorded, so one undo restores the caret notation exactly and leaves
    // nothing else to undo.
    EXPECT_EQ(host.Doc(), "\t\t|ld a,1");
    EXPECT_FALSE(host.Range()->CanUndo());
    EXPECT_EQ(CheckTokens(host), "");
}

TEST(RangeUndo, StepsOnADocumentWithoutLinesUndoToNoLines)
{
    // An edit gives an empty document its first line, and a section command on it records a step; undo
    // of either leaves no line behind and a tree that spans the document.
    for (int command = 0; command < 3; ++command) {
        SCOPED_TRACE(command);
        TTestHost host;
        LoadText(host, "");
        ASSERT_EQ(host.Lines()->Count(), 0);
        TLXSynMemoRange& r = *host.Range();
        if (command == 0)
            r.ReplaceSelection("x");
        else if (command == 1)
            r.RemoveSectionAtCaret(false);
        else
            r.CreateSectionFromSelection();
        while (r.CanUndo())
            r.Undo();
        EXPECT_EQ(host.Lines()->Count(), 0);
        EXPECT_EQ(CheckSectionTree(host), "");
        // Lines typed afterwards and a section among them stay in step with the tree.
        r.ReplaceSelection("1\r\n2\r\n3\r\n4");
        r.SetCaretPos({0, 2});
        r.CreateSectionFromSelection();
        r.SetCaretPos({0, 1});
        r.ReplaceSelection("new\r\n");
        EXPECT_EQ(CheckSectionTree(host), "");
        EXPECT_EQ(TreeShape(host), "0:-1..6 1:3..4 ");
    }
}

TEST(RangeCaret, MovesKeepTheCaretAtAnEndOfTheSelectionTable)
{
    RunCases({
        // A refused F5 (the start line opens a section) sends the caret to column 0 of the start line;
        // the selection goes, so that extending afterwards moves the caret's own end.
        {"refused F5, then select to the end and back to the start", "{<+}0[\n1\n{>>}2\n3]",
         [](auto& r) {
             r.CreateSectionFromSelection();
             r.ExtendSelection(3 - r.CaretPos().Y, true, false);
             r.ExtendSelection(1 - r.CaretPos().X, false, false);
             r.ExtendSelection(-r.CaretPos().Y, true, false);
             r.ExtendSelection(-r.CaretPos().X, false, false);
             r.DeleteForward();
         },
         "|\n1\n2\n3"},
        {"jump to a section", "[0\n1]\n{<+}2\n{>>}3", [](auto& r) { r.JumpToSection(true); }, "0\n1\n|2\n3"},
        {"collapse from an inner line", "{<+}0\n[1\n2]\n{>>}3", [](auto& r) { r.CollapseSectionAtCaret(false); },
         "|0\n1\n2\n3"},
        // Shift+Down and Shift+Up in virtual space leave an empty open selection; a caret step must not
        // leave it behind, or the next deletion works where the caret no longer is.
        {"caret step after an empty open selection", "ab~~~|\ncd",
         [](auto& r) {
             r.ExtendSelection(1, true, true);
             r.ExtendSelection(-1, true, true);
             r.SetCaretCoord(TLXCoord::X, 1);
             r.DeleteForward();
         },
         "a|\ncd"},
    });
}

// Each row is undone step by step, redone the same number of times, compared with the state after
// the edit, and then undone again. The After field is left empty and is not used here.
TEST(RangeRedo, RedoBringsBackTextCaretAndSectionsTable)
{
    auto type = [](std::string t) { return [t](TLXSynMemoRange& r) { r.ReplaceSelection(t); }; };
    const std::vector<TEditCase> cases = {
        {"typing", "ld a|b", type("x"), ""},
        {"typing in virtual space", "ab~~~|\ncd", type("x"), ""},
        {"paste over a selection", "a[b\nc]d\ne", type("1\r\n2\r\n3"), ""},
        {"Enter with indentation", "    ld a|,b", type("\r\n    "), ""},
        {"two steps", "|ab",
         [](TLXSynMemoRange& r) {
             r.ReplaceSelection("x");
             r.ReplaceSelection("\r\n");
         },
         ""},
        {"F5 on selected lines", "a\n[b\nc]\nd", [](TLXSynMemoRange& r) { r.CreateSectionFromSelection(); }, ""},
        {"F5 on the last line", "a\nb|", [](TLXSynMemoRange& r) { r.CreateSectionFromSelection(); }, ""},
        {"F6", "{<+}a\nb|\n{>>}c", [](TLXSynMemoRange& r) { r.RemoveSectionAtCaret(false); }, ""},
        {"an edit of a folded section's header", "x\n{<-}a|\nb\n{>>}c\ny", type("z"), ""},
        {"the caret past the last line", "ab  |",
         [](TLXSynMemoRange& r) {
             // Moving below the last line appends a line. The row requires this to record at least
             // one undo step.
             r.SetCaretPos({0, 1});
         },
         ""},
    };
    for (const TEditCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestHost host;
        host.SetDoc(c.Before);
        TLXSynMemoRange& r = *host.Range();
        const std::string original = host.PlainText();
        const std::string originalTree = TreeShape(host);
        c.Edit(r);
        const std::string after = host.Doc();
        const std::string tree = TreeShape(host);
        // The number of redos matches the number of undos, so every undone step must come back.
        const std::size_t steps = r.UndoItems().size();
        ASSERT_GT(steps, 0u);
        for (std::size_t k = 0; k < steps; ++k)
            r.Undo();
        EXPECT_EQ(host.PlainText(), original);
        EXPECT_EQ(TreeShape(host), originalTree);
        EXPECT_TRUE(r.CanRedo());
        for (std::size_t k = 0; k < steps; ++k)
            r.Redo();
        EXPECT_EQ(host.Doc(), after);
        EXPECT_EQ(TreeShape(host), tree);
        EXPECT_EQ(CheckSectionTree(host), "");
        EXPECT_EQ(CheckReferenceCounts(host), "");
        EXPECT_FALSE(r.CanRedo());
        EXPECT_EQ(r.UndoItems().size(), steps);
        // And the redone steps undo again.
        while (r.CanUndo())
            r.Undo();
        EXPECT_EQ(host.PlainText(), original);
        EXPECT_EQ(TreeShape(host), originalTree);
    }
}

TEST(RangeRedo, ANewStepEmptiesTheRedoList)
{
    TTestHost host;
    host.SetDoc("ab|");
    TLXSynMemoRange& r = *host.Range();
    r.ReplaceSelection("x");
    r.ReplaceSelection("y");
    r.Undo();
    ASSERT_TRUE(r.CanRedo());
    // A new step after an undo drops the pending redo, so "y" is lost for good.
    r.ReplaceSelection("z");
    EXPECT_FALSE(r.CanRedo());
    EXPECT_EQ(host.Doc(), "abxz|");
    // The undo limit holds for both lists together: undone steps still count until they are dropped.
    for (int i = 0; i < 150; ++i)
        r.ReplaceSelection("q");
    for (int i = 0; i < 30; ++i)
        r.Undo();
    EXPECT_EQ(static_cast<int>(r.UndoItems().size() + r.RedoItems().size()), r.UndoLimit());
}
