// Tests of the find command's search.
#include <gtest/gtest.h>

#include "app/text_search.h"

TEST(TextSearch, OverlappingMatchesThenNotFoundThenFromTheTop)
{
    TTextSearch search;
    search.Start();
    const std::string text = "ababab\r\n";
    std::vector<int> found;
    for (int i = 0; i < 5; ++i)
        found.push_back(search.FindNext(text, "ab"));
    // FindNext returns 1-based positions: matches at 1, 3 and 5, then 0 once nothing is left, and
    // the call after that starts over from the top.
    EXPECT_EQ(found, (std::vector<int>{1, 3, 5, 0, 1}));
}

TEST(TextSearch, LineBreaksCountTwoAndCaseCounts)
{
    TTextSearch search;
    search.Start();
    // The \r\n after "hello" counts as two characters, which puts 'w' at 8.
    EXPECT_EQ(search.FindNext("hello\r\nworld\r\n", "wor"), 8);
    search.Start();
    search.FindOffset = 0;
    EXPECT_EQ(search.FindNext("hello\r\nworld\r\n", "WOR"), 0);
    EXPECT_EQ(search.FindNext("abc", ""), 0);
}
