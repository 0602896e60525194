// The rows and labels of the debug window's undo page, made from plain copies of the undo items.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/text_types.h"

namespace kavro::tools {

// What the undo page shows of one undo item.
struct UndoItemInfo {
    document::TextPos pos;
    document::TextPos selStart;
    document::TextPos selEnd;
    bool sealing = true;
    std::string text;
    // Identity of the section snapshot the item holds (its address) and that snapshot's reference count.
    std::uintptr_t sections = 0;
    int secRefCount = 0;
};

// Columns: Depth, Pos, SelStart, SelEnd, Sealing, Text, Sections, secRefCount.
using UndoRow = std::array<std::string, 8>;

struct UndoReport {
    std::vector<UndoRow> rows; // newest item first
    int size = 0;              // bytes counted for the items: text length + 4 each
    std::string countText;     // "Stack depth = %d"
    std::string sizeText;      // "Size = %.1fkB"
};

// items: the undo stack, oldest first.
UndoReport makeUndoReport(const std::vector<UndoItemInfo>& items);

} // namespace kavro::tools
