// Drawing of one screen row of a document into an image: gutter, section tree, tokens, selection and
// marks, from a read-only document and a style value.
#include "view/row_painter.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <climits>

#include "document/document.h"
#include "document/line_marks.h"
#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/syntax/syntax_profile.h"
#include "document/syntax/tokenizer.h"
#include "document/text_cursor.h"
#include "qt/qt_colors.h"
#include "view/bookmarks.h"
#include "view/text_fonts.h"

namespace kavro::view {

namespace {

// Empty or inverted rectangles are skipped.
void fill(QPainter& canvas, const Rect& r, const QColor& color)
{
    if (!r.isEmpty())
        canvas.fillRect(r.toQRect(), color);
}

// One-pixel lines as a pen draws them from the first point towards the second: the end point is left
// out, so that a line ending where the next begins does not paint the corner twice.
void hLine(QPainter& canvas, int x1, int x2, int y, const QColor& color)
{
    // Example: x1 = 2, x2 = 5 fills pixels 2 to 4; x1 = 5, x2 = 2 fills 3 to 5; equal ends draw
    // nothing.
    if (x2 > x1)
        canvas.fillRect(x1, y, x2 - x1, 1, color);
    else if (x2 < x1)
        canvas.fillRect(x2 + 1, y, x1 - x2, 1, color);
}

void vLine(QPainter& canvas, int x, int y1, int y2, const QColor& color)
{
    // Same rule as hLine along y: y1 is drawn, y2 is not.
    if (y2 > y1)
        canvas.fillRect(x, y1, 1, y2 - y1, color);
    else if (y2 < y1)
        canvas.fillRect(x, y2 + 1, 1, y1 - y2, color);
}

// A one-pixel border just inside the rectangle.
void frame(QPainter& canvas, const Rect& r, const QColor& color)
{
    if (r.isEmpty())
        return;
    // Top, bottom, left and right strips; they overlap at the corners, which a single colour
    // hides.
    canvas.fillRect(r.left, r.top, r.width(), 1, color);
    canvas.fillRect(r.left, r.bottom - 1, r.width(), 1, color);
    canvas.fillRect(r.left, r.top, 1, r.height(), color);
    canvas.fillRect(r.right - 1, r.top, 1, r.height(), color);
}

// Appends the bytes of a plain value to a row key.
template <typename T>
void put(std::string& key, const T& value)
{
    // Fixed-size byte images, so neighbouring fields can't run into each other; only the line text
    // has a variable length, and it gets a size prefix.
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

bool PaintStyle::sameLook(const PaintStyle& other) const
{
    // hoverWord is not compared here; rowKey puts it into each row's key, for the line it is on.
    return geometry == other.geometry && fonts == other.fonts && color == other.color && selColor == other.selColor &&
        defForeColor == other.defForeColor && palette == other.palette && leftOffset == other.leftOffset;
}

// bookmarks and marks may be null; the paint and key code checks both before use.
RowPainter::RowPainter(const document::Document& document, const Bookmarks* bookmarks, const PaintStyle& style,
                       const document::LineMarks* marks)
    : m_document(document), m_bookmarks(bookmarks), m_style(style), m_marks(marks)
{
}

// Colours resolve through the style's palette, so the same platform colour can draw differently
// per style.
QColor RowPainter::colour(platform::Color color) const { return qt::toQColor(color, m_style.palette); }

Rect RowPainter::rowArea(int row, RowArea area) const
{
    // The area is shifted so that its top is y 0: rows are painted in local coordinates, one row
    // high.
    const Rect r = m_style.geometry.areaRect(row, area);
    return r.translated(0, -r.top);
}

int RowPainter::columnToX(int col, std::string_view text, const document::LineTokens& tokens) const
{
    return m_style.geometry.columnToX(col, text, tokens, *m_document.syntaxProfile());
}

// The painter lives only for this call and ends before the image is handed back.
void RowPainter::paintRow(QImage& buffer, int row, int line) const
{
    QPainter canvas(&buffer);
    paintRow(canvas, row, line);
}

void RowPainter::paintRow(QPainter& canvas, int row, int line) const
{
    // Antialiasing is off, so the one-pixel fills and lines land on whole pixels.
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // The gutter and background are painted even for rows past the last line, so empty rows are
    // cleared too.
    paintGutter(canvas, row, line);
    const document::LineStore* lines = m_document.lines();
    if (!lines->hasLine(line))
        return;
    paintSectionMarks(canvas, row, line);

    const Rect text = rowArea(row, RowArea::Text);
    const int x0 = text.left - m_style.leftOffset;
    // The stored tokens are kept as they are because hoverWord indexes them; merging and selection
    // marking change only the copy that is drawn.
    const document::LineTokens stored = lines->tokens(line);
    document::LineTokens work(stored);
    work.mergeRuns();

    const std::optional<LineSelection> selection = selectionOnLine(line);
    // from is -1 when the selection starts on an earlier line and to is INT_MAX when it goes on
    // past this line; both 0 when there is none.
    const int selFrom = selection ? selection->from : 0;
    const int selTo = selection ? selection->to : 0;
    if (selection)
        work.markSelection(selFrom, selTo);

    const Rect clip{text.left, 0, text.right, text.height()};
    // Within whatever clip the caller set: the row may be painted straight into a larger image.
    canvas.save();
    // IntersectClip narrows the caller's clip instead of replacing it; save and restore put the
    // caller's clip back.
    canvas.setClipRect(clip.toQRect(), Qt::IntersectClip);
    const std::string_view lineText = lines->line(line);
    paintTokens(canvas, lineText, selFrom, selTo, x0, work, clip);
    // The collapsed mark is drawn after the tokens, on top of any text at the right edge.
    if (m_document.sections()->sectionOfLine(line)->collapsed)
        paintCollapsedMark(canvas, clip);

    const document::TextPos hover = m_style.hoverWord;
    // The hover is a token index, so it is checked against the stored count before indexing.
    if (hover.y == line && hover.x >= 0 && hover.x < stored.count()) {
        const document::Token& token = stored[hover.x];
        const int start = static_cast<int>(token.start);
        const int end = static_cast<int>(token.start + token.length);
        frame(canvas,
              Rect{x0 + columnToX(start, lineText, stored), 0, x0 + columnToX(end, lineText, stored),
                   m_style.geometry.lineHeight - 1},
              colour(platform::colors::kRed));
    }
    canvas.restore();
}

std::optional<RowPainter::LineSelection> RowPainter::selectionOnLine(int line) const
{
    const document::TextCursor* range = m_document.cursor();
    if (range->selectionIsEmpty() || line < range->selectionStart().y || line > range->selectionEnd().y)
        return std::nullopt;
    return LineSelection{line == range->selectionStart().y ? range->selectionStart().x : -1,
                         line == range->selectionEnd().y ? range->selectionEnd().x : INT_MAX};
}

void RowPainter::rowKey(int row, int line, std::string& key) const
{
    // Mirrors what paintRow reads; whatever it reads beyond the style must be written here too.
    key.clear();
    // The row height goes in first, since every area depends on it.
    put(key, m_style.geometry.areaRect(row, RowArea::Row).height());
    const document::LineStore* lines = m_document.lines();
    const bool valid = lines->hasLine(line);
    put(key, valid);
    // A row past the end is keyed by its height and the invalid flag alone, as paintRow then draws
    // only the gutter.
    if (!valid)
        return;
    // The line number is keyed only when numbers are shown, so numberless rows with the same
    // content share a key.
    if (m_style.geometry.lineNumberWidth > 0)
        put(key, line);
    int bookmark = -1;
    // -1 stands for no bookmark, also when no bookmarks are given.
    if (m_bookmarks == nullptr || !m_bookmarks->findBookmark(line, bookmark))
        bookmark = -1;
    put(key, bookmark);
    const document::LineMark* mark = m_marks != nullptr ? m_marks->markOn(line) : nullptr;
    put(key, mark != nullptr ? static_cast<int>(mark->kind) : -1);

    const document::Section* section = m_document.sections()->sectionOfLine(line);
    put(key, section->level);
    // The first and last line draw different fold marks from the lines between, so both flags are
    // keyed.
    put(key, line == m_document.sections()->firstLineOf(section));
    put(key, line == m_document.sections()->lastLineOf(section));
    put(key, section->collapsed);

    const std::optional<LineSelection> selection = selectionOnLine(line);
    put(key, selection ? selection->from : 0);
    put(key, selection ? selection->to : 0);
    put(key, m_style.hoverWord.y == line ? m_style.hoverWord.x : -1);

    // Tokens with the colours and styles they are drawn in, so that a change of the attributes shows.
    const document::SyntaxProfile& attributes = *m_document.syntaxProfile();
    const document::LineTokens tokens = lines->tokens(line);
    put(key, tokens.count());
    for (const document::Token& token : tokens.tokens) {
        put(key, token.start);
        put(key, token.length);
        put(key, token.token);
        put(key, token.state);
        // The resolved colours and styles are keyed, since they change the drawing without
        // changing the tokens.
        put(key, attributes.color(token.token, true));
        put(key, attributes.color(token.token, false));
        put(key, attributes.style(token.token));
    }
    const std::string_view text = lines->line(line);
    // The size prefix keeps the text's end unambiguous.
    put(key, text.size());
    key.append(text);
}

void RowPainter::paintGutter(QPainter& canvas, int row, int line) const
{
    const Rect text = rowArea(row, RowArea::Text);
    const Rect gutter = rowArea(row, RowArea::Gutter);
    Rect face = gutter;
    // Example, not vsnetStyle: a gutter ending at 40 has its face up to 36, a highlight line at
    // 36, a shadow line at 37 and background from 38.
    face.right -= m_style.geometry.vsnetStyle ? m_style.geometry.sectionIndent + 4 : 4;
    fill(canvas, face, colour(platform::colors::kBtnFace));
    const int x = face.right;
    vLine(canvas, x, 0, gutter.height(), colour(platform::colors::kBtnHighlight));
    vLine(canvas, x + 1, 0, gutter.height(), colour(platform::colors::kBtnShadow));
    const QColor background = colour(m_style.color);
    fill(canvas, Rect{x + 2, 0, gutter.right, gutter.height()}, background);
    fill(canvas, text, background);
    // Line numbers need fonts and a line; rows past the end keep an empty gutter.
    if (m_style.geometry.lineNumberWidth > 0 && m_style.fonts != nullptr && m_document.lines()->hasLine(line))
        paintLineNumber(canvas, row, line);
    const int left = rowArea(row, RowArea::Bookmarks).left;
    int n = 0;
    if (m_bookmarks != nullptr && m_document.lines()->hasLine(line) && m_bookmarks->findBookmark(line, n))
        m_bookmarks->drawBookmark(canvas, left + 2, n, 2);
    if (m_marks == nullptr)
        return;
    // The mark goes from 15 to at most 25 pixels right of the bookmark area's left, clipped 2
    // pixels short of the highlight line; with less room than that it is not drawn.
    if (const document::LineMark* mark = m_marks->markOn(line); mark != nullptr && x - 2 > left + 15)
        paintLineMark(canvas, *mark, Rect{left + 15, 0, std::min(left + 25, x - 2), gutter.height()});
}

void RowPainter::paintLineNumber(QPainter& canvas, int row, int line) const
{
    // Right-aligned in the gutter's text colour, in the text font.
    const Rect room = rowArea(row, RowArea::LineNumbers);
    // Numbers are shown from 1; their width is the sum of the digits' advances in the plain style,
    // so the right edge lands 4 pixels inside the room.
    const std::string number = std::to_string(line + 1);
    int width = 0;
    for (const char c : number)
        width += m_style.fonts->advance(document::FontStyles{}, static_cast<unsigned char>(c));
    canvas.save();
    canvas.setClipRect(room.toQRect());
    canvas.setPen(colour(platform::colors::kBtnText));
    canvas.setFont(m_style.fonts->font(document::FontStyles{}));
    m_style.fonts->draw(canvas, room.right - 4 - width, m_style.fonts->ascent(document::FontStyles{}),
                        document::FontStyles{}, number);
    canvas.restore();
}

void RowPainter::paintLineMark(QPainter& canvas, const document::LineMark& mark, const Rect& room) const
{
    // Right of the bookmark glyph, so that both show: a round dot, red for an error and amber for a
    // warning, lighter for what a check found than for what a build found.
    QColor color;
    switch (mark.kind) {
    case document::MarkKind::BuildError: color = QColor(0xD0, 0x10, 0x10); break;
    case document::MarkKind::BuildWarning: color = QColor(0xE8, 0x98, 0x00); break;
    case document::MarkKind::CheckError: color = QColor(0xF0, 0x90, 0x90); break;
    case document::MarkKind::CheckWarning: color = QColor(0xF5, 0xCC, 0x70); break;
    }
    // The dot is at most 9 pixels and fits the room; it is centred vertically, so a room from 0 to
    // 16 puts its top at 3.
    const int size = std::min({room.right - room.left, room.bottom - room.top, 9});
    const int top = (room.top + room.bottom - size) / 2;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(color.darker(130));
    canvas.setBrush(color);
    // The half-pixel offset and one pixel less in size put the antialiased outline on pixel
    // centres inside the size box.
    canvas.drawEllipse(QRectF(room.left + 0.5, top + 0.5, size - 1, size - 1));
    canvas.restore();
}

void RowPainter::paintSectionMarks(QPainter& canvas, int row, int line) const
{
    const document::Section* section = m_document.sections()->sectionOfLine(line);
    const int level = section->level;
    const Rect rowRect = m_style.geometry.areaRect(row, RowArea::Row);
    const int rowHeight = rowRect.height();
    // The box comes from the geometry for the section's level and is moved so that the row's top
    // is y 0.
    const Rect box = m_style.geometry.foldBoxRect(row, level).translated(0, -rowRect.top);
    const Rect gutter = rowArea(row, RowArea::Gutter);
    int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    const QColor black = colour(platform::colors::kBlack);
    const QColor gray = colour(platform::colors::kGray);

    // On the first line: a minus box, with a vertical bar added to make a plus when collapsed, and
    // a gray line to the gutter's right edge.
    if (line == m_document.sections()->firstLineOf(section)) {
        if (section->collapsed) {
            fill(canvas, box, colour(platform::colors::kWhite));
            frame(canvas, box, black);
        } else {
            frame(canvas, box, black);
        }
        hLine(canvas, box.left + 2, box.right - 2, cy, black);
        if (section->collapsed)
            vLine(canvas, cx, box.top + 2, box.bottom - 2, black);
        hLine(canvas, box.right, gutter.right - 2, cy, gray);
        // An expanded section continues downwards from under the box to the bottom of the row.
        if (!section->collapsed)
            vLine(canvas, cx, box.bottom, rowHeight, gray);
    } else if (line == m_document.sections()->lastLineOf(section)) {
        // The last line ends the section's line with an L turning right at the centre.
        vLine(canvas, cx, 0, cy, gray);
        hLine(canvas, cx, gutter.right - 2, cy, gray);
    } else if (level > 0) {
        // Lines between first and last carry the section's line straight through.
        vLine(canvas, cx, 0, rowHeight, gray);
    }
    // The enclosing sections' lines pass through the row, one level further left each.
    if (!m_style.geometry.vsnetStyle)
        for (int k = level - 1; k >= 1; --k) {
            // Example: level 3 draws two more lines, at one and at two sectionIndent left of the
            // box centre.
            cx -= m_style.geometry.sectionIndent;
            vLine(canvas, cx, 0, rowHeight, gray);
        }
}

void RowPainter::paintTokens(QPainter& canvas, std::string_view text, int selFrom, int selTo, int x0,
                             const document::LineTokens& tokens, const Rect& clip) const
{
    const document::SyntaxProfile& attributes = *m_document.syntaxProfile();
    const auto columnX = [&](int col) { return x0 + columnToX(col, text, tokens); };

    // Token backgrounds are filled first, then the selection, then the text, so glyphs always lie
    // on top.
    for (const document::Token& token : tokens.tokens) {
        const platform::Color back = attributes.color(token.token, true);
        // Selected tokens skip their own background; the selection colour covers them instead.
        if (!((token.state & document::kTokenSelected) != 0) && back != platform::colors::kDefaultColor) {
            const int start = static_cast<int>(token.start);
            fill(canvas, Rect{columnX(start), clip.top, columnX(start + static_cast<int>(token.length)), clip.bottom},
                 colour(back));
        }
    }
    if (selTo != selFrom) {
        // A from of -1 or 0 starts at the line start, and INT_MAX reaches to the clip's right
        // edge.
        const int left = selFrom > 0 ? columnX(selFrom) : x0;
        const int right = selTo == INT_MAX ? clip.right : columnX(selTo);
        fill(canvas, Rect{std::max(left, clip.left), clip.top, std::min(right, clip.right), clip.bottom},
             colour(m_style.selColor));
    }

    // Without fonts only the backgrounds and selection are drawn.
    if (m_style.fonts == nullptr)
        return;
    const TextFonts& fonts = *m_style.fonts;
    const ViewGeometry& geometry = m_style.geometry;
    const bool tabs = geometry.expandsTabs();
    // Gaps between tokens are advanced one blank width per character, or to the next tab stop for
    // a tab.
    const int blank = geometry.charWidths[' '];
    const auto length = static_cast<std::int64_t>(text.size());
    const auto isTab = [&](std::int64_t c) { return tabs && c < length && text[static_cast<std::size_t>(c)] == '\t'; };
    // Pen positions are 64-bit so that very long lines can't overflow the sum.
    std::int64_t penX = x0;
    std::int64_t lastEnd = 0;
    for (const document::Token& token : tokens.tokens) {
        const std::int64_t start = token.start;
        const std::int64_t end = start + token.length;
        std::int64_t x = penX;
        if (tabs) {
            for (std::int64_t c = lastEnd; c < start; ++c)
                x += isTab(c) ? geometry.tabAdvance(x - x0) : blank;
        } else {
            x += (start - lastEnd) * blank;
        }
        lastEnd = end;
        // Pen positions only grow: nothing further right can reach the text area.
        if (x >= clip.right)
            break;
        const document::FontStyles style = attributes.style(token.token);
        platform::Color fore = attributes.color(token.token, false);
        if (((token.state & document::kTokenSelected) != 0))
            fore = platform::colors::kBlack;
        else if (fore == platform::colors::kDefaultColor)
            fore = m_style.defForeColor;
        // Only characters the line has are drawn; a token list that is momentarily longer than its line
        // must not read past it.
        const std::int64_t drawEnd = std::min(end, length);
        // The pen advances over the whole token, but only the characters that reach into the text area
        // are handed to the text output, which keeps long lines cheap when scrolled sideways. A tab that
        // reaches to a tab stop is drawn as the space up to it, so the run is drawn in pieces between tabs.
        std::int64_t cursor = x;
        // drawFrom of -1 means no piece is open; drawTo only grows while characters still start
        // left of the clip's right edge.
        std::int64_t drawFrom = -1;
        std::int64_t drawTo = start;
        std::int64_t drawX = x;
        bool penSet = false;
        const auto drawPiece = [&] {
            if (drawFrom < 0 || drawTo <= drawFrom)
                return;
            if (!penSet) {
                canvas.setPen(colour(fore));
                penSet = true;
            }
            fonts.draw(canvas, static_cast<int>(drawX), fonts.ascent(style), style,
                       text.substr(static_cast<std::size_t>(drawFrom), static_cast<std::size_t>(drawTo - drawFrom)));
        };
        for (std::int64_t c = start; c < drawEnd; ++c) {
            if (isTab(c)) {
                drawPiece();
                drawFrom = -1;
                // After a tab, the next visible character opens a new piece at its own x.
                cursor += geometry.tabAdvance(cursor - x0);
                continue;
            }
            const int w = fonts.advance(style, static_cast<unsigned char>(text[static_cast<std::size_t>(c)]));
            // A piece opens at the first character overlapping the clip: with clip.left 100 and
            // width 8, a character at 90 ends at 98 and is skipped, one at 98 opens the piece,
            // partly clipped.
            if (drawFrom < 0 && cursor + w > clip.left && cursor < clip.right) {
                drawFrom = c;
                drawX = cursor;
            }
            if (cursor < clip.right)
                drawTo = c + 1;
            cursor += w;
        }
        drawPiece();
        // The next token's gap starts where this token ended, counting undrawn characters too.
        penX = cursor;
    }
}

void RowPainter::paintCollapsedMark(QPainter& canvas, const Rect& clip) const
{
    // The mark is placed at the clip's right edge over a 33-pixel strip of background, not after
    // the line's text.
    fill(canvas, Rect{clip.right - 33, clip.top, clip.right, clip.bottom}, colour(m_style.color));
    const Rect box{clip.right - 32, clip.top + 1, clip.right - 10, clip.bottom - 1};
    const QColor blue = colour(platform::colors::kBlue);
    frame(canvas, box, blue);
    // Three 2-by-2 dots, 5, 10 and 15 pixels into a 22-pixel box, 8 pixels below its top.
    for (int dx : {5, 10, 15})
        canvas.fillRect(box.left + dx, box.top + 8, 2, 2, blue);
}

} // namespace kavro::view
