// The search of the find command: finds the next occurrence of a text, one character after the start of
// the previous match, so that overlapping matches are found too.
#pragma once

#include <string>

namespace kavro::app {

class TextSearch {
public:
    // A new search from the top (the find dialog was shown).
    void start()
    {
        findStart = 1;
        findOffset = 0;
    }
    // The dialog was closed.
    void close()
    {
        findStart = 0;
        findOffset = 0;
    }
    // The 1-based offset in text of the next match of what, or 0 when there is none; after a miss the
    // next search starts again at the top. Letter case counts.
    int findNext(const std::string& text, const std::string& what);

    // 1-based position in the text where the next search begins.
    int findStart = 0;
    // 1-based position of the last match (0 before the first).
    int findOffset = 0;
};

} // namespace kavro::app
