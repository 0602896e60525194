// What the debug window reads from and writes to a document, each in one place; no control is needed.
#pragma once

#include <string>
#include <vector>

#include "editor/model/types.h"
#include "tools/undo_report.h"

class TLXSynMemoModel;

// The document's undo stack, oldest item first.
std::vector<TUndoItemInfo> ReadUndoItems(const TLXSynMemoModel& document);

// The text dump of the document's section tree.
std::string ReadSectionDump(const TLXSynMemoModel& document);

TLXSynMemoOptions ReadOptions(const TLXSynMemoModel& document);
// Replaces all nine switches.
void WriteOptions(TLXSynMemoModel& document, TLXSynMemoOptions options);
