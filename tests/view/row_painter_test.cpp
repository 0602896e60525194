// Rows as the painter draws them, with no widget: gutter, section tree, selection, backgrounds, glyphs
// and marks of a document painted from a style value.
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "document/caret_notation.h"
#include "document/document.h"
#include "document/line_marks.h"
#include "document/line_store.h"
#include "document/syntax/syntax_profile.h"
#include "document/text_cursor.h"
#include "qt/qt_colors.h"
#include "view/bookmarks.h"
#include "view/row_painter.h"
#include "view/text_fonts.h"

namespace kavro::view {

namespace {

// Light yellow, so that the text background differs from every palette colour.
constexpr platform::Color kPaper = platform::colors::kCream;
// What the image holds where the painter draws nothing.
constexpr platform::Color kUnpainted = platform::colors::kFuchsia;

// A document and the style of a 400 x 200 control with 16-pixel scroll bars and the default font (13
// pixels high: 16-pixel rows, 8 pixels per character). Paint() composes every row of the window into
// one image of the client's width, row r at y = r x 16, as the control composes its screen.
class Painter : public testing::Test {
protected:
    Painter()
    {
        QFont font(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        m_fonts.assign(font, 13);
        ViewGeometry& g = m_style.geometry;
        g.clientWidth = 400;
        g.clientHeight = 200;
        g.horzBarHeight = 16;
        g.vertBarWidth = 16;
        g.measureFont(m_fonts, 13);
        m_style.fonts = &m_fonts;
        m_style.color = kPaper;
        m_style.palette = QGuiApplication::palette();
    }

    // Loads lines separated by '\n' as a file is loaded (markers open and close sections), then paints.
    void load(const std::string& text)
    {
        loadLines(m_document, text);
        paint();
    }

    void setOptions(document::EditorOptions options)
    {
        m_document.setOptions(options);
        paint();
    }

    // Every row of the window, showing the lines from the first on.
    void paint()
    {
        m_style.geometry.followSections(m_document);
        const ViewGeometry& g = m_style.geometry;
        const QRgb unpainted = qRgb(kUnpainted & 0xFF, (kUnpainted >> 8) & 0xFF, (kUnpainted >> 16) & 0xFF);
        m_image = QImage(g.clientWidth, g.areaRect(-1, RowArea::Row).height(), QImage::Format_RGB32);
        m_image.fill(unpainted);
        const RowPainter painter(m_document, &m_bookmarks, m_style, &m_marks);
        for (int row = 0; row < g.visibleRowCount(); ++row) {
            const Rect r = g.areaRect(row, RowArea::Row);
            // Wider than the row, so that anything drawn past its right edge would show.
            QImage buffer(g.clientWidth, r.height(), QImage::Format_RGB32);
            buffer.fill(unpainted);
            painter.paintRow(buffer, row, m_document.mapLine(row, document::MapDirection::RowToLine));
            for (int y = 0; y < r.height(); ++y)
                for (int x = 0; x < g.clientWidth; ++x)
                    m_image.setPixel(x, r.top + y, buffer.pixel(x, y));
        }
    }

    platform::Color pixel(int x, int y) const
    {
        const QRgb rgb = m_image.pixel(x, y);
        return static_cast<platform::Color>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
    }

    // A colour as the painter resolves it, system colours through the style's palette.
    platform::Color resolved(platform::Color color) const
    {
        const QColor c = qt::toQColor(color, m_style.palette);
        return static_cast<platform::Color>(c.red() | (c.green() << 8) | (c.blue() << 16));
    }

    Rect areaRect(int row, RowArea area) const { return m_style.geometry.areaRect(row, area); }
    int rowTop(int row) const { return row * m_style.geometry.lineHeight; }

    // Pixels of the image inside [left, right) x [top, bottom) that satisfy the test.
    int count(int left, int top, int right, int bottom, const std::function<bool(platform::Color)>& test) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += test(pixel(x, y)) ? 1 : 0;
        return n;
    }

    static int red(platform::Color c) { return c & 0xFF; }
    static int green(platform::Color c) { return (c >> 8) & 0xFF; }
    static int blue(platform::Color c) { return (c >> 16) & 0xFF; }
    static bool reddish(platform::Color c) { return red(c) > 150 && green(c) < 110 && blue(c) < 110; }
    static bool dark(platform::Color c) { return red(c) < 60 && green(c) < 60 && blue(c) < 60; }

    document::Document m_document;
    // Bookmarks of a document painted without a control.
    Bookmarks m_bookmarks{nullptr};
    document::LineMarks m_marks;
    TextFonts m_fonts;
    PaintStyle m_style;
    QImage m_image;
};

TEST_F(Painter, RowBelowTheLastLineShowsOnlyTheGutterAndThePaper)
{
    // The system colours come from the style's palette.
    m_style.palette.setColor(QPalette::Button, QColor(0x40, 0x80, 0xC0));
    load("ld a,b");
    ASSERT_EQ(resolved(platform::colors::kBtnFace), 0xC08040);
    const Rect row = areaRect(3, RowArea::Row);
    // No sections: the gutter ends at 34, its face at 30, then the two separator lines and the paper.
    ASSERT_EQ(areaRect(3, RowArea::Gutter).right, 34);
    for (int y = row.top; y < row.bottom; ++y) {
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(pixel(x, y), resolved(platform::colors::kBtnFace)) << x << "," << y;
        ASSERT_EQ(pixel(30, y), resolved(platform::colors::kBtnHighlight)) << y;
        ASSERT_EQ(pixel(31, y), resolved(platform::colors::kBtnShadow)) << y;
        for (int x = 32; x < row.right; ++x)
            ASSERT_EQ(pixel(x, y), kPaper) << x << "," << y;
        // Nothing beyond the row.
        ASSERT_EQ(pixel(row.right, y), kUnpainted) << y;
    }
}

TEST_F(Painter, FoldBoxesAndTreeLines)
{
    // Rows: 0 "a" opens an expanded section, 1 "b" inside it, 2 "c" closes it, 3 "d" a collapsed section.
    load("{<+}a\nb\n{>>}c\n{<-}d\ne\n{>>}f\ng");
    const platform::Color black = platform::colors::kBlack, white = platform::colors::kWhite,
                          gray = platform::colors::kGray, face = resolved(platform::colors::kBtnFace);
    // Level 1 boxes are x 32..40, y 4..12 of their row; the gutter ends at 50, its face at 46.
    struct Case {
        int row, x, y; // Y within the row
        platform::Color expected;
    };
    const Case cases[] = {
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
        {0, 48, 8, kPaper},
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
    for (const Case& c : cases)
        EXPECT_EQ(pixel(c.x, rowTop(c.row) + c.y), c.expected) << "row " << c.row << " at " << c.x << "," << c.y;
}

TEST_F(Painter, CollapsedSectionMarkerAtTheRightEdge)
{
    load("{<-}" + std::string(80, 'x') + "\nb\n{>>}c\nd");
    const int right = areaRect(0, RowArea::Text).right;
    const int blue = platform::colors::kBlue;
    // The box spans right-32 .. right-11 and y 1..14; the dots are 2 x 2 at y 9 and 10.
    struct Case {
        int x, y;
        platform::Color expected;
    };
    const Case cases[] = {
        {right - 33, 5, kPaper}, {right - 32, 1, blue},   {right - 11, 1, blue},    {right - 32, 14, blue},
        {right - 11, 14, blue},  {right - 20, 0, kPaper}, {right - 20, 15, kPaper}, {right - 30, 5, kPaper},
        {right - 27, 9, blue},   {right - 26, 10, blue},  {right - 25, 9, kPaper},  {right - 22, 9, blue},
        {right - 17, 10, blue},  {right - 10, 5, kPaper}, {right - 1, 5, kPaper},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixel(c.x, c.y), c.expected) << "right" << c.x - right << "," << c.y;
    // The marker covers the text under it; the expanded row below has none.
    EXPECT_EQ(count(right - 33, 0, right, 16, dark), 0);
    EXPECT_EQ(pixel(right - 32, rowTop(1) + 1), kPaper);
}

TEST_F(Painter, TreeLinesOfEnclosingLevels)
{
    // Line "d" is an inner line of a level-3 section.
    load("{<+}a\n{<+}b\n{<+}c\nd\n{>>}e\n{>>}f\n{>>}g");
    const int top = rowTop(3);
    const auto grayColumns = [&] {
        std::vector<int> columns;
        const int gutterRight = areaRect(3, RowArea::Gutter).right;
        for (int x = 0; x < gutterRight; ++x)
            if (count(x, top, x + 1, top + 16, [](platform::Color c) { return c == platform::colors::kGray; }) == 16)
                columns.push_back(x);
        return columns;
    };
    // Level 3 box at 64: its middle at 68, the enclosing levels 16 pixels apart.
    EXPECT_EQ(grayColumns(), (std::vector<int>{36, 52, 68}));
    setOptions(document::EditorOption::SectionsBesideText);
    // One column of boxes right of the bookmark column: box at 34, middle 38.
    EXPECT_EQ(grayColumns(), (std::vector<int>{38}));
}

TEST_F(Painter, SelectionAndSelectedTokens)
{
    document::SyntaxProfile* attributes = m_document.syntaxProfile();
    attributes->setColor(document::TokenKind::Text, false, platform::colors::kRed);
    attributes->setColor(document::TokenKind::Text, true, platform::colors::kYellow);
    load("ab cd\n\nef gh\nij kl");
    document::TextCursor* range = m_document.cursor();
    range->setSelection(document::TextPos{3, 0}, document::TextPos{1, 2});
    paint();
    const platform::Color sel = m_style.selColor;
    ASSERT_EQ(sel, 0xF0CAA6);
    const int x0 = 34; // text origin; 8 pixels per column
    const int right = areaRect(0, RowArea::Text).right;
    struct Case {
        int row, x;
        platform::Color expected; // at the bottom pixel row, below the glyphs
    };
    const Case cases[] = {
        {0, x0, platform::colors::kYellow},
        {0, x0 + 15, platform::colors::kYellow},
        {0, x0 + 16, kPaper},
        {0, x0 + 23, kPaper},
        {0, x0 + 24, sel},
        {0, right - 1, sel},
        {0, right, kUnpainted},
        {1, x0 - 1, kPaper},
        {1, x0, sel},
        {1, right - 1, sel}, // an empty inner line
        {2, x0, sel},
        {2, x0 + 7, sel},
        {2, x0 + 8, platform::colors::kYellow},
        {3, x0, platform::colors::kYellow},
        {3, x0 + 16, kPaper},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixel(c.x, rowTop(c.row) + 15), c.expected) << "row " << c.row << " x " << c.x;

    // "ab" keeps its red text; "cd" is selected and drawn in black whatever its own colour.
    EXPECT_GT(count(x0, 0, x0 + 16, 15, reddish), 0);
    EXPECT_EQ(count(x0, 0, x0 + 16, 15, dark), 0);
    EXPECT_GT(count(x0 + 24, 0, x0 + 40, 15, dark), 0);
    EXPECT_EQ(count(x0 + 24, 0, x0 + 40, 15, reddish), 0);
    // The selection ends inside "ef": "e" is black, "f" red.
    EXPECT_GT(count(x0, rowTop(2), x0 + 8, rowTop(2) + 15, dark), 0);
    EXPECT_GT(count(x0 + 8, rowTop(2), x0 + 16, rowTop(2) + 15, reddish), 0);
}

TEST_F(Painter, ASelectionSplitsRunsWithoutMovingTheirText)
{
    // Selected text is drawn black on the selection colour: with every class drawn black, without
    // backgrounds, and the selection in the paper's colour, a selected row must equal the row unselected.
    document::SyntaxProfile* attributes = m_document.syntaxProfile();
    for (int kind = 0; kind < 256; ++kind) {
        attributes->setColor(document::tokenKind(kind), false, platform::colors::kBlack);
        attributes->setColor(document::tokenKind(kind), true, platform::colors::kDefaultColor);
    }
    attributes->setStyle(document::TokenKind::Text, document::FontStyle::Bold);
    m_style.selColor = kPaper;
    load("; Border stripes: cycles the border colour while a key is held\n"
         "  db \"Border stripes: the colour\",0 ; colour\n"
         "  ldir\n"
         "  xor a");
    const QImage unselected = m_image.copy();
    struct Case {
        int line, from, to;
    };
    const Case cases[] = {
        {0, 45, 51},              // "colour" inside the comment
        {0, 2, 3},   {1, 21, 27}, // inside the string
        {1, 6, 30},  {2, 3, 5},   // inside a word
        {3, 2, 4},
    };
    for (const Case& c : cases) {
        m_document.cursor()->setSelection(document::TextPos{c.from, c.line}, document::TextPos{c.to, c.line});
        paint();
        EXPECT_EQ(m_image, unselected) << "line " << c.line << " columns " << c.from << ".." << c.to;
    }
}

TEST_F(Painter, TabsAreDrawnToTheirTabStops)
{
    // A tab among blanks, then one inside a comment; 8 pixels a column, so stops every 64 at width 8.
    const int x0 = 34;
    struct Case {
        int width;
        std::vector<std::pair<int, int>> ink;   // spans of text pixels with glyphs
        std::vector<std::pair<int, int>> blank; // spans without any
    };
    const std::vector<Case> cases = {
        {8, {{64, 72}, {128, 136}, {136, 144}, {192, 200}}, {{0, 64}, {72, 128}, {152, 192}}},
        {1, {{8, 16}, {24, 32}}, {{0, 8}, {16, 24}}},
    };
    for (int kind = 0; kind < 256; ++kind)
        m_document.syntaxProfile()->setColor(document::tokenKind(kind), false, platform::colors::kBlack);
    for (const Case& c : cases) {
        m_style.geometry.tabWidth = c.width;
        load("\tn\t;x\ty");
        for (const auto& [from, to] : c.ink)
            EXPECT_GT(count(x0 + from, 0, x0 + to, 16, dark), 0) << "width " << c.width << " at " << from;
        for (const auto& [from, to] : c.blank)
            EXPECT_EQ(count(x0 + from, 0, x0 + to, 16, dark), 0) << "width " << c.width << " at " << from;
    }
    // A selected tab is selected over its whole space.
    m_style.geometry.tabWidth = 8;
    m_document.cursor()->setSelection(document::TextPos{0, 0}, document::TextPos{1, 0});
    paint();
    EXPECT_EQ(pixel(x0, 15), m_style.selColor);
    EXPECT_EQ(pixel(x0 + 63, 15), m_style.selColor);
    EXPECT_EQ(pixel(x0 + 64, 15), kPaper);
}

TEST_F(Painter, BackgroundCoversTheBlankBetweenStringFragments)
{
    document::SyntaxProfile* attributes = m_document.syntaxProfile();
    attributes->setColor(document::TokenKind::String, true, platform::colors::kLime);
    attributes->setColor(document::TokenKind::StringEnd, true, platform::colors::kLime);
    // The string is two fragments, "a at 3 and b" at 6, with a blank between them at column 5.
    load("db \"a b\" x");
    const int x0 = 34;
    EXPECT_EQ(pixel(x0 + 2 * 8 + 4, 15), kPaper);
    EXPECT_EQ(pixel(x0 + 3 * 8, 15), platform::colors::kLime);
    EXPECT_EQ(pixel(x0 + 5 * 8 + 4, 15), platform::colors::kLime);
    EXPECT_EQ(pixel(x0 + 7 * 8 + 7, 15), platform::colors::kLime);
    EXPECT_EQ(pixel(x0 + 8 * 8, 15), kPaper);
}

TEST_F(Painter, BookmarkGlyphInTheGutter)
{
    m_bookmarks.toggleBookmark(3, 1);
    load("a\nb\nc");
    const QImage& glyphs = m_bookmarks.glyphs();
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(m_image.pixel(2 + x, rowTop(1) + 2 + y), glyphs.pixel(33 + x, y)) << x << "," << y;
    // Around it and on the other rows, the plain face.
    EXPECT_EQ(pixel(1, rowTop(1) + 2), resolved(platform::colors::kBtnFace));
    EXPECT_EQ(pixel(13, rowTop(1) + 2), resolved(platform::colors::kBtnFace));
    EXPECT_EQ(count(0, 0, 30, 16, [&](platform::Color c) { return c != resolved(platform::colors::kBtnFace); }), 0);
}

TEST_F(Painter, ErrorAndWarningMarksShowBesideABookmark)
{
    m_bookmarks.toggleBookmark(3, 1);
    m_marks.set({{1, document::MarkKind::BuildError, "bad"},
                 {2, document::MarkKind::CheckWarning, "odd"},
                 {2, document::MarkKind::BuildWarning, "worse"}});
    load("a\nb\nc\nd");
    const auto reddish = [](platform::Color c) { return (c & 0xFF) > 0xB0 && ((c >> 8) & 0xFF) < 0x40; };
    const auto amber = [](platform::Color c) { return c == 0x0098E8; }; // the build's warning: E8 98 00
    // The mark sits right of the glyph, which stays whole.
    EXPECT_GT(count(15, rowTop(1), 26, rowTop(1) + 16, reddish), 20);
    EXPECT_EQ(m_image.pixel(2 + 5, rowTop(1) + 2 + 5), m_bookmarks.glyphs().pixel(33 + 5, 5));
    // On a line with two marks the build's warning shows, not the check's lighter one.
    EXPECT_GT(count(15, rowTop(2), 26, rowTop(2) + 16, amber), 10);
    // Lines without marks keep the plain face.
    EXPECT_EQ(count(0, rowTop(3), 30, rowTop(3) + 16,
                    [&](platform::Color c) { return c != resolved(platform::colors::kBtnFace); }),
              0);
}

TEST_F(Painter, LineNumbersStandLeftOfTheBookmarksAndMoveEverythingElseByTheirWidth)
{
    // Rows 0..4 show lines 1, 2, 3, 4 (collapsed, hiding 5 and 6) and 7.
    m_bookmarks.toggleBookmark(3, 1);
    m_marks.set({{1, document::MarkKind::BuildError, "bad"}});
    load("{<+}a\nb\n{>>}c\n{<-}d\ne\n{>>}f\ng");
    const QImage without = m_image;
    m_style.geometry.showLineNumbers(m_document.lines()->lineCount());
    const int width = m_style.geometry.lineNumberWidth;
    ASSERT_EQ(width, 3 * 8 + 8); // three digits at least
    paint();
    const platform::Color face = resolved(platform::colors::kBtnFace);
    const std::string numbers[] = {"1", "2", "3", "4", "7", ""};
    for (int row = 0; row < 6; ++row) {
        const Rect r = areaRect(row, RowArea::Row);
        // The fold boxes, bookmark, mark, separator and text: the same pixels, moved right; the mark of a
        // collapsed section keeps its place at the right edge.
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = width; x < r.right - 33 - width; ++x)
                ASSERT_EQ(m_image.pixel(x, y), without.pixel(x - width, y)) << "row " << row << " x " << x;
            for (int x = r.right - 33; x < r.right; ++x)
                ASSERT_EQ(m_image.pixel(x, y), without.pixel(x, y)) << "row " << row << " x " << x;
        }
        // The number, right-aligned in the gutter's face.
        QImage expected(width, r.height(), QImage::Format_RGB32);
        expected.fill(qt::toQColor(face, m_style.palette));
        {
            QPainter canvas(&expected);
            canvas.setPen(qt::toQColor(platform::colors::kBtnText, m_style.palette));
            canvas.setFont(m_fonts.font({}));
            int textWidth = 0;
            for (const char c : numbers[row])
                textWidth += m_fonts.advance({}, static_cast<unsigned char>(c));
            m_fonts.draw(canvas, width - 4 - textWidth, m_fonts.ascent({}), {}, numbers[row]);
        }
        int ink = 0;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(m_image.pixel(x, r.top + y), expected.pixel(x, y))
                    << "row " << row << " at " << x << "," << y;
                ink += pixel(x, r.top + y) != face ? 1 : 0;
            }
        EXPECT_EQ(ink > 0, !numbers[row].empty()) << row;
    }
}

TEST_F(Painter, HoverWordFrame)
{
    load("ld a,b");
    const int x0 = 34;
    const auto redFrame = [&] {
        return count(x0, 0, x0 + 60, 16, [](platform::Color c) { return c == platform::colors::kRed; });
    };
    EXPECT_EQ(redFrame(), 0);
    m_style.hoverWord = document::TextPos{0, 0};
    paint();
    // Around "ld": x 34..49, y 0..14.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{34, 0}, {49, 0}, {34, 14}, {49, 14}, {40, 0}, {34, 7}, {49, 7}})
        EXPECT_EQ(pixel(x, y), platform::colors::kRed) << x << "," << y;
    EXPECT_EQ(pixel(50, 7), kPaper);
    EXPECT_EQ(pixel(40, 15), kPaper);
    EXPECT_EQ(redFrame(), 2 * 16 + 2 * 13);

    m_style.hoverWord = document::TextPos{9, 0}; // no such token: no frame
    paint();
    EXPECT_EQ(redFrame(), 0);
}

TEST(BookmarkGlyphs, GreenSquaresWithWhiteDigits)
{
    const QImage strip = makeBookmarkGlyphs();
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

} // namespace kavro::view
