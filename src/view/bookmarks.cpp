// The ten numbered bookmarks of an editor control and their gutter glyphs.
#include "view/bookmarks.h"

#include <QPainter>
#include <array>
#include <cstdint>

#include "document/line_store.h"
#include "view/editor_view.h"

namespace kavro::view {

namespace {

// 5 x 7 digits, one byte per row, bit 4 the leftmost column.
constexpr std::array<std::array<std::uint8_t, 7>, 10> kDigitRows = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}, // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}, // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}, // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}, // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}, // 9
}};

} // namespace

QImage makeBookmarkGlyphs()
{
    constexpr int size = Bookmarks::kGlyphSize;
    constexpr QRgb darkGreen = qRgb(0x00, 0x80, 0x00);
    constexpr QRgb lightGreen = qRgb(0x00, 0xFF, 0x00);
    constexpr QRgb black = qRgb(0, 0, 0);
    constexpr QRgb white = qRgb(0xFF, 0xFF, 0xFF);
    // One row of glyphs, each 11 pixels wide, gives a strip of 110 x 11.
    QImage strip(size * Bookmarks::kCount, size, QImage::Format_RGB32);
    for (int n = 0; n < Bookmarks::kCount; ++n) {
        const int left = n * size;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // For an 11-pixel glyph, x or y equal to 10 is black and x or y equal to 0 is
                // light green; pixel (10, 0) turns black because the black test comes first.
                QRgb c = darkGreen;
                // The dark edges win at the two corners where light and dark meet, as on a raised button.
                if (y == size - 1 || x == size - 1)
                    c = black;
                else if (y == 0 || x == 0)
                    c = lightGreen;
                strip.setPixel(left + x, y, c);
            }
        // The digit stands in the middle: columns 3..7, rows 2..8.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if ((kDigitRows[static_cast<std::size_t>(n)][static_cast<std::size_t>(row)] >> (4 - col)) & 1)
                    strip.setPixel(left + 3 + col, 2 + row, white);
    }
    return strip;
}

Bookmarks::Bookmarks(EditorView* owner) : m_owner(owner)
{
    // Every control draws the same strip; it is made once and shared.
    static const QImage kGlyphs = makeBookmarkGlyphs();
    // QImage shares its pixel data between copies, so each control holds the one strip without
    // duplicating it.
    m_glyphs = kGlyphs;
    // Every bookmark starts at -1, which means unset.
    clearBookmarks();
}

void Bookmarks::clearBookmarks() { m_lines.fill(-1); }

bool Bookmarks::findBookmark(int line, int& n) const
{
    // The scan starts at 0, so the lowest bookmark on the line is the one found; on a miss, n is
    // left unchanged.
    for (int i = 0; i < kCount; ++i)
        if (m_lines[static_cast<std::size_t>(i)] == line) {
            n = i;
            return true;
        }
    return false;
}

int Bookmarks::getBookmarkLine(int n) const
{
    if (n < 0 || n >= kCount)
        return -1;
    return m_lines[static_cast<std::size_t>(n)];
}

void Bookmarks::toggleBookmark(int n, int line)
{
    if (n < 0 || n >= kCount || line < 0)
        return;
    // Without a control there is nothing to repaint.
    document::Transaction bracket(m_owner != nullptr ? m_owner->document() : nullptr);
    // m stays -1 when the line carries no bookmark, because findBookmark only writes it on a hit.
    int m = -1;
    const bool ownLine = findBookmark(line, m) && m == n;
    // Whichever bookmark held the line loses it, which keeps at most one bookmark per line.
    if (m >= 0)
        m_lines[static_cast<std::size_t>(m)] = -1;
    if (!ownLine) {
        int& entry = m_lines[static_cast<std::size_t>(n)];
        // Bookmark n stood on another line: that line loses its glyph and is repainted.
        if (entry >= 0) {
            const int oldLine = entry;
            entry = -1;
            if (m_owner != nullptr)
                m_owner->rowRepainter().markLineChanged(oldLine);
        }
        entry = line;
    }
    // The toggled line is repainted in every case: it has gained, changed or lost a glyph.
    if (m_owner != nullptr)
        m_owner->rowRepainter().markLineChanged(line);
}

void Bookmarks::drawBookmark(QPainter& canvas, int x, int n, int y) const
{
    if (n < 0 || n >= kCount)
        return;
    // The caller's composition mode is saved and restored afterwards, so the painter is left as it
    // was found; Source copies the glyph's pixels as they are.
    const QPainter::CompositionMode mode = canvas.compositionMode();
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    // Glyph n starts at x = n * 11 in the strip.
    canvas.drawImage(QPoint(x, y), m_glyphs, QRect(n * kGlyphSize, 0, kGlyphSize, kGlyphSize));
    canvas.setCompositionMode(mode);
}

} // namespace kavro::view
