// Geometry of the editor control: font metrics, area rectangles, columns and pixels, lines and rows;
// the measuring itself in the geometry value that the control and the row painter share.
#include "view/view_geometry.h"

#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/syntax/syntax_profile.h"
#include "document/syntax/tokenizer.h"
#include "view/editor_view.h"
#include "view/text_fonts.h"

namespace kavro::view {

namespace {

int clampToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

} // namespace

// ---- The geometry value -------------------------------------------------------------------------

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
    return std::max((height + lineHeight - 1) / lineHeight, 0);
}

Rect ViewGeometry::areaRect(int row, RowArea area) const
{
    Rect r;
    if (row < 0) {
        r = Rect{0, 0, clientWidth, clientHeight - horzBarHeight};
    } else {
        r.left = 0;
        r.top = row * lineHeight;
        r.right = clientWidth;
        r.bottom = r.top + std::min(lineHeight, clientHeight - horzBarHeight - r.top);
    }
    r.right -= vertBarWidth + 1;

    const int gutterRight =
        vsnetStyle ? r.left + gutterWidth + sectionIndent + 2 : r.left + gutterWidth + sectionDepth * sectionIndent + 2;
    switch (area) {
    case RowArea::Row: break;
    case RowArea::Text: r.left = gutterRight; break;
    case RowArea::Gutter: r.right = gutterRight; break;
    case RowArea::Bookmarks: r.right = r.left + gutterWidth; break;
    }
    return r;
}

Rect ViewGeometry::foldBoxRect(int row, int level) const
{
    Rect r = areaRect(row, RowArea::Bookmarks);
    r.left = vsnetStyle ? r.right + 2 : r.right + (level - 1) * sectionIndent;
    r.right = r.left + 9;
    const int middle = (r.top + r.bottom) / 2;
    r.top = middle - 4;
    r.bottom = middle + 5;
    return r;
}

int ViewGeometry::columnToX(int col, std::string_view lineText, const document::LineTokens& tokens,
                            const document::SyntaxProfile& attributes) const
{
    if (col <= 0)
        return 0;
    const std::int64_t blank = charWidths[' '];
    const auto length = static_cast<std::int64_t>(lineText.size());
    std::int64_t x = 0;
    std::int64_t previousEnd = 0;
    for (const document::Token& token : tokens.tokens) {
        const std::int64_t start = token.start;
        const std::int64_t end = start + token.length;
        x += std::max<std::int64_t>(std::min<std::int64_t>(col, start) - previousEnd, 0) * blank;
        if (col <= start)
            return clampToInt(x);
        const std::size_t half = attributes.style(token.token).testFlag(document::FontStyle::Bold) ? 256 : 0;
        const std::int64_t stop = std::min<std::int64_t>(col, end);
        for (std::int64_t c = start; c < stop; ++c) {
            // Columns of a token that reach past the text (possible only between an edit and its
            // re-tokenizing) count as blanks.
            const unsigned char ch =
                c < length ? static_cast<unsigned char>(lineText[static_cast<std::size_t>(c)]) : ' ';
            x += charWidths[half + ch];
        }
        if (col <= end)
            return clampToInt(x);
        previousEnd = end;
    }
    x += (col - previousEnd) * blank;
    return clampToInt(x);
}

ColumnHit ViewGeometry::xToColumn(int x, std::string_view lineText, const document::LineTokens& tokens,
                                  const document::SyntaxProfile& attributes) const
{
    const auto length = static_cast<std::int64_t>(lineText.size());
    // A font without a visible blank still needs a step to count blank columns with.
    const std::int64_t blank = std::max<std::int64_t>(charWidths[' '], 1);
    std::int64_t width = 0; // right edge of the columns walked so far
    std::int64_t previousEnd = 0;
    for (int k = 0; k < tokens.count(); ++k) {
        const document::Token& token = tokens[k];
        const std::int64_t start = token.start;
        const std::int64_t end = start + token.length;
        // The blanks before token k, all of one width.
        if (start > previousEnd) {
            const std::int64_t gapRight = width + (start - previousEnd) * blank;
            if (gapRight > x)
                return {clampToInt(previousEnd + (x < width ? 0 : (x - width) / blank)), {TokenPlace::Before, k}};
            width = gapRight;
        }
        const std::size_t half = attributes.style(token.token).testFlag(document::FontStyle::Bold) ? 256 : 0;
        for (std::int64_t c = start; c < end; ++c) {
            const unsigned char ch =
                c < length ? static_cast<unsigned char>(lineText[static_cast<std::size_t>(c)]) : ' ';
            width += charWidths[half + ch];
            if (width > x)
                return {clampToInt(c), {TokenPlace::Inside, k}};
        }
        previousEnd = std::max(previousEnd, end);
    }
    return {clampToInt(previousEnd + std::max<std::int64_t>(x - width, 0) / blank), {}};
}

// ---- Metrics ------------------------------------------------------------------------------------

int EditorView::fontPixelHeight() const
{
    const QFont f = font();
    if (f.pixelSize() > 0)
        return f.pixelSize();
    // A point size becomes whole pixels at the screen's logical resolution, rounded to the nearest, so
    // that 10 points at 96 dots per inch give 13 pixels and every style shares that em height.
    return std::max(1, static_cast<int>(std::lround(f.pointSizeF() * logicalDpiY() / 72.0)));
}

void EditorView::updateMetrics()
{
    const int pixelHeight = fontPixelHeight();
    m_fonts.assign(font(), pixelHeight);
    ViewGeometry measured;
    measured.measureFont(m_fonts, pixelHeight);
    m_lineHeight = measured.lineHeight;
    m_charWidths = measured.charWidths;
    dockScrollBars();
    m_dirtyRows.resize(static_cast<std::size_t>(visibleRowCount()));
    // A new size or font: nothing painted so far can be reused.
    forgetRowKeys();

    const Rect row = areaRect(0, RowArea::Row);
    if (row.width() > 0 && row.height() > 0) {
        if (m_lineBuffer.width() != row.width() || m_lineBuffer.height() != row.height())
            m_lineBuffer = QImage(row.width(), row.height(), QImage::Format_RGB32);
    } else {
        m_lineBuffer = QImage();
    }
    if (m_backImage.size() != size()) {
        m_backImage = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        m_backImage.fill(Qt::white);
        m_backStale = true;
    }
}

ViewGeometry EditorView::viewGeometry() const
{
    ViewGeometry g;
    g.clientWidth = width();
    g.clientHeight = height();
    g.horzBarHeight = m_horzScrollBar->height();
    g.vertBarWidth = m_vertScrollBar->width();
    g.lineHeight = m_lineHeight;
    g.charWidths = m_charWidths;
    g.gutterWidth = m_gutterWidth;
    g.sectionIndent = m_sectionIndent;
    g.followSections(*m_document);
    return g;
}

int EditorView::visibleRowCount() const { return viewGeometry().visibleRowCount(); }

Rect EditorView::areaRect(int row, RowArea area) const { return viewGeometry().areaRect(row, area); }

Rect EditorView::foldBoxRect(int row, int level) const { return viewGeometry().foldBoxRect(row, level); }

// ---- Columns and pixels -------------------------------------------------------------------------

int EditorView::columnToX(int col, std::string_view lineText, const document::LineTokens& tokens) const
{
    return viewGeometry().columnToX(col, lineText, tokens, *syntaxProfile());
}

int EditorView::lineColumnToX(int col, int line) const
{
    if (!lines()->hasLine(line))
        return 0;
    return columnToX(col, lines()->line(line), lines()->tokens(line));
}

ColumnHit EditorView::xToColumn(int x, int line) const
{
    if (!lines()->hasLine(line))
        return {};
    return viewGeometry().xToColumn(x, lines()->line(line), lines()->tokens(line), *syntaxProfile());
}

void EditorView::pointToTextPos(QPoint p, bool toLine, int& x, int& row) const
{
    const Rect text = areaRect(0, RowArea::Text);
    x = p.x() + m_leftOffset - text.left;
    // Division truncates towards zero, so the half row above the text area still counts as row 0.
    row = m_lineHeight > 0 ? (p.y() - text.top) / m_lineHeight : 0;
    if (toLine)
        row = lineAtRowOffset(m_topLine, row, false);
}

QPoint EditorView::textPosToPoint(int x, int row) const
{
    const Rect text = areaRect(row, RowArea::Text);
    return QPoint(x + text.left - m_leftOffset, text.top);
}

// ---- Lines and rows -----------------------------------------------------------------------------

int EditorView::topVisibleIndex() const { return std::max(mapLine(m_topLine, document::MapDirection::LineToRow), 0); }

LineRow EditorView::lineToRow(int line) const
{
    if (line < m_topLine)
        return {RowPlace::Above, 0};
    const int visible = mapLine(line, document::MapDirection::LineToRow);
    if (visible < 0)
        return {RowPlace::Hidden, 0};
    const int d = visible - topVisibleIndex();
    if (d < 0)
        return {RowPlace::Above, 0};
    if (d >= visibleRowCount())
        return {RowPlace::Below, 0};
    return {RowPlace::OnScreen, d};
}

bool EditorView::lineOnScreen(int line, int* row) const
{
    const LineRow r = lineToRow(line);
    if (row != nullptr && r.onScreen())
        *row = r.row;
    return r.onScreen();
}

} // namespace kavro::view
