// The caret notation of the editor tests: a document with its caret and selection in one string.
#pragma once

#include <string>

#include "document/text_types.h"

namespace kavro::document {

class Document;

// Lines are separated by '\n' (every '\n' starts a new line, so a final '\n' makes a last empty line).
// '|' is the caret with an empty selection; '[' and ']' enclose a selection, the caret at ']' unless '|'
// stands right after '['; '~' is a column of virtual space beyond the line's end. A line may begin with
// a section marker ("{<+}", "{<-}", "{>>}"), which opens or closes a section as in a file and takes no
// column.
struct CaretNotation {
    // The lines as a file holds them, each ended by CR LF, markers included.
    std::string fileText;
    TextPos caret;
    TextPos selStart;
    TextPos selEnd;
    bool hasSelection = false;
};

CaretNotation parseCaretNotation(const std::string& notation);

// Loads lines separated by '\n' as a file with those lines is loaded (a final '\n' ends the last line;
// markers open and close sections).
void loadLines(Document& document, const std::string& text);

// Loads the text as a file is loaded, then places the caret and the selection. With scroll, the caret
// is placed as a user would place it (scrolling it into view); without, the caret and selection are
// only set.
void setCaretNotation(Document& document, const std::string& notation, bool scroll);

// The document in the same notation, without markers.
std::string caretNotationOf(const Document& document);

} // namespace kavro::document
