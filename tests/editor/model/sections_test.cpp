// Tests of the section tree: markers on load and save, repairs, line upkeep, folding, layout, dumps.
#include <gtest/gtest.h>

#include <sstream>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "model_checks.h"
#include "platform/errors.h"
#include "test_host.h"

namespace {

// Lists the document line behind each row of the folded layout, in row order; EnsureLayout runs
// first so the rows reflect the latest folding.
std::vector<int> VisibleLines(const TLXSynMemoModel& host)
{
    host.Sections()->EnsureLayout();
    std::vector<int> out;
    for (int r = 0; r < host.Sections()->RowCount(); ++r)
        out.push_back(host.Sections()->RowLine(r));
    return out;
}

// Both checks report problems as text, so comparing with an empty string passes on a sound model
// and prints the problem otherwise.
void ExpectSound(const TLXSynMemoModel& host)
{
    EXPECT_EQ(CheckSectionTree(host), "");
    EXPECT_EQ(CheckLayout(host), "");
}

} // namespace

TEST(SectionMarkers, LoadBuildsTheTreeAndRepairsUnbalancedMarkers)
{
    // Each case loads Text and compares the stored lines without markers, the tree shape and the
    // visible rows; in every Shape here the root spans -1..count, so six lines give 0:-1..6.
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Lines;
        std::string Shape;     // level:first..last in pre-order
        std::vector<int> Rows; // visible lines
    };
    const std::vector<Case> cases = {
        {"nested, inner collapsed",
         "{<+}A\r\nB\r\n{<-}C\r\nD\r\n{>>}E\r\n{>>}F\r\n",
         {"A", "B", "C", "D", "E", "F"},
         "0:-1..6 1:0..5 2:2..4 ",
         {0, 1, 2, 5}},
        {"orphan closer", "a\r\nb\r\n{>>}c\r\nd\r\n", {"a", "b", "", "c", "d"}, "0:-1..5 1:2..3 ", {0, 1, 2, 3, 4}},
        {"two sections left open", "{<+}a\r\n{<+}b\r\n", {"a", "b", "", ""}, "0:-1..4 1:0..3 2:1..2 ", {0, 1, 2, 3}},
        {"marker after text", "x{<+}\r\ny\r\n", {"x{<+}", "y"}, "0:-1..2 ", {0, 1}},
        {"second marker is text", "{<+}{>>}a\r\nb\r\n{>>}c\r\n", {"{>>}a", "b", "c"}, "0:-1..3 1:0..2 ", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestHost host;
        LoadText(host, c.Text);
        EXPECT_EQ(LinesOf(host), c.Lines);
        EXPECT_EQ(TreeShape(host), c.Shape);
        EXPECT_EQ(VisibleLines(host), c.Rows);
        // Stripping markers and adding repair lines on load leave the document unmodified.
        EXPECT_FALSE(host.Lines()->Modified());
        ExpectSound(host);
    }
}

TEST(SectionMarkers, SavingWritesMarkersIntoACopyOnly)
{
    TTestHost host;
    LoadText(host, "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
    // Passing true makes 3..7 collapsed, hence the {<-} opener in the saved text.
    ASSERT_NE(host.Sections()->AddSection(3, 7, true), nullptr);
    host.SetOptions(smoWriteMarkersOnSave);
    std::ostringstream out;
    host.Lines()->SaveToStream(out);
    EXPECT_EQ(out.str(), "0\r\n1\r\n2\r\n{<-}3\r\n4\r\n5\r\n6\r\n{>>}7\r\n8\r\n");
    // The stored lines keep their plain text; the markers appear only in the written stream.
    EXPECT_EQ(host.Lines()->Get(3), "3");
    EXPECT_EQ(host.Lines()->Get(7), "7");
}

TEST(SectionUpkeep, InsertsAndDeletesMoveTheTree)
{
    struct Case {
        const char* Name;
        bool Insert;
        int Line;
        std::string Shape;
    };
    // Document of 10 lines with a section over 2..6 holding one over 3..4.
    const std::vector<Case> cases = {
        {"insert at the first line goes before", true, 2, "0:-1..11 1:3..7 2:4..5 "},
        {"insert at the last line goes inside", true, 6, "0:-1..11 1:2..7 2:3..4 "},
        {"insert after the last line goes after", true, 7, "0:-1..11 1:2..6 2:3..4 "},
        {"insert inside the inner section", true, 4, "0:-1..11 1:2..7 2:3..5 "},
        {"delete an inner line shortens", false, 5, "0:-1..9 1:2..5 2:3..4 "},
        {"delete the first line dissolves", false, 2, "0:-1..9 1:2..3 "},
        {"delete the inner last line dissolves it", false, 4, "0:-1..9 1:2..5 "},
        {"delete a line above shifts", false, 0, "0:-1..9 1:1..5 2:2..3 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestHost host;
        LoadText(host, "0\r\n1\r\n{<+}2\r\n{<+}3\r\n{>>}4\r\n5\r\n{>>}6\r\n7\r\n8\r\n9\r\n");
        if (c.Insert)
            host.Lines()->Insert(c.Line, "new");
        else
            host.Lines()->Delete(c.Line);
        EXPECT_EQ(TreeShape(host), c.Shape);
        // Unlike load repairs, inserts and deletes set Modified.
        EXPECT_TRUE(host.Lines()->Modified());
        ExpectSound(host);
    }
}

TEST(SectionUpkeep, SectionsNestedAsDeepAsTheFileIsLongNeedNoDeepStack)
{
    // A file of nothing but opening markers: each section inside the one before, all of them closed by
    // lines the load adds. Loading, moving lines, copying the tree for an undo step, folding, removing and
    // saving walk the whole depth.
    constexpr int kDepth = 100000;
    // No opener is closed, so load appends kDepth closing lines, doubling the line count, and the
    // deepest section sits at level kDepth.
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "{<+}x\r\n";
    TTestHost host;
    LoadText(host, text);
    TLXSynMemoSections& sections = *host.Sections();
    TLXSynMemoRange& range = *host.Range();
    ASSERT_EQ(host.Lines()->Count(), 2 * kDepth);
    sections.EnsureLayout();
    EXPECT_EQ(sections.MaxLevel(), kDepth);

    range.SetCaretPos(TPoint{0, 5});
    range.ReplaceSelection("\r\n");
    EXPECT_EQ(sections.SectionOfLine(kDepth)->FirstLine, kDepth);
    EXPECT_EQ(sections.SectionOfLine(kDepth)->Level, kDepth);
    // Deleting an opener dissolves its section: the tree the undo step holds is copied first.
    range.SetSelection(TPoint{0, 3}, TPoint{0, 4});
    range.ReplaceSelection("");
    EXPECT_EQ(sections.SectionOfLine(kDepth - 1)->Level, kDepth - 1);
    sections.Collapse(kDepth / 2, true, false);
    // Two undo steps reverse the deletion and then the insertion.
    range.Undo();
    range.Undo();
    EXPECT_EQ(sections.SectionOfLine(kDepth - 1)->FirstLine, kDepth - 1);
    EXPECT_EQ(sections.SectionOfLine(kDepth - 1)->Level, kDepth);

    sections.RemoveSection(kDepth - 2, false);
    sections.RemoveSection(2, true);
    sections.EnsureLayout();
    EXPECT_EQ(sections.MaxLevel(), 2);
    host.SetOptions(smoWriteMarkersOnSave);
    std::ostringstream out;
    host.Lines()->SaveToStream(out);
    const std::string saved = out.str();
    EXPECT_EQ(saved.substr(0, 17), "{<+}x\r\n{<+}x\r\nx\r\n");
    // Counts the occurrences of marker, restarting each search one byte past the last match.
    const auto markers = [&](std::string_view marker) {
        int n = 0;
        for (std::size_t at = saved.find(marker); at != std::string::npos; at = saved.find(marker, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(markers("{<+}"), 2);
    EXPECT_EQ(markers("{>>}"), 2);
}

TEST(SectionFolding, CollapseAndExpandFollowTheirFlags)
{
    // Two top-level sections; the first holds 2..3 and 5..6.
    const std::string text =
        "{<+}0\r\n1\r\n{<+}2\r\n{>>}3\r\n4\r\n{<+}5\r\n{>>}6\r\n{>>}7\r\n8\r\n{<+}9\r\n{>>}10\r\n11\r\n";
    struct Case {
        const char* Name;
        bool Collapse;
        int Line;
        bool Nested, Flag;
        std::vector<int> Rows;
    };
    const std::vector<Case> cases = {
        {"innermost collapses", true, 3, false, false, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"nested keeps the outer open", true, 1, true, true, {0, 1, 2, 4, 5, 7, 8, 9, 10, 11}},
        {"nested without keeping the outer", true, 1, true, false, {0, 8, 9, 10, 11}},
        {"outside every section: all top-level sections", true, 11, true, true, {0, 8, 9, 11}},
        {"outside without nesting: nothing", true, 8, false, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestHost host;
        LoadText(host, text);
        host.Sections()->Collapse(c.Line, c.Nested, c.Flag);
        EXPECT_EQ(VisibleLines(host), c.Rows);
        EXPECT_FALSE(host.Lines()->Modified()) << "folding does not modify";
        ExpectSound(host);
    }

    TTestHost host;
    LoadText(host, text);
    host.Sections()->Collapse(1, true, false);
    host.Sections()->Expand(2, false, true); // reveals the outer section too
    EXPECT_EQ(VisibleLines(host), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11}));
    host.Sections()->Expand(0, true, false);
    EXPECT_EQ(host.Sections()->RowCount(), 12);
    EXPECT_EQ(host.Sections()->MaxLevel(), 2);
}

TEST(SectionFolding, LevelsFollowVisibility)
{
    TTestHost host;
    LoadText(host, "{<-}0\r\n{<+}1\r\n{>>}2\r\n{>>}3\r\n");
    host.Sections()->EnsureLayout();
    EXPECT_EQ(host.Sections()->MaxLevel(), 2);
    EXPECT_EQ(host.Sections()->MaxVisibleLevel(), 1);
    EXPECT_EQ(host.MapLine(3, TLXMap::LineToRow), -1);
    EXPECT_EQ(host.MapLine(1, TLXMap::RowToLine), -1);
    EXPECT_EQ(host.VisibleLineOffset(0, 5, true), 0);
}

TEST(SectionEdit, AddAndRemoveSections)
{
    TTestHost host;
    LoadText(host, "0\r\n1\r\n{<+}2\r\n3\r\n{>>}4\r\n5\r\n6\r\n7\r\n");
    TLXSynMemoSections* s = host.Sections();
    // Ends on boundaries, in different sections or outside the document make nothing.
    EXPECT_EQ(s->AddSection(1, 3, false), nullptr);
    EXPECT_EQ(s->AddSection(1, 4, false), nullptr);
    EXPECT_EQ(s->AddSection(5, 5, false), nullptr);
    EXPECT_EQ(s->AddSection(6, 9, false), nullptr);
    // The refused calls leave the tree and the Modified flag as they were.
    EXPECT_EQ(TreeShape(host), "0:-1..8 1:2..4 ");
    EXPECT_FALSE(host.Lines()->Modified());
    // A section around an existing one takes it in.
    ASSERT_NE(s->AddSection(1, 6, true), nullptr);
    EXPECT_EQ(TreeShape(host), "0:-1..8 1:1..6 2:2..4 ");
    EXPECT_TRUE(host.Lines()->Modified());
    ExpectSound(host);
    // One that starts inside a section and ends after it in the parent dissolves that section first.
    TTestHost cut;
    LoadText(cut, "0\r\n1\r\n{<+}2\r\n3\r\n{>>}4\r\n5\r\n6\r\n7\r\n");
    ASSERT_NE(cut.Sections()->AddSection(3, 6, false), nullptr);
    EXPECT_EQ(TreeShape(cut), "0:-1..8 1:3..6 ");
    ExpectSound(cut);
    // Removing the outer keeps the inner; removing at a line outside all sections does nothing.
    s->RemoveSection(5, false);
    EXPECT_EQ(TreeShape(host), "0:-1..8 1:2..4 ");
    s->RemoveSection(7, true);
    EXPECT_EQ(TreeShape(host), "0:-1..8 1:2..4 ");
    ExpectSound(host);
}

TEST(SectionEdit, NestedRemoveDissolvesEverythingInside)
{
    TTestHost host;
    LoadText(host, "{<+}0\r\n{<+}1\r\n{<+}2\r\n{>>}3\r\n{>>}4\r\n{<+}5\r\n{>>}6\r\n{>>}7\r\n");
    // The tree is 0..7 holding 1..4, with 2..3 inside it, and 5..6; removing 0..7 alone lifts its
    // children one level.
    host.Sections()->RemoveSection(0, false);
    EXPECT_EQ(TreeShape(host), "0:-1..8 1:1..4 2:2..3 1:5..6 ");
    host.Sections()->RemoveSection(1, true);
    EXPECT_EQ(TreeShape(host), "0:-1..8 1:5..6 ");
    ExpectSound(host);
}

TEST(SectionWalk, NextAndPreviousFollowPreOrder)
{
    TTestHost host;
    LoadText(host, "{<+}0\r\n{<+}1\r\n{>>}2\r\n{>>}3\r\n{<+}4\r\n{>>}5\r\n");
    TLXSynMemoSections* s = host.Sections();
    TLXSynMemoSection* root = s->Root();
    // NextSection walks in pre-order from the root, and PrevSection walks back, giving null before
    // the first section rather than the root.
    TLXSynMemoSection* a = s->NextSection(root);
    TLXSynMemoSection* b = s->NextSection(a);
    TLXSynMemoSection* c = s->NextSection(b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a->FirstLine, 0);
    EXPECT_EQ(b->FirstLine, 1);
    EXPECT_EQ(c->FirstLine, 4);
    EXPECT_EQ(s->NextSection(c), nullptr);
    EXPECT_EQ(s->PrevSection(c), b);
    EXPECT_EQ(s->PrevSection(b), a);
    EXPECT_EQ(s->PrevSection(a), nullptr);
    EXPECT_EQ(s->PrevSection(root), nullptr);
    // The root holds 0..3 and 4..5, so index 2 is out of range; a holds only 1..2, so index 1
    // fails too.
    EXPECT_THROW(root->Child(2), EAssertionFailed);
    try {
        a->Child(1);
    } catch (const EAssertionFailed& e) {
        EXPECT_STREQ(e.what(), "Bad nested section index: 1");
    }
}

TEST(SectionDump, DumpListsEveryNode)
{
    TTestHost host;
    LoadText(host, "0\r\n1\r\n{<+}2\r\n3\r\n4\r\n{>>}5\r\n6\r\n7\r\n8\r\n9\r\n");
    // The dump writes each node as first..last and a blank, indented four spaces per level, with
    // Collapsed appended to folded sections.
    EXPECT_EQ(host.Sections()->DumpText(), "Sections\r\n-1..10 \r\n    2..5 \r\nEnd of sections\r\n");
    host.Sections()->Collapse(3, false, false);
    EXPECT_EQ(host.Sections()->DumpText(), "Sections\r\n-1..10 \r\n    2..5 Collapsed\r\nEnd of sections\r\n");
}

TEST(SectionDump, DumpShowsNestedSectionsWhereALineAboveMovedThem)
{
    TTestHost host;
    LoadText(host, "0\r\n1\r\n{<+}2\r\n{<+}3\r\n{>>}4\r\n5\r\n{>>}6\r\n7\r\n");
    // Inserting above both sections moves 2..6 to 3..7 and its child 3..4 to 4..5.
    host.Lines()->Insert(0, "new");
    EXPECT_EQ(host.Sections()->DumpText(), "Sections\r\n-1..9 \r\n    3..7 \r\n        4..5 \r\nEnd of sections\r\n");
}

TEST(SectionMarkers, MarkerKinds)
{
    // Only a marker in the line's first four characters counts; text after it is allowed, a
    // truncated or indented one is not.
    EXPECT_EQ(MarkerKind("{<+}x"), TLXMarker::Expanded);
    EXPECT_EQ(MarkerKind("{<-}"), TLXMarker::Collapsed);
    EXPECT_EQ(MarkerKind("{>>}"), TLXMarker::End);
    EXPECT_EQ(MarkerKind("{>>"), TLXMarker::None);
    EXPECT_EQ(MarkerKind(" {>>}"), TLXMarker::None);
}
