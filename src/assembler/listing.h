// The listing: every source line beside the address, bytes and T-states the final pass gave it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assembler.h"

namespace kavro::assembler {

// One line of text per source line, in the order the assembler read them (an included file's lines after
// the INCLUDE line), each in columns: the line number, the address, up to eight bytes in hex (" .." after
// the seventh when there are more), the T-states ("N", or "N/M" when a condition holds / fails; empty when
// the line puts out no instruction), and last the line as it is written in its file. texts holds the
// sources' texts as read, by the index of CodeMap's entries; lines end with LF.
std::string formatListing(const CodeMap& code, const std::vector<std::string>& texts);

// The T-states column of a line's bytes: "7", "12/7" with a conditional instruction, or empty when the
// bytes are not all instructions.
std::string tStatesText(const LineCode& line, const CodeMap& code);

// The lines of a source text as its file holds them, without line ends and without the editor's section
// markers in front of them.
std::vector<std::string_view> sourceLines(std::string_view text);

} // namespace kavro::assembler
