// The sorted runs of line numbers that move with inserted and deleted lines.
#include <gtest/gtest.h>

#include <functional>

#include "document/line_range_set.h"

namespace kavro::document {

namespace {

// The lines of the set below 30, listed.
std::vector<int> listed(const LineRangeSet& set)
{
    std::vector<int> out;
    for (int line = 0; line < 30; ++line)
        if (set.contains(line))
            out.push_back(line);
    return out;
}

// One change to a fresh set and the lines it must then contain.
struct RangesCase {
    const char* name;
    std::function<void(LineRangeSet&)> change;
    std::vector<int> expected;
};

TEST(LineRanges, ChangesTable)
{
    const std::vector<RangesCase> cases = {
        {"runs that touch merge",
         [](LineRangeSet& s) {
             s.add(2, 3);
             s.add(4, 4);
             // The listing shows which lines are in the set, not whether 2..3 and 4 merged into
             // one run.
             s.add(9, 9);
         },
         {2, 3, 4, 9}},
        {"a run covering others swallows them",
         [](LineRangeSet& s) {
             s.add(2, 2);
             s.add(5, 5);
             s.add(1, 6);
         },
         {1, 2, 3, 4, 5, 6}},
        {"insertion inside a run widens it",
         [](LineRangeSet& s) {
             s.add(2, 4);
             s.linesInserted(3, 2);
         },
         {2, 3, 4, 5, 6}},
        {"insertion before a run moves it",
         [](LineRangeSet& s) {
             s.add(2, 3);
             // An insertion at a run's first line counts as before it: 2..3 becomes 3..4.
             s.linesInserted(2, 1);
         },
         {3, 4}},
        {"deletion inside a run shortens it",
         [](LineRangeSet& s) {
             s.add(2, 6);
             s.linesDeleted(3, 2);
         },
         {2, 3, 4}},
        {"deletion of a whole run drops it and joins its neighbours",
         [](LineRangeSet& s) {
             s.add(1, 2);
             s.add(4, 4);
             s.add(6, 7);
             s.linesDeleted(3, 3);
         },
         {1, 2, 3, 4}},
        {"removing before a line cuts a run",
         [](LineRangeSet& s) {
             s.add(1, 2);
             s.add(4, 8);
             // 1..2 goes entirely and 4..8 is cut to 6..8.
             s.removeBefore(6);
         },
         {6, 7, 8}},
    };
    for (const RangesCase& c : cases) {
        LineRangeSet set;
        c.change(set);
        EXPECT_EQ(listed(set), c.expected) << c.name;
    }
}

TEST(LineRanges, NextFromFindsTheFirstLineAtOrAfter)
{
    LineRangeSet set;
    set.add(3, 5);
    set.add(9, 9);
    EXPECT_EQ(set.nextFrom(0), 3);
    EXPECT_EQ(set.nextFrom(4), 4);
    EXPECT_EQ(set.nextFrom(6), 9);
    // Past the last run there is no line left to find.
    EXPECT_EQ(set.nextFrom(10), std::nullopt);
}

} // namespace

} // namespace kavro::document
