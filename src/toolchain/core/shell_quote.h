// Quoting of file names for the POSIX shell.
#pragma once

#include <string>
#include <string_view>

namespace kavro::toolchain {

// The text as one single-quoted shell word: inside single quotes the shell expands nothing, so blanks,
// ';', '$(...)' and backquotes stay plain characters; an embedded quote closes the word, is added as \'
// and the word reopens.
std::string shellQuote(std::string_view text);

} // namespace kavro::toolchain
