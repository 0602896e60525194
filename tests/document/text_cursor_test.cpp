// Tests of the caret, the selection, the editing primitive and undo, in caret notation
// ('|' caret, '[' ']' selection, '~' virtual space, lines separated by '\n').
#include <gtest/gtest.h>

#include <functional>

#include "document/line_store.h"
#include "document/model_checks.h"
#include "document/sections/section_tree.h"
#include "document/test_host.h"
#include "document/text_cursor.h"

namespace kavro::document {

namespace {

// One row of an edit table: a document in caret notation, an edit applied to the host's cursor,
// and the caret notation expected afterwards.
struct EditCase {
    const char* name;
    std::string before;
    std::function<void(TextCursor&)> edit;
    std::string after;
    // The section tree right after the edit (treeShape), for cases about sections; empty: not checked.
    std::string treeAfter = {};
};

// Each case gets a fresh host. The text and tree shape are taken before the edit, the result is
// compared after it, and then every undo step is taken to show the case returns to where it began.
void runCases(const std::vector<EditCase>& cases)
{
    for (const EditCase& c : cases) {
        // Labels any failure below with the case name, since all cases share one test.
        SCOPED_TRACE(c.name);
        TestHost host;
        host.setDoc(c.before);
        // Only the plain text is kept for the undo check, so where the caret and selection end up
        // after undo is not compared here.
        const std::string original = host.plainText();
        const std::string tree = treeShape(host);
        c.edit(*host.cursor());
        EXPECT_EQ(host.doc(), c.after);
        if (!c.treeAfter.empty()) {
            EXPECT_EQ(treeShape(host), c.treeAfter);
        }
        // Every case undoes back to the text and sections it started from.
        while (host.undoStack()->canUndo())
            host.undoStack()->undo();
        EXPECT_EQ(host.plainText(), original) << "after undo";
        EXPECT_EQ(treeShape(host), tree) << "after undo";
        // An empty report from checkSectionTree means it found no inconsistency in the tree.
        EXPECT_EQ(checkSectionTree(host), "") << "after undo";
    }
}

} // namespace

TEST(RangeEdit, ReplaceSelectionTable)
{
    // The text is captured by value, so each closure owns its string after the temporary argument
    // is gone.
    auto type = [](std::string t) { return [t](TextCursor& r) { r.replaceSelection(t); }; };
    // The NUL cases build their strings with an explicit length; a plain literal would end at the
    // first NUL and drop "cd".
    runCases({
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
    // The cases show that deleting at a line end joins the next line, that deleting from virtual
    // space joins without padding with blanks, and that deleting at the end of the last line
    // changes nothing.
    auto del = [](TextCursor& r) { r.deleteForward(); };
    runCases({
        {"one character", "a|bc", del, "a|c"},
        {"at the end joins the next line", "ab|\ncd", del, "ab|cd"},
        {"in virtual space joins without padding", "ab~~|\ncd", del, "ab|cd"},
        {"at the end of the last line nothing", "ab\ncd|", del, "ab\ncd|"},
        {"a selection", "[ab]c", del, "|c"},
    });
}

TEST(RangeEdit, InsertingAtColumnZeroKeepsTheLineAndItsSection)
{
    TestHost host;
    loadText(host, "0\r\n1\r\n2\r\n3\r\n4\r\n{<+}5\r\n{>>}6\r\n");
    host.cursor()->setCaretPos({0, 5});
    host.cursor()->replaceSelection("\r\n");
    EXPECT_EQ(host.lines()->line(5), "");
    EXPECT_EQ(host.lines()->line(6), "5");
    EXPECT_EQ(treeShape(host), "0:-1..8 1:6..7 ");
}

TEST(RangeCaret, CaretMovesTable)
{
    runCases({
        {"beyond the last line appends an empty line", "ab|",
         [](auto& r) {
             r.setCaretPos({1, 5});
         },
         "ab\n~|"},
        {"beyond a last line that ends in blanks", "ab  |",
         [](auto& r) {
             r.setCaretPos({0, 3});
         },
         "ab\n|"},
        {"onto an empty last line adds none", "ab|\n",
         [](auto& r) {
             r.setCaretPos({0, 9});
         },
         "ab\n|"},
        {"negative column clamps", "a|b", [](auto& r) { r.setCaretCoordinate(CaretCoordinate::X, -3); }, "|ab"},
        {"leaving a line trims its trailing blanks", "ab|\ncd",
         [](auto& r) {
             // The line now holds four characters ("ab", a blank, a tab), so the caret stands at
             // column 4.
             r.replaceSelection(" \t");
             r.setCaretCoordinate(CaretCoordinate::Y, 1);
         },
         "ab\ncd~~|"},
        {"shift+right at the end stays", "a|", [](auto& r) { r.extendSelection(1, false, false); }, "a|"},
        {"shift+right in virtual space pulls back", "a~~|", [](auto& r) { r.extendSelection(1, false, false); },
         "a[|~~]"},
        {"selection then up one line", "ab\ncdefg\nxy",
         [](auto& r) {
             r.setCaretPos({5, 1});
             r.extendSelection(1, true, false);
             r.extendSelection(-3, false, false);
             r.extendSelection(-1, true, false);
         },
         "ab\ncd[|efg]\nxy"},
        {"reset keeps the caret", "a[bc]", [](auto& r) { r.resetSelection(); }, "abc|"},
    });
}

TEST(RangeCaret, TrimmingIsNotAnEdit)
{
    TestHost host;
    host.setDoc("ab  |\ncd");
    host.cursor()->setCaretCoordinate(CaretCoordinate::Y, 1);
    EXPECT_EQ(host.lines()->line(0), "ab");
    EXPECT_FALSE(host.lines()->modified());
    EXPECT_FALSE(host.undoStack()->canUndo());
}

TEST(RangeSelect, SelectionShortcutsTable)
{
    // The cases fit a 1-based start and a length, with a line break counted as CR and LF: (3,4)
    // takes c, CR, LF and d. A range that ends on a break stops at the line end, and (2,50) past
    // the end leaves only the caret, at column 1.
    runCases({
        {"range 1,3", "|abcdef\nx", [](auto& r) { r.selectRange(1, 3); }, "[abc]def\nx"},
        {"range over a line break", "|abc\ndef", [](auto& r) { r.selectRange(3, 4); }, "ab[c\nd]ef"},
        {"range ending in a line break ends at the line end", "|abc\ndef", [](auto& r) { r.selectRange(2, 3); },
         "a[bc]\ndef"},
        {"line at column 1", "ab\nc|de\nf",
         [](auto& r) {
             // The comma operator runs the caret move before the selection.
             r.setCaretPos({1, 1}), r.selectToSameColumnOnNextLine();
         },
         "ab\n[cde]\nf"},
        {"line at column 0 of a later line", "ab\n|cde\nf", [](auto& r) { r.selectToSameColumnOnNextLine(); },
         "ab~[\ncde]\nf"},
        {"line at column 0 of line 0", "|ab\nc", [](auto& r) { r.selectToSameColumnOnNextLine(); }, "[ab]\nc"},
        {"all", "a|b\ncd", [](auto& r) { r.selectAll(); }, "[ab\ncd]"},
        {"to start", "ab\nc|d", [](auto& r) { r.selectToStart(); }, "[ab\nc]d"},
        {"range past the end extends nothing", "|ab", [](auto& r) { r.selectRange(2, 50); }, "a|b"},
    });
    TestHost host;
    host.setDoc("a[bc\nde\nf]g");
    // Selected text joins its lines with CRLF, whatever the notation uses.
    EXPECT_EQ(host.cursor()->selectedText(), "bc\r\nde\r\nf");
}

TEST(RangeUndo, UndoTakesBackEditsOneByOne)
{
    TestHost host;
    host.setDoc("x|");
    // Each call is an undo step of its own, so three undos are needed to take all three letters
    // back.
    for (const char* c : {"a", "b", "c"})
        host.cursor()->replaceSelection(c);
    EXPECT_EQ(host.doc(), "xabc|");
    host.undoStack()->undo();
    host.undoStack()->undo();
    EXPECT_EQ(host.doc(), "xa|");
    host.undoStack()->undo();
    EXPECT_EQ(host.doc(), "x|");
    EXPECT_FALSE(host.undoStack()->canUndo());
    // Undo on an empty stack leaves the document as it is.
    host.undoStack()->undo();
    EXPECT_EQ(host.doc(), "x|");
}

TEST(RangeUndo, PasteOverASelectionAndUndo)
{
    TestHost host;
    host.setDoc("a[b\nc]d\ne");
    host.cursor()->replaceSelection("1\r\n2\r\n3");
    // The caret ends after the pasted text, on the last pasted line.
    EXPECT_EQ(host.doc(), "a1\n2\n3|d\ne");
    // Undo selects again what the paste replaced.
    host.undoStack()->undo();
    EXPECT_EQ(host.doc(), "a[b\nc]d\ne");
}

TEST(RangeUndo, UndoRestoresTheSectionTreeAndKeepsModified)
{
    TestHost host;
    loadText(host, "0\r\n{<+}1\r\n2\r\n{>>}3\r\n4\r\n");
    host.cursor()->setCaretPos({1, 1});
    host.cursor()->setSelection({1, 1}, {0, 2}, true);
    host.cursor()->replaceSelection(""); // joins the section's first line: the section goes
    EXPECT_EQ(treeShape(host), "0:-1..4 ");
    // The flag is cleared before the undo to show that undo does not set it again.
    host.lines()->setModified(false);
    host.undoStack()->undo();
    EXPECT_EQ(treeShape(host), "0:-1..5 1:1..3 ");
    EXPECT_EQ(host.plainText(), "0\n1\n2\n3\n4");
    EXPECT_FALSE(host.lines()->modified());
    EXPECT_EQ(checkSectionTree(host), "");
    // Undo must also leave the layout and tokens matching the restored text.
    EXPECT_EQ(checkLayout(host), "");
    EXPECT_EQ(checkTokens(host), "");
}

TEST(RangeUndo, UndoOfADeletionInVirtualSpaceRestoresTheText)
{
    TestHost host;
    host.setDoc("ab~~|\ncd");
    host.cursor()->deleteForward();
    EXPECT_EQ(host.doc(), "ab|cd");
    host.undoStack()->undo();
    EXPECT_EQ(host.plainText(), "ab\ncd");
}

TEST(RangeUndo, StackKeepsTheNewestHundred)
{
    TestHost host;
    host.setDoc("|");
    // 101 steps against a limit of 100: the oldest is dropped, so undoing everything still leaves
    // one "x".
    for (int i = 0; i < 101; ++i)
        host.cursor()->replaceSelection("x");
    EXPECT_EQ(host.undoStack()->undoSteps().size(), 100u);
    while (host.undoStack()->canUndo())
        host.undoStack()->undo();
    EXPECT_EQ(host.doc(), "x|");
    // Dropping the oldest step must leave the reference counts consistent.
    EXPECT_EQ(checkReferenceCounts(host), "");
}

TEST(RangeUndo, LoadingEmptiesTheStack)
{
    TestHost host;
    host.setDoc("a|");
    host.cursor()->replaceSelection("b");
    ASSERT_TRUE(host.undoStack()->canUndo());
    // Loading replaces the text, so any step from before would apply to lines that are gone.
    loadText(host, "new\r\n");
    EXPECT_FALSE(host.undoStack()->canUndo());
}

TEST(RangeUndo, UndoReplaysAtTheSelectionStartWhereverTheCaretStands)
{
    // The line of the deleted text lost its trailing blanks when the caret left it; undo pads that line,
    // not the caret's, before it puts the text back.
    TestHost host;
    host.setDoc("ab  [cd]\n123456789");
    host.cursor()->replaceSelection("");
    host.cursor()->setCaretPos({5, 1});
    ASSERT_EQ(host.lines()->line(0), "ab");
    host.undoStack()->undo();
    EXPECT_EQ(host.plainText(), "ab  cd\n123456789");
}

TEST(RangeUndo, UndoPutsBackTheBlanksTrimmedAfterEachStep)
{
    auto text = [](TextCursor& r, std::string t) { r.replaceSelection(t); };
    runCases({
        // Enter before the comment trims the blank before it; the indentation copied after Enter is a
        // step of its own.
        {"enter before a comment, then indentation", "\tld a, b |; comment",
         [&](auto& r) {
             text(r, "\r\n");
             // The tab is a second replaceSelection, so it is a separate undo step from the Enter.
             text(r, "\t");
         },
         "\tld a, b\n\t|; comment"},
        {"enter after the indentation", "\t\t|ld a,1", [&](auto& r) { text(r, "\r\n"); }, "\n|ld a,1"},
        {"typed over a selection, then enter in the blank", "ab [cd]",
         [&](auto& r) {
             text(r, "Q");
             r.setCaretCoordinate(CaretCoordinate::X, 3);
             // After "Q" the line is "ab Q" with the caret at column 4. Column 3 puts the Enter
             // between the blank and "Q", so "ab " is left behind and trimmed to "ab".
             text(r, "\r\n");
         },
         "ab\n|Q"},
        // The line left behind is the one that held the caret, not the line that takes its old index.
        {"deleting lines from above a line that ends in blanks", "|a\nb\nc\nd\ne\nf\ng  \nh",
         [](auto& r) {
             for (int i = 0; i < 3; ++i)
                 r.extendSelection(1, true, true);
             r.deleteForward();
         },
         "|d\ne\nf\ng  \nh"},
    });
}

TEST(RangeUndo, AStepUndoneTakesBackTheTrimItCaused)
{
    // The trimmed blank belongs to the Enter step: undoing the step brings both back, and the text before
    // the step is all there is to undo to.
    TestHost host;
    host.setDoc("\t\t|ld a,1");
    // The line left behind holds only the two tabs, so it is trimmed to empty within the same
    // step.
    host.cursor()->replaceSelection("\r\n");
    host.undoStack()->undo();
    EXPECT_EQ(host.doc(), "\t\t|ld a,1");
    EXPECT_FALSE(host.undoStack()->canUndo());
    EXPECT_EQ(checkTokens(host), "");
}

TEST(RangeUndo, StepsOnADocumentWithoutLinesUndoToNoLines)
{
    // An edit gives an empty document its first line, and a section command on it records a step; undo
    // of either leaves no line behind and a tree that spans the document.
    for (int command = 0; command < 3; ++command) {
        SCOPED_TRACE(command);
        TestHost host;
        loadText(host, "");
        ASSERT_EQ(host.lines()->lineCount(), 0);
        TextCursor& r = *host.cursor();
        // Command 0 types, 1 removes a section and 2 creates one, each on a document with no
        // lines.
        if (command == 0)
            r.replaceSelection("x");
        else if (command == 1)
            r.removeSectionAtCaret(false);
        else
            r.createSectionFromSelection();
        while (host.undoStack()->canUndo())
            host.undoStack()->undo();
        EXPECT_EQ(host.lines()->lineCount(), 0);
        EXPECT_EQ(checkSectionTree(host), "");
        // Lines typed afterwards and a section among them stay in step with the tree.
        r.replaceSelection("1\r\n2\r\n3\r\n4");
        r.setCaretPos({0, 2});
        r.createSectionFromSelection();
        r.setCaretPos({0, 1});
        r.replaceSelection("new\r\n");
        EXPECT_EQ(checkSectionTree(host), "");
        // Inserting "new" above the section moves it down one line, to 3..4.
        EXPECT_EQ(treeShape(host), "0:-1..6 1:3..4 ");
    }
}

TEST(RangeCaret, MovesKeepTheCaretAtAnEndOfTheSelectionTable)
{
    runCases({
        // A refused F5 (the start line opens a section) sends the caret to column 0 of the start line;
        // the selection goes, so that extending afterwards moves the caret's own end.
        {"refused F5, then select to the end and back to the start", "{<+}0[\n1\n{>>}2\n3]",
         [](auto& r) {
             r.createSectionFromSelection();
             r.extendSelection(3 - r.caret().y, true, false);
             r.extendSelection(1 - r.caret().x, false, false);
             r.extendSelection(-r.caret().y, true, false);
             r.extendSelection(-r.caret().x, false, false);
             r.deleteForward();
         },
         "|\n1\n2\n3"},
        {"jump to a section", "[0\n1]\n{<+}2\n{>>}3", [](auto& r) { r.jumpToSection(true); }, "0\n1\n|2\n3"},
        {"collapse from an inner line", "{<+}0\n[1\n2]\n{>>}3", [](auto& r) { r.collapseSectionAtCaret(false); },
         "|0\n1\n2\n3"},
        // Shift+Down and Shift+Up in virtual space leave an empty open selection; a caret step must not
        // leave it behind, or the next deletion works where the caret no longer is.
        {"caret step after an empty open selection", "ab~~~|\ncd",
         [](auto& r) {
             r.extendSelection(1, true, true);
             r.extendSelection(-1, true, true);
             // Column 1 sits between "a" and "b", so the delete removes "b" there and not at the
             // virtual column where the selection began.
             r.setCaretCoordinate(CaretCoordinate::X, 1);
             r.deleteForward();
         },
         "a|\ncd"},
    });
}

TEST(RangeRedo, RedoBringsBackTextCaretAndSectionsTable)
{
    auto type = [](std::string t) { return [t](TextCursor& r) { r.replaceSelection(t); }; };
    // The expected texts are left empty: each case compares redo against what its own edit
    // produced.
    const std::vector<EditCase> cases = {
        {"typing", "ld a|b", type("x"), ""},
        {"typing in virtual space", "ab~~~|\ncd", type("x"), ""},
        {"paste over a selection", "a[b\nc]d\ne", type("1\r\n2\r\n3"), ""},
        {"Enter with indentation", "    ld a|,b", type("\r\n    "), ""},
        {"two steps", "|ab",
         [](TextCursor& r) {
             r.replaceSelection("x");
             r.replaceSelection("\r\n");
         },
         ""},
        {"F5 on selected lines", "a\n[b\nc]\nd", [](TextCursor& r) { r.createSectionFromSelection(); }, ""},
        {"F5 on the last line", "a\nb|", [](TextCursor& r) { r.createSectionFromSelection(); }, ""},
        {"F6", "{<+}a\nb|\n{>>}c", [](TextCursor& r) { r.removeSectionAtCaret(false); }, ""},
        {"an edit of a folded section's header", "x\n{<-}a|\nb\n{>>}c\ny", type("z"), ""},
        {"the caret past the last line", "ab  |",
         [](TextCursor& r) {
             r.setCaretPos({0, 1});
         },
         ""},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        host.setDoc(c.before);
        TextCursor& r = *host.cursor();
        const std::string original = host.plainText();
        const std::string originalTree = treeShape(host);
        c.edit(r);
        const std::string after = host.doc();
        const std::string tree = treeShape(host);
        // The edit's step count is taken so that exactly that many undos and redos are made,
        // separating the edit's steps from any others.
        const std::size_t steps = host.undoStack()->undoSteps().size();
        ASSERT_GT(steps, 0u);
        for (std::size_t k = 0; k < steps; ++k)
            host.undoStack()->undo();
        EXPECT_EQ(host.plainText(), original);
        EXPECT_EQ(treeShape(host), originalTree);
        // Undo alone must leave the undone steps available for redo.
        EXPECT_TRUE(host.undoStack()->canRedo());
        for (std::size_t k = 0; k < steps; ++k)
            host.undoStack()->redo();
        EXPECT_EQ(host.doc(), after);
        EXPECT_EQ(treeShape(host), tree);
        EXPECT_EQ(checkSectionTree(host), "");
        EXPECT_EQ(checkReferenceCounts(host), "");
        EXPECT_FALSE(host.undoStack()->canRedo());
        // Redo moves steps back to the undo list without adding or losing any.
        EXPECT_EQ(host.undoStack()->undoSteps().size(), steps);
        // And the redone steps undo again.
        while (host.undoStack()->canUndo())
            host.undoStack()->undo();
        EXPECT_EQ(host.plainText(), original);
        EXPECT_EQ(treeShape(host), originalTree);
    }
}

TEST(RangeRedo, ANewStepEmptiesTheRedoList)
{
    TestHost host;
    host.setDoc("ab|");
    TextCursor& r = *host.cursor();
    r.replaceSelection("x");
    r.replaceSelection("y");
    host.undoStack()->undo();
    ASSERT_TRUE(host.undoStack()->canRedo());
    // A new step after an undo clears the redo list, so the undone "y" is gone for good.
    r.replaceSelection("z");
    EXPECT_FALSE(host.undoStack()->canRedo());
    EXPECT_EQ(host.doc(), "abxz|");
    // The undo limit holds for both lists together: undone steps still count until they are dropped.
    for (int i = 0; i < 150; ++i)
        r.replaceSelection("q");
    for (int i = 0; i < 30; ++i)
        host.undoStack()->undo();
    // With the limit of 100 shown by StackKeepsTheNewestHundred, thirty undos leave 70 undo and 30
    // redo steps, which together still equal the limit.
    EXPECT_EQ(static_cast<int>(host.undoStack()->undoSteps().size() + host.undoStack()->redoSteps().size()),
              host.undoStack()->undoLimit());
}

} // namespace kavro::document
