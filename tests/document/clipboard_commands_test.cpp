// Tests of copy, cut and paste with section markers, and of the section commands at the caret.
#include <gtest/gtest.h>

#include <optional>

#include "document/clipboard_port.h"
#include "document/line_store.h"
#include "document/model_checks.h"
#include "document/sections/section_tree.h"
#include "document/test_host.h"
#include "document/text_cursor.h"

namespace kavro::document {

namespace {

// Records what a copy puts on the clipboard; a null sections pointer leaves no private text, so
// hasSections is false.
class FakeClipboard : public ClipboardPort {
public:
    void setContent(const std::string& plain, const std::string* sections) override
    {
        this->plain = plain;
        this->sections = sections ? std::optional<std::string>(*sections) : std::nullopt;
    }
    bool hasText() const override { return plain.has_value(); }
    std::string getText() const override { return plain.value_or(""); }
    bool hasSections() const override { return sections.has_value(); }
    // The private text ends at its first NUL, as on the system clipboard.
    std::string getSections() const override
    {
        const std::string text = sections.value_or("");
        // With no NUL, find gives npos and the whole text is kept.
        return text.substr(0, text.find('\0'));
    }
    std::optional<std::string> plain;
    std::optional<std::string> sections;
};

// Ten lines "line0".."line9" with a collapsed section over lines 4..6.
const char* const kTen =
    "line0\r\nline1\r\nline2\r\nline3\r\n{<-}line4\r\nline5\r\n{>>}line6\r\nline7\r\nline8\r\nline9\r\n";

} // namespace

TEST(Clipboard, CopyCarriesWholeSectionsAndPasteRecreatesThem)
{
    FakeClipboard clipboard;
    TestHost source;
    source.setClipboard(&clipboard);
    loadText(source, kTen);
    source.cursor()->setSelection({2, 2}, {3, 9});
    source.cursor()->copyToClipboard();
    EXPECT_EQ(clipboard.plain.value(), "ne2\r\nline3\r\nline4\r\nline5\r\nline6\r\nline7\r\nline8\r\nlin");
    EXPECT_EQ(clipboard.sections.value(), "ne2\r\nline3\r\n{<-}line4\r\nline5\r\n{>>}line6\r\nline7\r\nline8\r\nlin");

    TestHost target;
    target.setClipboard(&clipboard);
    target.setDoc("a\n|b");
    target.cursor()->pasteFromClipboard();
    EXPECT_EQ(target.plainText(), "a\nne2\nline3\nline4\nline5\nline6\nline7\nline8\nlin\nb");
    EXPECT_EQ(treeShape(target), "0:-1..10 1:3..5 ");
    EXPECT_TRUE(target.sections()->sectionOfLine(4)->collapsed);
    EXPECT_EQ(checkLayout(target), "");
    // A private paste always ends with a line break; the same lines as plain text continue the line.
    TestHost plain;
    plain.setClipboard(&clipboard);
    plain.setOptions(EditorOption::SkipSectionsOnPaste);
    plain.setDoc("a\n|b");
    plain.cursor()->pasteFromClipboard();
    // As plain text the last pasted piece "lin" joins "b", no section is made, and ten lines
    // remain.
    EXPECT_EQ(plain.plainText(), "a\nne2\nline3\nline4\nline5\nline6\nline7\nline8\nlinb");
    EXPECT_EQ(treeShape(plain), "0:-1..9 ");
}

TEST(Clipboard, CopyingExactlyTheLinesOfASectionCarriesItsOpenerAndCloser)
{
    FakeClipboard clipboard;
    TestHost host;
    host.setClipboard(&clipboard);
    loadText(host, "0\r\n{<+}1\r\n2\r\n{>>}3\r\n4\r\n");
    host.cursor()->setSelection({0, 1}, {1, 3});
    host.cursor()->copyToClipboard();
    EXPECT_EQ(clipboard.sections.value(), "{<+}1\r\n2\r\n{>>}3");
}

TEST(Clipboard, LinesHoldingANulTravelWhole)
{
    // The private text would end at the NUL; the lines go as plain text instead, every byte of them.
    FakeClipboard clipboard;
    TestHost source;
    source.setClipboard(&clipboard);
    // The explicit length of 25 keeps the embedded NUL and everything after it.
    loadText(source, std::string("x\r\n{<+}a\0b\r\nc\r\n{>>}d\r\ne\r\n", 25));
    source.cursor()->setSelection({0, 1}, {1, 3});
    source.cursor()->copyToClipboard();

    TestHost target;
    target.setClipboard(&clipboard);
    target.setDoc("1\n|2");
    target.cursor()->pasteFromClipboard();
    // Ten bytes including the NUL; pasted as plain text, "d" joins "2" and no section is made.
    EXPECT_EQ(target.plainText(), std::string("1\na\0b\nc\nd2", 10));
    EXPECT_EQ(checkSectionTree(target), "");
    // The whole paste is undone in one step.
    target.undoStack()->undo();
    EXPECT_EQ(target.plainText(), "1\n2");
}

TEST(Clipboard, PasteInsideALineDropsTheFirstMarker)
{
    TestHost host;
    host.setDoc("abc|def\nx");
    // The caret is mid-line, so the first pasted line joins "abc" and its opener is dropped; the
    // final CR LF moves "def" onto a line of its own.
    host.cursor()->pasteWithSections("{<+}one\r\ntwo\r\n{>>}three\r\n");
    EXPECT_EQ(host.plainText(), "abcone\ntwo\nthree\ndef\nx");
    EXPECT_EQ(treeShape(host), "0:-1..5 ");
}

TEST(Clipboard, ExtractMarkersPairsInnerSectionsFirst)
{
    std::string text = "{<+}a\r\n{<-}b\r\n{>>}c\r\n{>>}d\r\n{>>}e";
    const std::vector<SectionSpan> spans = TextCursor::extractMarkers(text);
    EXPECT_EQ(text, "a\r\nb\r\nc\r\nd\r\ne\r\n");
    EXPECT_EQ(spans, (std::vector<SectionSpan>{{1, 2, true}, {0, 3, false}}));
}

TEST(Clipboard, SingleLineCopyIsPlainAndCutRespectsReadOnly)
{
    FakeClipboard clipboard;
    TestHost host;
    host.setClipboard(&clipboard);
    // A selection within one line goes out as plain text only.
    host.setDoc("a[bc]d");
    host.cursor()->copyToClipboard();
    EXPECT_EQ(clipboard.plain.value(), "bc");
    EXPECT_FALSE(clipboard.sections.has_value());
    host.setOptions(EditorOption::ReadOnly);
    // Read-only: the cut removes nothing and the paste adds nothing, so the text stays "abcd".
    host.cursor()->cutToClipboard();
    host.cursor()->pasteFromClipboard();
    EXPECT_EQ(host.plainText(), "abcd");
    host.setOptions({});
    host.cursor()->cutToClipboard();
    EXPECT_EQ(host.doc(), "a|d");
}

TEST(SectionCommands, CreateFromSelectionAndUndo)
{
    TestHost host;
    host.setDoc("0\n[1\n2\n3]\n4");
    host.cursor()->createSectionFromSelection();
    EXPECT_EQ(treeShape(host), "0:-1..5 1:1..3 ");
    EXPECT_EQ(host.doc(), "0\n1\n2\n|3\n4"); // column 0 of the caret line
    host.undoStack()->undo();
    EXPECT_EQ(treeShape(host), "0:-1..5 ");
    EXPECT_EQ(host.plainText(), "0\n1\n2\n3\n4");

    // One line: an empty line is added to close the section, and undo takes it away again.
    for (const char* doc : {"0\nab|c\n2", "0\n1\nab|c"}) {
        SCOPED_TRACE(doc);
        TestHost one;
        one.setDoc(doc);
        const std::string before = one.plainText();
        one.cursor()->createSectionFromSelection();
        EXPECT_EQ(one.lines()->lineCount(), 4);
        EXPECT_EQ(one.lines()->line(one.cursor()->caret().y + 1), "");
        one.undoStack()->undo();
        EXPECT_EQ(one.plainText(), before);
        EXPECT_EQ(treeShape(one), "0:-1..3 ");
        EXPECT_EQ(checkTokens(one), "");
    }
}

TEST(SectionCommands, BoundariesRefuseAndTheCaretStillMoves)
{
    TestHost host;
    loadText(host, "0\r\n{<+}1\r\n2\r\n{>>}3\r\n4\r\n");
    host.cursor()->setSelection({1, 1}, {1, 4});
    host.cursor()->createSectionFromSelection();
    EXPECT_EQ(treeShape(host), "0:-1..5 1:1..3 ");
    EXPECT_FALSE(host.undoStack()->canUndo());
    EXPECT_EQ(host.cursor()->caret(), (TextPos{0, 1}));
}

TEST(SectionCommands, RemoveCollapseExpandAndJump)
{
    TestHost host;
    loadText(host, "0\r\n{<+}1\r\n{<+}2\r\n{>>}3\r\n{>>}4\r\n5\r\n{<+}6\r\n{>>}7\r\n");
    TextCursor& r = *host.cursor();
    // Collapsing from an inner line goes to the header first.
    r.setCaretPos({1, 3});
    r.collapseSectionAtCaret(false);
    EXPECT_EQ(r.caret(), (TextPos{0, 2}));
    EXPECT_TRUE(host.sections()->sectionOfLine(2)->collapsed);
    r.expandSectionAtCaret(false);
    EXPECT_FALSE(host.sections()->sectionOfLine(2)->collapsed);

    // Jumping walks the tree in pre-order and skips headers hidden in collapsed sections.
    r.setCaretPos({0, 0});
    r.jumpToSection(true);
    EXPECT_EQ(r.caret().y, 1);
    host.sections()->collapse(1, false, false);
    r.jumpToSection(true);
    EXPECT_EQ(r.caret().y, 6);
    r.jumpToSection(true);
    EXPECT_EQ(r.caret().y, 6);
    r.jumpToSection(false);
    EXPECT_EQ(r.caret().y, 1);

    // Removing records an undo step even outside every section.
    r.setCaretPos({0, 5});
    r.removeSectionAtCaret(false);
    EXPECT_TRUE(host.undoStack()->canUndo());
    r.setCaretPos({0, 6});
    r.removeSectionAtCaret(false);
    EXPECT_EQ(treeShape(host), "0:-1..8 1:1..4 2:2..3 ");
    host.undoStack()->undo();
    EXPECT_EQ(treeShape(host), "0:-1..8 1:1..4 2:2..3 1:6..7 ");
    EXPECT_EQ(checkReferenceCounts(host), "");
}

} // namespace kavro::document
