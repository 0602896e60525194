// The search of the find and replace commands: finds the next occurrence of a text, one character after
// the start of the previous match, so that overlapping matches are found too, or the previous occurrence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavro::app {

// How a text matches: with letter case counting (as the find command always did), and as a whole word
// (no letter, digit or '_' right before or after it).
struct SearchOptions {
    bool matchCase = true;
    bool wholeWord = false;
};

// The 0-based offset of the first match of what in text that starts at from or after it, or npos.
std::size_t findForward(std::string_view text, std::string_view what, std::size_t from, SearchOptions options);
// The 0-based offset of the last match of what in text that starts before `before`, or npos.
std::size_t findBackward(std::string_view text, std::string_view what, std::size_t before, SearchOptions options);
// True when the text at offset is a match of what.
bool matchesAt(std::string_view text, std::string_view what, std::size_t offset, SearchOptions options);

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
    // next search starts again at the top.
    int findNext(const std::string& text, const std::string& what);
    // The 1-based offset of the last match that starts before the previous match (before the end of the
    // text when there was none), or 0 when there is none; after a miss the next search starts again at
    // the top.
    int findPrevious(const std::string& text, const std::string& what);

    SearchOptions options;
    // 1-based position in the text where the next search begins.
    int findStart = 0;
    // 1-based position of the last match (0 before the first).
    int findOffset = 0;

private:
    // Records a match at the 0-based offset (npos for none) and returns its 1-based offset, or 0.
    int foundAt(std::size_t found);
};

} // namespace kavro::app
