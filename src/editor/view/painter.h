// Drawing of one screen row of a document into an image: gutter, section tree, tokens, selection and
// marks, from a read-only document and a style value.
#pragma once

#include <QColor>
#include <QPalette>
#include <optional>
#include <string>
#include <string_view>

#include "editor/model/types.h"
#include "editor/view/geometry.h"
#include "editor/view/rect.h"
#include "platform/colors.h"

class QImage;
class QPainter;
class TLXBookmarkManager;
class TLXSynMemoModel;
class TLXSyntaxParser;
class TLXTextFonts;

// How rows look: the geometry (with the line height and the character widths), the fonts, the colours,
// the horizontal scroll position and the framed word. The control fills one from its state for every
// row it paints; a test or any other client fills one by hand.
struct TLXPaintStyle {
    // Equal looks paint equal rows from equal row keys; the framed word is part of the row key instead.
    bool SameLook(const TLXPaintStyle& other) const;

    TLXGeometry Geometry;
    // The font in every style. Borrowed: it must outlive the painting; null draws no text.
    const TLXTextFonts* Fonts = nullptr;
    // The background of the text area and of the strip right of the gutter separator.
    TColor Color = clWindow;
    TColor SelColor = clSkyBlue;
    // The text colour of tokens that have no colour of their own.
    TColor DefForeColor = clBlack;
    // System colours resolve against it.
    QPalette Palette;
    int LeftOffset = 0;
    // The word framed in word information mode: X is the token index, Y the line; (-1, -1) for none.
    TPoint HoverWord{-1, -1};
};

// Composes a row into an image whose top is the row's top (x coordinates are the control's). Reads the
// document, its bookmarks and the style, and changes nothing but a working copy of one token list; it
// knows nothing of widgets, events or the screen.
class TLXRowPainter {
public:
    // A null bookmark manager stands for a document without bookmarks.
    TLXRowPainter(const TLXSynMemoModel& document, const TLXBookmarkManager* bookmarks, const TLXPaintStyle& style);

    // The row showing the line; a line outside the document gives the gutter and an empty text area.
    void PaintRow(QImage& buffer, int row, int line) const;
    // The same on a painter that is open on the row's image, and may stay open for further rows.
    void PaintRow(QPainter& canvas, int row, int line) const;
    // Everything that the pixels of PaintRow(row, line) depend on besides the style, as bytes: two rows
    // with equal keys painted with equal styles are equal images, whatever lines they show. The control
    // moves rows instead of painting them again when their keys say they are unchanged.
    void RowKey(int row, int line, std::string& key) const;

    void PaintGutter(QPainter& canvas, int row, int line) const;
    void PaintSectionMarks(QPainter& canvas, int row, int line) const;
    // selFrom and selTo are the selected columns of the line (-1 and INT_MAX for a line that the
    // selection passes through), x0 the text origin, clip the text area of the row.
    void PaintTokens(QPainter& canvas, std::string_view text, int selFrom, int selTo, int x0,
                     const TLXSyntaxParser& tokens, const TRect& clip) const;
    void PaintCollapsedMark(QPainter& canvas, const TRect& clip) const;

private:
    // The columns of the selection on a line: From -1 when it starts above, To INT_MAX when it goes on
    // below; nothing when the line has no selection.
    struct TLineSelection {
        int From;
        int To;
    };
    std::optional<TLineSelection> SelectionOnLine(int line) const;
    QColor Colour(TColor color) const;
    // Rows are drawn with their top at y = 0.
    TRect RowArea(int row, TLXArea area) const;
    int ColumnToX(int col, std::string_view text, const TLXSyntaxParser& tokens) const;

    const TLXSynMemoModel& FDocument;
    const TLXBookmarkManager* FBookmarks;
    const TLXPaintStyle FStyle;
};
