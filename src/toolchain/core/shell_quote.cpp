// Quoting of file names for the POSIX shell.
#include "toolchain/core/shell_quote.h"

namespace kavro::toolchain {

std::string shellQuote(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    for (const char ch : text) {
        if (ch == '\'')
            quoted += "'\\''";
        else
            quoted += ch;
    }
    quoted += '\'';
    return quoted;
}

} // namespace kavro::toolchain
