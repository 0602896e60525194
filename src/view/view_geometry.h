// The editor control's geometry as a value (rows, areas, fold boxes, columns and pixels), with the
// selectors and results of its geometry and scrolling operations.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "view/rect.h"

namespace kavro::document {
class Document;
class SyntaxProfile;
class LineTokens;
} // namespace kavro::document

namespace kavro::view {

class TextFonts;

// The parts of a screen row: the whole row, the text right of the gutter, the gutter (line numbers,
// bookmark column and section column), the bookmark column alone and the line numbers alone (empty
// while they are not shown).
enum class RowArea {
    Row,
    Text,
    Gutter,
    Bookmarks,
    LineNumbers
};

enum class ScrollAxis {
    Horizontal,
    Vertical
};

// Where a document line stands relative to the window: in one of its rows, above the top line, hidden
// in a collapsed section (or not in the document at all), or below the last row.
enum class RowPlace {
    OnScreen,
    Above,
    Hidden,
    Below
};

struct LineRow {
    RowPlace place = RowPlace::Hidden;
    // The screen row while the line is on screen; 0 otherwise.
    int row = 0;

    bool onScreen() const { return place == RowPlace::OnScreen; }
    friend bool operator==(const LineRow&, const LineRow&) = default;
};

// Where a column stands among the tokens of its line: inside token Index, in the blanks before token
// Index, or after the last token (also on a line that does not exist), where Index is 0.
enum class TokenPlace {
    Inside,
    Before,
    After
};

struct TokenHit {
    TokenPlace place = TokenPlace::After;
    int index = 0;

    friend bool operator==(const TokenHit&, const TokenHit&) = default;
};

// The column under a text pixel, and its place among the tokens.
struct ColumnHit {
    int column = 0;
    TokenHit token;

    friend bool operator==(const ColumnHit&, const ColumnHit&) = default;
};

// Pixel width of each CP1251 character: 0..255 in the normal style, 256..511 in bold.
using CharWidths = std::array<std::uint8_t, 512>;

// Everything that places rows, areas and columns on a control of a given size: the client size, the
// scroll bars, the font metrics, the gutter and the depth of the section column. The control builds it
// from its state for its own geometry, and the row painter receives it as part of its style, so that
// both measure with the same code.
struct ViewGeometry {
    int clientWidth = 0;
    int clientHeight = 0;
    int horzBarHeight = 0;
    int vertBarWidth = 0;
    // 0 until a font has been measured: there are no rows then.
    int lineHeight = 0;
    CharWidths charWidths{};
    int gutterWidth = 32;
    // The column of line numbers left of the bookmark column; 0 while they are not shown.
    int lineNumberWidth = 0;
    int sectionIndent = 16;
    // One column of fold boxes right of the bookmark column instead of one per level.
    bool vsnetStyle = false;
    // The section levels the indented gutter makes room for.
    int sectionDepth = 0;
    // With more than 1, a tab reaches to the next multiple of this many blank widths from the start of
    // the text; with 1 it is a character of its own width like any other.
    int tabWidth = 1;

    friend bool operator==(const ViewGeometry&, const ViewGeometry&) = default;

    // Line height and width table of a font whose em height is pixelHeight.
    void measureFont(const TextFonts& fonts, int pixelHeight);
    // The section style and depth of a document with its options: the deepest level, or with
    // EditorOption::AutoGutterWidth the deepest level whose header is visible.
    void followSections(const document::Document& document);
    // Room for the numbers of lineCount lines (three digits at least), in the width of the digit '0'.
    void showLineNumbers(int lineCount);

    // Rows of the text area, a partly visible last row included.
    int visibleRowCount() const;
    // The area of a row in client pixels; row -1 stands for the whole height above the horizontal
    // scroll bar.
    Rect areaRect(int row, RowArea area) const;
    // The 9 x 9 fold box of a section of the given level on a row.
    Rect foldBoxRect(int row, int level) const;
    // The width of a tab that starts at text pixel x, when tabs reach to tab stops (tabWidth > 1).
    int tabAdvance(std::int64_t x) const;
    // True when the line's tabs reach to tab stops.
    bool expandsTabs() const { return tabWidth > 1; }

    // Text pixels of a column: characters inside tokens by their own width (bold from the bold half),
    // every other column as wide as a blank; a tab, with tabWidth > 1, to the next tab stop.
    int columnToX(int col, std::string_view lineText, const document::LineTokens& tokens,
                  const document::SyntaxProfile& attributes) const;
    // The column whose character covers text pixel x (a negative x gives column 0; past the last token
    // columns go on at the width of a blank), and its place among the tokens.
    ColumnHit xToColumn(int x, std::string_view lineText, const document::LineTokens& tokens,
                        const document::SyntaxProfile& attributes) const;
};

} // namespace kavro::view
