// What the debug window reads from and writes to a document, each in one place; no control is needed.
#pragma once

#include <string>
#include <vector>

#include "document/text_types.h"
#include "tools/core/undo_report.h"

class Document;

// The document's undo stack, oldest item first.
std::vector<UndoItemInfo> readUndoItems(const Document& document);

// The text dump of the document's section tree.
std::string readSectionDump(const Document& document);

EditorOptions readOptions(const Document& document);
// Replaces all nine switches.
void writeOptions(Document& document, EditorOptions options);
