// Drawing of one screen row of a document into an image: gutter, section tree, tokens, selection and
// marks, from a read-only document and a style value.
#pragma once

#include <QColor>
#include <QPalette>
#include <optional>
#include <string>
#include <string_view>

#include "document/text_types.h"
#include "platform/colors.h"
#include "view/rect.h"
#include "view/view_geometry.h"

class QImage;
class QPainter;
namespace kavro::document {
class Document;
class LineTokens;
class LineMarks;
struct LineMark;
} // namespace kavro::document

namespace kavro::view {

class Bookmarks;
class TextFonts;

// How rows look: the geometry (with the line height and the character widths), the fonts, the colours,
// the horizontal scroll position and the framed word. The control fills one from its state for every
// row it paints; a test or any other client fills one by hand.
struct PaintStyle {
    // Equal looks paint equal rows from equal row keys; the framed word is part of the row key instead.
    bool sameLook(const PaintStyle& other) const;

    ViewGeometry geometry;
    // The font in every style. Borrowed: it must outlive the painting; null draws no text.
    const TextFonts* fonts = nullptr;
    // The background of the text area and of the strip right of the gutter separator.
    platform::Color color = platform::colors::kWindow;
    platform::Color selColor = platform::colors::kSkyBlue;
    // The text colour of tokens that have no colour of their own.
    platform::Color defForeColor = platform::colors::kBlack;
    // System colours resolve against it.
    QPalette palette;
    int leftOffset = 0;
    // The word framed in word information mode: X is the token index, Y the line; (-1, -1) for none.
    document::TextPos hoverWord{-1, -1};
};

// Composes a row into an image whose top is the row's top (x coordinates are the control's). Reads the
// document, its bookmarks and the style, and changes nothing but a working copy of one token list; it
// knows nothing of widgets, events or the screen.
class RowPainter {
public:
    // A null bookmark manager stands for a document without bookmarks, null marks for a document without
    // errors and warnings.
    RowPainter(const document::Document& document, const Bookmarks* bookmarks, const PaintStyle& style,
               const document::LineMarks* marks = nullptr);

    // The row showing the line; a line outside the document gives the gutter and an empty text area.
    void paintRow(QImage& buffer, int row, int line) const;
    // The same on a painter that is open on the row's image, and may stay open for further rows.
    void paintRow(QPainter& canvas, int row, int line) const;
    // Everything that the pixels of paintRow(row, line) depend on besides the style, as bytes: two rows
    // with equal keys painted with equal styles are equal images, whatever lines they show. The control
    // moves rows instead of painting them again when their keys say they are unchanged.
    void rowKey(int row, int line, std::string& key) const;

    void paintGutter(QPainter& canvas, int row, int line) const;
    void paintLineNumber(QPainter& canvas, int row, int line) const;
    void paintSectionMarks(QPainter& canvas, int row, int line) const;
    // selFrom and selTo are the selected columns of the line (-1 and INT_MAX for a line that the
    // selection passes through), x0 the text origin, clip the text area of the row.
    void paintTokens(QPainter& canvas, std::string_view text, int selFrom, int selTo, int x0,
                     const document::LineTokens& tokens, const Rect& clip) const;
    void paintCollapsedMark(QPainter& canvas, const Rect& clip) const;
    // The mark of an error or warning, inside room.
    void paintLineMark(QPainter& canvas, const document::LineMark& mark, const Rect& room) const;

private:
    // The columns of the selection on a line: From -1 when it starts above, To INT_MAX when it goes on
    // below; nothing when the line has no selection.
    struct LineSelection {
        int from;
        int to;
    };
    std::optional<LineSelection> selectionOnLine(int line) const;
    QColor colour(platform::Color color) const;
    // Rows are drawn with their top at y = 0.
    Rect rowArea(int row, RowArea area) const;
    int columnToX(int col, std::string_view text, const document::LineTokens& tokens) const;

    const document::Document& m_document;
    const Bookmarks* m_bookmarks;
    const PaintStyle m_style;
    const document::LineMarks* m_marks;
};

} // namespace kavro::view
