// The document model of one editor control: ownership, change batching, options and row mapping.
#include "editor/model/memo_model.h"

#include <algorithm>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/model/syntax_attributes.h"

TLXSynMemoModel::TLXSynMemoModel()
{
    FLines = std::make_unique<TLXSynMemoStrings>(this);
    FRange = std::make_unique<TLXSynMemoRange>(this);
    FSections = std::make_unique<TLXSynMemoSections>(this);
    FSyntaxAttributes = std::make_unique<TLXSyntaxAttributes>(this);
}

TLXSynMemoModel::~TLXSynMemoModel()
{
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
    if (FLines && FLines->UpdateCount() > 0)
        return;
    const TChangedItems delivered = FPendingChanges;
    FPendingChanges = 0;
    if (OnChange)
        OnChange(this, delivered);
}

void TLXSynMemoModel::FlushChanges()
{
    if (FPendingChanges != 0 && (!FLines || FLines->UpdateCount() == 0)) {
        const TChangedItems delivered = FPendingChanges;
        FPendingChanges = 0;
        if (OnChange)
            OnChange(this, delivered);
    }
}

void TLXSynMemoModel::ResetView()
{
    FOptions &= static_cast<TLXSynMemoOptions>(~(smoReadOnly | smoOverwrite));
    TLXSynMemoRange* r = FRange.get();
    if (r == nullptr)
        return;
    r->CaretPos = TPoint{};
    r->SelStart = TPoint{};
    r->SelEnd = TPoint{};
    r->Sealing = true;
    r->ClearUndo();
}

int TLXSynMemoModel::MapLine(int value, int direction) const
{
    if (direction == 1)
        return FSections->LineRow(value);
    if (direction == 0)
        return FSections->RowLine(value);
    return -1;
}

int TLXSynMemoModel::VisibleLineOffset(int line, int delta, bool clamp) const
{
    int v = MapLine(line, 1) + delta;
    if (clamp)
        v = std::clamp(v, 0, std::max(FSections->RowCount() - 1, 0));
    return MapLine(v, 0);
}
