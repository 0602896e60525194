// Marks of errors and warnings move with their lines through edits and undo.
#include <gtest/gtest.h>

#include "document/line_marks.h"
#include "document/line_store.h"
#include "document/test_host.h"
#include "document/text_cursor.h"
#include "document/undo_stack.h"

namespace kavro::document {

namespace {

std::vector<int> markedLines(const LineMarks& marks)
{
    std::vector<int> lines;
    for (const LineMark& mark : marks.marks())
        lines.push_back(mark.line);
    return lines;
}

TEST(LineMarks, MarksFollowTheirLinesAndGoWithThem)
{
    TestHost host;
    host.setDoc("a\nb|\nc\nd\ne");
    LineMarks marks;
    host.lines()->addListener(&marks);
    marks.set({{3, MarkKind::BuildWarning, "on d"}, {2, MarkKind::BuildError, "on c"}});
    EXPECT_EQ(markedLines(marks), (std::vector<int>{2, 3}));

    // Enter above them: both move down; undo moves them back.
    host.cursor()->replaceSelection("\r\n");
    EXPECT_EQ(markedLines(marks), (std::vector<int>{3, 4}));
    EXPECT_EQ(marks.messagesOn(3), "on c");
    host.undoStack()->undo();
    EXPECT_EQ(markedLines(marks), (std::vector<int>{2, 3}));

    // Removing the line of a mark takes the mark; the one below moves up.
    host.cursor()->setSelection({0, 2}, {0, 3});
    host.cursor()->replaceSelection("");
    EXPECT_EQ(markedLines(marks), (std::vector<int>{2}));
    EXPECT_EQ(marks.messagesOn(2), "on d");

    // A load belongs to another text: the marks go.
    host.setDoc("x\ny");
    EXPECT_TRUE(marks.empty());
}

TEST(LineMarks, TheGutterShowsErrorsBeforeWarningsAndBuildsBeforeChecks)
{
    LineMarks marks;
    marks.set({{1, MarkKind::CheckWarning, "w"}, {1, MarkKind::CheckError, "e"}, {1, MarkKind::BuildWarning, "b"}});
    EXPECT_EQ(marks.markOn(1)->kind, MarkKind::CheckError);
    EXPECT_EQ(marks.messagesOn(1), "w\ne\nb");
    EXPECT_EQ(marks.markOn(0), nullptr);
}

} // namespace

} // namespace kavro::document
