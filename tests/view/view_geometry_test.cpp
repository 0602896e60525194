// Geometry of the editor control: metrics, area rectangles, columns and pixels, lines and rows.
#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/syntax/syntax_profile.h"
#include "document/text_cursor.h"
#include "view/view_fixture.h"

namespace kavro::view {

namespace {

class Geometry : public MemoFixture { };

// A proportional font whose bold and normal widths differ.
QFont proportionalFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(10);
    return f;
}

TEST(GeometryMetrics, NoMetricsBeforeTheControlIsSized)
{
    EditorView memo;
    EXPECT_EQ(memo.width(), 185);
    EXPECT_EQ(memo.height(), 89);
    EXPECT_EQ(memo.lineHeight(), 0);
    EXPECT_EQ(memo.visibleRowCount(), 0);
    EXPECT_TRUE(memo.rowRepainter().dirtyRows().empty());
    EXPECT_EQ(memo.charWidths()['a'], 0);
}

TEST_F(Geometry, LineHeightAndWidthsFollowTheFont)
{
    // "Courier New" 10 pt at 96 dots per inch is 13 pixels high.
    EXPECT_EQ(m_memo->lineHeight(), 16);
    EXPECT_EQ(m_memo->rowRepainter().dirtyRows().size(), 12u);
    EXPECT_EQ(m_memo->rowRepainter().lineBuffer().width(), 400 - vertWidth() - 1);
    EXPECT_EQ(m_memo->rowRepainter().lineBuffer().height(), 16);

    QFont big(QStringLiteral("Courier New"));
    big.setPointSize(20); // 26.7 pixels, rounded to 27
    m_memo->setFont(big);
    EXPECT_EQ(m_memo->lineHeight(), 30);
    big.setPixelSize(20);
    m_memo->setFont(big);
    EXPECT_EQ(m_memo->lineHeight(), 23);

    m_memo->setFont(proportionalFont());
    QFont measured = proportionalFont();
    measured.setPixelSize(13);
    measured.setKerning(false);
    QFont bold = measured;
    bold.setBold(true);
    const QFontMetrics normalMetrics(measured);
    const QFontMetrics boldMetrics(bold);
    bool boldDiffers = false;
    // Latin, digits and Cyrillic (CP1251 0xC0 and 0xFF), each from its own half of the table.
    for (const int code : {int('a'), int('m'), int('W'), int('1'), int(' '), 0xC0, 0xFF}) {
        const auto c = static_cast<unsigned char>(code);
        const QString s(QChar(c < 0x80 ? char16_t(c) : c == 0xC0 ? u'\u0410' : u'\u044F'));
        EXPECT_EQ(m_memo->charWidths()[c], normalMetrics.horizontalAdvance(s)) << int(c);
        EXPECT_EQ(m_memo->charWidths()[256 + c], boldMetrics.horizontalAdvance(s)) << int(c);
        boldDiffers |= m_memo->charWidths()[c] != m_memo->charWidths()[256 + c];
    }
    EXPECT_TRUE(boldDiffers);
}

TEST_F(Geometry, VisibleRowCountCountsAPartlyVisibleRow)
{
    struct Case {
        int height; // of the text area
        int rows;
    };
    for (const Case c : {Case{186, 12}, Case{176, 11}, Case{30, 2}, Case{16, 1}, Case{1, 1}, Case{0, 0}, Case{-5, 0}}) {
        resize(400, c.height + horzHeight());
        EXPECT_EQ(m_memo->visibleRowCount(), c.rows) << c.height;
        EXPECT_EQ(m_memo->rowRepainter().dirtyRows().size(), static_cast<std::size_t>(c.rows)) << c.height;
    }
}

TEST_F(Geometry, AreaRectangles)
{
    // Two levels of sections, the outer collapsed: the deepest level is 2, the deepest visible 1.
    load("{<-}a\n{<+}b\nc\n{>>}d\n{>>}e\nf");
    ASSERT_EQ(m_memo->sections()->maxLevel(), 2);
    ASSERT_EQ(m_memo->sections()->maxVisibleLevel(), 1);
    const int right = 400 - vertWidth() - 1;
    const int bottom = 200 - horzHeight();
    struct Case {
        document::EditorOptions options;
        int gutter, indent, row;
        RowArea area;
        Rect expected;
    };
    const Case cases[] = {
        {0, 32, 16, -1, RowArea::Row, {0, 0, right, bottom}},
        {0, 32, 16, -1, RowArea::Bookmarks, {0, 0, 32, bottom}},
        {0, 32, 16, -1, RowArea::Gutter, {0, 0, 66, bottom}},
        {0, 32, 16, -1, RowArea::Text, {66, 0, right, bottom}},
        {0, 32, 16, 0, RowArea::Row, {0, 0, right, 16}},
        {0, 32, 16, 3, RowArea::Text, {66, 48, right, 64}},
        // The last row is cut at the horizontal scroll bar.
        {0, 32, 16, 11, RowArea::Row, {0, 176, right, bottom}},
        {document::EditorOption::AutoGutterWidth, 32, 16, 0, RowArea::Gutter, {0, 0, 50, 16}},
        {document::EditorOption::AutoGutterWidth, 32, 16, 0, RowArea::Text, {50, 0, right, 16}},
        {document::EditorOption::SectionsBesideText, 32, 16, 0, RowArea::Gutter, {0, 0, 50, 16}},
        {document::EditorOption::SectionsBesideText, 32, 16, 0, RowArea::Bookmarks, {0, 0, 32, 16}},
        {document::EditorOption::SectionsBesideText | document::EditorOption::AutoGutterWidth,
         20,
         10,
         1,
         RowArea::Text,
         {32, 16, right, 32}},
        {0, 20, 10, 1, RowArea::Gutter, {0, 16, 42, 32}},
    };
    for (const Case& c : cases) {
        m_memo->setOptions(c.options);
        m_memo->setGutterWidth(c.gutter);
        m_memo->setSectionIndent(c.indent);
        EXPECT_EQ(m_memo->areaRect(c.row, c.area), c.expected)
            << "options " << c.options.toInt() << " gutter " << c.gutter << " row " << c.row << " area "
            << static_cast<int>(c.area);
    }
}

TEST_F(Geometry, AreaRectanglesFollowTheClientSize)
{
    struct Case {
        int width, height;
        int lastRow, lastRowTop;
    };
    for (const Case c : {Case{400, 200, 11, 176}, Case{250, 90, 4, 64}, Case{600, 16 * 5 + 14, 4, 64}}) {
        resize(c.width, c.height);
        const int right = c.width - vertWidth() - 1;
        const int bottom = c.height - horzHeight();
        ASSERT_EQ(m_memo->visibleRowCount(), c.lastRow + 1) << c.width << "x" << c.height;
        EXPECT_EQ(m_memo->areaRect(-1, RowArea::Row), (Rect{0, 0, right, bottom})) << c.width << "x" << c.height;
        EXPECT_EQ(m_memo->areaRect(c.lastRow, RowArea::Text), (Rect{34, c.lastRowTop, right, bottom}))
            << c.width << "x" << c.height;
        EXPECT_EQ(m_memo->rowRepainter().lineBuffer().width(), right);
    }
}

TEST_F(Geometry, FoldBoxes)
{
    struct Case {
        document::EditorOptions options;
        int row, level;
        Rect expected;
    };
    const int bottom = 200 - horzHeight();
    const int middle = (176 + bottom) / 2;
    const Case cases[] = {
        {0, 0, 1, {32, 4, 41, 13}},
        {0, 0, 3, {64, 4, 73, 13}},
        {0, 2, 2, {48, 36, 57, 45}},
        {document::EditorOption::SectionsBesideText, 0, 3, {34, 4, 43, 13}},
        {0, 11, 1, {32, middle - 4, 41, middle + 5}},
    };
    for (const Case& c : cases) {
        m_memo->setOptions(c.options);
        EXPECT_EQ(m_memo->foldBoxRect(c.row, c.level), c.expected) << "row " << c.row << " level " << c.level;
    }
}

TEST_F(Geometry, ColumnsAndPixelsWithTheFixedFont)
{
    // Tokens: "ld" at 2, "a" at 5, "," at 6, "b" at 7; the tab at 9 and what follows it are blanks.
    load("  ld a,b\t");
    ASSERT_EQ(m_memo->charWidths()[' '], 8);
    for (const auto& [col, x] :
         std::vector<std::pair<int, int>>{{-3, 0}, {0, 0}, {2, 16}, {4, 32}, {8, 64}, {9, 72}, {12, 96}})
        EXPECT_EQ(m_memo->lineColumnToX(col, 0), x) << col;
    EXPECT_EQ(m_memo->lineColumnToX(5, 1), 0); // no such line

    constexpr auto inside = TokenPlace::Inside;
    constexpr auto before = TokenPlace::Before;
    constexpr auto after = TokenPlace::After;
    struct Case {
        int x;
        ColumnHit expected;
    };
    const Case cases[] = {
        {-20, {0, {before, 0}}}, // left of the text: column 0, in the blanks before token 0
        {7, {0, {before, 0}}},   {8, {1, {before, 0}}},  {16, {2, {inside, 0}}},
        {31, {3, {inside, 0}}},  {32, {4, {before, 1}}}, // the blank between "ld" and "a"
        {40, {5, {inside, 1}}},  {48, {6, {inside, 2}}}, {63, {7, {inside, 3}}},
        {64, {8, {after, 0}}}, // beyond the last token, columns go on at the width of a blank
        {100, {12, {after, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_memo->xToColumn(c.x, 0), c.expected) << c.x;
    EXPECT_EQ(m_memo->xToColumn(50, 7), (ColumnHit{0, {after, 0}})); // no such line
}

TEST_F(Geometry, ColumnsAndPixelsWithAProportionalFontAndBoldTokens)
{
    m_memo->setFont(proportionalFont());
    m_memo->syntaxProfile()->setStyle(document::TokenKind::Text, document::FontStyle::Bold);
    // "mW" and "ii" are bold words; the blanks and the tab between them belong to no token.
    const std::string text = "  mW\tii";
    load(text);
    const auto& widths = m_memo->charWidths();
    ASSERT_NE(widths['m'], widths[256 + 'm']);
    const std::vector<bool> inToken = {false, false, true, true, false, true, true};
    int x = 0;
    for (int col = 0; col <= 12; ++col) {
        EXPECT_EQ(m_memo->lineColumnToX(col, 0), x) << col;
        if (col > 0) {
            EXPECT_EQ(m_memo->xToColumn(x - 1, 0).column, col - 1) << col;
        }
        EXPECT_EQ(m_memo->xToColumn(x, 0).column, col) << col;
        const bool covered = col < static_cast<int>(text.size()) && inToken[static_cast<std::size_t>(col)];
        x += covered ? widths[256 + static_cast<unsigned char>(text[static_cast<std::size_t>(col)])] : widths[' '];
    }
}

TEST_F(Geometry, TabsReachToTabStopsAtWidthsAboveOne)
{
    // "\tld\ta ; c\td" then virtual space: tabs among the blanks between tokens.
    load("\tld\ta ; c\td");
    ASSERT_EQ(m_memo->charWidths()[' '], 8);
    struct Case {
        int width;
        std::vector<int> xs; // of columns 0..12
    };
    const std::vector<Case> cases = {
        // Width 1: a tab among blanks is as wide as a blank.
        {1, {0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96}},
        // Width 8: each tab reaches to the next multiple of 64 pixels; virtual space goes on in blanks.
        {8, {0, 64, 72, 80, 128, 136, 144, 152, 160, 168, 192, 200, 208}},
        // Width 2: stops every 16 pixels; a tab that starts on a stop takes a whole stop.
        {2, {0, 16, 24, 32, 48, 56, 64, 72, 80, 88, 96, 104, 112}},
    };
    for (const Case& c : cases) {
        m_memo->setTabWidth(c.width);
        for (int col = 0; col < static_cast<int>(c.xs.size()); ++col) {
            const int x = c.xs[static_cast<std::size_t>(col)];
            EXPECT_EQ(m_memo->lineColumnToX(col, 0), x) << "width " << c.width << " column " << col;
            // Every pixel of a column's drawn width hits that column.
            if (col + 1 < static_cast<int>(c.xs.size()) && c.xs[static_cast<std::size_t>(col) + 1] > x) {
                EXPECT_EQ(m_memo->xToColumn(x, 0).column, col) << "width " << c.width << " x " << x;
                EXPECT_EQ(m_memo->xToColumn(c.xs[static_cast<std::size_t>(col) + 1] - 1, 0).column, col)
                    << "width " << c.width << " x " << x;
            }
        }
    }
    // The caret steps over a tab as over one character, and a click in a tab's space lands on the tab.
    m_memo->setTabWidth(8);
    m_memo->textCursor()->setCaretPos({0, 0});
    QTest::keyClick(m_memo, Qt::Key_Right);
    EXPECT_EQ(m_memo->textCursor()->caret(), (document::TextPos{1, 0}));
    EXPECT_EQ(m_memo->xToColumn(40, 0).column, 0);
}

TEST_F(Geometry, PointsAndTextPositions)
{
    load("{<-}" + std::string(200, 'x') + "\nb\nc\n{>>}d\ne\nf\ng");
    m_memo->scroller().scrollTo(document::TextPos{40, 0});
    ASSERT_EQ(m_memo->scroller().horizontalOffset(), 40);
    const int textLeft = m_memo->areaRect(0, RowArea::Text).left;
    ASSERT_EQ(textLeft, 50);
    struct Case {
        int px, py;
        bool toLine;
        int x, row;
    };
    const Case cases[] = {
        {50, 0, false, 40, 0},    {60, 20, false, 50, 1}, {60, -5, false, 50, 0}, // truncation towards zero
        {60, -20, false, 50, -1}, {60, 20, true, 50, 4},                          // rows show lines 0, 4, 5, 6
        {60, 60, true, 50, 6},    {60, 70, true, 50, -1},                         // below the last line
    };
    for (const Case& c : cases) {
        int x = 0, row = 0;
        m_memo->scroller().pointToTextPos(QPoint(c.px, c.py), c.toLine, x, row);
        EXPECT_EQ(x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(row, c.row) << c.px << "," << c.py;
    }
    EXPECT_EQ(m_memo->scroller().textPosToPoint(50, 2), QPoint(textLeft + 10, 32));
}

TEST_F(Geometry, LinesAndRowsAroundACollapsedSection)
{
    // Lines 5..9 form a collapsed section: line 5 shows, 6..9 are hidden.
    std::string text = numbered(30);
    text.insert(text.find("line 5"), "{<-}");
    text.insert(text.find("line 9"), "{>>}");
    load(text);
    m_memo->scroller().scrollTo(document::TextPos{0, 3});
    ASSERT_EQ(m_memo->scroller().firstVisibleLine(), 3);
    constexpr auto above = RowPlace::Above;
    constexpr auto hidden = RowPlace::Hidden;
    constexpr auto below = RowPlace::Below;
    constexpr auto on = RowPlace::OnScreen;
    const std::vector<std::pair<int, LineRow>> cases = {
        {2, {above, 0}}, {3, {on, 0}},   {5, {on, 2}},     {6, {hidden, 0}},  {9, {hidden, 0}},
        {10, {on, 3}},   {18, {on, 11}}, {19, {below, 0}}, {40, {hidden, 0}},
    };
    for (const auto& [line, row] : cases) {
        EXPECT_EQ(m_memo->scroller().lineToRow(line), row) << line;
        int onScreenRow = -9;
        EXPECT_EQ(m_memo->scroller().lineOnScreen(line, &onScreenRow), row.onScreen()) << line;
        EXPECT_EQ(onScreenRow, row.onScreen() ? row.row : -9) << line;
    }
    clearPainted();
    m_memo->rowRepainter().repaintAll();
    const std::vector<std::pair<int, int>> rows = {{0, 3},  {1, 4},  {2, 5},  {3, 10}, {4, 11},  {5, 12},
                                                   {6, 13}, {7, 14}, {8, 15}, {9, 16}, {10, 17}, {11, 18}};
    EXPECT_EQ(m_painted, rows);
}

TEST_F(Geometry, SetTopLeftClampsToTheScrollRanges)
{
    // 101 lines, lines 50..59 a collapsed section (9 hidden), line 100 of 100 characters.
    std::string text = numbered(100);
    text.insert(text.find("line 50"), "{<-}");
    text.insert(text.find("line 59"), "{>>}");
    load(text + "\n" + std::string(100, 'x'));
    const int textWidth = m_memo->areaRect(-1, RowArea::Text).width();
    // 92 rows, 12 on screen: the top row can show visible index 80 at most, which is line 89.
    struct Case {
        int x, y;
        int left, top;
    };
    const Case cases[] = {
        {0, 95, 0, 89}, // beyond the range: as far down as the range goes
        {0, 500, 0, 0}, // a line past the end of the document is no line: the top
        {0, 55, 0, 0},  // a hidden line gives the first visible line
        {0, 60, 0, 60}, {0, -4, 0, 0}, {-5, 0, 0, 0}, {100, 0, 100, 0}, {5000, 7, 1000 - textWidth, 7},
    };
    for (const Case& c : cases) {
        m_memo->scroller().scrollTo(document::TextPos{0, 0});
        m_memo->scroller().scrollTo(document::TextPos{c.x, c.y});
        EXPECT_EQ(m_memo->scroller().horizontalOffset(), c.left) << c.x << "," << c.y;
        EXPECT_EQ(m_memo->scroller().firstVisibleLine(), c.top) << c.x << "," << c.y;
    }
}

TEST_F(Geometry, ScrollIntoView)
{
    std::string text = numbered(100);
    text.insert(text.find("line 80"), "{<-}");
    text.insert(text.find("line 85"), "{>>}");
    load(text + "\n" + std::string(200, 'x'));
    const int textWidth = m_memo->areaRect(-1, RowArea::Text).width();
    struct Case {
        int top, left;
        int col, line;
        int newTop, newLeft;
    };
    const Case cases[] = {
        {40, 0, 0, 10, 10, 0}, // above: the line becomes the first row
        {40, 0, 0, 70, 59, 0}, // below: the line becomes the last, partly visible, row
        {40, 0, 0, 51, 40, 0}, // already on the last row
        {40, 0, 0, 82, 40, 0}, // hidden: nothing
        {40, 0, 3, 40, 40, 0},
        // Line 100 is visible line 95; as the last row it puts visible line 84, line 89, on top.
        {0, 0, 100, 100, 89, 800 + 10 - textWidth},
        {0, 500, 10, 100, 89, 80},
    };
    for (const Case& c : cases) {
        m_memo->scroller().scrollTo(document::TextPos{c.left, c.top});
        ASSERT_EQ(m_memo->scroller().firstVisibleLine(), c.top);
        m_memo->scroller().scrollIntoView(c.col, c.line, 1);
        EXPECT_EQ(m_memo->scroller().firstVisibleLine(), c.newTop) << c.col << "," << c.line;
        EXPECT_EQ(m_memo->scroller().horizontalOffset(), c.newLeft) << c.col << "," << c.line;
    }
}

TEST_F(Geometry, GotoLineOpensTheSectionsAndShowsTheLineAsTheThirdRow)
{
    std::string text = numbered(50);
    text.insert(text.find("line 5"), "{<-}");
    text.insert(text.find("line 20"), "{<-}");
    text.insert(text.find("line 30"), "{>>}");
    text.insert(text.find("line 40"), "{>>}");
    load(text + "\n" + std::string(200, 'x'));
    m_memo->scroller().scrollTo(document::TextPos{300, 0});
    ASSERT_EQ(m_memo->scroller().lineToRow(25).place, RowPlace::Hidden);

    m_memo->scroller().goToLine(3, 25);
    EXPECT_FALSE(m_memo->sections()->sectionOfLine(25)->collapsed);
    EXPECT_FALSE(m_memo->sections()->sectionOfLine(6)->collapsed);
    EXPECT_EQ(m_memo->scroller().firstVisibleLine(), 23);
    EXPECT_EQ(m_memo->scroller().lineToRow(25), (LineRow{RowPlace::OnScreen, 2}));
    EXPECT_EQ(m_memo->scroller().horizontalOffset(), 0);
    EXPECT_EQ(m_memo->textCursor()->caret(), (document::TextPos{3, 25}));

    m_memo->scroller().goToLine(0, 1); // near the top the line cannot be the third row
    EXPECT_EQ(m_memo->scroller().firstVisibleLine(), 0);
    m_memo->scroller().goToLine(0, 51); // no such line
    EXPECT_EQ(m_memo->textCursor()->caret(), (document::TextPos{0, 1}));
}

TEST_F(Geometry, ScrollBarsFollowTheDocumentAndScrollIt)
{
    QScrollBar* vert = m_memo->scroller().vertScrollBar();
    QScrollBar* horz = m_memo->scroller().horzScrollBar();
    load("a\nb\nc");
    EXPECT_EQ(vert->maximum(), 0);
    EXPECT_FALSE(vert->isEnabled());
    EXPECT_EQ(horz->maximum(), 0);
    EXPECT_FALSE(horz->isEnabled());

    std::string text = numbered(100);
    text.insert(text.find("line 50"), "{<-}");
    text.insert(text.find("line 59"), "{>>}");
    load(text + "\n" + std::string(200, 'x'));
    const Rect textArea = m_memo->areaRect(-1, RowArea::Text);
    EXPECT_EQ(vert->maximum(), 92 - 12);
    EXPECT_TRUE(vert->isEnabled());
    EXPECT_EQ(vert->pageStep(), 10);
    EXPECT_EQ(horz->maximum(), 2000 + textArea.left - textArea.right);
    EXPECT_TRUE(horz->isEnabled());
    EXPECT_EQ(horz->pageStep(), 32);

    // The vertical bar counts visible lines.
    vert->setValue(55);
    EXPECT_EQ(m_memo->scroller().firstVisibleLine(), 64);
    horz->setValue(30);
    EXPECT_EQ(m_memo->scroller().horizontalOffset(), 30);
    m_memo->scroller().scrollTo(document::TextPos{7, 60});
    EXPECT_EQ(vert->value(), 51);
    EXPECT_EQ(horz->value(), 7);
}

} // namespace

} // namespace kavro::view
