// Tests of the section tree: markers on load and save, repairs, line upkeep, folding, layout, dumps.
#include <gtest/gtest.h>

#include <sstream>

#include "document/line_store.h"
#include "document/model_checks.h"
#include "document/sections/section_tree.h"
#include "document/test_host.h"
#include "document/text_cursor.h"
#include "platform/errors.h"

namespace kavro::document {

namespace {

// Each test loads marked text into a fresh host, acts on its section tree through line edits,
// folding or section edits, and compares the outcome with what is expected: the pre-order shape as
// level:first..last, in which the root sits at level 0 and spans -1 to the line count, the lines
// left visible, the modified flag, and the tree and layout checks. visibleLines brings the layout
// up to date before reading its rows, and expectSound runs both model checks. Markers are read on
// load and stripped from the lines, and an unbalanced one is repaired by a line the load adds.
std::vector<int> visibleLines(const Document& host)
{
    host.sections()->ensureLayout();
    std::vector<int> out;
    for (int r = 0; r < host.sections()->rowCount(); ++r)
        out.push_back(host.sections()->rowLine(r));
    return out;
}

void expectSound(const Document& host)
{
    EXPECT_EQ(checkSectionTree(host), "");
    EXPECT_EQ(checkLayout(host), "");
}

} // namespace

TEST(SectionMarkers, LoadBuildsTheTreeAndRepairsUnbalancedMarkers)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
        std::string shape;     // level:first..last in pre-order
        std::vector<int> rows; // visible lines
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
        SCOPED_TRACE(c.name);
        TestHost host;
        loadText(host, c.text);
        EXPECT_EQ(linesOf(host), c.lines);
        EXPECT_EQ(treeShape(host), c.shape);
        EXPECT_EQ(visibleLines(host), c.rows);
        // Loading, repairs included, leaves the document unmodified, though repairs add lines.
        EXPECT_FALSE(host.lines()->modified());
        expectSound(host);
    }
}

TEST(SectionMarkers, SavingWritesMarkersIntoACopyOnly)
{
    TestHost host;
    loadText(host, "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
    // The true flag makes the section collapsed, which is why its saved opener is {<-} rather than
    // {<+}.
    ASSERT_NE(host.sections()->addSection(3, 7, true), nullptr);
    host.setOptions(EditorOption::WriteMarkersOnSave);
    std::ostringstream out;
    host.lines()->save(out);
    EXPECT_EQ(out.str(), "0\r\n1\r\n2\r\n{<-}3\r\n4\r\n5\r\n6\r\n{>>}7\r\n8\r\n");
    // The stored lines keep their plain text; only the saved stream carries the markers.
    EXPECT_EQ(host.lines()->line(3), "3");
    EXPECT_EQ(host.lines()->line(7), "7");
}

TEST(SectionUpkeep, InsertsAndDeletesMoveTheTree)
{
    struct Case {
        const char* name;
        bool insert;
        int line;
        std::string shape;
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
        SCOPED_TRACE(c.name);
        TestHost host;
        loadText(host, "0\r\n1\r\n{<+}2\r\n{<+}3\r\n{>>}4\r\n5\r\n{>>}6\r\n7\r\n8\r\n9\r\n");
        if (c.insert)
            host.lines()->insertLine(c.line, "new");
        else
            host.lines()->removeLine(c.line);
        EXPECT_EQ(treeShape(host), c.shape);
        // Unlike loading and folding, moving lines marks the document modified.
        EXPECT_TRUE(host.lines()->modified());
        expectSound(host);
    }
}

TEST(SectionUpkeep, SectionsNestedAsDeepAsTheFileIsLongNeedNoDeepStack)
{
    // A file of nothing but opening markers: each section inside the one before, all of them closed by
    // lines the load adds. Loading, moving lines, copying the tree for an undo step, folding, removing and
    // saving walk the whole depth.
    constexpr int kDepth = 100000;
    // Every line opens a section and none closes one, so the load adds one closer per opener and
    // the line count doubles.
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "{<+}x\r\n";
    TestHost host;
    loadText(host, text);
    SectionTree& sections = *host.sections();
    TextCursor& range = *host.cursor();
    ASSERT_EQ(host.lines()->lineCount(), 2 * kDepth);
    sections.ensureLayout();
    EXPECT_EQ(sections.maxLevel(), kDepth);

    range.setCaretPos(TextPos{0, 5});
    range.replaceSelection("\r\n");
    EXPECT_EQ(SectionTree::firstLineOf(sections.sectionOfLine(kDepth)), kDepth);
    EXPECT_EQ(sections.sectionOfLine(kDepth)->level, kDepth);
    // Deleting an opener dissolves its section: the tree the undo step holds is copied first.
    range.setSelection(TextPos{0, 3}, TextPos{0, 4});
    range.replaceSelection("");
    EXPECT_EQ(sections.sectionOfLine(kDepth - 1)->level, kDepth - 1);
    sections.collapse(kDepth / 2, true, false);
    // Two undos restore the original: the deepest section is back at kDepth - 1 with level kDepth,
    // so the collapse between them was not an undo step.
    host.undoStack()->undo();
    host.undoStack()->undo();
    EXPECT_EQ(SectionTree::firstLineOf(sections.sectionOfLine(kDepth - 1)), kDepth - 1);
    EXPECT_EQ(sections.sectionOfLine(kDepth - 1)->level, kDepth);

    sections.removeSection(kDepth - 2, false);
    sections.removeSection(2, true);
    sections.ensureLayout();
    EXPECT_EQ(sections.maxLevel(), 2);
    host.setOptions(EditorOption::WriteMarkersOnSave);
    std::ostringstream out;
    host.lines()->save(out);
    const std::string saved = out.str();
    EXPECT_EQ(saved.substr(0, 17), "{<+}x\r\n{<+}x\r\nx\r\n");
    const auto markers = [&](std::string_view marker) {
        int n = 0;
        // Searching again from one past each hit counts every occurrence of the marker.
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
        const char* name;
        bool collapse;
        int line;
        bool nested, flag;
        std::vector<int> rows;
    };
    const std::vector<Case> cases = {
        {"innermost collapses", true, 3, false, false, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"nested keeps the outer open", true, 1, true, true, {0, 1, 2, 4, 5, 7, 8, 9, 10, 11}},
        {"nested without keeping the outer", true, 1, true, false, {0, 8, 9, 10, 11}},
        {"outside every section: all top-level sections", true, 11, true, true, {0, 8, 9, 11}},
        {"outside without nesting: nothing", true, 8, false, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        loadText(host, text);
        host.sections()->collapse(c.line, c.nested, c.flag);
        EXPECT_EQ(visibleLines(host), c.rows);
        EXPECT_FALSE(host.lines()->modified()) << "folding does not modify";
        expectSound(host);
    }

    TestHost host;
    loadText(host, text);
    // This collapses the outer section and both sections inside it.
    host.sections()->collapse(1, true, false);
    host.sections()->expand(2, false, true); // reveals the outer section too
    EXPECT_EQ(visibleLines(host), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11}));
    host.sections()->expand(0, true, false);
    EXPECT_EQ(host.sections()->rowCount(), 12);
    EXPECT_EQ(host.sections()->maxLevel(), 2);
}

TEST(SectionFolding, LevelsFollowVisibility)
{
    TestHost host;
    loadText(host, "{<-}0\r\n{<+}1\r\n{>>}2\r\n{>>}3\r\n");
    host.sections()->ensureLayout();
    EXPECT_EQ(host.sections()->maxLevel(), 2);
    EXPECT_EQ(host.sections()->maxVisibleLevel(), 1);
    EXPECT_EQ(host.mapLine(3, MapDirection::LineToRow), -1);
    EXPECT_EQ(host.mapLine(1, MapDirection::RowToLine), -1);
    EXPECT_EQ(host.lineAtRowOffset(0, 5, true), 0);
}

TEST(SectionEdit, AddAndRemoveSections)
{
    TestHost host;
    loadText(host, "0\r\n1\r\n{<+}2\r\n3\r\n{>>}4\r\n5\r\n6\r\n7\r\n");
    SectionTree* s = host.sections();
    // Ends on boundaries, in different sections or outside the document make nothing.
    EXPECT_EQ(s->addSection(1, 3, false), nullptr);
    EXPECT_EQ(s->addSection(1, 4, false), nullptr);
    // For example, 1..3 starts outside the section 2..4 and ends inside it.
    EXPECT_EQ(s->addSection(5, 5, false), nullptr);
    EXPECT_EQ(s->addSection(6, 9, false), nullptr);
    EXPECT_EQ(treeShape(host), "0:-1..8 1:2..4 ");
    EXPECT_FALSE(host.lines()->modified());
    // A section around an existing one takes it in.
    ASSERT_NE(s->addSection(1, 6, true), nullptr);
    EXPECT_EQ(treeShape(host), "0:-1..8 1:1..6 2:2..4 ");
    EXPECT_TRUE(host.lines()->modified());
    expectSound(host);
    // One that starts inside a section and ends after it in the parent dissolves that section first.
    TestHost cut;
    loadText(cut, "0\r\n1\r\n{<+}2\r\n3\r\n{>>}4\r\n5\r\n6\r\n7\r\n");
    // The new section starts inside 2..4 and ends outside it, so 2..4 is dissolved and only 3..6
    // remains.
    ASSERT_NE(cut.sections()->addSection(3, 6, false), nullptr);
    EXPECT_EQ(treeShape(cut), "0:-1..8 1:3..6 ");
    expectSound(cut);
    // Removing the outer keeps the inner; removing at a line outside all sections does nothing.
    s->removeSection(5, false);
    EXPECT_EQ(treeShape(host), "0:-1..8 1:2..4 ");
    s->removeSection(7, true);
    EXPECT_EQ(treeShape(host), "0:-1..8 1:2..4 ");
    expectSound(host);
}

TEST(SectionEdit, NestedRemoveDissolvesEverythingInside)
{
    TestHost host;
    loadText(host, "{<+}0\r\n{<+}1\r\n{<+}2\r\n{>>}3\r\n{>>}4\r\n{<+}5\r\n{>>}6\r\n{>>}7\r\n");
    // Without nesting only the section 0..7 goes; its children move up one level with their lines
    // unchanged.
    host.sections()->removeSection(0, false);
    EXPECT_EQ(treeShape(host), "0:-1..8 1:1..4 2:2..3 1:5..6 ");
    host.sections()->removeSection(1, true);
    EXPECT_EQ(treeShape(host), "0:-1..8 1:5..6 ");
    expectSound(host);
}

TEST(SectionWalk, NextAndPreviousFollowPreOrder)
{
    TestHost host;
    // The tree is 0..3 holding 1..2, then 4..5, so pre-order from the root gives 0..3, 1..2, 4..5.
    loadText(host, "{<+}0\r\n{<+}1\r\n{>>}2\r\n{>>}3\r\n{<+}4\r\n{>>}5\r\n");
    SectionTree* s = host.sections();
    Section* root = s->root();
    Section* a = s->nextSection(root);
    Section* b = s->nextSection(a);
    Section* c = s->nextSection(b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(SectionTree::firstLineOf(a), 0);
    EXPECT_EQ(SectionTree::firstLineOf(b), 1);
    EXPECT_EQ(SectionTree::firstLineOf(c), 4);
    EXPECT_EQ(s->nextSection(c), nullptr);
    EXPECT_EQ(s->prevSection(c), b);
    EXPECT_EQ(s->prevSection(b), a);
    // The walk back stops at the first section rather than returning the root.
    EXPECT_EQ(s->prevSection(a), nullptr);
    EXPECT_EQ(s->prevSection(root), nullptr);
    // The root has two children and a has one, so indexes 2 and 1 are out of range and throw with
    // the index in the message.
    EXPECT_THROW(root->child(2), platform::InvariantError);
    try {
        a->child(1);
    } catch (const platform::InvariantError& e) {
        EXPECT_STREQ(e.what(), "Bad nested section index: 1");
    }
}

TEST(SectionDump, DumpListsEveryNode)
{
    TestHost host;
    loadText(host, "0\r\n1\r\n{<+}2\r\n3\r\n4\r\n{>>}5\r\n6\r\n7\r\n8\r\n9\r\n");
    // The dump opens and closes with a header line and indents each node four spaces per level
    // below the root, adding Collapsed where folded.
    EXPECT_EQ(host.sections()->dump(), "Sections\r\n-1..10 \r\n    2..5 \r\nEnd of sections\r\n");
    host.sections()->collapse(3, false, false);
    EXPECT_EQ(host.sections()->dump(), "Sections\r\n-1..10 \r\n    2..5 Collapsed\r\nEnd of sections\r\n");
}

TEST(SectionDump, DumpShowsNestedSectionsWhereALineAboveMovedThem)
{
    TestHost host;
    loadText(host, "0\r\n1\r\n{<+}2\r\n{<+}3\r\n{>>}4\r\n5\r\n{>>}6\r\n7\r\n");
    host.lines()->insertLine(0, "new");
    // Both the section and the one inside it show their lines moved down by one.
    EXPECT_EQ(host.sections()->dump(), "Sections\r\n-1..9 \r\n    3..7 \r\n        4..5 \r\nEnd of sections\r\n");
}

TEST(SectionMarkers, MarkerKinds)
{
    EXPECT_EQ(markerKind("{<+}x"), SectionMarker::Expanded);
    EXPECT_EQ(markerKind("{<-}"), SectionMarker::Collapsed);
    EXPECT_EQ(markerKind("{>>}"), SectionMarker::End);
    // A marker counts only if all four characters are present and it starts the line; text after
    // it is allowed.
    EXPECT_EQ(markerKind("{>>"), SectionMarker::None);
    EXPECT_EQ(markerKind(" {>>}"), SectionMarker::None);
}

} // namespace kavro::document
