// What the debug window reads from and writes to an editor control, each in one place.
#include "tools/control_access.h"

#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/view/control.h"

std::vector<TUndoItemInfo> ReadUndoItems(const TLXCustomSyntaxMemo& memo)
{
    std::vector<TUndoItemInfo> items;
    for (const auto& undo : memo.Range()->UndoList) {
        TUndoItemInfo& item = items.emplace_back();
        item.Pos = undo->Pos;
        item.SelStart = undo->SelStart;
        item.SelEnd = undo->SelEnd;
        item.Sealing = undo->Sealing;
        item.Text = undo->Text;
        item.Sections = reinterpret_cast<std::uintptr_t>(undo->Sections);
        item.SecRefCount = undo->Sections != nullptr ? undo->Sections->RefCount : 0;
    }
    return items;
}

std::string ReadSectionDump(const TLXCustomSyntaxMemo& memo) { return memo.Sections()->DumpText(); }

TLXSynMemoOptions ReadOptions(const TLXCustomSyntaxMemo& memo) { return memo.Options(); }

void WriteOptions(TLXCustomSyntaxMemo& memo, TLXSynMemoOptions options) { memo.SetOptions(options); }
