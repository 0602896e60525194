// The rows and labels of the debug window's undo page, made from plain copies of the undo items.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/model/types.h"

// What the undo page shows of one undo item.
struct TUndoItemInfo {
    TPoint Pos;
    TPoint SelStart;
    TPoint SelEnd;
    bool Sealing = true;
    std::string Text;
    // Identity of the section snapshot the item holds (its address) and that snapshot's reference count.
    std::uintptr_t Sections = 0;
    int SecRefCount = 0;
};

// Columns: Depth, Pos, SelStart, SelEnd, Sealing, Text, Sections, SecRefCount.
using TUndoRow = std::array<std::string, 8>;

struct TUndoReport {
    std::vector<TUndoRow> Rows; // newest item first
    int Size = 0;               // bytes counted for the items: text length + 4 each
    std::string CountText;      // "Stack depth = %d"
    std::string SizeText;       // "Size = %.1fkB"
};

// items: the undo stack, oldest first.
TUndoReport MakeUndoReport(const std::vector<TUndoItemInfo>& items);
