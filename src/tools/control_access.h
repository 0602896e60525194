// What the debug window reads from and writes to an editor control, each in one place.
#pragma once

#include <string>
#include <vector>

#include "editor/model/types.h"
#include "tools/undo_report.h"

class TLXCustomSyntaxMemo;

// The control's undo stack, oldest item first.
std::vector<TUndoItemInfo> ReadUndoItems(const TLXCustomSyntaxMemo& memo);

// The text dump of the control's section tree.
std::string ReadSectionDump(const TLXCustomSyntaxMemo& memo);

TLXSynMemoOptions ReadOptions(const TLXCustomSyntaxMemo& memo);
// Replaces all nine switches.
void WriteOptions(TLXCustomSyntaxMemo& memo, TLXSynMemoOptions options);
