// Repaint scheduling of the editor control: dirty rows, painting them, and the hover-word frame.
#include <QGuiApplication>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "editor/model/line_store.h"
#include "editor/model/sections.h"
#include "editor/view/bookmarks.h"
#include "editor/view/control.h"
#include "editor/view/painter.h"
#include "editor/view/qt_colors.h"

void TLXCustomSyntaxMemo::MarkRowsFrom(int row)
{
    std::fill(FDirtyRows.begin() + std::clamp<std::ptrdiff_t>(row, 0, static_cast<std::ptrdiff_t>(FDirtyRows.size())),
              FDirtyRows.end(), std::uint8_t{1});
}

void TLXCustomSyntaxMemo::MarkLineRow(int line)
{
    int row = -1;
    if (LineOnScreen(line, &row) && row < static_cast<int>(FDirtyRows.size()))
        FDirtyRows[static_cast<std::size_t>(row)] = 1;
}

void TLXCustomSyntaxMemo::MarkRowsFromLine(int line)
{
    // Lines were inserted or deleted at this line: everything shown from its row down changes. When that
    // happens above the window, every row shows other lines now; at the end of the document, the rows
    // that showed the removed lines must be cleared.
    const TLXLineRow row = LineToRow(line);
    switch (row.Place) {
    case TLXRowPlace::OnScreen: MarkRowsFrom(row.Row); break;
    case TLXRowPlace::Above: MarkRowsFrom(0); break;
    case TLXRowPlace::Hidden:
        MarkRowsFrom(line >= Lines()->Count() ? Sections()->RowCount() - TopVisibleIndex() : 0);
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
    MarkRowsFrom(0);
    PaintDirtyRows();
}

void TLXCustomSyntaxMemo::UpdateFinished(const TLXUpdateRecord& record)
{
    if (record.All) {
        MarkRowsFrom(0);
    } else if (parentWidget() != nullptr) {
        if (record.ShiftFrom >= 0)
            MarkRowsFromLine(record.ShiftFrom);
        if (!record.Lines.empty()) {
            // The rows on screen are few; each is checked against the record, however long it is.
            const int topIndex = TopVisibleIndex();
            for (std::size_t i = 0; i < FDirtyRows.size(); ++i) {
                const int line = MapLine(topIndex + static_cast<int>(i), TLXMap::RowToLine);
                if (line >= 0 && record.Contains(line))
                    FDirtyRows[i] = 1;
            }
        }
    }
    PaintDirtyRows();
    UpdateScrollBars();
    ScheduleIdleWork();
}

void TLXCustomSyntaxMemo::PaintDirtyRows()
{
    if (parentWidget() == nullptr || Lines()->Updating())
        return;
    if (NormalizeTopLine())
        MarkRowsFrom(0);
    HideTextCaret();
    const int topIndex = TopVisibleIndex();
    for (std::size_t i = 0; i < FDirtyRows.size(); ++i) {
        if (FDirtyRows[i] == 0)
            continue;
        const int row = static_cast<int>(i);
        PaintRow(row, Lines()->Count() > 0 ? MapLine(topIndex + row, TLXMap::RowToLine) : -1);
        FDirtyRows[i] = 0;
    }
    FlushScreenUpdate();
    ShowTextCaret();
}

void TLXCustomSyntaxMemo::PaintRow(int row, int line)
{
    if (!isVisible()) {
        FBackStale = true;
        return;
    }
    if (FLineBuffer.isNull())
        return;
    TLXRowPainter(*FDocument, FBookmarks.get(), PaintStyle()).PaintRow(FLineBuffer, row, line);

    // Into the back image: the row rectangle from the buffer, and the control's colour in the column
    // between the row and the vertical scroll bar, which no row covers.
    const TRect r = GetAreaRect(row, TLXArea::Row);
    const int top = std::max(r.Top, 0);
    const int bottom = std::min({r.Bottom, FBackImage.height(), r.Top + FLineBuffer.height()});
    const int copyWidth = std::clamp(r.Width(), 0, std::min(FBackImage.width(), FLineBuffer.width()));
    const QRgb background = ToQColor(FColor).rgb();
    for (int y = top; y < bottom; ++y) {
        auto* target = reinterpret_cast<QRgb*>(FBackImage.scanLine(y));
        std::memcpy(target, FLineBuffer.constScanLine(y - r.Top), static_cast<std::size_t>(copyWidth) * sizeof(QRgb));
        std::fill(target + copyWidth, target + FBackImage.width(), background);
    }
    if (bottom > top)
        FScreenUpdate |= QRect(0, top, width(), bottom - top);
    if (OnRowPainted)
        OnRowPainted(row, line);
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
