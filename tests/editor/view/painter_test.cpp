// Rows as the painter draws them, with no widget: gutter, section tree, selection, backgrounds, glyphs
// and marks of a document painted from a style value.
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/caret_notation.h"
#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/syntax_attributes.h"
#include "editor/view/bookmarks.h"
#include "editor/view/painter.h"
#include "editor/view/qt_colors.h"
#include "editor/view/text_fonts.h"

namespace {

// Light yellow, so that the text background differs from every palette colour.
constexpr TColor Paper = clCream;
// What the image holds where the painter draws nothing.
constexpr TColor Unpainted = clFuchsia;

// A document and the style of a 400 x 200 control with 16-pixel scroll bars and the default font (13
// pixels high: 16-pixel rows, 8 pixels per character). Paint() composes every row of the window into
// one image of the client's width, row r at y = r x 16, as the control composes its screen.
class Painter : public testing::Test {
protected:
    Painter()
    {
        QFont font(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        Fonts.Assign(font, 13);
        TLXGeometry& g = Style.Geometry;
        g.ClientWidth = 400;
        g.ClientHeight = 200;
        g.HorzBarHeight = 16;
        g.VertBarWidth = 16;
        g.MeasureFont(Fonts, 13);
        Style.Fonts = &Fonts;
        Style.Color = Paper;
        Style.Palette = QGuiApplication::palette();
    }

    // Loads lines separated by '\n' as a file is loaded (markers open and close sections), then paints.
    void Load(const std::string& text)
    {
        LoadLines(Document, text);
        Paint();
    }

    void SetOptions(TLXSynMemoOptions options)
    {
        Document.SetOptions(options);
        Paint();
    }

    // Every row of the window, showing the lines from the first on.
    void Paint()
    {
        Style.Geometry.FollowSections(Document);
        const TLXGeometry& g = Style.Geometry;
        const QRgb unpainted = qRgb(Unpainted & 0xFF, (Unpainted >> 8) & 0xFF, (Unpainted >> 16) & 0xFF);
        Image = QImage(g.ClientWidth, g.AreaRect(-1, TLXArea::Row).Height(), QImage::Format_RGB32);
        Image.fill(unpainted);
        const TLXRowPainter painter(Document, &Bookmarks, Style);
        for (int row = 0; row < g.VisibleRowCount(); ++row) {
            const TRect r = g.AreaRect(row, TLXArea::Row);
            // Wider than the row, so that anything drawn past its right edge would show.
            QImage buffer(g.ClientWidth, r.Height(), QImage::Format_RGB32);
            buffer.fill(unpainted);
            painter.PaintRow(buffer, row, Document.MapLine(row, TLXMap::RowToLine));
            for (int y = 0; y < r.Height(); ++y)
                for (int x = 0; x < g.ClientWidth; ++x)
                    Image.setPixel(x, r.Top + y, buffer.pixel(x, y));
        }
    }

    TColor Pixel(int x, int y) const
    {
        const QRgb rgb = Image.pixel(x, y);
        return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
    }

    // A colour as the painter resolves it, system colours through the style's palette.
    TColor Resolved(TColor color) const
    {
        const QColor c = ToQColor(color, Style.Palette);
        return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
    }

    TRect AreaRect(int row, TLXArea area) const { return Style.Geometry.AreaRect(row, area); }
    int RowTop(int row) const { return row * Style.Geometry.LineHeight; }

    // Pixels of the image inside [left, right) x [top, bottom) that satisfy the test.
    int Count(int left, int top, int right, int bottom, const std::function<bool(TColor)>& test) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += test(Pixel(x, y)) ? 1 : 0;
        return n;
    }

    static int Red(TColor c) { return c & 0xFF; }
    static int Green(TColor c) { return (c >> 8) & 0xFF; }
    static int Blue(TColor c) { return (c >> 16) & 0xFF; }
    static bool Reddish(TColor c) { return Red(c) > 150 && Green(c) < 110 && Blue(c) < 110; }
    static bool Dark(TColor c) { return Red(c) < 60 && Green(c) < 60 && Blue(c) < 60; }

    TLXSynMemoModel Document;
    // Bookmarks of a document painted without a control.
    TLXBookmarkManager Bookmarks{nullptr};
    TLXTextFonts Fonts;
    TLXPaintStyle Style;
    QImage Image;
};

TEST_F(Painter, RowBelowTheLastLineShowsOnlyTheGutterAndThePaper)
{
    // The system colours come from the style's palette.
    Style.Palette.setColor(QPalette::Button, QColor(0x40, 0x80, 0xC0));
    Load("ld a,b");
    ASSERT_EQ(Resolved(clBtnFace), 0xC08040);
    const TRect row = AreaRect(3, TLXArea::Row);
    // No sections: the gutter ends at 34, its face at 30, then the two separator lines and the paper.
    ASSERT_EQ(AreaRect(3, TLXArea::Gutter).Right, 34);
    for (int y = row.Top; y < row.Bottom; ++y) {
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(Pixel(x, y), Resolved(clBtnFace)) << x << "," << y;
        ASSERT_EQ(Pixel(30, y), Resolved(clBtnHighlight)) << y;
        ASSERT_EQ(Pixel(31, y), Resolved(clBtnShadow)) << y;
        for (int x = 32; x < row.Right; ++x)
            ASSERT_EQ(Pixel(x, y), Paper) << x << "," << y;
        // Nothing beyond the row.
        ASSERT_EQ(Pixel(row.Right, y), Unpainted) << y;
    }
}

TEST_F(Painter, FoldBoxesAndTreeLines)
{
    // Rows: 0 "a" opens an expanded section, 1 "b" inside it, 2 "c" closes it, 3 "d" a collapsed section.
    Load("{<+}a\nb\n{>>}c\n{<-}d\ne\n{>>}f\ng");
    const TColor black = clBlack, white = clWhite, gray = clGray, face = Resolved(clBtnFace);
    // Level 1 boxes are x 32..40, y 4..12 of their row; the gutter ends at 50, its face at 46.
    struct TCase {
        int Row, X, Y; // Y within the row
        TColor Expected;
    };
    const TCase cases[] = {
        // Expanded: a black frame, the inside left alone, a minus, gray to the separator and down.
        {0, 32, 4, black},
        {0, 40, 4, black},
        {0, 32, 12, black},
        {0, 40, 12, black},
        {0, 34, 6, face},
        {0, 33, 8, face},
        {0, 34, 8, black},
        {0, 38, 8, black},
        {0, 39, 8, face},
        {0, 36, 10, face},
        {0, 41, 8, gray},
        {0, 47, 8, gray},
        {0, 48, 8, Paper},
        {0, 36, 13, gray},
        {0, 36, 15, gray},
        // An inner line: the section's line passes through the row.
        {1, 36, 0, gray},
        {1, 36, 15, gray},
        {1, 35, 8, face},
        // The last line: down to the middle, then right.
        {2, 36, 0, gray},
        {2, 36, 7, gray},
        {2, 36, 8, gray},
        {2, 47, 8, gray},
        {2, 36, 9, face},
        {2, 35, 8, face},
        // Collapsed: white inside, a plus, gray to the separator and nothing below the box.
        {3, 32, 4, black},
        {3, 34, 5, white},
        {3, 36, 5, white},
        {3, 36, 6, black},
        {3, 36, 10, black},
        {3, 36, 11, white},
        {3, 34, 8, black},
        {3, 38, 8, black},
        {3, 39, 8, white},
        {3, 41, 8, gray},
        {3, 36, 13, face},
        // Outside every section.
        {4, 36, 8, face},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Pixel(c.X, RowTop(c.Row) + c.Y), c.Expected) << "row " << c.Row << " at " << c.X << "," << c.Y;
}

TEST_F(Painter, CollapsedSectionMarkerAtTheRightEdge)
{
    Load("{<-}" + std::string(80, 'x') + "\nb\n{>>}c\nd");
    const int right = AreaRect(0, TLXArea::Text).Right;
    const int blue = clBlue;
    // The box spans right-32 .. right-11 and y 1..14; the dots are 2 x 2 at y 9 and 10.
    struct TCase {
        int X, Y;
        TColor Expected;
    };
    const TCase cases[] = {
        {right - 33, 5, Paper}, {right - 32, 1, blue},  {right - 11, 1, blue},   {right - 32, 14, blue},
        {right - 11, 14, blue}, {right - 20, 0, Paper}, {right - 20, 15, Paper}, {right - 30, 5, Paper},
        {right - 27, 9, blue},  {right - 26, 10, blue}, {right - 25, 9, Paper},  {right - 22, 9, blue},
        {right - 17, 10, blue}, {right - 10, 5, Paper}, {right - 1, 5, Paper},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Pixel(c.X, c.Y), c.Expected) << "right" << c.X - right << "," << c.Y;
    // The marker covers the text under it; the expanded row below has none.
    EXPECT_EQ(Count(right - 33, 0, right, 16, Dark), 0);
    EXPECT_EQ(Pixel(right - 32, RowTop(1) + 1), Paper);
}

TEST_F(Painter, TreeLinesOfEnclosingLevels)
{
    // Line "d" is an inner line of a level-3 section.
    Load("{<+}a\n{<+}b\n{<+}c\nd\n{>>}e\n{>>}f\n{>>}g");
    const int top = RowTop(3);
    const auto grayColumns = [&] {
        std::vector<int> columns;
        const int gutterRight = AreaRect(3, TLXArea::Gutter).Right;
        for (int x = 0; x < gutterRight; ++x)
            if (Count(x, top, x + 1, top + 16, [](TColor c) { return c == clGray; }) == 16)
                columns.push_back(x);
        return columns;
    };
    // Level 3 box at 64: its middle at 68, the enclosing levels 16 pixels apart.
    EXPECT_EQ(grayColumns(), (std::vector<int>{36, 52, 68}));
    SetOptions(smoVSNET_SectionsStyle);
    // One column of boxes right of the bookmark column: box at 34, middle 38.
    EXPECT_EQ(grayColumns(), (std::vector<int>{38}));
}

TEST_F(Painter, SelectionAndSelectedTokens)
{
    TLXSyntaxAttributes* attributes = Document.SyntaxAttributes();
    attributes->SetTokenColor(tokText, false, clRed);
    attributes->SetTokenColor(tokText, true, clYellow);
    Load("ab cd\n\nef gh\nij kl");
    TLXSynMemoRange* range = Document.Range();
    range->SetSelection(TPoint{3, 0}, TPoint{1, 2});
    Paint();
    const TColor sel = Style.SelColor;
    ASSERT_EQ(sel, 0xF0CAA6);
    const int x0 = 34; // text origin; 8 pixels per column
    const int right = AreaRect(0, TLXArea::Text).Right;
    struct TCase {
        int Row, X;
        TColor Expected; // at the bottom pixel row, below the glyphs
    };
    const TCase cases[] = {
        {0, x0, clYellow},   {0, x0 + 15, clYellow}, {0, x0 + 16, Paper},   {0, x0 + 23, Paper},
        {0, x0 + 24, sel},   {0, right - 1, sel},    {0, right, Unpainted}, {1, x0 - 1, Paper},
        {1, x0, sel},        {1, right - 1, sel}, // an empty inner line
        {2, x0, sel},        {2, x0 + 7, sel},       {2, x0 + 8, clYellow}, {3, x0, clYellow},
        {3, x0 + 16, Paper},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Pixel(c.X, RowTop(c.Row) + 15), c.Expected) << "row " << c.Row << " x " << c.X;

    // "ab" keeps its red text; "cd" is selected and drawn in black whatever its own colour.
    EXPECT_GT(Count(x0, 0, x0 + 16, 15, Reddish), 0);
    EXPECT_EQ(Count(x0, 0, x0 + 16, 15, Dark), 0);
    EXPECT_GT(Count(x0 + 24, 0, x0 + 40, 15, Dark), 0);
    EXPECT_EQ(Count(x0 + 24, 0, x0 + 40, 15, Reddish), 0);
    // The selection ends inside "ef": "e" is black, "f" red.
    EXPECT_GT(Count(x0, RowTop(2), x0 + 8, RowTop(2) + 15, Dark), 0);
    EXPECT_GT(Count(x0 + 8, RowTop(2), x0 + 16, RowTop(2) + 15, Reddish), 0);
}

TEST_F(Painter, BackgroundCoversTheBlankBetweenStringFragments)
{
    TLXSyntaxAttributes* attributes = Document.SyntaxAttributes();
    attributes->SetTokenColor(tokString, true, clLime);
    attributes->SetTokenColor(tokStringEnd, true, clLime);
    // The string is two fragments, "a at 3 and b" at 6, with a blank between them at column 5.
    Load("db \"a b\" x");
    const int x0 = 34;
    EXPECT_EQ(Pixel(x0 + 2 * 8 + 4, 15), Paper);
    EXPECT_EQ(Pixel(x0 + 3 * 8, 15), clLime);
    EXPECT_EQ(Pixel(x0 + 5 * 8 + 4, 15), clLime);
    EXPECT_EQ(Pixel(x0 + 7 * 8 + 7, 15), clLime);
    EXPECT_EQ(Pixel(x0 + 8 * 8, 15), Paper);
}

TEST_F(Painter, BookmarkGlyphInTheGutter)
{
    Bookmarks.ToggleBookmark(3, 1);
    Load("a\nb\nc");
    const QImage& glyphs = Bookmarks.Glyphs();
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(Image.pixel(2 + x, RowTop(1) + 2 + y), glyphs.pixel(33 + x, y)) << x << "," << y;
    // Around it and on the other rows, the plain face.
    EXPECT_EQ(Pixel(1, RowTop(1) + 2), Resolved(clBtnFace));
    EXPECT_EQ(Pixel(13, RowTop(1) + 2), Resolved(clBtnFace));
    EXPECT_EQ(Count(0, 0, 30, 16, [&](TColor c) { return c != Resolved(clBtnFace); }), 0);
}

TEST_F(Painter, HoverWordFrame)
{
    Load("ld a,b");
    const int x0 = 34;
    const auto redFrame = [&] { return Count(x0, 0, x0 + 60, 16, [](TColor c) { return c == clRed; }); };
    EXPECT_EQ(redFrame(), 0);
    Style.HoverWord = TPoint{0, 0};
    Paint();
    // Around "ld": x 34..49, y 0..14.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{34, 0}, {49, 0}, {34, 14}, {49, 14}, {40, 0}, {34, 7}, {49, 7}})
        EXPECT_EQ(Pixel(x, y), clRed) << x << "," << y;
    EXPECT_EQ(Pixel(50, 7), Paper);
    EXPECT_EQ(Pixel(40, 15), Paper);
    EXPECT_EQ(redFrame(), 2 * 16 + 2 * 13);

    Style.HoverWord = TPoint{9, 0}; // no such token: no frame
    Paint();
    EXPECT_EQ(redFrame(), 0);
}

TEST(BookmarkGlyphs, GreenSquaresWithWhiteDigits)
{
    const QImage strip = MakeBookmarkGlyphs();
    ASSERT_EQ(strip.size(), QSize(110, 11));
    const QRgb dark = qRgb(0, 0x80, 0), light = qRgb(0, 0xFF, 0), black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    std::vector<QImage> glyphs;
    for (int n = 0; n < 10; ++n) {
        const int left = 11 * n;
        EXPECT_EQ(strip.pixel(left, 0), light) << n;
        EXPECT_EQ(strip.pixel(left + 5, 0), light) << n;
        EXPECT_EQ(strip.pixel(left, 5), light) << n;
        EXPECT_EQ(strip.pixel(left + 10, 5), black) << n;
        EXPECT_EQ(strip.pixel(left + 5, 10), black) << n;
        EXPECT_EQ(strip.pixel(left + 1, 1), dark) << n;
        EXPECT_EQ(strip.pixel(left + 9, 9), dark) << n;
        // White only in the 5 x 7 cell of the digit, which is never empty.
        int inside = 0, outside = 0;
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x)
                if (strip.pixel(left + x, y) == white)
                    (x >= 3 && x <= 7 && y >= 2 && y <= 8 ? inside : outside)++;
        EXPECT_GT(inside, 5) << n;
        EXPECT_EQ(outside, 0) << n;
        glyphs.push_back(strip.copy(left, 0, 11, 11));
    }
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b)
            EXPECT_NE(glyphs[a], glyphs[b]) << a << " " << b;
}

} // namespace
