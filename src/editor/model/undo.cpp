// The undo stack: items record what an edit replaced and the section tree before it.
#include <algorithm>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"

TLXSynMemoUndoItem::~TLXSynMemoUndoItem() { TLXSMSectionClone::Release(Sections); }

TLXSynMemoRedoItem::~TLXSynMemoRedoItem() { TLXSMSectionClone::Release(Sections); }

TLXSynMemoUndoItem* TLXSynMemoRange::PushUndo(std::string_view oldText)
{
    // A new step: what was undone can no longer be redone.
    FRedoList.clear();
    auto item = std::make_unique<TLXSynMemoUndoItem>();
    item->Pos = FCaretPos;
    item->SelStart = FSelStart;
    item->SelEnd = FSelEnd;
    item->Sealing = FSealing;
    // A sealed selection is the caret alone, whatever span a command set up for its edit (Delete marks
    // the character it takes); a user's selection is never sealed.
    item->SelectedStart = FSealing ? FCaretPos : FSelStart;
    item->SelectedEnd = FSealing ? FCaretPos : FSelEnd;
    item->SelectionSealed = FSealing;
    item->Text.assign(oldText);
    item->Sections = FOwner->Sections()->SharedRoot();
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
    std::unique_ptr<TLXSynMemoRedoItem> redo = CaptureForRedo(*item);
    // Trims of this update that the step holds are restored with it.
    UpdateBoundary();
    lines->SetReplaying(true);
    try {
        // Blanks trimmed after the step go back first, latest first, so the step is replayed on the
        // text exactly as it left it.
        for (auto it = item->Trims.rbegin(); it != item->Trims.rend(); ++it)
            if (lines->IsValidLine(it->Line))
                lines->Put(it->Line, std::string(lines->Get(it->Line)) + it->Blanks);
        FSelStart = item->SelStart;
        FSelEnd = item->SelEnd;
        FSealing = item->Sealing;
        ReplaceSelection(item->Text);
        // The step was made on a document without lines: it is left without lines again, and so
        // agrees with the section tree that the step kept.
        if (item->NoLines && lines->Count() > 0)
            lines->DeleteLines(0, lines->Count());
        for (auto it = item->TrimsBefore.rbegin(); it != item->TrimsBefore.rend(); ++it)
            if (lines->IsValidLine(it->Line))
                lines->Put(it->Line, std::string(lines->Get(it->Line)) + it->Blanks);
    } catch (...) {
        lines->SetReplaying(false);
        throw;
    }
    lines->SetReplaying(false);
    FOwner->Sections()->SetRoot(item->Sections);
    // The caret goes back without trimming the line it leaves: the text is to stay as it was. The
    // selection the step replaced is selected again.
    PlaceCaret(item->Pos);
    RestoreSelection(item->SelectedStart, item->SelectedEnd, item->SelectionSealed);
    redo->Step = std::move(FUndoList.back());
    FUndoList.pop_back();
    FRedoList.push_back(std::move(redo));
    FOwner->DoChange(ciUndoStack);
    // Replaces the pending bits, so undo leaves the modified flag as it is. Only the replayed lines
    // and those their comment state reaches are tokenized again: every other line is already current,
    // so the result equals a full pass.
    lines->SettleAsUndo();
    FOwner->InvalidateAll();
    bracket.Close();
}

std::unique_ptr<TLXSynMemoRedoItem> TLXSynMemoRange::CaptureForRedo(const TLXSynMemoUndoItem& item) const
{
    // The lines the undo will change: those of the step's text, and those its trims touch.
    const TLXSynMemoStrings* lines = FOwner->Lines();
    int first = std::min(item.SelStart.Y, item.SelEnd.Y);
    int last = std::max(item.SelStart.Y, item.SelEnd.Y);
    for (const std::vector<TLXTrimmedBlanks>* trims : {&item.Trims, &item.TrimsBefore}) {
        for (const TLXTrimmedBlanks& trim : *trims) {
            first = std::min(first, trim.Line);
            last = std::max(last, trim.Line);
        }
    }
    first = std::max(first, 0);
    last = std::min(last, lines->Count() - 1);
    auto redo = std::make_unique<TLXSynMemoRedoItem>();
    redo->FirstLine = first;
    for (int y = first; y <= last; ++y)
        redo->Lines.emplace_back(lines->Get(y));
    redo->LineCount = lines->Count();
    redo->Pos = FCaretPos;
    redo->SelStart = FSelStart;
    redo->SelEnd = FSelEnd;
    redo->Sealing = FSealing;
    redo->Sections = FOwner->Sections()->SharedRoot();
    redo->Sections->AddRef();
    // The step below the undone one becomes the newest; trims made from now on until the redo are added
    // to its list, and the redo takes them off again.
    if (FUndoList.size() >= 2)
        redo->UndoTrimsBefore = FUndoList[FUndoList.size() - 2]->Trims.size();
    return redo;
}

void TLXSynMemoRange::Redo()
{
    if (FRedoList.empty())
        return;
    TLXSynMemoStrings* lines = FOwner->Lines();
    std::unique_ptr<TLXSynMemoRedoItem> redo = std::move(FRedoList.back());
    FRedoList.pop_back();
    TLXUpdateBracket bracket(lines);
    UpdateBoundary();
    // The undo changed the lines from FirstLine on and moved the rest by the lines it added or removed;
    // the same span now is replaced by the lines as they were.
    const int first = redo->FirstLine;
    const int saved = static_cast<int>(redo->Lines.size());
    const int current = saved + lines->Count() - redo->LineCount;
    lines->SetReplaying(true);
    try {
        // Blanks trimmed since the undo go back first, latest first: the span below is then exactly as
        // the undo left it.
        for (auto it = redo->Trims.rbegin(); it != redo->Trims.rend(); ++it)
            if (lines->IsValidLine(it->Line))
                lines->Put(it->Line, std::string(lines->Get(it->Line)) + it->Blanks);
        if (current > 0)
            lines->DeleteLines(first, current);
        if (saved > 0) {
            lines->InsertLines(first, saved);
            for (int k = 0; k < saved; ++k)
                lines->Put(first + k, redo->Lines[static_cast<std::size_t>(k)]);
        }
    } catch (...) {
        lines->SetReplaying(false);
        throw;
    }
    lines->SetReplaying(false);
    FOwner->Sections()->SetRoot(redo->Sections);
    PlaceCaret(redo->Pos);
    RestoreSelection(redo->SelStart, redo->SelEnd, redo->Sealing);
    if (!FUndoList.empty()) {
        std::vector<TLXTrimmedBlanks>& trims = FUndoList.back()->Trims;
        if (trims.size() > redo->UndoTrimsBefore)
            trims.resize(redo->UndoTrimsBefore);
    }
    FUndoList.push_back(std::move(redo->Step));
    FOwner->DoChange(ciUndoStack);
    // As undo: the modified flag stays as it is, and only the changed lines are tokenized again.
    lines->SettleAsUndo();
    FOwner->InvalidateAll();
    bracket.Close();
}

void TLXSynMemoRange::RestoreSelection(TPoint start, TPoint end, bool sealing)
{
    // Only a selection that the caret ends and the document holds comes back; anything else would
    // leave the caret away from both ends.
    const int count = FOwner->Lines()->Count();
    if (PointBefore(end, start) || (FCaretPos != start && FCaretPos != end) || start.Y < 0 ||
        end.Y >= std::max(count, 1))
        return;
    FSelStart = start;
    FSelEnd = end;
    FSealing = sealing;
}

void TLXSynMemoRange::ClearUndo()
{
    FRedoList.clear();
    FUpdateTrimsOnNewest = 0;
    if (FUndoList.empty())
        return;
    FUndoList.clear();
}
