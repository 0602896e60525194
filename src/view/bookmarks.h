// The ten numbered bookmarks of an editor control and their gutter glyphs.
#pragma once

#include <QImage>
#include <array>

class QPainter;

namespace kavro::view {

class EditorView;

// Bookmark N (0..9) marks one document line by its index, or -1 when unset. Plain indexes: edits do not
// move them, and one may point past the end of the document. A line carries at most one bookmark.
class Bookmarks {
public:
    static constexpr int kCount = 10;
    static constexpr int kGlyphSize = 11;

    // The owner repaints the lines whose glyph changes; a manager without one (for painting rows
    // without a control) only keeps the lines.
    explicit Bookmarks(EditorView* owner);

    void clearBookmarks();
    // The lowest bookmark on the line.
    bool findBookmark(int line, int& n) const;
    // -1 when unset or when N is no bookmark number.
    int getBookmarkLine(int n) const;
    // Sets bookmark N on the line, moving it from another line or taking the line from another
    // bookmark; on its own line it is removed. The lines whose glyph changes are repainted once.
    void toggleBookmark(int n, int line);
    // Copies glyph N with its top-left corner at (x, y).
    void drawBookmark(QPainter& canvas, int x, int n, int y) const;

    // The ten glyphs side by side, 110 x 11 pixels.
    const QImage& glyphs() const { return m_glyphs; }

private:
    EditorView* m_owner;
    std::array<int, kCount> m_lines;
    QImage m_glyphs;
};

// Draws the glyph strip: green squares (dark inside, light top row and left column, black bottom row and
// right column) with the white digit N in the middle of glyph N.
QImage makeBookmarkGlyphs();

} // namespace kavro::view
