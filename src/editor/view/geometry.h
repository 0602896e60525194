// The editor control's geometry as a value (rows, areas, fold boxes, columns and pixels), with the
// selectors and results of its geometry and scrolling operations.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "editor/view/rect.h"

class TLXSynMemoModel;
class TLXSyntaxAttributes;
class TLXSyntaxParser;
class TLXTextFonts;

// The parts of a screen row: the whole row, the text right of the gutter, the gutter (bookmark column
// and section column), and the bookmark column alone.
enum class TLXArea {
    Row,
    Text,
    Gutter,
    Bookmarks
};

enum class TLXScrollBar {
    Horizontal,
    Vertical
};

// Where a document line stands relative to the window: in one of its rows, above the top line, hidden
// in a collapsed section (or not in the document at all), or below the last row.
enum class TLXRowPlace {
    OnScreen,
    Above,
    Hidden,
    Below
};

struct TLXLineRow {
    TLXRowPlace Place = TLXRowPlace::Hidden;
    // The screen row while the line is on screen; 0 otherwise.
    int Row = 0;

    bool OnScreen() const { return Place == TLXRowPlace::OnScreen; }
    friend bool operator==(const TLXLineRow&, const TLXLineRow&) = default;
};

// Where a column stands among the tokens of its line: inside token Index, in the blanks before token
// Index, or after the last token (also on a line that does not exist), where Index is 0.
enum class TLXTokenPlace {
    Inside,
    Before,
    After
};

struct TLXTokenHit {
    TLXTokenPlace Place = TLXTokenPlace::After;
    int Index = 0;

    friend bool operator==(const TLXTokenHit&, const TLXTokenHit&) = default;
};

// The column under a text pixel, and its place among the tokens.
struct TLXColumnHit {
    int Column = 0;
    TLXTokenHit Token;

    friend bool operator==(const TLXColumnHit&, const TLXColumnHit&) = default;
};

// Pixel width of each CP1251 character: 0..255 in the normal style, 256..511 in bold.
using TLXCharWidths = std::array<std::uint8_t, 512>;

// Everything that places rows, areas and columns on a control of a given size: the client size, the
// scroll bars, the font metrics, the gutter and the depth of the section column. The control builds it
// from its state for its own geometry, and the row painter receives it as part of its style, so that
// both measure with the same code.
struct TLXGeometry {
    int ClientWidth = 0;
    int ClientHeight = 0;
    int HorzBarHeight = 0;
    int VertBarWidth = 0;
    // 0 until a font has been measured: there are no rows then.
    int LineHeight = 0;
    TLXCharWidths CharWidths{};
    int GutterWidth = 32;
    int SectionIndent = 16;
    // One column of fold boxes right of the bookmark column instead of one per level.
    bool VSNETStyle = false;
    // The section levels the indented gutter makes room for.
    int SectionDepth = 0;

    friend bool operator==(const TLXGeometry&, const TLXGeometry&) = default;

    // Line height and width table of a font whose em height is pixelHeight.
    void MeasureFont(const TLXTextFonts& fonts, int pixelHeight);
    // The section style and depth of a document with its options: the deepest level, or with
    // smoAutoGutterWidth the deepest level whose header is visible.
    void FollowSections(const TLXSynMemoModel& document);

    // Rows of the text area, a partly visible last row included.
    int VisibleRowCount() const;
    // The area of a row in client pixels; row -1 stands for the whole height above the horizontal
    // scroll bar.
    TRect AreaRect(int row, TLXArea area) const;
    // The 9 x 9 fold box of a section of the given level on a row.
    TRect FoldBoxRect(int row, int level) const;
    // Text pixels of a column: characters inside tokens by their own width (bold from the bold half),
    // every other column as wide as a blank.
    int ColumnToX(int col, std::string_view lineText, const TLXSyntaxParser& tokens,
                  const TLXSyntaxAttributes& attributes) const;
    // The column whose character covers text pixel x (a negative x gives column 0; past the last token
    // columns go on at the width of a blank), and its place among the tokens.
    TLXColumnHit XToColumn(int x, std::string_view lineText, const TLXSyntaxParser& tokens,
                           const TLXSyntaxAttributes& attributes) const;
};
