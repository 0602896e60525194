// Drawing of one screen row of the editor control: gutter, section tree, tokens, selection and marks.
#pragma once

#include <QColor>
#include <QPalette>
#include <string_view>

#include "editor/view/geometry.h"
#include "editor/view/rect.h"
#include "platform/colors.h"

class QImage;
class QPainter;
class TLXCustomSyntaxMemo;
class TLXSyntaxParser;

// Composes a row into an image whose top is the row's top (x coordinates are the control's). Reads the
// control's document, metrics and state and changes nothing but a working copy of one token list; knows
// nothing of events or of the screen.
class TLXRowPainter {
public:
    explicit TLXRowPainter(const TLXCustomSyntaxMemo& memo);

    // The row showing the line; a line outside the document gives the gutter and an empty text area.
    void PaintRow(QImage& buffer, int row, int line) const;

    void PaintGutter(QPainter& canvas, int row, int line) const;
    void PaintSectionMarks(QPainter& canvas, int row, int line) const;
    // selFrom and selTo are the selected columns of the line (-1 and INT_MAX for a line that the
    // selection passes through), x0 the text origin, clip the text area of the row.
    void PaintTokens(QPainter& canvas, std::string_view text, int selFrom, int selTo, int x0,
                     const TLXSyntaxParser& tokens, const TRect& clip) const;
    void PaintCollapsedMark(QPainter& canvas, const TRect& clip) const;

private:
    QColor Colour(TColor color) const;
    // Rows are drawn with their top at y = 0.
    TRect RowArea(int row, TLXArea area) const;

    const TLXCustomSyntaxMemo& FMemo;
    QPalette FPalette;
};
