// Repaint scheduling of the editor control: which rows are painted after which change, and how often.
#include <QApplication>
#include <algorithm>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/view/bookmarks.h"
#include "editor/view/painter.h"
#include "view_fixture.h"

namespace {

class Repaint : public TMemoFixture {
protected:
    std::vector<std::pair<int, int>> RowsShowing(int firstRow, int firstLine, int lastRow) const
    {
        std::vector<std::pair<int, int>> rows;
        for (int r = firstRow; r <= lastRow; ++r)
            rows.emplace_back(r, firstLine + r - firstRow);
        return rows;
    }
};

TEST_F(Repaint, FullRepaintPaintsEachRowOnce)
{
    Load(Numbered(5));
    ClearPainted();
    Memo->Paint();
    std::vector<std::pair<int, int>> expected = RowsShowing(0, 0, 4);
    for (int r = 5; r < 12; ++r)
        expected.emplace_back(r, -1);
    EXPECT_EQ(Painted, expected);
    EXPECT_TRUE(std::all_of(Memo->DirtyRows().begin(), Memo->DirtyRows().end(),
                            [](auto f) { return f == TLXRowState::Clean; }));
}

TEST_F(Repaint, TypingACharacterRepaintsOneRow)
{
    Load(Numbered(30));
    Memo->Range()->SetCaretPos(TPoint{2, 3});
    ClearPainted();
    Memo->Range()->ReplaceSelection("x");
    EXPECT_EQ(Memo->Lines()->Get(3), "lixne 3");
    EXPECT_EQ(Painted, (std::vector<std::pair<int, int>>{{3, 3}}));
}

TEST_F(Repaint, ALineBreakPaintsItsTwoRowsAndMovesTheRowsBelow)
{
    Load(Numbered(30));
    Memo->Range()->SetCaretPos(TPoint{6, 3});
    ClearPainted();
    Memo->Range()->ReplaceSelection("\r\n");
    // The partly shown last row cannot take the pixels of a whole row.
    EXPECT_EQ(Painted, (std::vector<std::pair<int, int>>{{3, 3}, {4, 4}, {11, 11}}));
    EXPECT_EQ(Memo->Lines()->Get(5), "line 4");
}

TEST_F(Repaint, ChangesInsideAnUpdatePaintOnceAtItsEnd)
{
    Load(Numbered(30));
    ClearPainted();
    Memo->Lines()->BeginUpdate();
    for (int i = 0; i < 3; ++i) {
        Memo->InvalidateLine(4);
        Memo->InvalidateLine(6);
    }
    Memo->Lines()->Put(6, "changed");
    EXPECT_TRUE(Painted.empty());
    Memo->Lines()->EndUpdate();
    EXPECT_EQ(Painted, (std::vector<std::pair<int, int>>{{4, 4}, {6, 6}}));
}

TEST_F(Repaint, EditsOutsideTheWindow)
{
    Load(Numbered(100));
    Memo->SetTopLeft(TPoint{0, 10});
    // A line inserted above the window moves every line on screen one row down: only the line that
    // comes into view and the partly shown last row are painted.
    ClearPainted();
    Memo->Lines()->Insert(2, "new");
    EXPECT_EQ(Painted, (std::vector<std::pair<int, int>>{{0, 10}, {11, 21}}));
    // A change below the window paints nothing.
    ClearPainted();
    Memo->Lines()->Put(50, "changed");
    EXPECT_TRUE(Painted.empty());
}

TEST_F(Repaint, DeletingTheLastLinesClearsTheirRows)
{
    Load(Numbered(5));
    ClearPainted();
    Memo->Lines()->Delete(4);
    // The empty row below takes the place of the removed line's row.
    EXPECT_TRUE(Painted.empty());
    EXPECT_EQ(Pixel(40, 4 * 16 + 8), Resolved(Memo->Color()));
}

TEST_F(Repaint, ATopLineFoldedAwayGivesWayToItsSectionHeader)
{
    std::string text = Numbered(60);
    text.insert(text.find("line 5"), "{<+}");
    text.insert(text.find("line 20"), "{>>}");
    Load(text);
    Memo->SetTopLeft(TPoint{0, 10});
    ClearPainted();
    Memo->Sections()->Collapse(7, false, false);
    EXPECT_EQ(Memo->TopLine(), 5);
    ASSERT_EQ(PaintedCount(), 12);
    EXPECT_EQ(Painted[0], (std::pair<int, int>{0, 5}));
    EXPECT_EQ(Painted[1], (std::pair<int, int>{1, 21}));
}

TEST_F(Repaint, NothingIsPaintedWithoutAParentOrWhileHidden)
{
    TRIDidariRevo orphan;
    int painted = 0;
    orphan.OnRowPainted = [&](int, int) { ++painted; };
    orphan.resize(300, 200);
    orphan.InvalidateAll();
    EXPECT_EQ(painted, 0);

    Load(Numbered(5));
    Memo->hide();
    ClearPainted();
    Memo->InvalidateAll();
    EXPECT_TRUE(Painted.empty());
    EXPECT_TRUE(std::all_of(Memo->DirtyRows().begin(), Memo->DirtyRows().end(),
                            [](auto f) { return f == TLXRowState::Clean; }));
    // Shown again, the first paint event composes every row.
    Memo->show();
    Memo->grab();
    EXPECT_EQ(PaintedCount(), 12);
}

TEST_F(Repaint, ThePaintEventShowsTheBackImage)
{
    Load("ld a,b\n  db 1");
    const QImage shown = Memo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect rows = Memo->GetAreaRect(-1, TLXArea::Row).ToQRect();
    EXPECT_EQ(shown.copy(rows), Memo->BackImage().copy(rows));
}

TEST_F(Repaint, RowsComeFromThePainterWithTheControlsStyle)
{
    Memo->SetColor(clCream);
    Load("{<+}ld a,b\n  db 1\n{>>}nop");
    Memo->Bookmarks()->ToggleBookmark(2, 1);
    Memo->SetHoverWord(TPoint{0, 0});
    ASSERT_EQ(Memo->HoverWord(), (TPoint{0, 0}));
    const TLXPaintStyle style = Memo->PaintStyle();
    EXPECT_EQ(style.HoverWord, (TPoint{0, 0}));
    EXPECT_EQ(style.Color, clCream);
    const TLXRowPainter painter(*Memo->Document(), Memo->Bookmarks(), style);
    for (int row = 0; row < Memo->VisibleRowCount(); ++row) {
        const TRect r = Memo->GetAreaRect(row, TLXArea::Row);
        QImage expected(r.Width(), r.Height(), QImage::Format_RGB32);
        painter.PaintRow(expected, row, Memo->MapLine(row, TLXMap::RowToLine));
        EXPECT_EQ(Memo->BackImage().copy(r.ToQRect()), expected) << row;
        // No row covers the column between the rows and the vertical scroll bar: the control fills it.
        for (int y = r.Top; y < r.Bottom; ++y)
            ASSERT_EQ(Pixel(r.Right, y), clCream) << row;
    }
    Memo->SetHoverWord(TPoint{-1, -1});
    EXPECT_EQ(Memo->HoverWord(), (TPoint{-1, -1}));
}

} // namespace
