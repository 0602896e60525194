// Selectors and results of the editor control's geometry and scrolling operations.
#pragma once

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
