// Tests of copy, cut and paste with section markers, and of the section commands at the caret.
#include <gtest/gtest.h>

#include <optional>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "model_checks.h"
#include "test_host.h"

namespace {

// Optionals let a test tell text that was never set from empty text, and a null sections pointer
// clears the private text.
class TFakeClipboard : public TLXClipboard {
public:
    void SetContent(const std::string& plain, const std::string* sections) override
    {
        Plain = plain;
        Sections = sections ? std::optional<std::string>(*sections) : std::nullopt;
    }
    bool HasText() const override { return Plain.has_value(); }
    std::string GetText() const override { return Plain.value_or(""); }
    bool HasSections() const override { return Sections.has_value(); }
    // The private text ends at its first NUL, as on the system clipboard.
    std::string GetSections() const override
    {
        const std::string text = Sections.value_or("");
        // find gives npos when there is no NUL, and substr then keeps the whole text.
        return text.substr(0, text.find('\0'));
    }
    std::optional<std::string> Plain;
    std::optional<std::string> Sections;
};

// Ten lines "line0".."line9" with a collapsed section over lines 4..6.
const char* const kTen =
    "line0\r\nline1\r\nline2\r\nline3\r\n{<-}line4\r\nline5\r\n{>>}line6\r\nline7\r\nline8\r\nline9\r\n";

} // namespace

TEST(Clipboard, CopyCarriesWholeSectionsAndPasteRecreatesThem)
{
    TFakeClipboard clipboard;
    TTestHost source;
    source.SetClipboard(&clipboard);
    LoadText(source, kTen);
    source.Range()->SetSelection({2, 2}, {3, 9});
    source.Range()->CopyToClipboard();
    EXPECT_EQ(clipboard.Plain.value(), "ne2\r\nline3\r\nline4\r\nline5\r\nline6\r\nline7\r\nline8\r\nlin");
    EXPECT_EQ(clipboard.Sections.value(), "ne2\r\nline3\r\n{<-}line4\r\nline5\r\n{>>}line6\r\nline7\r\nline8\r\nlin");

    TTestHost target;
    target.SetClipboard(&clipboard);
    target.SetDoc("a\n|b");
    target.Range()->PasteFromClipboard();
    // The private text ends with a break, so "b" stays on its own line.
    EXPECT_EQ(target.PlainText(), "a\nne2\nline3\nline4\nline5\nline6\nline7\nline8\nlin\nb");
    EXPECT_EQ(TreeShape(target), "0:-1..10 1:3..5 ");
    EXPECT_TRUE(target.Sections()->SectionOfLine(4)->Collapsed);
    EXPECT_EQ(CheckLayout(target), "");
    // A private paste always ends with a line break; the same lines as plain text continue the line.
    TTestHost plain;
    plain.SetClipboard(&clipboard);
    plain.SetOptions(smoSkipSectionsOnPaste);
    plain.SetDoc("a\n|b");
    plain.Range()->PasteFromClipboard();
    EXPECT_EQ(plain.PlainText(), "a\nne2\nline3\nline4\nline5\nline6\nline7\nline8\nlinb");
    // No section is made, and the root spans the nine lines.
    EXPECT_EQ(TreeShape(plain), "0:-1..9 ");
}

TEST(Clipboard, CopyingExactlyTheLinesOfASectionCarriesItsOpenerAndCloser)
{
    TFakeClipboard clipboard;
    TTestHost host;
    host.SetClipboard(&clipboard);
    LoadText(host, "0\r\n{<+}1\r\n2\r\n{>>}3\r\n4\r\n");
    host.Range()->SetSelection({0, 1}, {1, 3});
    host.Range()->CopyToClipboard();
    EXPECT_EQ(clipboard.Sections.value(), "{<+}1\r\n2\r\n{>>}3");
}

TEST(Clipboard, LinesHoldingANulTravelWhole)
{
    // The private text would end at the NUL; the lines go as plain text instead, every byte of them.
    TFakeClipboard clipboard;
    TTestHost source;
    source.SetClipboard(&clipboard);
    // The length 25 keeps the NUL byte, which a C string would end at.
    LoadText(source, std::string("x\r\n{<+}a\0b\r\nc\r\n{>>}d\r\ne\r\n", 25));
    source.Range()->SetSelection({0, 1}, {1, 3});
    source.Range()->CopyToClipboard();

    TTestHost target;
    target.SetClipboard(&clipboard);
    target.SetDoc("1\n|2");
    target.Range()->PasteFromClipboard();
    // The lines arrive as plain text that continues the "2" line, with no section. The length 10
    // counts the NUL.
    EXPECT_EQ(target.PlainText(), std::string("1\na\0b\nc\nd2", 10));
    EXPECT_EQ(CheckSectionTree(target), "");
    // The whole paste is undone in one step.
    target.Range()->Undo();
    EXPECT_EQ(target.PlainText(), "1\n2");
}

TEST(Clipboard, PasteInsideALineDropsTheFirstMarker)
{
    TTestHost host;
    host.SetDoc("abc|def\nx");
    // Its first line joins "abc", so the opener has no line start and is dropped. The unmatched
    // closer then makes no section, and "def" moves down because the text ends with a break.
    host.Range()->PasteWithSections("{<+}one\r\ntwo\r\n{>>}three\r\n");
    EXPECT_EQ(host.PlainText(), "abcone\ntwo\nthree\ndef\nx");
    EXPECT_EQ(TreeShape(host), "0:-1..5 ");
}

TEST(Clipboard, ExtractMarkersPairsInnerSectionsFirst)
{
    // Each closer pairs with the latest open marker, and spans come out in the order they close.
    // The third closer has no opener and yields nothing. The collapsed flag is true for "{<-}".
    std::string text = "{<+}a\r\n{<-}b\r\n{>>}c\r\n{>>}d\r\n{>>}e";
    const std::vector<TLXSectionSpan> spans = TLXSynMemoRange::ExtractMarkers(text);
    EXPECT_EQ(text, "a\r\nb\r\nc\r\nd\r\ne\r\n");
    EXPECT_EQ(spans, (std::vector<TLXSectionSpan>{{1, 2, true}, {0, 3, false}}));
}

TEST(Clipboard, SingleLineCopyIsPlainAndCutRespectsReadOnly)
{
    TFakeClipboard clipboard;
    TTestHost host;
    host.SetClipboard(&clipboard);
    // A selection inside one line is copied as plain text only, and the private text stays unset.
    host.SetDoc("a[bc]d");
    host.Range()->CopyToClipboard();
    EXPECT_EQ(clipboard.Plain.value(), "bc");
    EXPECT_FALSE(clipboard.Sections.has_value());
    host.SetOptions(smoReadOnly);
    host.Range()->CutToClipboard();
    host.Range()->PasteFromClipboard();
    // Under read-only, cut removes nothing and paste adds nothing.
    EXPECT_EQ(host.PlainText(), "abcd");
    host.SetOptions(0);
    host.Range()->CutToClipboard();
    EXPECT_EQ(host.Doc(), "a|d");
}

TEST(SectionCommands, CreateFromSelectionAndUndo)
{
    TTestHost host;
    host.SetDoc("0\n[1\n2\n3]\n4");
    host.Range()->CreateSectionFromSelection();
    EXPECT_EQ(TreeShape(host), "0:-1..5 1:1..3 ");
    EXPECT_EQ(host.Doc(), "0\n1\n2\n|3\n4"); // column 0 of the caret line
    host.Range()->Undo();
    EXPECT_EQ(TreeShape(host), "0:-1..5 ");
    EXPECT_EQ(host.PlainText(), "0\n1\n2\n3\n4");

    // One line: an empty line is added to close the section, and undo takes it away again.
    for (const char* doc : {"0\nab|c\n2", "0\n1\nab|c"}) {
        SCOPED_TRACE(doc);
        TTestHost one;
        one.SetDoc(doc);
        const std::string before = one.PlainText();
        one.Range()->CreateSectionFromSelection();
        EXPECT_EQ(one.Lines()->Count(), 4);
        EXPECT_EQ(one.Lines()->Get(one.Range()->CaretPos().Y + 1), "");
        one.Range()->Undo();
        EXPECT_EQ(one.PlainText(), before);
        EXPECT_EQ(TreeShape(one), "0:-1..3 ");
        EXPECT_EQ(CheckTokens(one), "");
    }
}

TEST(SectionCommands, BoundariesRefuseAndTheCaretStillMoves)
{
    TTestHost host;
    LoadText(host, "0\r\n{<+}1\r\n2\r\n{>>}3\r\n4\r\n");
    // The selection starts inside section 1..3 and ends below it. The command refuses: the tree is
    // unchanged and no undo step is recorded.
    host.Range()->SetSelection({1, 1}, {1, 4});
    host.Range()->CreateSectionFromSelection();
    EXPECT_EQ(TreeShape(host), "0:-1..5 1:1..3 ");
    EXPECT_FALSE(host.Range()->CanUndo());
    EXPECT_EQ(host.Range()->CaretPos(), (TPoint{0, 1}));
}

TEST(SectionCommands, RemoveCollapseExpandAndJump)
{
    TTestHost host;
    LoadText(host, "0\r\n{<+}1\r\n{<+}2\r\n{>>}3\r\n{>>}4\r\n5\r\n{<+}6\r\n{>>}7\r\n");
    TLXSynMemoRange& r = *host.Range();
    // Collapsing from an inner line goes to the header first.
    r.SetCaretPos({1, 3});
    r.CollapseSectionAtCaret(false);
    EXPECT_EQ(r.CaretPos(), (TPoint{0, 2}));
    EXPECT_TRUE(host.Sections()->SectionOfLine(2)->Collapsed);
    r.ExpandSectionAtCaret(false);
    EXPECT_FALSE(host.Sections()->SectionOfLine(2)->Collapsed);

    // Jumping walks the tree in pre-order and skips headers hidden in collapsed sections.
    r.SetCaretPos({0, 0});
    r.JumpToSection(true);
    EXPECT_EQ(r.CaretPos().Y, 1);
    host.Sections()->Collapse(1, false, false);
    // Collapsing section 1 hides header 2, so the jump goes on to 6.
    r.JumpToSection(true);
    EXPECT_EQ(r.CaretPos().Y, 6);
    r.JumpToSection(true);
    // From the last header a forward jump stays where it is.
    EXPECT_EQ(r.CaretPos().Y, 6);
    r.JumpToSection(false);
    // A backward jump from 6 passes over the hidden header 2.
    EXPECT_EQ(r.CaretPos().Y, 1);

    // Removing records an undo step even outside every section.
    r.SetCaretPos({0, 5});
    r.RemoveSectionAtCaret(false);
    EXPECT_TRUE(r.CanUndo());
    r.SetCaretPos({0, 6});
    r.RemoveSectionAtCaret(false);
    EXPECT_EQ(TreeShape(host), "0:-1..8 1:1..4 2:2..3 ");
    r.Undo();
    // Undo brings back only the removed section 6..7.
    EXPECT_EQ(TreeShape(host), "0:-1..8 1:1..4 2:2..3 1:6..7 ");
    EXPECT_EQ(CheckReferenceCounts(host), "");
}
