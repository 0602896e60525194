// Repaint scheduling of the editor control: dirty rows, painting them, and the hover-word frame.
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <optional>

#include "editor/model/line_store.h"
#include "editor/model/sections.h"
#include "editor/view/bookmarks.h"
#include "editor/view/control.h"
#include "editor/view/painter.h"
#include "editor/view/qt_colors.h"

void TLXCustomSyntaxMemo::MarkRowsFrom(int row, TLXRowState state)
{
    const auto first = std::clamp<std::ptrdiff_t>(row, 0, static_cast<std::ptrdiff_t>(FDirtyRows.size()));
    for (auto it = FDirtyRows.begin() + first; it != FDirtyRows.end(); ++it)
        *it = std::max(*it, state);
}

void TLXCustomSyntaxMemo::MarkLineRow(int line)
{
    int row = -1;
    if (LineOnScreen(line, &row) && row < static_cast<int>(FDirtyRows.size()))
        FDirtyRows[static_cast<std::size_t>(row)] = TLXRowState::Changed;
}

void TLXCustomSyntaxMemo::MarkRowsFromLine(int line)
{
    // Lines were inserted or deleted at this line: every row from its row down shows other lines now.
    // When that happens above the window, every row does; at the end of the document, the rows that
    // showed the removed lines must be cleared. The lines that changed are reported on their own, so
    // these rows may take the pixels of the rows that showed their lines before.
    const TLXLineRow row = LineToRow(line);
    switch (row.Place) {
    case TLXRowPlace::OnScreen: MarkRowsFrom(row.Row, TLXRowState::Moved); break;
    case TLXRowPlace::Above: MarkRowsFrom(0, TLXRowState::Moved); break;
    case TLXRowPlace::Hidden:
        MarkRowsFrom(line >= Lines()->Count() ? Sections()->RowCount() - TopVisibleIndex() : 0, TLXRowState::Moved);
        break;
    case TLXRowPlace::Below: break;
    }
}

void TLXCustomSyntaxMemo::InvalidateLine(int line)
{
    if (parentWidget() == nullptr)
        return;
    MarkLineRow(line);
    PaintDirtyRows();
}

void TLXCustomSyntaxMemo::InvalidateFromLine(int line)
{
    if (parentWidget() == nullptr)
        return;
    MarkRowsFromLine(line);
    PaintDirtyRows();
}

void TLXCustomSyntaxMemo::InvalidateAll()
{
    MarkRowsFrom(0, TLXRowState::Changed);
    PaintDirtyRows();
}

void TLXCustomSyntaxMemo::UpdateFinished(const TLXUpdateRecord& record)
{
    if (record.All) {
        // Undo, folding, a new text: rows whose content is unchanged are found by their keys.
        MarkRowsFrom(0, TLXRowState::Moved);
    } else if (parentWidget() != nullptr && record.ShiftFrom >= 0) {
        MarkRowsFromLine(record.ShiftFrom);
    }
    if (parentWidget() != nullptr && !record.Lines.empty()) {
        // The rows on screen are few; each is checked against the record, however long it is.
        const int topIndex = TopVisibleIndex();
        for (std::size_t i = 0; i < FDirtyRows.size(); ++i) {
            const int line = MapLine(topIndex + static_cast<int>(i), TLXMap::RowToLine);
            if (line >= 0 && record.Contains(line))
                FDirtyRows[i] = TLXRowState::Changed;
        }
    }
    PaintDirtyRows();
    UpdateScrollBars();
    ScheduleIdleWork();
}

void TLXCustomSyntaxMemo::ForgetRowKeys() { FRowKeys.assign(FDirtyRows.size(), std::string()); }

void TLXCustomSyntaxMemo::PaintDirtyRows()
{
    if (parentWidget() == nullptr || Lines()->Updating())
        return;
    if (NormalizeTopLine())
        MarkRowsFrom(0, TLXRowState::Moved);
    HideTextCaret();
    if (std::any_of(FDirtyRows.begin(), FDirtyRows.end(), [](TLXRowState r) { return r != TLXRowState::Clean; }))
        PaintMarkedRows();
    FlushScreenUpdate();
    ShowTextCaret();
}

void TLXCustomSyntaxMemo::PaintMarkedRows()
{
    if (FRowKeys.size() != FDirtyRows.size())
        ForgetRowKeys();
    // One style for the whole pass; rows painted in another look tell nothing about this one.
    const TLXPaintStyle style = PaintStyle();
    if (!style.SameLook(FKeyStyle)) {
        ForgetRowKeys();
        FKeyStyle = style;
    }
    const TLXRowPainter painter(*FDocument, FBookmarks.get(), style);
    const int topIndex = TopVisibleIndex();
    const std::size_t rows = FDirtyRows.size();
    // Kept between passes, so that the keys' buffers are reused.
    std::vector<int>& shown = FShownLines;
    std::vector<std::string>& wanted = FWantedKeys;
    shown.assign(rows, -1);
    wanted.resize(rows);
    bool anyMoved = false;
    for (std::size_t i = 0; i < rows; ++i) {
        if (FDirtyRows[i] == TLXRowState::Clean)
            continue;
        const int row = static_cast<int>(i);
        shown[i] = Lines()->Count() > 0 ? MapLine(topIndex + row, TLXMap::RowToLine) : -1;
        painter.RowKey(row, shown[i], wanted[i]);
        anyMoved = anyMoved || FDirtyRows[i] == TLXRowState::Moved;
    }
    if (anyMoved && isVisible() && !FLineBuffer.isNull())
        MoveRows(wanted);
    // One painter for every row of the pass: it keeps its fonts, which a new painter looks up again.
    std::optional<QPainter> canvas;
    for (std::size_t i = 0; i < rows; ++i) {
        const TLXRowState state = FDirtyRows[i];
        FDirtyRows[i] = TLXRowState::Clean;
        if (state == TLXRowState::Clean || (state == TLXRowState::Moved && wanted[i] == FRowKeys[i]))
            continue;
        if (!canvas && isVisible() && !FLineBuffer.isNull())
            canvas.emplace(&FBackImage);
        PaintRowWith(painter, canvas ? &*canvas : nullptr, static_cast<int>(i), shown[i]);
        // A row that could not be painted holds what nobody knows.
        if (isVisible() && !FLineBuffer.isNull())
            FRowKeys[i].swap(wanted[i]);
        else
            FRowKeys[i].clear();
    }
}

void TLXCustomSyntaxMemo::MoveRows(const std::vector<std::string>& wanted)
{
    // Each move takes the longest run of rows that another run of rows already shows, at one distance;
    // a line break or a deleted line needs one move, a scroll by less than a window one. Hashes make
    // the search cheap; equal hashes are confirmed on the keys themselves.
    const int rows = static_cast<int>(wanted.size());
    std::vector<std::size_t> want(wanted.size());
    std::vector<std::size_t> have(wanted.size());
    const std::hash<std::string> hash;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        want[i] = hash(wanted[i]);
        have[i] = hash(FRowKeys[i]);
    }
    // Only rows marked as moved take pixels from elsewhere; the others are painted or stay.
    const auto holds = [&](int target, int source) {
        const auto t = static_cast<std::size_t>(target);
        const auto s = static_cast<std::size_t>(source);
        return FDirtyRows[t] == TLXRowState::Moved && want[t] == have[s] && wanted[t] == FRowKeys[s];
    };
    const int lineHeight = FLineHeight;
    const qsizetype bytesPerLine = FBackImage.bytesPerLine();
    // A few moves are all an edit or a scroll calls for; more would cost more searching than painting.
    for (int move = 0; move < 4; ++move) {
        int bestLength = 0;
        int bestFirst = 0;
        int bestShift = 0;
        for (int shift = 1 - rows; shift < rows; ++shift) {
            if (shift == 0)
                continue;
            int run = 0;
            for (int i = std::max(0, shift); i < std::min(rows, rows + shift); ++i) {
                const bool done = want[static_cast<std::size_t>(i)] == have[static_cast<std::size_t>(i)] &&
                    wanted[static_cast<std::size_t>(i)] == FRowKeys[static_cast<std::size_t>(i)];
                run = !done && holds(i, i - shift) ? run + 1 : 0;
                if (run > bestLength) {
                    bestLength = run;
                    bestFirst = i - run + 1;
                    bestShift = shift;
                }
            }
        }
        if (bestLength == 0)
            return;
        const int targetTop = bestFirst * lineHeight;
        const int sourceTop = (bestFirst - bestShift) * lineHeight;
        // Whole rows only: the keys move with the pixels, so rows that do not fit are painted instead.
        const int height = bestLength * lineHeight;
        if (std::max(targetTop, sourceTop) + height > FBackImage.height())
            return;
        uchar* bits = FBackImage.bits();
        std::memmove(bits + targetTop * bytesPerLine, bits + sourceTop * bytesPerLine,
                     static_cast<std::size_t>(height) * static_cast<std::size_t>(bytesPerLine));
        // The keys move with their pixels, in the order that reads each before it is overwritten.
        const auto moveKey = [&](int i) {
            const auto t = static_cast<std::size_t>(i);
            const auto s = static_cast<std::size_t>(i - bestShift);
            FRowKeys[t] = FRowKeys[s];
            have[t] = have[s];
        };
        if (bestShift > 0)
            for (int i = bestFirst + bestLength - 1; i >= bestFirst; --i)
                moveKey(i);
        else
            for (int i = bestFirst; i < bestFirst + bestLength; ++i)
                moveKey(i);
        FScreenUpdate |= QRect(0, targetTop, RowsWidth(), height);
    }
}

void TLXCustomSyntaxMemo::PaintRow(int row, int line)
{
    PaintRowWith(TLXRowPainter(*FDocument, FBookmarks.get(), PaintStyle()), nullptr, row, line);
    if (row >= 0 && static_cast<std::size_t>(row) < FRowKeys.size())
        FRowKeys[static_cast<std::size_t>(row)].clear();
}

void TLXCustomSyntaxMemo::PaintRowWith(const TLXRowPainter& painter, QPainter* canvas, int row, int line)
{
    if (!isVisible()) {
        FBackStale = true;
        return;
    }
    if (FLineBuffer.isNull())
        return;
    // The row is painted straight into the back image, clipped to its rectangle; the column between
    // the rows and the vertical scroll bar, which no row covers, takes the control's colour.
    const TRect r = GetAreaRect(row, TLXArea::Row);
    const int top = std::max(r.Top, 0);
    const int bottom = std::min({r.Bottom, FBackImage.height(), r.Top + FLineBuffer.height()});
    const int copyWidth = std::clamp(r.Width(), 0, std::min(FBackImage.width(), FLineBuffer.width()));
    if (bottom > top) {
        std::optional<QPainter> own;
        if (canvas == nullptr)
            canvas = &own.emplace(&FBackImage);
        canvas->save();
        canvas->setClipRect(QRect(0, top, copyWidth, bottom - top));
        canvas->translate(0, r.Top);
        painter.PaintRow(*canvas, row, line);
        canvas->restore();
        if (copyWidth < FBackImage.width())
            canvas->fillRect(QRect(copyWidth, top, FBackImage.width() - copyWidth, bottom - top), ToQColor(FColor));
        FScreenUpdate |= QRect(0, top, RowsWidth(), bottom - top);
    }
    if (OnRowPainted)
        OnRowPainted(row, line);
}

int TLXCustomSyntaxMemo::RowsWidth() const
{
    // The vertical scroll bar covers the rest; asking the toolkit to show it would repaint the bar.
    return FVertScrollBar != nullptr && FVertScrollBar->isVisible() ? std::min(FVertScrollBar->x(), width()) : width();
}

TLXPaintStyle TLXCustomSyntaxMemo::PaintStyle() const
{
    TLXPaintStyle style;
    style.Geometry = Geometry();
    style.Fonts = &FFonts;
    style.Color = FColor;
    style.SelColor = FSelColor;
    style.DefForeColor = FDefForeColor;
    // System colours are those of the application, as for every other colour the control resolves.
    style.Palette = QGuiApplication::palette();
    style.LeftOffset = FLeftOffset;
    style.HoverWord = FHoverWord;
    return style;
}

void TLXCustomSyntaxMemo::FlushScreenUpdate()
{
    // Inside the paint event the image is shown right after; elsewhere the toolkit is asked to show it.
    if (FInPaintEvent || FScreenUpdate.isEmpty())
        return;
    update(FScreenUpdate);
    FScreenUpdate = QRect();
}

void TLXCustomSyntaxMemo::Paint()
{
    if (parentWidget() != nullptr)
        InvalidateAll();
}

void TLXCustomSyntaxMemo::SetHoverWord(TPoint p)
{
    const TLXUpdateBracket bracket(Lines());
    if (Lines()->IsValidLine(FHoverWord.Y))
        InvalidateLine(FHoverWord.Y);
    FHoverWord = TPoint{-1, -1};
    if (Lines()->IsValidLine(p.Y)) {
        ShowToken(p.Y, p.X);
        FHoverWord = p;
        InvalidateLine(p.Y);
    }
}
