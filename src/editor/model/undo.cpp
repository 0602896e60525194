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
    // Trims that this command made before its edit move from the previous step to this one.
    if (!FUpdateTrims.empty()) {
        if (!FUndoList.empty()) {
            std::vector<TLXTrimmedBlanks>& trims = FUndoList.back()->Trims;
            trims.erase(trims.end() - static_cast<std::ptrdiff_t>(FUpdateTrimsOnNewest), trims.end());
        }
        item->TrimsBefore = std::move(FUpdateTrims);
        FUpdateTrims.clear();
        FUpdateTrimsOnNewest = 0;
    }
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
    // Trims of this update that the step holds are restored with it.
    UpdateBoundary();
    lines->SetReplaying(true);
    try {
        // Blanks trimmed after the step go back first, latest first, so the step is replayed on the
        // text exactly as it left it.
        for (auto it = item->Trims.rbegin(); it != item->Trims.rend(); ++it)
            if (lines->IsValidLine(it->Line))
                lines->Put(it->Line, lines->Get(it->Line) + it->Blanks);
        FSelStart = item->SelStart;
        FSelEnd = item->SelEnd;
        FSealing = item->Sealing;
        ReplaceSelection(item->Text);
        if (item->NoLines && lines->Count() == 1 && lines->Get(0).empty())
            lines->Delete(0);
        for (auto it = item->TrimsBefore.rbegin(); it != item->TrimsBefore.rend(); ++it)
            if (lines->IsValidLine(it->Line))
                lines->Put(it->Line, lines->Get(it->Line) + it->Blanks);
    } catch (...) {
        lines->SetReplaying(false);
        throw;
    }
    lines->SetReplaying(false);
    FOwner->Sections()->SetRoot(item->Sections);
    // The caret goes back without trimming the line it leaves: the text is to stay as it was.
    PlaceCaret(item->Pos);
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
    FUpdateTrimsOnNewest = 0;
    if (FUndoList.empty())
        return;
    FUndoList.clear();
}
