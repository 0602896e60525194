// Splitting text into lines the way documents and the clipboard break them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavro::document {

// Lines of a text broken at CR LF, lone CR and lone LF; a final line break makes no extra empty line,
// and an empty text has no lines.
std::vector<std::string> splitLines(std::string_view text);

} // namespace kavro::document
