// Geometry of the editor control: metrics, area rectangles, columns and pixels, lines and rows.
#include <QFontMetrics>
#include <QScrollBar>
#include <string>
#include <vector>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/model/syntax_attributes.h"
#include "view_fixture.h"

namespace {

class Geometry : public TMemoFixture { };

// A proportional font whose bold and normal widths differ.
QFont ProportionalFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(10);
    return f;
}

TEST(GeometryMetrics, NoMetricsBeforeTheControlIsSized)
{
    TRIDidariRevo memo;
    EXPECT_EQ(memo.width(), 185);
    EXPECT_EQ(memo.height(), 89);
    EXPECT_EQ(memo.LineHeight(), 0);
    EXPECT_EQ(memo.VisibleRowCount(), 0);
    EXPECT_TRUE(memo.DirtyRows().empty());
    EXPECT_EQ(memo.CharWidths()['a'], 0);
}

TEST_F(Geometry, LineHeightAndWidthsFollowTheFont)
{
    // "Courier New" 10 pt at 96 dots per inch is 13 pixels high.
    EXPECT_EQ(Memo->LineHeight(), 16);
    EXPECT_EQ(Memo->DirtyRows().size(), 12u);
    EXPECT_EQ(Memo->LineBuffer().width(), 400 - VertWidth() - 1);
    EXPECT_EQ(Memo->LineBuffer().height(), 16);

    QFont big(QStringLiteral("Courier New"));
    big.setPointSize(20); // 26.7 pixels, rounded to 27
    Memo->setFont(big);
    EXPECT_EQ(Memo->LineHeight(), 30);
    big.setPixelSize(20);
    Memo->setFont(big);
    EXPECT_EQ(Memo->LineHeight(), 23);

    Memo->setFont(ProportionalFont());
    QFont measured = ProportionalFont();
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
        EXPECT_EQ(Memo->CharWidths()[c], normalMetrics.horizontalAdvance(s)) << int(c);
        EXPECT_EQ(Memo->CharWidths()[256 + c], boldMetrics.horizontalAdvance(s)) << int(c);
        boldDiffers |= Memo->CharWidths()[c] != Memo->CharWidths()[256 + c];
    }
    EXPECT_TRUE(boldDiffers);
}

TEST_F(Geometry, VisibleRowCountCountsAPartlyVisibleRow)
{
    struct TCase {
        int Height; // of the text area
        int Rows;
    };
    for (const TCase c :
         {TCase{186, 12}, TCase{176, 11}, TCase{30, 2}, TCase{16, 1}, TCase{1, 1}, TCase{0, 0}, TCase{-5, 0}}) {
        Resize(400, c.Height + HorzHeight());
        EXPECT_EQ(Memo->VisibleRowCount(), c.Rows) << c.Height;
        EXPECT_EQ(Memo->DirtyRows().size(), static_cast<std::size_t>(c.Rows)) << c.Height;
    }
}

TEST_F(Geometry, AreaRectangles)
{
    // Two levels of sections, the outer collapsed: the deepest level is 2, the deepest visible 1.
    Load("{<-}a\n{<+}b\nc\n{>>}d\n{>>}e\nf");
    ASSERT_EQ(Memo->Sections()->MaxLevel(), 2);
    ASSERT_EQ(Memo->Sections()->MaxVisibleLevel(), 1);
    const int right = 400 - VertWidth() - 1;
    const int bottom = 200 - HorzHeight();
    struct TCase {
        TLXSynMemoOptions Options;
        int Gutter, Indent, Row;
        TLXArea Area;
        TRect Expected;
    };
    const TCase cases[] = {
        {0, 32, 16, -1, TLXArea::Row, {0, 0, right, bottom}},
        {0, 32, 16, -1, TLXArea::Bookmarks, {0, 0, 32, bottom}},
        {0, 32, 16, -1, TLXArea::Gutter, {0, 0, 66, bottom}},
        {0, 32, 16, -1, TLXArea::Text, {66, 0, right, bottom}},
        {0, 32, 16, 0, TLXArea::Row, {0, 0, right, 16}},
        {0, 32, 16, 3, TLXArea::Text, {66, 48, right, 64}},
        // The last row is cut at the horizontal scroll bar.
        {0, 32, 16, 11, TLXArea::Row, {0, 176, right, bottom}},
        {smoAutoGutterWidth, 32, 16, 0, TLXArea::Gutter, {0, 0, 50, 16}},
        {smoAutoGutterWidth, 32, 16, 0, TLXArea::Text, {50, 0, right, 16}},
        {smoVSNET_SectionsStyle, 32, 16, 0, TLXArea::Gutter, {0, 0, 50, 16}},
        {smoVSNET_SectionsStyle, 32, 16, 0, TLXArea::Bookmarks, {0, 0, 32, 16}},
        {smoVSNET_SectionsStyle | smoAutoGutterWidth, 20, 10, 1, TLXArea::Text, {32, 16, right, 32}},
        {0, 20, 10, 1, TLXArea::Gutter, {0, 16, 42, 32}},
    };
    for (const TCase& c : cases) {
        Memo->SetOptions(c.Options);
        Memo->SetGutterWidth(c.Gutter);
        Memo->SetSectionIndent(c.Indent);
        EXPECT_EQ(Memo->GetAreaRect(c.Row, c.Area), c.Expected)
            << "options " << c.Options << " gutter " << c.Gutter << " row " << c.Row << " area "
            << static_cast<int>(c.Area);
    }
}

TEST_F(Geometry, AreaRectanglesFollowTheClientSize)
{
    struct TCase {
        int Width, Height;
        int LastRow, LastRowTop;
    };
    for (const TCase c : {TCase{400, 200, 11, 176}, TCase{250, 90, 4, 64}, TCase{600, 16 * 5 + 14, 4, 64}}) {
        Resize(c.Width, c.Height);
        const int right = c.Width - VertWidth() - 1;
        const int bottom = c.Height - HorzHeight();
        ASSERT_EQ(Memo->VisibleRowCount(), c.LastRow + 1) << c.Width << "x" << c.Height;
        EXPECT_EQ(Memo->GetAreaRect(-1, TLXArea::Row), (TRect{0, 0, right, bottom})) << c.Width << "x" << c.Height;
        EXPECT_EQ(Memo->GetAreaRect(c.LastRow, TLXArea::Text), (TRect{34, c.LastRowTop, right, bottom}))
            << c.Width << "x" << c.Height;
        EXPECT_EQ(Memo->LineBuffer().width(), right);
    }
}

TEST_F(Geometry, FoldBoxes)
{
    struct TCase {
        TLXSynMemoOptions Options;
        int Row, Level;
        TRect Expected;
    };
    const int bottom = 200 - HorzHeight();
    const int middle = (176 + bottom) / 2;
    const TCase cases[] = {
        {0, 0, 1, {32, 4, 41, 13}},
        {0, 0, 3, {64, 4, 73, 13}},
        {0, 2, 2, {48, 36, 57, 45}},
        {smoVSNET_SectionsStyle, 0, 3, {34, 4, 43, 13}},
        {0, 11, 1, {32, middle - 4, 41, middle + 5}},
    };
    for (const TCase& c : cases) {
        Memo->SetOptions(c.Options);
        EXPECT_EQ(Memo->GetFoldBoxRect(c.Row, c.Level), c.Expected) << "row " << c.Row << " level " << c.Level;
    }
}

TEST_F(Geometry, ColumnsAndPixelsWithTheFixedFont)
{
    // Tokens: "ld" at 2, "a" at 5, "," at 6, "b" at 7; the tab at 9 and what follows it are blanks.
    Load("  ld a,b\t");
    ASSERT_EQ(Memo->CharWidths()[' '], 8);
    for (const auto& [col, x] :
         std::vector<std::pair<int, int>>{{-3, 0}, {0, 0}, {2, 16}, {4, 32}, {8, 64}, {9, 72}, {12, 96}})
        EXPECT_EQ(Memo->LineColumnToX(col, 0), x) << col;
    EXPECT_EQ(Memo->LineColumnToX(5, 1), 0); // no such line

    constexpr auto inside = TLXTokenPlace::Inside;
    constexpr auto before = TLXTokenPlace::Before;
    constexpr auto after = TLXTokenPlace::After;
    struct TCase {
        int X;
        TLXColumnHit Expected;
    };
    const TCase cases[] = {
        {-20, {0, {before, 0}}}, // left of the text: column 0, in the blanks before token 0
        {7, {0, {before, 0}}},   {8, {1, {before, 0}}},  {16, {2, {inside, 0}}},
        {31, {3, {inside, 0}}},  {32, {4, {before, 1}}}, // the blank between "ld" and "a"
        {40, {5, {inside, 1}}},  {48, {6, {inside, 2}}}, {63, {7, {inside, 3}}},
        {64, {8, {after, 0}}}, // beyond the last token, columns go on at the width of a blank
        {100, {12, {after, 0}}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Memo->XToColumn(c.X, 0), c.Expected) << c.X;
    EXPECT_EQ(Memo->XToColumn(50, 7), (TLXColumnHit{0, {after, 0}})); // no such line
}

TEST_F(Geometry, ColumnsAndPixelsWithAProportionalFontAndBoldTokens)
{
    Memo->setFont(ProportionalFont());
    Memo->SyntaxAttributes()->SetTokenStyle(tokText, fsBold);
    // "mW" and "ii" are bold words; the blanks and the tab between them belong to no token.
    const std::string text = "  mW\tii";
    Load(text);
    const auto& widths = Memo->CharWidths();
    ASSERT_NE(widths['m'], widths[256 + 'm']);
    const std::vector<bool> inToken = {false, false, true, true, false, true, true};
    int x = 0;
    for (int col = 0; col <= 12; ++col) {
        EXPECT_EQ(Memo->LineColumnToX(col, 0), x) << col;
        if (col > 0) {
            EXPECT_EQ(Memo->XToColumn(x - 1, 0).Column, col - 1) << col;
        }
        EXPECT_EQ(Memo->XToColumn(x, 0).Column, col) << col;
        const bool covered = col < static_cast<int>(text.size()) && inToken[static_cast<std::size_t>(col)];
        x += covered ? widths[256 + static_cast<unsigned char>(text[static_cast<std::size_t>(col)])] : widths[' '];
    }
}

TEST_F(Geometry, PointsAndTextPositions)
{
    Load("{<-}" + std::string(200, 'x') + "\nb\nc\n{>>}d\ne\nf\ng");
    Memo->SetTopLeft(TPoint{40, 0});
    ASSERT_EQ(Memo->LeftOffset(), 40);
    const int textLeft = Memo->GetAreaRect(0, TLXArea::Text).Left;
    ASSERT_EQ(textLeft, 50);
    struct TCase {
        int PX, PY;
        bool ToLine;
        int X, Row;
    };
    const TCase cases[] = {
        {50, 0, false, 40, 0},    {60, 20, false, 50, 1}, {60, -5, false, 50, 0}, // truncation towards zero
        {60, -20, false, 50, -1}, {60, 20, true, 50, 4},                          // rows show lines 0, 4, 5, 6
        {60, 60, true, 50, 6},    {60, 70, true, 50, -1},                         // below the last line
    };
    for (const TCase& c : cases) {
        int x = 0, row = 0;
        Memo->PointToTextPos(QPoint(c.PX, c.PY), c.ToLine, x, row);
        EXPECT_EQ(x, c.X) << c.PX << "," << c.PY;
        EXPECT_EQ(row, c.Row) << c.PX << "," << c.PY;
    }
    EXPECT_EQ(Memo->TextPosToPoint(50, 2), QPoint(textLeft + 10, 32));
}

TEST_F(Geometry, LinesAndRowsAroundACollapsedSection)
{
    // Lines 5..9 form a collapsed section: line 5 shows, 6..9 are hidden.
    std::string text = Numbered(30);
    text.insert(text.find("line 5"), "{<-}");
    text.insert(text.find("line 9"), "{>>}");
    Load(text);
    Memo->SetTopLeft(TPoint{0, 3});
    ASSERT_EQ(Memo->TopLine(), 3);
    constexpr auto above = TLXRowPlace::Above;
    constexpr auto hidden = TLXRowPlace::Hidden;
    constexpr auto below = TLXRowPlace::Below;
    constexpr auto on = TLXRowPlace::OnScreen;
    const std::vector<std::pair<int, TLXLineRow>> cases = {
        {2, {above, 0}}, {3, {on, 0}},   {5, {on, 2}},     {6, {hidden, 0}},  {9, {hidden, 0}},
        {10, {on, 3}},   {18, {on, 11}}, {19, {below, 0}}, {40, {hidden, 0}},
    };
    for (const auto& [line, row] : cases) {
        EXPECT_EQ(Memo->LineToRow(line), row) << line;
        int onScreenRow = -9;
        EXPECT_EQ(Memo->LineOnScreen(line, &onScreenRow), row.OnScreen()) << line;
        EXPECT_EQ(onScreenRow, row.OnScreen() ? row.Row : -9) << line;
    }
    ClearPainted();
    Memo->Paint();
    const std::vector<std::pair<int, int>> rows = {{0, 3},  {1, 4},  {2, 5},  {3, 10}, {4, 11},  {5, 12},
                                                   {6, 13}, {7, 14}, {8, 15}, {9, 16}, {10, 17}, {11, 18}};
    EXPECT_EQ(Painted, rows);
}

TEST_F(Geometry, SetTopLeftClampsToTheScrollRanges)
{
    // 101 lines, lines 50..59 a collapsed section (9 hidden), line 100 of 100 characters.
    std::string text = Numbered(100);
    text.insert(text.find("line 50"), "{<-}");
    text.insert(text.find("line 59"), "{>>}");
    Load(text + "\n" + std::string(100, 'x'));
    const int textWidth = Memo->GetAreaRect(-1, TLXArea::Text).Width();
    // 92 rows, 12 on screen: the top row can show visible index 80 at most, which is line 89.
    struct TCase {
        int X, Y;
        int Left, Top;
    };
    const TCase cases[] = {
        {0, 95, 0, 89}, // beyond the range: as far down as the range goes
        {0, 500, 0, 0}, // a line past the end of the document is no line: the top
        {0, 55, 0, 0},  // a hidden line gives the first visible line
        {0, 60, 0, 60}, {0, -4, 0, 0}, {-5, 0, 0, 0}, {100, 0, 100, 0}, {5000, 7, 1000 - textWidth, 7},
    };
    for (const TCase& c : cases) {
        Memo->SetTopLeft(TPoint{0, 0});
        Memo->SetTopLeft(TPoint{c.X, c.Y});
        EXPECT_EQ(Memo->LeftOffset(), c.Left) << c.X << "," << c.Y;
        EXPECT_EQ(Memo->TopLine(), c.Top) << c.X << "," << c.Y;
    }
}

TEST_F(Geometry, ScrollIntoView)
{
    std::string text = Numbered(100);
    text.insert(text.find("line 80"), "{<-}");
    text.insert(text.find("line 85"), "{>>}");
    Load(text + "\n" + std::string(200, 'x'));
    const int textWidth = Memo->GetAreaRect(-1, TLXArea::Text).Width();
    struct TCase {
        int Top, Left;
        int Col, Line;
        int NewTop, NewLeft;
    };
    const TCase cases[] = {
        {40, 0, 0, 10, 10, 0}, // above: the line becomes the first row
        {40, 0, 0, 70, 59, 0}, // below: the line becomes the last, partly visible, row
        {40, 0, 0, 51, 40, 0}, // already on the last row
        {40, 0, 0, 82, 40, 0}, // hidden: nothing
        {40, 0, 3, 40, 40, 0},
        // Line 100 is visible line 95; as the last row it puts visible line 84, line 89, on top.
        {0, 0, 100, 100, 89, 800 + 10 - textWidth},
        {0, 500, 10, 100, 89, 80},
    };
    for (const TCase& c : cases) {
        Memo->SetTopLeft(TPoint{c.Left, c.Top});
        ASSERT_EQ(Memo->TopLine(), c.Top);
        Memo->ScrollIntoView(c.Col, c.Line, 1);
        EXPECT_EQ(Memo->TopLine(), c.NewTop) << c.Col << "," << c.Line;
        EXPECT_EQ(Memo->LeftOffset(), c.NewLeft) << c.Col << "," << c.Line;
    }
}

TEST_F(Geometry, GotoLineOpensTheSectionsAndShowsTheLineAsTheThirdRow)
{
    std::string text = Numbered(50);
    text.insert(text.find("line 5"), "{<-}");
    text.insert(text.find("line 20"), "{<-}");
    text.insert(text.find("line 30"), "{>>}");
    text.insert(text.find("line 40"), "{>>}");
    Load(text + "\n" + std::string(200, 'x'));
    Memo->SetTopLeft(TPoint{300, 0});
    ASSERT_EQ(Memo->LineToRow(25).Place, TLXRowPlace::Hidden);

    Memo->GotoLine(3, 25);
    EXPECT_FALSE(Memo->Sections()->SectionOfLine(25)->Collapsed);
    EXPECT_FALSE(Memo->Sections()->SectionOfLine(6)->Collapsed);
    EXPECT_EQ(Memo->TopLine(), 23);
    EXPECT_EQ(Memo->LineToRow(25), (TLXLineRow{TLXRowPlace::OnScreen, 2}));
    EXPECT_EQ(Memo->LeftOffset(), 0);
    EXPECT_EQ(Memo->Range()->CaretPos(), (TPoint{3, 25}));

    Memo->GotoLine(0, 1); // near the top the line cannot be the third row
    EXPECT_EQ(Memo->TopLine(), 0);
    Memo->GotoLine(0, 51); // no such line
    EXPECT_EQ(Memo->Range()->CaretPos(), (TPoint{0, 1}));
}

TEST_F(Geometry, ScrollBarsFollowTheDocumentAndScrollIt)
{
    QScrollBar* vert = Memo->VertScrollBar();
    QScrollBar* horz = Memo->HorzScrollBar();
    Load("a\nb\nc");
    EXPECT_EQ(vert->maximum(), 0);
    EXPECT_FALSE(vert->isEnabled());
    EXPECT_EQ(horz->maximum(), 0);
    EXPECT_FALSE(horz->isEnabled());

    std::string text = Numbered(100);
    text.insert(text.find("line 50"), "{<-}");
    text.insert(text.find("line 59"), "{>>}");
    Load(text + "\n" + std::string(200, 'x'));
    const TRect textArea = Memo->GetAreaRect(-1, TLXArea::Text);
    EXPECT_EQ(vert->maximum(), 92 - 12);
    EXPECT_TRUE(vert->isEnabled());
    EXPECT_EQ(vert->pageStep(), 10);
    EXPECT_EQ(horz->maximum(), 2000 + textArea.Left - textArea.Right);
    EXPECT_TRUE(horz->isEnabled());
    EXPECT_EQ(horz->pageStep(), 32);

    // The vertical bar counts visible lines.
    vert->setValue(55);
    EXPECT_EQ(Memo->TopLine(), 64);
    horz->setValue(30);
    EXPECT_EQ(Memo->LeftOffset(), 30);
    Memo->SetTopLeft(TPoint{7, 60});
    EXPECT_EQ(vert->value(), 51);
    EXPECT_EQ(horz->value(), 7);
}

} // namespace
