// Tests of the find command's search.
#include <gtest/gtest.h>

#include "app/core/text_search.h"

namespace kavro::app {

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
    EXPECT_EQ(search.findNext("hello\r\nworld\r\n", "wor"), 8);
    search.start();
    search.findOffset = 0;
    EXPECT_EQ(search.findNext("hello\r\nworld\r\n", "WOR"), 0);
    EXPECT_EQ(search.findNext("abc", ""), 0);
}

} // namespace kavro::app
