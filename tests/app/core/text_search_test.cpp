// Tests of the find command's search.
#include <gtest/gtest.h>

#include "app/core/text_search.h"

namespace kavro::app {

// findNext returns the 1-based start of the next match, or 0 on a miss, and the search after a
// miss starts again from the top: here 1, 3, 5, then 0, then 1.
TEST(TextSearch, OverlappingMatchesThenNotFoundThenFromTheTop)
{
    TextSearch search;
    search.start();
    const std::string text = "ababab\r\n";
    std::vector<int> found;
    for (int i = 0; i < 5; ++i)
        found.push_back(search.findNext(text, "ab"));
    EXPECT_EQ(found, (std::vector<int>{1, 3, 5, 0, 1}));
}

TEST(TextSearch, LineBreaksCountTwoAndCaseCounts)
{
    TextSearch search;
    search.start();
    // "hello\r\n" is seven characters, so "wor" starts at zero-based 7 and is reported as 8.
    EXPECT_EQ(search.findNext("hello\r\nworld\r\n", "wor"), 8);
    search.start();
    // findOffset is reset by hand so that the case-sensitive miss below searches from the top; an
    // empty pattern also gives 0.
    search.findOffset = 0;
    EXPECT_EQ(search.findNext("hello\r\nworld\r\n", "WOR"), 0);
    EXPECT_EQ(search.findNext("abc", ""), 0);
}

TEST(TextSearch, OptionsAndBothDirections)
{
    // Each case searches "ld A,a ; lda A" from the top with the options, in one direction, until a miss.
    const std::string text = "ld A,a ; lda A";
    struct Case {
        const char* what;
        SearchOptions options;
        bool backwards;
        std::vector<int> found; // 1-based, then the miss
    };
    // In "ld A,a ; lda A" the A's are at 4 and 14 and the a's at 6 and 12, the second inside
    // "lda"; the default options find only 6 and 12, so they match case and not whole words.
    const std::vector<Case> cases = {
        {"a", {}, false, {6, 12, 0}},
        {"a", {false, false}, false, {4, 6, 12, 14, 0}},
        {"a", {false, true}, false, {4, 6, 14, 0}},
        {"A", {true, true}, false, {4, 14, 0}},
        {"ld", {true, true}, false, {1, 0}},
        {"a", {false, false}, true, {14, 12, 6, 4, 0}},
        {"a", {false, true}, true, {14, 6, 4, 0}},
        {"lda", {true, false}, true, {10, 0}},
        {"x", {false, false}, true, {0}},
    };
    for (const Case& c : cases) {
        TextSearch search;
        search.options = c.options;
        search.start();
        std::vector<int> found;
        for (std::size_t i = 0; i < c.found.size(); ++i)
            found.push_back(c.backwards ? search.findPrevious(text, c.what) : search.findNext(text, c.what));
        EXPECT_EQ(found, c.found) << c.what << " case " << c.options.matchCase << " word " << c.options.wholeWord
                                  << (c.backwards ? " backwards" : "");
    }
    // Cyrillic letters match in either case; they are word characters.
    const std::string cyrillic = "\xcf\xf0\xe8 \xef\xf0\xe8\xe2\xe5\xf2"; // "При привет"
    // findForward takes a zero-based start and returns a zero-based index or npos. From 1 the only
    // further match, at byte 4, begins a longer word, so a whole-word search misses and a plain
    // one finds it.
    EXPECT_EQ(findForward(cyrillic, "\xef\xf0\xe8", 0, {false, true}), 0u);
    EXPECT_EQ(findForward(cyrillic, "\xef\xf0\xe8", 1, {false, true}), std::string::npos);
    EXPECT_EQ(findForward(cyrillic, "\xef\xf0\xe8", 1, {false, false}), 4u);
}

} // namespace kavro::app
