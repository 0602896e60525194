// The editor view's geometry as a value: font metrics, area rectangles, fold boxes, columns and pixels.
#include "view/view_geometry.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "document/document.h"
#include "document/sections/section_tree.h"
#include "document/syntax/syntax_profile.h"
#include "document/syntax/tokenizer.h"
#include "view/text_fonts.h"

namespace kavro::view {

namespace {

// Sums of 64-bit pixel counts saturate at the int limits here instead of wrapping, so a very long
// line gives INT_MAX rather than a negative x.
int clampToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

} // namespace

// The row is three pixels taller than the font's pixel height. charWidths holds 512 one-byte
// widths: entries 0 to 255 are regular advances and 256 to 511 bold ones, each clamped to 0 to 255
// to fit a byte. columnToX and xToColumn choose a half by adding 256.
void ViewGeometry::measureFont(const TextFonts& fonts, int pixelHeight)
{
    lineHeight = 3 + pixelHeight;
    for (int c = 0; c < 256; ++c) {
        const auto code = static_cast<unsigned char>(c);
        charWidths[static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(std::clamp(fonts.advance({}, code), 0, 255));
        charWidths[static_cast<std::size_t>(256 + c)] =
            static_cast<std::uint8_t>(std::clamp(fonts.advance(document::FontStyle::Bold, code), 0, 255));
    }
}

void ViewGeometry::followSections(const document::Document& document)
{
    // With sections beside the text the gutter leaves room for one indent; otherwise areaRect
    // widens it by sectionDepth indents. That depth counts only visible levels when the gutter
    // width is automatic.
    vsnetStyle = document.hasOption(document::EditorOption::SectionsBesideText);
    const document::SectionTree& sections = *document.sections();
    sectionDepth =
        document.hasOption(document::EditorOption::AutoGutterWidth) ? sections.maxVisibleLevel() : sections.maxLevel();
}

int ViewGeometry::visibleRowCount() const
{
    // No rows before the first metrics update.
    if (lineHeight <= 0)
        return 0;
    const int height = areaRect(-1, RowArea::Text).height();
    // Rounds up, so a partly shown last row counts: a height of 100 with 16-pixel rows gives (100
    // + 15) / 16 = 7.
    return std::max((height + lineHeight - 1) / lineHeight, 0);
}

Rect ViewGeometry::areaRect(int row, RowArea area) const
{
    Rect r;
    // A negative row asks for the whole client area above the horizontal bar; otherwise the row's
    // band, with its bottom cut at that bar.
    if (row < 0) {
        r = Rect{0, 0, clientWidth, clientHeight - horzBarHeight};
    } else {
        r.left = 0;
        r.top = row * lineHeight;
        r.right = clientWidth;
        r.bottom = r.top + std::min(lineHeight, clientHeight - horzBarHeight - r.top);
    }
    // Leaves the vertical bar's width plus one pixel at the right.
    r.right -= vertBarWidth + 1;

    const int bookmarksLeft = r.left + lineNumberWidth;
    // For example, numbers 32 wide, gutter 16, indent 12 and depth 3 give 32 + 16 + 36 + 2 = 86;
    // beside the text it is 32 + 16 + 12 + 2 = 62.
    const int gutterRight = vsnetStyle ? bookmarksLeft + gutterWidth + sectionIndent + 2
                                       : bookmarksLeft + gutterWidth + sectionDepth * sectionIndent + 2;
    switch (area) {
    case RowArea::Row: break;
    case RowArea::Text: r.left = gutterRight; break;
    case RowArea::Gutter: r.right = gutterRight; break;
    case RowArea::Bookmarks:
        r.left = bookmarksLeft;
        r.right = bookmarksLeft + gutterWidth;
        break;
    case RowArea::LineNumbers: r.right = bookmarksLeft; break;
    }
    return r;
}

void ViewGeometry::showLineNumbers(int lineCount)
{
    int digits = 1;
    for (int n = lineCount; n >= 10; n /= 10)
        ++digits;
    // At least three digits are reserved: 99 lines still get three, 12345 lines get five. Each
    // digit is as wide as '0', plus 8 pixels.
    lineNumberWidth = std::max(digits, 3) * charWidths['0'] + 8;
}

Rect ViewGeometry::foldBoxRect(int row, int level) const
{
    Rect r = areaRect(row, RowArea::Bookmarks);
    // The box is 9 pixels square and centred on the row. Beside the text it sits 2 pixels right of
    // the bookmarks; otherwise it is indented one step per level below the first.
    r.left = vsnetStyle ? r.right + 2 : r.right + (level - 1) * sectionIndent;
    r.right = r.left + 9;
    const int middle = (r.top + r.bottom) / 2;
    r.top = middle - 4;
    r.bottom = middle + 5;
    return r;
}

int ViewGeometry::tabAdvance(std::int64_t x) const
{
    // The stop is kept at least one pixel, so the modulo never divides by zero. The double modulo
    // keeps the result positive for negative x. With 8-pixel blanks and tabWidth 4 the stop is 32:
    // x = 40 advances 24 to 64, and x = 64 advances a full 32.
    const std::int64_t stop = std::max<std::int64_t>(std::int64_t{charWidths[' ']} * tabWidth, 1);
    return static_cast<int>(stop - (x % stop + stop) % stop);
}

int ViewGeometry::columnToX(int col, std::string_view lineText, const document::LineTokens& tokens,
                            const document::SyntaxProfile& attributes) const
{
    if (col <= 0)
        return 0;
    const std::int64_t blank = charWidths[' '];
    const auto length = static_cast<std::int64_t>(lineText.size());
    const bool tabs = expandsTabs();
    // The width of the character at column c, which starts at pixel x; half selects the bold widths.
    const auto widthAt = [&](std::int64_t c, std::int64_t x, std::size_t half) -> std::int64_t {
        // Columns that reach past the text (past the line's end, or a token not yet re-tokenized after an
        // edit) count as blanks.
        if (c >= length)
            return blank;
        const auto ch = static_cast<unsigned char>(lineText[static_cast<std::size_t>(c)]);
        if (tabs && ch == '\t')
            return tabAdvance(x);
        return charWidths[half + ch];
    };
    std::int64_t x = 0;
    std::int64_t previousEnd = 0;
    // The blanks between tokens: all of one width, unless a tab among them reaches to a tab stop.
    const auto gap = [&](std::int64_t from, std::int64_t to) {
        if (!tabs) {
            x += std::max<std::int64_t>(to - from, 0) * blank;
            return;
        }
        for (std::int64_t c = from; c < to; ++c)
            x += c < length && lineText[static_cast<std::size_t>(c)] == '\t' ? tabAdvance(x) : blank;
    };
    for (const document::Token& token : tokens.tokens) {
        const std::int64_t start = token.start;
        const std::int64_t end = start + token.length;
        // The gap is walked only as far as col, so a column among the blanks before a token
        // returns there.
        gap(previousEnd, std::min<std::int64_t>(col, start));
        if (col <= start)
            return clampToInt(x);
        const std::size_t half = attributes.style(token.token).testFlag(document::FontStyle::Bold) ? 256 : 0;
        const std::int64_t stop = std::min<std::int64_t>(col, end);
        for (std::int64_t c = start; c < stop; ++c)
            x += widthAt(c, x, half);
        // Columns past every token fall to the gap after the loop and are counted as blanks.
        if (col <= end)
            return clampToInt(x);
        previousEnd = end;
    }
    gap(previousEnd, col);
    return clampToInt(x);
}

ColumnHit ViewGeometry::xToColumn(int x, std::string_view lineText, const document::LineTokens& tokens,
                                  const document::SyntaxProfile& attributes) const
{
    const auto length = static_cast<std::int64_t>(lineText.size());
    // A font without a visible blank still needs a step to count blank columns with.
    const std::int64_t blank = std::max<std::int64_t>(charWidths[' '], 1);
    const bool tabs = expandsTabs();
    std::int64_t width = 0; // right edge of the columns walked so far
    std::int64_t previousEnd = 0;
    for (int k = 0; k < tokens.count(); ++k) {
        const document::Token& token = tokens[k];
        const std::int64_t start = token.start;
        const std::int64_t end = start + token.length;
        // The blanks before token k, all of one width unless tabs reach to tab stops.
        if (start > previousEnd && !tabs) {
            const std::int64_t gapRight = width + (start - previousEnd) * blank;
            if (gapRight > x)
                return {clampToInt(previousEnd + (x < width ? 0 : (x - width) / blank)), {TokenPlace::Before, k}};
            width = gapRight;
        } else if (start > previousEnd) {
            for (std::int64_t c = previousEnd; c < start; ++c) {
                width += c < length && lineText[static_cast<std::size_t>(c)] == '\t' ? tabAdvance(width) : blank;
                if (width > x)
                    return {clampToInt(c), {TokenPlace::Before, k}};
            }
        }
        const std::size_t half = attributes.style(token.token).testFlag(document::FontStyle::Bold) ? 256 : 0;
        for (std::int64_t c = start; c < end; ++c) {
            const unsigned char ch =
                c < length ? static_cast<unsigned char>(lineText[static_cast<std::size_t>(c)]) : ' ';
            width += tabs && ch == '\t' ? tabAdvance(width) : charWidths[half + ch];
            if (width > x)
                return {clampToInt(c), {TokenPlace::Inside, k}};
        }
        // The max keeps previousEnd from moving back when a token starts inside an earlier one.
        previousEnd = std::max(previousEnd, end);
    }
    // Tabs among the blanks after the last token still reach to their tab stops.
    for (std::int64_t c = previousEnd; tabs && c < length; ++c) {
        width += lineText[static_cast<std::size_t>(c)] == '\t' ? tabAdvance(width) : blank;
        if (width > x)
            return {clampToInt(c), {}};
        previousEnd = c + 1;
    }
    // Beyond every known column, x is counted in blank widths: previousEnd 10, width 80 and x 100
    // with 8-pixel blanks give 10 + 20 / 8 = 12.
    return {clampToInt(previousEnd + std::max<std::int64_t>(x - width, 0) / blank), {}};
}

} // namespace kavro::view
