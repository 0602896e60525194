// Drawing of one screen row of a document into an image: gutter, section tree, tokens, selection and
// marks, from a read-only document and a style value.
#include "editor/view/painter.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <climits>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/model/syntax_attributes.h"
#include "editor/model/syntax_parser.h"
#include "editor/view/bookmarks.h"
#include "editor/view/qt_colors.h"
#include "editor/view/text_fonts.h"

namespace {

void Fill(QPainter& canvas, const TRect& r, const QColor& color)
{
    // Empty rectangles are skipped, so callers may pass areas that have shrunk to nothing.
    if (!r.IsEmpty())
        canvas.fillRect(r.ToQRect(), color);
}

// One-pixel lines as a pen draws them from the first point towards the second: the end point is left
// out, so that a line ending where the next begins does not paint the corner twice.
void HLine(QPainter& canvas, int x1, int x2, int y, const QColor& color)
{
    // From x1 2 to x2 5 this fills x 2 to 4, and from 5 to 2 it fills 3 to 5. Equal ends draw
    // nothing.
    if (x2 > x1)
        canvas.fillRect(x1, y, x2 - x1, 1, color);
    else if (x2 < x1)
        canvas.fillRect(x2 + 1, y, x1 - x2, 1, color);
}

void VLine(QPainter& canvas, int x, int y1, int y2, const QColor& color)
{
    // The same rule applies vertically: the pixel at y2 is left out.
    if (y2 > y1)
        canvas.fillRect(x, y1, 1, y2 - y1, color);
    else if (y2 < y1)
        canvas.fillRect(x, y2 + 1, 1, y1 - y2, color);
}

// A one-pixel border just inside the rectangle.
void Frame(QPainter& canvas, const TRect& r, const QColor& color)
{
    if (r.IsEmpty())
        return;
    canvas.fillRect(r.Left, r.Top, r.Width(), 1, color);
    canvas.fillRect(r.Left, r.Bottom - 1, r.Width(), 1, color);
    canvas.fillRect(r.Left, r.Top, 1, r.Height(), color);
    canvas.fillRect(r.Right - 1, r.Top, 1, r.Height(), color);
}

// Appends the bytes of a plain value to a row key.
template <typename T>
void Put(std::string& key, const T& value)
{
    // The value's bytes go in unchanged in memory order, so two keys match only when every field
    // matches byte for byte.
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

bool TLXPaintStyle::SameLook(const TLXPaintStyle& other) const
{
    // Fonts is compared as a pointer, so two distinct font objects count as different looks even
    // with equal content. HoverWord is left out of the comparison.
    return Geometry == other.Geometry && Fonts == other.Fonts && Color == other.Color && SelColor == other.SelColor &&
        DefForeColor == other.DefForeColor && Palette == other.Palette && LeftOffset == other.LeftOffset;
}

// The document is held by reference and must outlive the painter, while the style is copied into
// FStyle.
TLXRowPainter::TLXRowPainter(const TLXSynMemoModel& document, const TLXBookmarkManager* bookmarks,
                             const TLXPaintStyle& style)
    : FDocument(document), FBookmarks(bookmarks), FStyle(style)
{
}

QColor TLXRowPainter::Colour(TColor color) const { return ToQColor(color, FStyle.Palette); }

TRect TLXRowPainter::RowArea(int row, TLXArea area) const
{
    const TRect r = FStyle.Geometry.AreaRect(row, area);
    // Only y moves: an area from 48 to 64 becomes 0 to 16, and x stays in control coordinates.
    return r.Translated(0, -r.Top);
}

int TLXRowPainter::ColumnToX(int col, std::string_view text, const TLXSyntaxParser& tokens) const
{
    // The geometry measures with the document's syntax attributes.
    return FStyle.Geometry.ColumnToX(col, text, tokens, *FDocument.SyntaxAttributes());
}

void TLXRowPainter::PaintRow(QImage& buffer, int row, int line) const
{
    // The painter lives for this call only and ends on the image when it returns.
    QPainter canvas(&buffer);
    PaintRow(canvas, row, line);
}

void TLXRowPainter::PaintRow(QPainter& canvas, int row, int line) const
{
    // Fills and one-pixel lines must land on whole pixels.
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // The gutter, which also fills the text area's background, is painted before the validity
    // check. A row past the end of the document therefore comes out blank rather than keeping old
    // pixels.
    PaintGutter(canvas, row, line);
    const TLXSynMemoStrings* lines = FDocument.Lines();
    if (!lines->IsValidLine(line))
        return;
    PaintSectionMarks(canvas, row, line);

    const TRect text = RowArea(row, TLXArea::Text);
    // The text origin is the text area's left edge moved back by the scroll offset. With Left 40
    // and LeftOffset 25, column 0 sits at x 15.
    const int x0 = text.Left - FStyle.LeftOffset;
    const TLXSyntaxParser stored = lines->LineInfo(line);
    // The stored list stays as it is because the hover frame below indexes it by X; merging and
    // selection marks go into the copy only.
    TLXSyntaxParser work(stored);
    work.MergeRuns();

    const std::optional<TLineSelection> selection = SelectionOnLine(line);
    const int selFrom = selection ? selection->From : 0;
    const int selTo = selection ? selection->To : 0;
    // PaintTokens reads the tsSelected state on these tokens. Selected tokens skip their own
    // background and have their text drawn black.
    if (selection)
        work.MarkSelection(selFrom, selTo);

    // The clip spans the text area's columns over the full height of the row.
    const TRect clip{text.Left, 0, text.Right, text.Height()};
    // Within whatever clip the caller set: the row may be painted straight into a larger image.
    canvas.save();
    // Intersecting keeps any clip the caller set, and save and restore remove this one again
    // before the next row.
    canvas.setClipRect(clip.ToQRect(), Qt::IntersectClip);
    const std::string_view lineText = lines->Get(line);
    PaintTokens(canvas, lineText, selFrom, selTo, x0, work, clip);
    // The collapsed mark is painted after the tokens, over the right end of the line.
    if (FDocument.Sections()->SectionOfLine(line)->Collapsed)
        PaintCollapsedMark(canvas, clip);

    const TPoint hover = FStyle.HoverWord;
    // The frame is drawn only when the hover index falls within this line's stored token list.
    if (hover.Y == line && hover.X >= 0 && hover.X < stored.Count()) {
        const TLXSyntaxToken& token = stored[hover.X];
        const int start = static_cast<int>(token.Start);
        const int end = static_cast<int>(token.Start + token.Length);
        Frame(canvas,
              TRect{x0 + ColumnToX(start, lineText, stored), 0, x0 + ColumnToX(end, lineText, stored),
                    FStyle.Geometry.LineHeight - 1},
              Colour(clRed));
    }
    canvas.restore();
}

std::optional<TLXRowPainter::TLineSelection> TLXRowPainter::SelectionOnLine(int line) const
{
    const TLXSynMemoRange* range = FDocument.Range();
    // When there is no selection, or the line lies above its start or below its end, there is
    // nothing to return.
    if (range->SelectionIsEmpty() || line < range->SelStart().Y || line > range->SelEnd().Y)
        return std::nullopt;
    return TLineSelection{line == range->SelStart().Y ? range->SelStart().X : -1,
                          line == range->SelEnd().Y ? range->SelEnd().X : INT_MAX};
}

void TLXRowPainter::RowKey(int row, int line, std::string& key) const
{
    // Mirrors what PaintRow reads; whatever it reads beyond the style must be written here too.
    key.clear();
    // The row height comes first, since the size of the painted image depends on it.
    Put(key, FStyle.Geometry.AreaRect(row, TLXArea::Row).Height());
    const TLXSynMemoStrings* lines = FDocument.Lines();
    const bool valid = lines->IsValidLine(line);
    // For a line outside the document the key ends here. This matches PaintRow, which then paints
    // only the gutter, with no bookmark.
    Put(key, valid);
    if (!valid)
        return;
    int bookmark = -1;
    // No manager and no bookmark on the line both come out as -1.
    if (FBookmarks == nullptr || !FBookmarks->FindBookmark(line, bookmark))
        bookmark = -1;
    Put(key, bookmark);

    const TLXSynMemoSection* section = FDocument.Sections()->SectionOfLine(line);
    Put(key, section->Level);
    // Whether the line opens or closes its section decides which fold box and tree lines are drawn
    // in the gutter.
    Put(key, line == section->FirstLine);
    Put(key, line == section->LastLine);
    Put(key, section->Collapsed);

    const std::optional<TLineSelection> selection = SelectionOnLine(line);
    Put(key, selection ? selection->From : 0);
    Put(key, selection ? selection->To : 0);
    // The hover index goes in only for its own line, so moving the hover changes just the keys of
    // the lines it leaves and enters.
    Put(key, FStyle.HoverWord.Y == line ? FStyle.HoverWord.X : -1);

    // Tokens with the colours and styles they are drawn in, so that a change of the attributes shows.
    const TLXSyntaxAttributes& attributes = *FDocument.SyntaxAttributes();
    const TLXSyntaxParser tokens = lines->LineInfo(line);
    // Counts and lengths precede the token fields and the text, so keys of different lengths
    // cannot run into one another.
    Put(key, tokens.Count());
    for (const TLXSyntaxToken& token : tokens.Tokens) {
        Put(key, token.Start);
        Put(key, token.Length);
        Put(key, token.Token);
        Put(key, token.State);
        Put(key, attributes.GetTokenColor(token.Token, true));
        Put(key, attributes.GetTokenColor(token.Token, false));
        Put(key, attributes.GetTokenStyle(token.Token));
    }
    const std::string_view text = lines->Get(line);
    Put(key, text.size());
    key.append(text);
}

void TLXRowPainter::PaintGutter(QPainter& canvas, int row, int line) const
{
    const TRect text = RowArea(row, TLXArea::Text);
    const TRect gutter = RowArea(row, TLXArea::Gutter);
    TRect face = gutter;
    // Room is left right of the face: 4 pixels, or 4 plus SectionIndent in VSNET style. With a
    // gutter from 0 to 40 and SectionIndent 12, the face ends at 24 in VSNET style and at 36
    // otherwise.
    face.Right -= FStyle.Geometry.VSNETStyle ? FStyle.Geometry.SectionIndent + 4 : 4;
    Fill(canvas, face, Colour(clBtnFace));
    // A two-pixel separator follows the face, highlight then shadow, and the background runs on
    // from x + 2.
    const int x = face.Right;
    VLine(canvas, x, 0, gutter.Height(), Colour(clBtnHighlight));
    VLine(canvas, x + 1, 0, gutter.Height(), Colour(clBtnShadow));
    const QColor background = Colour(FStyle.Color);
    Fill(canvas, TRect{x + 2, 0, gutter.Right, gutter.Height()}, background);
    Fill(canvas, text, background);
    int n = 0;
    // Bookmarks are drawn only for lines inside the document, two pixels in from the gutter's left
    // edge.
    if (FBookmarks != nullptr && FDocument.Lines()->IsValidLine(line) && FBookmarks->FindBookmark(line, n))
        FBookmarks->DrawBookmark(canvas, gutter.Left + 2, n, 2);
}

void TLXRowPainter::PaintSectionMarks(QPainter& canvas, int row, int line) const
{
    const TLXSynMemoSection* section = FDocument.Sections()->SectionOfLine(line);
    const int level = section->Level;
    const TRect rowRect = FStyle.Geometry.AreaRect(row, TLXArea::Row);
    const int rowHeight = rowRect.Height();
    // The box comes in control coordinates and is moved up by the row's top, like the other areas.
    const TRect box = FStyle.Geometry.FoldBoxRect(row, level).Translated(0, -rowRect.Top);
    const TRect gutter = RowArea(row, TLXArea::Gutter);
    // cx is not const because the loop at the end walks it left by one indent per enclosing level.
    int cx = (box.Left + box.Right) / 2;
    const int cy = (box.Top + box.Bottom) / 2;
    const QColor black = Colour(clBlack);
    const QColor gray = Colour(clGray);

    if (line == section->FirstLine) {
        // A collapsed box is filled white inside its black frame, while an expanded one keeps the
        // gutter background.
        if (section->Collapsed) {
            Fill(canvas, box, Colour(clWhite));
            Frame(canvas, box, black);
        } else {
            Frame(canvas, box, black);
        }
        // The horizontal stroke is the minus sign; a collapsed box also gets the vertical stroke,
        // which makes a plus.
        HLine(canvas, box.Left + 2, box.Right - 2, cy, black);
        if (section->Collapsed)
            VLine(canvas, cx, box.Top + 2, box.Bottom - 2, black);
        HLine(canvas, box.Right, gutter.Right - 2, cy, gray);
        // In an open section, a line runs from the bottom of the box to the bottom of the row.
        if (!section->Collapsed)
            VLine(canvas, cx, box.Bottom, rowHeight, gray);
    } else if (line == section->LastLine) {
        // The last line ends the tree with a corner: down from the row top to the centre, then
        // right to the gutter edge.
        VLine(canvas, cx, 0, cy, gray);
        HLine(canvas, cx, gutter.Right - 2, cy, gray);
    } else if (level > 0) {
        // Lines between the first and last of a section above level 0 get a straight line through
        // the row; lines of level 0 get none.
        VLine(canvas, cx, 0, rowHeight, gray);
    }
    // The enclosing sections' lines pass through the row, one level further left each.
    if (!FStyle.Geometry.VSNETStyle)
        for (int k = level - 1; k >= 1; --k) {
            // For level 3 and SectionIndent 12 this loop draws two more lines, at cx - 12 and cx -
            // 24.
            cx -= FStyle.Geometry.SectionIndent;
            VLine(canvas, cx, 0, rowHeight, gray);
        }
}

void TLXRowPainter::PaintTokens(QPainter& canvas, std::string_view text, int selFrom, int selTo, int x0,
                                const TLXSyntaxParser& tokens, const TRect& clip) const
{
    const TLXSyntaxAttributes& attributes = *FDocument.SyntaxAttributes();
    const auto columnX = [&](int col) { return x0 + ColumnToX(col, text, tokens); };

    // The first pass fills the backgrounds of tokens that have a colour of their own. Selected
    // tokens skip it, since the selection fill covers them.
    for (const TLXSyntaxToken& token : tokens.Tokens) {
        const TColor back = attributes.GetTokenColor(token.Token, true);
        if ((token.State & tsSelected) == 0 && back != clDefault) {
            const int start = static_cast<int>(token.Start);
            Fill(canvas, TRect{columnX(start), clip.Top, columnX(start + static_cast<int>(token.Length)), clip.Bottom},
                 Colour(back));
        }
    }
    if (selTo != selFrom) {
        // A selection starting above (From -1) or at column 0 starts at the origin, and one going
        // on below (To INT_MAX) runs to the clip's right edge. Both ends are then kept inside the
        // clip.
        const int left = selFrom > 0 ? columnX(selFrom) : x0;
        const int right = selTo == INT_MAX ? clip.Right : columnX(selTo);
        Fill(canvas, TRect{std::max(left, clip.Left), clip.Top, std::min(right, clip.Right), clip.Bottom},
             Colour(FStyle.SelColor));
    }

    // Without fonts, only backgrounds and the selection are painted.
    if (FStyle.Fonts == nullptr)
        return;
    const TLXTextFonts& fonts = *FStyle.Fonts;
    const int blank = FStyle.Geometry.CharWidths[' '];
    const auto length = static_cast<std::int64_t>(text.size());
    std::int64_t penX = x0;
    std::int64_t lastEnd = 0;
    for (const TLXSyntaxToken& token : tokens.Tokens) {
        const std::int64_t start = token.Start;
        const std::int64_t end = start + token.Length;
        // Gaps between tokens advance the pen by the width of a blank per column. With lastEnd 5,
        // start 8 and a 7-pixel blank, the token begins 21 pixels after the pen.
        const std::int64_t x = penX + (start - lastEnd) * blank;
        lastEnd = end;
        // Pen positions only grow: nothing further right can reach the text area.
        if (x >= clip.Right)
            break;
        const TFontStyles style = attributes.GetTokenStyle(token.Token) & 0x0F;
        // Only characters the line has are drawn; a token list that is momentarily longer than its line
        // must not read past it.
        const std::int64_t drawEnd = std::min(end, length);
        // The pen advances over the whole token, but only the characters that reach into the text area
        // are handed to the text output, which keeps long lines cheap when scrolled sideways.
        std::int64_t cursor = x;
        std::int64_t drawFrom = -1;
        std::int64_t drawTo = start;
        std::int64_t drawX = x;
        // drawFrom is the first character whose right edge passes the clip's left edge, and drawTo
        // is one past the last character that starts left of its right edge. With clip.Left 40 and
        // 8-pixel characters from x 20, the third character, at 36, is the first one drawn.
        for (std::int64_t c = start; c < drawEnd; ++c) {
            const int w = fonts.Advance(style, static_cast<unsigned char>(text[static_cast<std::size_t>(c)]));
            if (drawFrom < 0 && cursor + w > clip.Left) {
                drawFrom = c;
                drawX = cursor;
            }
            if (cursor < clip.Right)
                drawTo = c + 1;
            cursor += w;
        }
        // The pen continues from where the token's characters ended, as measured in the token's
        // own style.
        penX = cursor;
        // A token wholly outside the clip is skipped after its width has been counted.
        if (drawFrom < 0 || drawTo <= drawFrom)
            continue;
        // Selected text is always black, and a token with no colour of its own takes DefForeColor.
        TColor fore = attributes.GetTokenColor(token.Token, false);
        if ((token.State & tsSelected) != 0)
            fore = clBlack;
        else if (fore == clDefault)
            fore = FStyle.DefForeColor;
        canvas.setPen(Colour(fore));
        // The text is placed at drawX, with its baseline at the style's ascent below the top of
        // the row.
        fonts.Draw(canvas, static_cast<int>(drawX), fonts.Ascent(style), style,
                   text.substr(static_cast<std::size_t>(drawFrom), static_cast<std::size_t>(drawTo - drawFrom)));
    }
}

void TLXRowPainter::PaintCollapsedMark(QPainter& canvas, const TRect& clip) const
{
    // A 33-pixel strip at the right of the text area is cleared to the background, which hides any
    // text under the mark.
    Fill(canvas, TRect{clip.Right - 33, clip.Top, clip.Right, clip.Bottom}, Colour(FStyle.Color));
    const TRect box{clip.Right - 32, clip.Top + 1, clip.Right - 10, clip.Bottom - 1};
    const QColor blue = Colour(clBlue);
    // The mark is a blue frame 22 pixels wide, one pixel short of the row at top and bottom, with
    // three 2 by 2 dots 8 pixels below its top.
    Frame(canvas, box, blue);
    for (int dx : {5, 10, 15})
        canvas.fillRect(box.Left + dx, box.Top + 8, 2, 2, blue);
}
