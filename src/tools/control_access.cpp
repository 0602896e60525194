// What the debug window reads from and writes to a document, each in one place.
#include "tools/control_access.h"

#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"

// Copies each undo item into a plain TUndoItemInfo, so the report code never touches the model
// types; the items keep the order UndoItems() gives.
std::vector<TUndoItemInfo> ReadUndoItems(const TLXSynMemoModel& document)
{
    std::vector<TUndoItemInfo> items;
    for (const auto& undo : document.Range()->UndoItems()) {
        TUndoItemInfo& item = items.emplace_back();
        item.Pos = undo->Pos;
        item.SelStart = undo->SelStart;
        item.SelEnd = undo->SelEnd;
        item.Sealing = undo->Sealing;
        item.Text = undo->Text;
        // The snapshot's address is kept only as a number, and the report prints it as the
        // snapshot's identity.
        item.Sections = reinterpret_cast<std::uintptr_t>(undo->Sections);
        // Items without a snapshot report a count of 0, and no null pointer is read.
        item.SecRefCount = undo->Sections != nullptr ? undo->Sections->RefCount : 0;
    }
    return items;
}

std::string ReadSectionDump(const TLXSynMemoModel& document) { return document.Sections()->DumpText(); }

TLXSynMemoOptions ReadOptions(const TLXSynMemoModel& document) { return document.Options(); }

// The options passed in replace the document's whole set.
void WriteOptions(TLXSynMemoModel& document, TLXSynMemoOptions options) { document.SetOptions(options); }
