// The search of the find and replace commands.
#include "app/core/text_search.h"

#include <algorithm>

#include "platform/cp1251.h"

namespace kavro::app {

namespace {

bool isWordCharacter(char c) { return c == '_' || platform::cp1251::isAlphaNumeric(static_cast<unsigned char>(c)); }

// Without matchCase, both bytes are lowered by the CP1251 rules, so Cyrillic letters also match
// across case.
bool sameCharacter(char a, char b, bool matchCase)
{
    if (matchCase)
        return a == b;
    return platform::cp1251::toLower(static_cast<unsigned char>(a)) ==
        platform::cp1251::toLower(static_cast<unsigned char>(b));
}

} // namespace

bool matchesAt(std::string_view text, std::string_view what, std::size_t offset, SearchOptions options)
{
    // The size test is written as a subtraction after offset <= size is known, so offset +
    // what.size() cannot overflow.
    if (what.empty() || offset > text.size() || text.size() - offset < what.size())
        return false;
    for (std::size_t k = 0; k < what.size(); ++k)
        if (!sameCharacter(text[offset + k], what[k], options.matchCase))
            return false;
    if (!options.wholeWord)
        return true;
    const std::size_t end = offset + what.size();
    // A match at the very start or end of the text has no neighbour on that side and counts as
    // bounded there.
    return (offset == 0 || !isWordCharacter(text[offset - 1])) && (end == text.size() || !isWordCharacter(text[end]));
}

std::size_t findForward(std::string_view text, std::string_view what, std::size_t from, SearchOptions options)
{
    if (what.empty() || from > text.size())
        return std::string_view::npos;
    // Exact, case-sensitive search without word bounds is just std::string_view::find.
    if (options.matchCase && !options.wholeWord)
        return text.find(what, from);
    for (std::size_t at = from; at + what.size() <= text.size(); ++at)
        if (matchesAt(text, what, at, options))
            return at;
    return std::string_view::npos;
}

std::size_t findBackward(std::string_view text, std::string_view what, std::size_t before, SearchOptions options)
{
    if (what.empty() || what.size() > text.size())
        return std::string_view::npos;
    // Starts at the last offset where what still fits (text.size() - what.size()) or just below
    // before, and walks down: "abcabc", "abc", before 6 tries 3 first and finds it.
    for (std::size_t at = std::min(before, text.size() - what.size() + 1); at-- > 0;)
        if (matchesAt(text, what, at, options))
            return at;
    return std::string_view::npos;
}

int TextSearch::foundAt(std::size_t found)
{
    // Nothing found: the next search starts from the top again.
    if (found == std::string::npos) {
        findStart = 1;
        findOffset = 0;
        return 0;
    }
    // A match at 0-based 4 gives findOffset 5 and findStart 6, so the next forward search begins
    // at 0-based 5, one past the match start, which also finds overlapping matches.
    findOffset = static_cast<int>(found) + 1;
    findStart = findOffset + 1;
    return findOffset;
}

int TextSearch::findNext(const std::string& text, const std::string& what)
{
    // findStart 0 (dialog closed) is read as 1, so the search then starts at the top.
    const std::size_t from = static_cast<std::size_t>(std::max(findStart, 1) - 1);
    const std::size_t found = findForward(text, what, from, options);
    return foundAt(found);
}

int TextSearch::findPrevious(const std::string& text, const std::string& what)
{
    // findOffset - 1 is the 0-based start of the last match, so only matches starting strictly
    // before it are found; with no match yet the whole text is searched.
    const std::size_t before = findOffset > 0 ? static_cast<std::size_t>(findOffset - 1) : text.size();
    const std::size_t found = findBackward(text, what, before, options);
    return foundAt(found);
}

} // namespace kavro::app
