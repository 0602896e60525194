// Repaint scheduling of the editor control: which rows are painted after which change, and how often.
#include <QApplication>
#include <algorithm>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"
#include "view/bookmarks.h"
#include "view/row_painter.h"
#include "view/view_fixture.h"

namespace kavro::view {

namespace {

// Runs each case on the control the fixture provides, which records every painted row in m_painted
// as a (row, line) pair.
class Repaint : public MemoFixture {
protected:
    // Lists the pairs a repaint of rows firstRow..lastRow would record when row firstRow shows
    // line firstLine and the lines below follow one to a row; for example (0, 0, 4) gives (0,0)
    // through (4,4), and an empty list if lastRow is below firstRow.
    std::vector<std::pair<int, int>> rowsShowing(int firstRow, int firstLine, int lastRow) const
    {
        std::vector<std::pair<int, int>> rows;
        for (int r = firstRow; r <= lastRow; ++r)
            rows.emplace_back(r, firstLine + r - firstRow);
        return rows;
    }
};

TEST_F(Repaint, FullRepaintPaintsEachRowOnce)
{
    load(numbered(5));
    clearPainted();
    m_memo->rowRepainter().repaintAll();
    // Five lines fill rows 0..4; rows 5..11 of the twelve on screen show no line, so they are
    // recorded with line -1.
    std::vector<std::pair<int, int>> expected = rowsShowing(0, 0, 4);
    for (int r = 5; r < 12; ++r)
        expected.emplace_back(r, -1);
    EXPECT_EQ(m_painted, expected);
    // A full repaint must also leave no row marked for painting later.
    EXPECT_TRUE(std::all_of(m_memo->rowRepainter().dirtyRows().begin(), m_memo->rowRepainter().dirtyRows().end(),
                            [](auto f) { return f == RowState::Clean; }));
}

TEST_F(Repaint, TypingACharacterRepaintsOneRow)
{
    load(numbered(30));
    m_memo->textCursor()->setCaretPos(document::TextPos{2, 3});
    clearPainted();
    m_memo->textCursor()->replaceSelection("x");
    EXPECT_EQ(m_memo->lines()->line(3), "lixne 3");
    EXPECT_EQ(m_painted, (std::vector<std::pair<int, int>>{{3, 3}}));
}

TEST_F(Repaint, ALineBreakPaintsItsTwoRowsAndMovesTheRowsBelow)
{
    load(numbered(30));
    m_memo->textCursor()->setCaretPos(document::TextPos{6, 3});
    clearPainted();
    m_memo->textCursor()->replaceSelection("\r\n");
    // The partly shown last row cannot take the pixels of a whole row.
    EXPECT_EQ(m_painted, (std::vector<std::pair<int, int>>{{3, 3}, {4, 4}, {11, 11}}));
    EXPECT_EQ(m_memo->lines()->line(5), "line 4");
}

TEST_F(Repaint, ChangesInsideAnUpdatePaintOnceAtItsEnd)
{
    load(numbered(30));
    clearPainted();
    m_memo->document()->beginTransaction();
    for (int i = 0; i < 3; ++i) {
        // Marking the same lines three times must still paint each of them only once.
        m_memo->rowRepainter().markLineChanged(4);
        m_memo->rowRepainter().markLineChanged(6);
    }
    // A direct change inside the transaction is also held back until it ends.
    m_memo->lines()->setLine(6, "changed");
    EXPECT_TRUE(m_painted.empty());
    m_memo->document()->endTransaction();
    // At the end, the held changes are painted in row order.
    EXPECT_EQ(m_painted, (std::vector<std::pair<int, int>>{{4, 4}, {6, 6}}));
}

TEST_F(Repaint, EditsOutsideTheWindow)
{
    load(numbered(100));
    m_memo->scroller().scrollTo(document::TextPos{0, 10});
    // A line inserted above the window moves every line on screen one row down: only the line that
    // comes into view and the partly shown last row are painted.
    clearPainted();
    m_memo->lines()->insertLine(2, "new");
    EXPECT_EQ(m_painted, (std::vector<std::pair<int, int>>{{0, 10}, {11, 21}}));
    // A change below the window paints nothing.
    clearPainted();
    m_memo->lines()->setLine(50, "changed");
    EXPECT_TRUE(m_painted.empty());
}

TEST_F(Repaint, DeletingTheLastLinesClearsTheirRows)
{
    load(numbered(5));
    clearPainted();
    m_memo->lines()->removeLine(4);
    // The empty row below takes the place of the removed line's row.
    EXPECT_TRUE(m_painted.empty());
    // Row 4 (y 64..79) must now show the page colour, moved up from the empty row below without
    // being painted.
    EXPECT_EQ(pixel(40, 4 * 16 + 8), resolved(m_memo->pageColor()));
}

TEST_F(Repaint, ATopLineFoldedAwayGivesWayToItsSectionHeader)
{
    std::string text = numbered(60);
    text.insert(text.find("line 5"), "{<+}");
    text.insert(text.find("line 20"), "{>>}");
    load(text);
    m_memo->scroller().scrollTo(document::TextPos{0, 10});
    clearPainted();
    m_memo->sections()->collapse(7, false, false);
    EXPECT_EQ(m_memo->scroller().firstVisibleLine(), 5);
    ASSERT_EQ(paintedCount(), 12);
    EXPECT_EQ(m_painted[0], (std::pair<int, int>{0, 5}));
    EXPECT_EQ(m_painted[1], (std::pair<int, int>{1, 21}));
}

TEST_F(Repaint, NothingIsPaintedWithoutAParentOrWhileHidden)
{
    EditorView orphan;
    int painted = 0;
    orphan.rowRepainter().onRowPainted = [&](int, int) { ++painted; };
    orphan.resize(300, 200);
    // A view without a parent paints nothing, even when every row is marked.
    orphan.rowRepainter().markAllChanged();
    EXPECT_EQ(painted, 0);

    load(numbered(5));
    m_memo->hide();
    clearPainted();
    m_memo->rowRepainter().markAllChanged();
    EXPECT_TRUE(m_painted.empty());
    // While hidden, marking every row leaves no row dirty: nothing is held back for later.
    EXPECT_TRUE(std::all_of(m_memo->rowRepainter().dirtyRows().begin(), m_memo->rowRepainter().dirtyRows().end(),
                            [](auto f) { return f == RowState::Clean; }));
    // Shown again, the first paint event composes every row.
    m_memo->show();
    m_memo->grab();
    // The paint event composes all twelve rows, because none were kept up to date while hidden.
    EXPECT_EQ(paintedCount(), 12);
}

TEST_F(Repaint, ThePaintEventShowsTheBackImage)
{
    load("ld a,b\n  db 1");
    // The grab is converted to the back image's format so that the two images compare pixel for
    // pixel.
    const QImage shown = m_memo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect rows = m_memo->areaRect(-1, RowArea::Row).toQRect();
    EXPECT_EQ(shown.copy(rows), m_memo->rowRepainter().backImage().copy(rows));
}

TEST_F(Repaint, RowsComeFromThePainterWithTheControlsStyle)
{
    m_memo->setPageColor(platform::colors::kCream);
    load("{<+}ld a,b\n  db 1\n{>>}nop");
    m_memo->bookmarks()->toggleBookmark(2, 1);
    m_memo->setFramedToken(document::TextPos{0, 0});
    ASSERT_EQ(m_memo->framedToken(), (document::TextPos{0, 0}));
    const PaintStyle style = m_memo->paintStyle();
    EXPECT_EQ(style.hoverWord, (document::TextPos{0, 0}));
    EXPECT_EQ(style.color, platform::colors::kCream);
    // A painter built on its own from the control's document, bookmarks and style must give the
    // same row pixels as the control's back image.
    const RowPainter painter(*m_memo->document(), m_memo->bookmarks(), style);
    for (int row = 0; row < m_memo->visibleRowCount(); ++row) {
        const Rect r = m_memo->areaRect(row, RowArea::Row);
        QImage expected(r.width(), r.height(), QImage::Format_RGB32);
        painter.paintRow(expected, row, m_memo->mapLine(row, document::MapDirection::RowToLine));
        EXPECT_EQ(m_memo->rowRepainter().backImage().copy(r.toQRect()), expected) << row;
        // No row covers the column between the rows and the vertical scroll bar: the control fills it.
        for (int y = r.top; y < r.bottom; ++y)
            ASSERT_EQ(pixel(r.right, y), platform::colors::kCream) << row;
    }
    // Position (-1, -1) clears the framed token.
    m_memo->setFramedToken(document::TextPos{-1, -1});
    EXPECT_EQ(m_memo->framedToken(), (document::TextPos{-1, -1}));
}

} // namespace

} // namespace kavro::view
