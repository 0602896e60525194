// The search of the find command.
#include "app/core/text_search.h"

#include <algorithm>

namespace kavro::app {

int TextSearch::findNext(const std::string& text, const std::string& what)
{
    const std::size_t from = static_cast<std::size_t>(std::max(findStart, 1) - 1);
    const std::size_t found = what.empty() || from > text.size() ? std::string::npos : text.find(what, from);
    if (found == std::string::npos) {
        findStart = 1;
        findOffset = 0;
        return 0;
    }
    const int p = static_cast<int>(found - from) + 1; // position inside the searched part
    findOffset += p;
    findStart += p;
    return findOffset;
}

} // namespace kavro::app
