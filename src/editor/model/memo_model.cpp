// The document of one editor control: ownership, change batching, repaint records, options, row mapping.
#include "editor/model/memo_model.h"

#include <algorithm>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/model/syntax_attributes.h"

// ---- Update record ------------------------------------------------------------------------------

void TLXUpdateRecord::AddLines(int first, int last)
{
    if (first > last)
        return;
    if (!Lines.empty()) {
        TLineRange& back = Lines.back();
        // Joins the last range when it touches or overlaps it, the usual case of a walk down the lines.
        if (first <= back.Last + 1 && last >= back.First - 1) {
            back.First = std::min(back.First, first);
            back.Last = std::max(back.Last, last);
            return;
        }
        if (Lines.size() >= kMaxRanges) {
            for (const TLineRange& r : Lines) {
                first = std::min(first, r.First);
                last = std::max(last, r.Last);
            }
            Lines.assign(1, TLineRange{first, last});
            return;
        }
    }
    Lines.push_back(TLineRange{first, last});
}

bool TLXUpdateRecord::Contains(int line) const
{
    for (const TLineRange& r : Lines)
        if (line >= r.First && line <= r.Last)
            return true;
    return false;
}

// ---- Document -----------------------------------------------------------------------------------

TLXSynMemoModel::TLXSynMemoModel()
{
    FLines = std::make_unique<TLXSynMemoStrings>(this);
    FRange = std::make_unique<TLXSynMemoRange>(this);
    FSections = std::make_unique<TLXSynMemoSections>(this);
    FSyntaxAttributes = std::make_unique<TLXSyntaxAttributes>(this);
}

TLXSynMemoModel::~TLXSynMemoModel()
{
    FScreen = nullptr;
    // Undo items hold section trees; free them before the sections, then the rest in reverse order.
    FSyntaxAttributes.reset();
    FSections.reset();
    FRange.reset();
    FLines.reset();
}

void TLXSynMemoModel::SetOptions(TLXSynMemoOptions value)
{
    if (value == FOptions)
        return;
    const TLXSynMemoOptions changed = value ^ FOptions;
    FOptions = value;
    const TLXSynMemoOptions captionBits = smoShowFileNameInTabSheet | smoShowFileNameInFormCaption;
    if ((changed & value & captionBits) != 0)
        FLines->SetFileName(FLines->FileName());
    if ((changed & (smoAutoGutterWidth | smoVSNET_SectionsStyle)) != 0)
        InvalidateAll();
    DoChange(ciOptions);
}

void TLXSynMemoModel::DoChange(TChangedItems items)
{
    if (items == 0) {
        FPendingChanges = 0;
        return;
    }
    FPendingChanges |= items;
    // While the outermost update settles, reports still go straight through (the host sees the modified
    // flag turn on before the layout is done); only an open update holds them back.
    if (FLines && FLines->UpdateCount() > 0)
        return;
    const TChangedItems delivered = FPendingChanges;
    FPendingChanges = 0;
    if (OnChange)
        OnChange(this, delivered);
}

void TLXSynMemoModel::UpdateStarted()
{
    if (FRange != nullptr)
        FRange->UpdateBoundary();
    if (FScreen != nullptr)
        FScreen->HideTextCaret();
}

void TLXSynMemoModel::UpdateFinished()
{
    // The record is taken first: a screen or change handler may open an update of its own.
    const TLXUpdateRecord record = std::move(FRecord);
    FRecord = TLXUpdateRecord();
    if (FRange != nullptr)
        FRange->UpdateBoundary();
    if (FScreen != nullptr)
        FScreen->UpdateFinished(record);
    if (FPendingChanges != 0 && FLines->UpdateCount() == 0) {
        const TChangedItems delivered = FPendingChanges;
        FPendingChanges = 0;
        if (OnChange)
            OnChange(this, delivered);
    }
}

void TLXSynMemoModel::InvalidateLines(int first, int last)
{
    // Inside an update (or while one settles) the record is delivered at its end; outside, an update of
    // its own delivers it. Opening one while an update settles would drop the changes it has pending.
    const TLXUpdateBracket bracket(FLines->Updating() ? nullptr : FLines.get());
    FRecord.AddLines(first, last);
}

void TLXSynMemoModel::InvalidateFromLine(int line)
{
    const TLXUpdateBracket bracket(FLines->Updating() ? nullptr : FLines.get());
    FRecord.AddShift(line);
}

void TLXSynMemoModel::InvalidateAll()
{
    const TLXUpdateBracket bracket(FLines->Updating() ? nullptr : FLines.get());
    FRecord.AddAll();
}

void TLXSynMemoModel::ScrollIntoView(int col, int line, int marginChars)
{
    if (FScreen != nullptr)
        FScreen->ScrollIntoView(col, line, marginChars);
}

void TLXSynMemoModel::ShowFileName(const std::string& fileName)
{
    if (FScreen == nullptr)
        return;
    if (HasOption(smoShowFileNameInTabSheet))
        FScreen->ShowFileName(TLXCaption::TabSheet, fileName);
    if (HasOption(smoShowFileNameInFormCaption))
        FScreen->ShowFileName(TLXCaption::FormCaption, fileName);
}

void TLXSynMemoModel::ResetView()
{
    FOptions &= static_cast<TLXSynMemoOptions>(~(smoReadOnly | smoOverwrite));
    if (FScreen != nullptr)
        FScreen->ResetView();
    if (FRange != nullptr)
        FRange->Reset();
}

int TLXSynMemoModel::MapLine(int value, TLXMap direction) const
{
    return direction == TLXMap::LineToRow ? FSections->LineRow(value) : FSections->RowLine(value);
}

int TLXSynMemoModel::VisibleLineOffset(int line, int delta, bool clamp) const
{
    int v = MapLine(line, TLXMap::LineToRow) + delta;
    if (clamp)
        v = std::clamp(v, 0, std::max(FSections->RowCount() - 1, 0));
    return MapLine(v, TLXMap::RowToLine);
}
