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
    item->Pos = CaretPos;
    item->SelStart = SelStart;
    item->SelEnd = SelEnd;
    item->Sealing = Sealing;
    item->Text.assign(oldText);
    item->Sections = FOwner->Sections()->Root();
    item->Sections->AddRef();
    if (static_cast<int>(UndoList.size()) >= UndoLimit && !UndoList.empty())
        UndoList.erase(UndoList.begin());
    UndoList.push_back(std::move(item));
    FOwner->DoChange(ciUndoStack);
    return UndoList.back().get();
}

void TLXSynMemoRange::Undo()
{
    if (UndoList.empty())
        return;
    TLXSynMemoStrings* lines = FOwner->Lines();
    TLXSynMemoUndoItem* item = UndoList.back().get();
    TLXUpdateBracket bracket(lines);
    SelStart = item->SelStart;
    SelEnd = item->SelEnd;
    Sealing = item->Sealing;
    lines->UpdateFlags |= ufReplaying;
    try {
        ReplaceSelection(item->Text);
    } catch (...) {
        lines->UpdateFlags &= static_cast<TUpdateFlags>(~ufReplaying);
        throw;
    }
    lines->UpdateFlags &= static_cast<TUpdateFlags>(~ufReplaying);
    FOwner->Sections()->SetRoot(item->Sections);
    SetCaretPos(item->Pos);
    UndoList.pop_back();
    FOwner->DoChange(ciUndoStack);
    // Replaces the pending bits, so undo leaves the modified flag as it is. Only the replayed lines
    // and those their comment state reaches are tokenized again: every other line is already current,
    // so the result equals a full pass.
    lines->UpdateFlags = ufLayoutDirty | ufReparseChanged;
    FOwner->InvalidateAll();
    bracket.Close();
}

void TLXSynMemoRange::ClearUndo()
{
    if (UndoList.empty())
        return;
    UndoList.clear();
}
