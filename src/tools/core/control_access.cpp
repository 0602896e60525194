// What the debug window reads from and writes to a document, each in one place.
#include "tools/core/control_access.h"

#include "document/document.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"
#include "document/undo_stack.h"

namespace kavro::tools {

// Maps the undo step's names to the report's: caret to pos, spanStart and spanEnd to the
// selection, collapsesOnMove to sealing, replacedText to text.
std::vector<UndoItemInfo> readUndoItems(const document::Document& document)
{
    std::vector<UndoItemInfo> items;
    for (const auto& undo : document.undoStack()->undoSteps()) {
        UndoItemInfo& item = items.emplace_back();
        item.pos = undo->caret;
        item.selStart = undo->spanStart;
        item.selEnd = undo->spanEnd;
        item.sealing = undo->collapsesOnMove;
        item.text = undo->replacedText;
        // Only the address is kept, as an integer; makeUndoReport prints it as at least six
        // upper-case hex digits.
        item.sections = reinterpret_cast<std::uintptr_t>(undo->sections);
        // A step without a snapshot gets a count of 0, so no null pointer is read.
        item.secRefCount = undo->sections != nullptr ? undo->sections->refCount : 0;
    }
    return items;
}

// The debug window converts this dump from CP1251 and drops its CR characters before showing it.
std::string readSectionDump(const document::Document& document) { return document.sections()->dump(); }

document::EditorOptions readOptions(const document::Document& document) { return document.options(); }

// The debug window builds this value from all nine check boxes, so each write sets every switch.
void writeOptions(document::Document& document, document::EditorOptions options) { document.setOptions(options); }

} // namespace kavro::tools
