// What the debug window reads from and writes to a document, each in one place; no control is needed.
#pragma once

#include <string>
#include <vector>

#include "document/text_types.h"
#include "tools/core/undo_report.h"

namespace kavro::document {
class Document;
}

namespace kavro::tools {

// The document's undo stack, oldest item first.
std::vector<UndoItemInfo> readUndoItems(const document::Document& document);

// The text dump of the document's section tree.
std::string readSectionDump(const document::Document& document);

document::EditorOptions readOptions(const document::Document& document);
// Replaces all nine switches.
void writeOptions(document::Document& document, document::EditorOptions options);

} // namespace kavro::tools
