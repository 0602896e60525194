// Geometry of the editor control: font metrics, area rectangles, columns and pixels, lines and rows.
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

namespace {

int ClampToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

} // namespace

// ---- Metrics ------------------------------------------------------------------------------------

int TLXCustomSyntaxMemo::FontPixelHeight() const
{
    const QFont f = font();
    if (f.pixelSize() > 0)
        return f.pixelSize();
    // A point size becomes whole pixels at the screen's logical resolution, rounded to the nearest, so
    // that 10 points at 96 dots per inch give 13 pixels and every style shares that em height.
    return std::max(1, static_cast<int>(std::lround(f.pointSizeF() * logicalDpiY() / 72.0)));
}

void TLXCustomSyntaxMemo::UpdateMetrics()
{
    const int pixelHeight = FontPixelHeight();
    FFonts.Assign(font(), pixelHeight);
    FLineHeight = 3 + pixelHeight;
    for (int c = 0; c < 256; ++c) {
        const auto code = static_cast<unsigned char>(c);
        FCharWidths[static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(std::clamp(FFonts.Advance(0, code), 0, 255));
        FCharWidths[static_cast<std::size_t>(256 + c)] =
            static_cast<std::uint8_t>(std::clamp(FFonts.Advance(fsBold, code), 0, 255));
    }
    DockScrollBars();
    FDirtyRows.resize(static_cast<std::size_t>(VisibleRowCount()));

    const TRect row = GetAreaRect(0, TLXArea::Row);
    if (row.Width() > 0 && row.Height() > 0) {
        if (FLineBuffer.width() != row.Width() || FLineBuffer.height() != row.Height())
            FLineBuffer = QImage(row.Width(), row.Height(), QImage::Format_RGB32);
    } else {
        FLineBuffer = QImage();
    }
    if (FBackImage.size() != size()) {
        FBackImage = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        FBackImage.fill(Qt::white);
        FBackStale = true;
    }
}

int TLXCustomSyntaxMemo::VisibleRowCount() const
{
    // No rows before the first metrics update.
    if (FLineHeight <= 0)
        return 0;
    const int height = GetAreaRect(-1, TLXArea::Text).Height();
    return std::max((height + FLineHeight - 1) / FLineHeight, 0);
}

TRect TLXCustomSyntaxMemo::GetAreaRect(int row, TLXArea area) const
{
    const int horzHeight = FHorzScrollBar->height();
    const int vertWidth = FVertScrollBar->width();
    TRect r;
    if (row < 0) {
        r = TRect{0, 0, width(), height() - horzHeight};
    } else {
        r.Left = 0;
        r.Top = row * FLineHeight;
        r.Right = width();
        r.Bottom = r.Top + std::min(FLineHeight, height() - horzHeight - r.Top);
    }
    r.Right -= vertWidth + 1;

    const auto gutterRight = [&] {
        if (HasOption(smoVSNET_SectionsStyle))
            return r.Left + FGutterWidth + FSectionIndent + 2;
        const int depth = HasOption(smoAutoGutterWidth) ? Sections()->MaxVisibleLevel() : Sections()->MaxLevel();
        return r.Left + FGutterWidth + depth * FSectionIndent + 2;
    };
    switch (area) {
    case TLXArea::Row: break;
    case TLXArea::Text: r.Left = gutterRight(); break;
    case TLXArea::Gutter: r.Right = gutterRight(); break;
    case TLXArea::Bookmarks: r.Right = r.Left + FGutterWidth; break;
    }
    return r;
}

TRect TLXCustomSyntaxMemo::GetFoldBoxRect(int row, int level) const
{
    TRect r = GetAreaRect(row, TLXArea::Bookmarks);
    r.Left = HasOption(smoVSNET_SectionsStyle) ? r.Right + 2 : r.Right + (level - 1) * FSectionIndent;
    r.Right = r.Left + 9;
    const int middle = (r.Top + r.Bottom) / 2;
    r.Top = middle - 4;
    r.Bottom = middle + 5;
    return r;
}

// ---- Columns and pixels -------------------------------------------------------------------------

int TLXCustomSyntaxMemo::ColumnToX(int col, std::string_view lineText, const TLXSyntaxParser& tokens) const
{
    if (col <= 0)
        return 0;
    const TLXSyntaxAttributes& attributes = *SyntaxAttributes();
    const std::int64_t blank = FCharWidths[' '];
    const auto length = static_cast<std::int64_t>(lineText.size());
    std::int64_t x = 0;
    std::int64_t previousEnd = 0;
    for (const TLXSyntaxToken& token : tokens.Tokens) {
        const std::int64_t start = token.Start;
        const std::int64_t end = start + token.Length;
        x += std::max<std::int64_t>(std::min<std::int64_t>(col, start) - previousEnd, 0) * blank;
        if (col <= start)
            return ClampToInt(x);
        const std::size_t half = (attributes.GetTokenStyle(token.Token) & fsBold) != 0 ? 256 : 0;
        const std::int64_t stop = std::min<std::int64_t>(col, end);
        for (std::int64_t c = start; c < stop; ++c) {
            // Columns of a token that reach past the text (possible only between an edit and its
            // re-tokenizing) count as blanks.
            const unsigned char ch =
                c < length ? static_cast<unsigned char>(lineText[static_cast<std::size_t>(c)]) : ' ';
            x += FCharWidths[half + ch];
        }
        if (col <= end)
            return ClampToInt(x);
        previousEnd = end;
    }
    x += (col - previousEnd) * blank;
    return ClampToInt(x);
}

int TLXCustomSyntaxMemo::LineColumnToX(int col, int line) const
{
    if (!Lines()->IsValidLine(line))
        return 0;
    return ColumnToX(col, Lines()->Get(line), *Lines()->LineInfo(line));
}

TLXColumnHit TLXCustomSyntaxMemo::XToColumn(int x, int line) const
{
    if (!Lines()->IsValidLine(line))
        return {};
    const std::string& text = Lines()->Get(line);
    const TLXSyntaxParser& tokens = *Lines()->LineInfo(line);
    const TLXSyntaxAttributes& attributes = *SyntaxAttributes();
    const auto length = static_cast<std::int64_t>(text.size());
    // A font without a visible blank still needs a step to count blank columns with.
    const std::int64_t blank = std::max<std::int64_t>(FCharWidths[' '], 1);
    std::int64_t width = 0; // right edge of the columns walked so far
    std::int64_t previousEnd = 0;
    for (int k = 0; k < tokens.Count(); ++k) {
        const TLXSyntaxToken& token = tokens[k];
        const std::int64_t start = token.Start;
        const std::int64_t end = start + token.Length;
        // The blanks before token k, all of one width.
        if (start > previousEnd) {
            const std::int64_t gapRight = width + (start - previousEnd) * blank;
            if (gapRight > x)
                return {ClampToInt(previousEnd + (x < width ? 0 : (x - width) / blank)), {TLXTokenPlace::Before, k}};
            width = gapRight;
        }
        const std::size_t half = (attributes.GetTokenStyle(token.Token) & fsBold) != 0 ? 256 : 0;
        for (std::int64_t c = start; c < end; ++c) {
            const unsigned char ch = c < length ? static_cast<unsigned char>(text[static_cast<std::size_t>(c)]) : ' ';
            width += FCharWidths[half + ch];
            if (width > x)
                return {ClampToInt(c), {TLXTokenPlace::Inside, k}};
        }
        previousEnd = std::max(previousEnd, end);
    }
    return {ClampToInt(previousEnd + std::max<std::int64_t>(x - width, 0) / blank), {}};
}

void TLXCustomSyntaxMemo::PointToTextPos(QPoint p, bool toLine, int& x, int& row) const
{
    const TRect text = GetAreaRect(0, TLXArea::Text);
    x = p.x() + FLeftOffset - text.Left;
    // Division truncates towards zero, so the half row above the text area still counts as row 0.
    row = FLineHeight > 0 ? (p.y() - text.Top) / FLineHeight : 0;
    if (toLine)
        row = VisibleLineOffset(FTopLine, row, false);
}

QPoint TLXCustomSyntaxMemo::TextPosToPoint(int x, int row) const
{
    const TRect text = GetAreaRect(row, TLXArea::Text);
    return QPoint(x + text.Left - FLeftOffset, text.Top);
}

// ---- Lines and rows -----------------------------------------------------------------------------

int TLXCustomSyntaxMemo::TopVisibleIndex() const { return std::max(MapLine(FTopLine, 1), 0); }

TLXLineRow TLXCustomSyntaxMemo::LineToRow(int line) const
{
    if (line < FTopLine)
        return {TLXRowPlace::Above, 0};
    const int visible = MapLine(line, 1);
    if (visible < 0)
        return {TLXRowPlace::Hidden, 0};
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
    if (row != nullptr && r.OnScreen())
        *row = r.Row;
    return r.OnScreen();
}
