// The undo stack: items record what an edit replaced and the section tree before it.
#include <algorithm>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"

TLXSynMemoUndoItem::~TLXSynMemoUndoItem() { TLXSMSectionClone::Release(Sections); }

TLXSynMemoUndoItem* TLXSynMemoRange::PushUndo(std::string_view oldText)
{
    auto item = std::make_unique<TLXSynMemoUndoItem>();
    item->Pos = FCaretPos;
    item->SelStart = FSelStart;
    item->SelEnd = FSelEnd;
    item->Sealing = FSealing;
    item->Text.assign(oldText);
    item->Sections = FOwner->Sections()->Root();
    item->Sections->AddRef();
    if (static_cast<int>(FUndoList.size()) >= FUndoLimit && !FUndoList.empty())
        FUndoList.erase(FUndoList.begin());
    FUndoList.push_back(std::move(item));
    FOwner->DoChange(ciUndoStack);
    return FUndoList.back().get();
}

void TLXSynMemoRange::Undo()
{
    if (FUndoList.empty())
        return;
    TLXSynMemoStrings* lines = FOwner->Lines();
    TLXSynMemoUndoItem* item = FUndoList.back().get();
    TLXUpdateBracket bracket(lines);
    FSelStart = item->SelStart;
    FSelEnd = item->SelEnd;
    FSealing = item->Sealing;
    lines->SetReplaying(true);
    try {
        ReplaceSelection(item->Text);
    } catch (...) {
        lines->SetReplaying(false);
        throw;
    }
    lines->SetReplaying(false);
    FOwner->Sections()->SetRoot(item->Sections);
    SetCaretPos(item->Pos);
    FUndoList.pop_back();
    FOwner->DoChange(ciUndoStack);
    // Replaces the pending bits, so undo leaves the modified flag as it is. Only the replayed lines
    // and those their comment state reaches are tokenized again: every other line is already current,
    // so the result equals a full pass.
    lines->SettleAsUndo();
    FOwner->InvalidateAll();
    bracket.Close();
}

void TLXSynMemoRange::ClearUndo()
{
    if (FUndoList.empty())
        return;
    FUndoList.clear();
}
