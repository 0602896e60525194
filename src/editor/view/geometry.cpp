// Geometry of the editor control: font metrics, area rectangles, columns and pixels, lines and rows;
// the measuring itself in the geometry value that the control and the row painter share.
#include "editor/view/geometry.h"

#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "editor/model/line_store.h"
#include "editor/model/sections.h"
#include "editor/model/syntax_attributes.h"
#include "editor/model/syntax_parser.h"
#include "editor/view/control.h"
#include "editor/view/text_fonts.h"

namespace {

// Pixel and column sums are kept in 64 bits and narrowed here, so a sum beyond the int range comes
// back as INT_MAX or INT_MIN instead of wrapping.
int ClampToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

} // namespace

// ---- The geometry value -------------------------------------------------------------------------

void TLXGeometry::MeasureFont(const TLXTextFonts& fonts, int pixelHeight)
{
    // The row height is the em height plus three pixels, so a 13-pixel font gives 16-pixel rows.
    LineHeight = 3 + pixelHeight;
    // One pass fills both halves of the table: entry c from the normal face and entry 256 + c from
    // the bold one. Each advance is clamped to 0..255 so that it fits in a byte.
    for (int c = 0; c < 256; ++c) {
        const auto code = static_cast<unsigned char>(c);
        CharWidths[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::clamp(fonts.Advance(0, code), 0, 255));
        CharWidths[static_cast<std::size_t>(256 + c)] =
            static_cast<std::uint8_t>(std::clamp(fonts.Advance(fsBold, code), 0, 255));
    }
}

// Geometry calls this on every build, so the style and depth always reflect the document's current
// options and sections.
void TLXGeometry::FollowSections(const TLXSynMemoModel& document)
{
    VSNETStyle = document.HasOption(smoVSNET_SectionsStyle);
    const TLXSynMemoSections& sections = *document.Sections();
    SectionDepth = document.HasOption(smoAutoGutterWidth) ? sections.MaxVisibleLevel() : sections.MaxLevel();
}

int TLXGeometry::VisibleRowCount() const
{
    // No rows before the first metrics update.
    if (LineHeight <= 0)
        return 0;
    // Row -1 gives the full text height, which is rounded up to whole rows. For example, 100
    // pixels at a 16-pixel line height give (100 + 15) / 16 = 7 rows, the seventh only partly
    // visible.
    const int height = AreaRect(-1, TLXArea::Text).Height();
    return std::max((height + LineHeight - 1) / LineHeight, 0);
}

TRect TLXGeometry::AreaRect(int row, TLXArea area) const
{
    TRect r;
    if (row < 0) {
        r = TRect{0, 0, ClientWidth, ClientHeight - HorzBarHeight};
    } else {
        r.Left = 0;
        r.Top = row * LineHeight;
        r.Right = ClientWidth;
        // The row is clipped at the top edge of the horizontal scroll bar, so the last row can be
        // shorter than LineHeight.
        r.Bottom = r.Top + std::min(LineHeight, ClientHeight - HorzBarHeight - r.Top);
    }
    // Every area loses the vertical scroll bar's width plus one pixel on the right.
    r.Right -= VertBarWidth + 1;

    // The gutter holds the bookmark column and then either one section column (VS.NET style) or
    // one per level, plus 2 pixels. With width 32, indent 16 and depth 3 that gives 32 + 48 + 2 =
    // 82; in VS.NET style it gives 32 + 16 + 2 = 50.
    const int gutterRight =
        VSNETStyle ? r.Left + GutterWidth + SectionIndent + 2 : r.Left + GutterWidth + SectionDepth * SectionIndent + 2;
    switch (area) {
    case TLXArea::Row: break;
    case TLXArea::Text: r.Left = gutterRight; break;
    case TLXArea::Gutter: r.Right = gutterRight; break;
    case TLXArea::Bookmarks: r.Right = r.Left + GutterWidth; break;
    }
    return r;
}

TRect TLXGeometry::FoldBoxRect(int row, int level) const
{
    // The box starts at the bookmark column's right edge. In VS.NET style it sits 2 pixels further
    // right; otherwise it moves one indent per level below 1. For example, level 3 with an edge at
    // 32 and an indent of 16 puts the box at 64..73.
    TRect r = AreaRect(row, TLXArea::Bookmarks);
    r.Left = VSNETStyle ? r.Right + 2 : r.Right + (level - 1) * SectionIndent;
    r.Right = r.Left + 9;
    // The box is centred vertically: a row spanning 0..16 has its middle at 8, so the box covers
    // 4..13.
    const int middle = (r.Top + r.Bottom) / 2;
    r.Top = middle - 4;
    r.Bottom = middle + 5;
    return r;
}

int TLXGeometry::ColumnToX(int col, std::string_view lineText, const TLXSyntaxParser& tokens,
                           const TLXSyntaxAttributes& attributes) const
{
    // Tokens are walked in order. Each column in a gap between tokens adds a blank's width, and
    // each column inside a token adds its own glyph width. The walk stops as soon as col is
    // reached. For example, with a blank of 7 and a token starting at 2, column 4 lies at 14 plus
    // the widths of columns 2 and 3.
    if (col <= 0)
        return 0;
    const std::int64_t blank = CharWidths[' '];
    const auto length = static_cast<std::int64_t>(lineText.size());
    std::int64_t x = 0;
    std::int64_t previousEnd = 0;
    for (const TLXSyntaxToken& token : tokens.Tokens) {
        const std::int64_t start = token.Start;
        const std::int64_t end = start + token.Length;
        // Only the gap columns before col count. The max with 0 keeps a token that starts before
        // the previous one ended from taking width away.
        x += std::max<std::int64_t>(std::min<std::int64_t>(col, start) - previousEnd, 0) * blank;
        if (col <= start)
            return ClampToInt(x);
        // Tokens styled bold measure with the second half of the table.
        const std::size_t half = (attributes.GetTokenStyle(token.Token) & fsBold) != 0 ? 256 : 0;
        const std::int64_t stop = std::min<std::int64_t>(col, end);
        for (std::int64_t c = start; c < stop; ++c) {
            // Columns of a token that reach past the text (possible only between an edit and its
            // re-tokenizing) count as blanks.
            const unsigned char ch =
                c < length ? static_cast<unsigned char>(lineText[static_cast<std::size_t>(c)]) : ' ';
            x += CharWidths[half + ch];
        }
        if (col <= end)
            return ClampToInt(x);
        previousEnd = end;
    }
    // Columns past the last token count as blanks; on a line with no tokens, every column does.
    x += (col - previousEnd) * blank;
    return ClampToInt(x);
}

// This mirrors ColumnToX: it returns the first column whose right edge lies beyond x, so a pixel
// exactly on a right edge belongs to the next column.
TLXColumnHit TLXGeometry::XToColumn(int x, std::string_view lineText, const TLXSyntaxParser& tokens,
                                    const TLXSyntaxAttributes& attributes) const
{
    const auto length = static_cast<std::int64_t>(lineText.size());
    // A font without a visible blank still needs a step to count blank columns with.
    const std::int64_t blank = std::max<std::int64_t>(CharWidths[' '], 1);
    std::int64_t width = 0; // right edge of the columns walked so far
    std::int64_t previousEnd = 0;
    for (int k = 0; k < tokens.Count(); ++k) {
        const TLXSyntaxToken& token = tokens[k];
        const std::int64_t start = token.Start;
        const std::int64_t end = start + token.Length;
        // The blanks before token k, all of one width.
        if (start > previousEnd) {
            const std::int64_t gapRight = width + (start - previousEnd) * blank;
            // The column within the gap is counted in whole blanks. For example, with previousEnd
            // 0, width 0, a blank of 7, a token starting at 4 and x = 15: gapRight 28 exceeds 15,
            // so the result is column 2, Before token k. An x left of width yields the gap's first
            // column.
            if (gapRight > x)
                return {ClampToInt(previousEnd + (x < width ? 0 : (x - width) / blank)), {TLXTokenPlace::Before, k}};
            width = gapRight;
        }
        const std::size_t half = (attributes.GetTokenStyle(token.Token) & fsBold) != 0 ? 256 : 0;
        for (std::int64_t c = start; c < end; ++c) {
            const unsigned char ch =
                c < length ? static_cast<unsigned char>(lineText[static_cast<std::size_t>(c)]) : ' ';
            width += CharWidths[half + ch];
            if (width > x)
                return {ClampToInt(c), {TLXTokenPlace::Inside, k}};
        }
        // The max keeps the walk from moving back when a token ends before an earlier one.
        previousEnd = std::max(previousEnd, end);
    }
    // Past every token, columns go on in whole blanks, and the hit keeps its default After, 0. For
    // example, with width 40, x = 54 and a blank of 7, the result is previousEnd + 2.
    return {ClampToInt(previousEnd + std::max<std::int64_t>(x - width, 0) / blank), {}};
}

// ---- Metrics ------------------------------------------------------------------------------------

int TLXCustomSyntaxMemo::FontPixelHeight() const
{
    const QFont f = font();
    // An explicit pixel size takes precedence over the point size.
    if (f.pixelSize() > 0)
        return f.pixelSize();
    // A point size becomes whole pixels at the screen's logical resolution, rounded to the nearest, so
    // that 10 points at 96 dots per inch give 13 pixels and every style shares that em height.
    return std::max(1, static_cast<int>(std::lround(f.pointSizeF() * logicalDpiY() / 72.0)));
}

void TLXCustomSyntaxMemo::UpdateMetrics()
{
    const int pixelHeight = FontPixelHeight();
    // The fonts are assigned first, because MeasureFont reads its widths from them.
    FFonts.Assign(font(), pixelHeight);
    TLXGeometry measured;
    measured.MeasureFont(FFonts, pixelHeight);
    // The line height and widths are stored before the bars are docked and the rows are counted,
    // because VisibleRowCount reads them back through Geometry together with the bar sizes.
    FLineHeight = measured.LineHeight;
    FCharWidths = measured.CharWidths;
    DockScrollBars();
    // There is one dirty flag per visible row, the partly visible last row included.
    FDirtyRows.resize(static_cast<std::size_t>(VisibleRowCount()));
    // A new size or font: nothing painted so far can be reused.
    ForgetRowKeys();

    // The line buffer matches row 0's full rectangle. It is reallocated only when that size
    // changes and emptied when the row has no area, such as before a font is measured.
    const TRect row = GetAreaRect(0, TLXArea::Row);
    if (row.Width() > 0 && row.Height() > 0) {
        if (FLineBuffer.width() != row.Width() || FLineBuffer.height() != row.Height())
            FLineBuffer = QImage(row.Width(), row.Height(), QImage::Format_RGB32);
    } else {
        FLineBuffer = QImage();
    }
    // The back image is at least 1 x 1. On each change of control size it is refilled white and
    // marked stale.
    if (FBackImage.size() != size()) {
        FBackImage = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        FBackImage.fill(Qt::white);
        FBackStale = true;
    }
}

// A fresh value is built on every call from the widget size, the bars, the metrics and the
// sections, so each wrapper below measures the current state without caching.
TLXGeometry TLXCustomSyntaxMemo::Geometry() const
{
    TLXGeometry g;
    g.ClientWidth = width();
    g.ClientHeight = height();
    g.HorzBarHeight = FHorzScrollBar->height();
    g.VertBarWidth = FVertScrollBar->width();
    g.LineHeight = FLineHeight;
    g.CharWidths = FCharWidths;
    g.GutterWidth = FGutterWidth;
    g.SectionIndent = FSectionIndent;
    // FDocument, and the document's Sections(), are dereferenced without a check.
    g.FollowSections(*FDocument);
    return g;
}

int TLXCustomSyntaxMemo::VisibleRowCount() const { return Geometry().VisibleRowCount(); }

TRect TLXCustomSyntaxMemo::GetAreaRect(int row, TLXArea area) const { return Geometry().AreaRect(row, area); }

TRect TLXCustomSyntaxMemo::GetFoldBoxRect(int row, int level) const { return Geometry().FoldBoxRect(row, level); }

// ---- Columns and pixels -------------------------------------------------------------------------

int TLXCustomSyntaxMemo::ColumnToX(int col, std::string_view lineText, const TLXSyntaxParser& tokens) const
{
    return Geometry().ColumnToX(col, lineText, tokens, *SyntaxAttributes());
}

int TLXCustomSyntaxMemo::LineColumnToX(int col, int line) const
{
    if (!Lines()->IsValidLine(line))
        return 0;
    // A line outside the store gives 0; otherwise the line's stored tokens are measured.
    return ColumnToX(col, Lines()->Get(line), Lines()->LineInfo(line));
}

TLXColumnHit TLXCustomSyntaxMemo::XToColumn(int x, int line) const
{
    if (!Lines()->IsValidLine(line))
        return {};
    // A line outside the store gives the default hit: column 0, After, index 0.
    return Geometry().XToColumn(x, Lines()->Get(line), Lines()->LineInfo(line), *SyntaxAttributes());
}

void TLXCustomSyntaxMemo::PointToTextPos(QPoint p, bool toLine, int& x, int& row) const
{
    const TRect text = GetAreaRect(0, TLXArea::Text);
    // Adding the horizontal scroll offset and subtracting the text area's left edge turns the
    // pixel into text pixels from column 0.
    x = p.x() + FLeftOffset - text.Left;
    // Division truncates towards zero, so the half row above the text area still counts as row 0.
    row = FLineHeight > 0 ? (p.y() - text.Top) / FLineHeight : 0;
    // The screen row is turned into a document line by stepping that many lines from the top line.
    if (toLine)
        row = VisibleLineOffset(FTopLine, row, false);
}

QPoint TLXCustomSyntaxMemo::TextPosToPoint(int x, int row) const
{
    const TRect text = GetAreaRect(row, TLXArea::Text);
    // The point is the left of column x at the top edge of the row.
    return QPoint(x + text.Left - FLeftOffset, text.Top);
}

// ---- Lines and rows -----------------------------------------------------------------------------

int TLXCustomSyntaxMemo::TopVisibleIndex() const { return std::max(MapLine(FTopLine, TLXMap::LineToRow), 0); }

TLXLineRow TLXCustomSyntaxMemo::LineToRow(int line) const
{
    // Lines before the top line are Above before any mapping is done. A negative mapped index
    // means the line is Hidden.
    if (line < FTopLine)
        return {TLXRowPlace::Above, 0};
    const int visible = MapLine(line, TLXMap::LineToRow);
    if (visible < 0)
        return {TLXRowPlace::Hidden, 0};
    // The row is the distance between visible indices. For example, if the top line maps to 8 and
    // the line maps to 11, the line is on row 3. A distance of VisibleRowCount or more is Below.
    const int d = visible - TopVisibleIndex();
    if (d < 0)
        return {TLXRowPlace::Above, 0};
    if (d >= VisibleRowCount())
        return {TLXRowPlace::Below, 0};
    return {TLXRowPlace::OnScreen, d};
}

bool TLXCustomSyntaxMemo::LineOnScreen(int line, int* row) const
{
    const TLXLineRow r = LineToRow(line);
    // *row is written only for an on-screen line; otherwise it is left untouched.
    if (row != nullptr && r.OnScreen())
        *row = r.Row;
    return r.OnScreen();
}
