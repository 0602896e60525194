// Scrolling of the editor control: the scroll position, its scroll bars and keeping positions in view.
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdint>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/model/syntax_parser.h"
#include "editor/view/control.h"

int TLXCustomSyntaxMemo::VertScrollMax() const { return std::max(Sections()->RowCount() - VisibleRowCount(), 0); }

int TLXCustomSyntaxMemo::HorzScrollMax() const
{
    // Ten pixels per character whatever the font: the longest line is known in characters only.
    const TRect text = GetAreaRect(-1, TLXArea::Text);
    const std::int64_t range = std::int64_t{Lines()->MaxLineLength()} * 10 + text.Left - text.Right;
    return static_cast<int>(std::clamp<std::int64_t>(range, 0, INT32_MAX));
}

void TLXCustomSyntaxMemo::SetTopLeft(TPoint p)
{
    // The ranges are computed here rather than read from the bars, which are not updated while an
    // update bracket is open.
    Sections()->EnsureLayout();
    int x = p.X;
    int y = p.Y;
    if (x != FLeftOffset)
        x = std::clamp(x, 0, HorzScrollMax());
    if (y != FTopLine) {
        // A line that does not exist, or is hidden, has no visible index and so gives the top.
        y = MapLine(std::clamp(MapLine(y, TLXMap::LineToRow), 0, VertScrollMax()), TLXMap::RowToLine);
        // An empty document still has its top at line 0.
        y = std::max(y, 0);
    }
    if (x == FLeftOffset && y == FTopLine)
        return;
    FLeftOffset = x;
    FTopLine = y;
    // Rows still on screen after a vertical scroll are moved rather than painted again.
    MarkRowsFrom(0, TLXRowState::Moved);
    PaintDirtyRows();
    UpdateScrollBars();
}

void TLXCustomSyntaxMemo::ScrollTo(TLXScrollBar which, int value)
{
    switch (which) {
    case TLXScrollBar::Horizontal: SetTopLeft(TPoint{value, FTopLine}); break;
    case TLXScrollBar::Vertical: SetTopLeft(TPoint{FLeftOffset, value}); break;
    }
}

void TLXCustomSyntaxMemo::ScrollIntoView(int col, int line, int marginChars)
{
    // The caret may have moved into lines that an open update has just inserted or folded.
    Sections()->EnsureLayout();
    int top = FTopLine;
    switch (LineToRow(line).Place) {
    case TLXRowPlace::Hidden: return;
    case TLXRowPlace::Above: top = line; break;
    // The line becomes the last row.
    case TLXRowPlace::Below: top = VisibleLineOffset(line, 1 - VisibleRowCount(), true); break;
    case TLXRowPlace::OnScreen: break;
    }

    const int width = GetAreaRect(-1, TLXArea::Text).Width();
    const int margin = marginChars * 10;
    const int x = LineColumnToX(col, line);
    int left = FLeftOffset;
    if (x < FLeftOffset)
        left = x;
    else if (x + margin - FLeftOffset > width)
        left = x + margin - width;

    if (left != FLeftOffset || top != FTopLine)
        SetTopLeft(TPoint{left, top});
}

void TLXCustomSyntaxMemo::GotoLine(int col, int line)
{
    if (!Lines()->IsValidLine(line))
        return;
    const TLXUpdateBracket bracket(Lines());
    Sections()->Expand(line, false, true);
    // The rows must reflect the opened sections before the line's row is asked for.
    Sections()->EnsureLayout();
    SetTopLeft(TPoint{0, VisibleLineOffset(line, -2, true)});
    Range()->SetCaretPos(TPoint{col, line});
}

void TLXCustomSyntaxMemo::ShowToken(int line, int tokenIndex)
{
    if (!Lines()->IsValidLine(line))
        return;
    const TLXSyntaxParser& tokens = Lines()->LineInfo(line);
    if (tokenIndex < 0 || tokenIndex >= tokens.Count())
        return;
    const TLXSyntaxToken& token = tokens[tokenIndex];
    ScrollIntoView(static_cast<int>(token.Start), line, static_cast<int>(token.Length));
}

void TLXCustomSyntaxMemo::UpdateScrollBars()
{
    if (parentWidget() == nullptr || Lines()->Updating())
        return;
    {
        const QSignalBlocker detached(FVertScrollBar);
        const int maximum = VertScrollMax();
        FVertScrollBar->setRange(0, maximum);
        FVertScrollBar->setEnabled(maximum > 0);
        FVertScrollBar->setValue(Lines()->Count() == 0 ? 0 : TopVisibleIndex());
        FVertScrollBar->setSingleStep(1);
        // Two rows stay in view when paging.
        FVertScrollBar->setPageStep(std::max(VisibleRowCount() - 2, 1));
    }
    {
        const QSignalBlocker detached(FHorzScrollBar);
        const int maximum = HorzScrollMax();
        FHorzScrollBar->setRange(0, maximum);
        FHorzScrollBar->setEnabled(maximum > 0);
        FHorzScrollBar->setValue(FLeftOffset);
        FHorzScrollBar->setSingleStep(1);
        FHorzScrollBar->setPageStep(32);
    }
}

void TLXCustomSyntaxMemo::ScrollBarChange(QScrollBar* sender)
{
    if (sender == FVertScrollBar)
        ScrollTo(TLXScrollBar::Vertical, MapLine(sender->value(), TLXMap::RowToLine));
    else if (sender == FHorzScrollBar)
        ScrollTo(TLXScrollBar::Horizontal, sender->value());
}

bool TLXCustomSyntaxMemo::NormalizeTopLine()
{
    const int count = Lines()->Count();
    int line = std::clamp(FTopLine, 0, std::max(count - 1, 0));
    // A top line folded away gives way to the header of the outermost collapsed section around it.
    if (count > 0 && MapLine(line, TLXMap::LineToRow) < 0) {
        for (const TLXSynMemoSection* s = Sections()->SectionOfLine(line);
             s != nullptr && s->Level > 0 && MapLine(line, TLXMap::LineToRow) < 0; s = s->Parent())
            line = s->FirstLine;
        if (MapLine(line, TLXMap::LineToRow) < 0)
            line = std::max(MapLine(0, TLXMap::RowToLine), 0);
    }
    if (line == FTopLine)
        return false;
    FTopLine = line;
    return true;
}
