// The sorted runs of line numbers that move with inserted and deleted lines.
#include <gtest/gtest.h>

#include <functional>

#include "editor/model/line_ranges.h"

namespace {

// The lines of the set below 30, listed.
std::vector<int> Listed(const TLXLineRanges& set)
{
    std::vector<int> out;
    for (int line = 0; line < 30; ++line)
        if (set.Contains(line))
            out.push_back(line);
    return out;
}

struct TRangesCase {
    const char* Name;
    std::function<void(TLXLineRanges&)> Change;
    std::vector<int> Expected;
};

TEST(LineRanges, ChangesTable)
{
    const std::vector<TRangesCase> cases = {
        {"runs that touch merge",
         [](TLXLineRanges& s) {
             s.Add(2, 3);
             s.Add(4, 4);
             s.Add(9, 9);
         },
         {2, 3, 4, 9}},
        {"a run covering others swallows them",
         [](TLXLineRanges& s) {
             s.Add(2, 2);
             s.Add(5, 5);
             s.Add(1, 6);
         },
         {1, 2, 3, 4, 5, 6}},
        {"insertion inside a run widens it",
         [](TLXLineRanges& s) {
             s.Add(2, 4);
             s.LinesInserted(3, 2);
         },
         {2, 3, 4, 5, 6}},
        {"insertion before a run moves it",
         [](TLXLineRanges& s) {
             s.Add(2, 3);
             // An insertion at a run's first line shifts the whole run down, from 2..3 to 3..4.
             s.LinesInserted(2, 1);
         },
         {3, 4}},
        {"deletion inside a run shortens it",
         [](TLXLineRanges& s) {
             s.Add(2, 6);
             s.LinesDeleted(3, 2);
         },
         {2, 3, 4}},
        {"deletion of a whole run drops it and joins its neighbours",
         [](TLXLineRanges& s) {
             s.Add(1, 2);
             s.Add(4, 4);
             s.Add(6, 7);
             s.LinesDeleted(3, 3);
         },
         {1, 2, 3, 4}},
        {"removing before a line cuts a run",
         [](TLXLineRanges& s) {
             s.Add(1, 2);
             s.Add(4, 8);
             // Lines below 6 are removed: run 1..2 goes and 4..8 is cut to 6..8.
             s.RemoveBefore(6);
         },
         {6, 7, 8}},
    };
    for (const TRangesCase& c : cases) {
        TLXLineRanges set;
        c.Change(set);
        EXPECT_EQ(Listed(set), c.Expected) << c.Name;
    }
}

TEST(LineRanges, NextFromFindsTheFirstLineAtOrAfter)
{
    TLXLineRanges set;
    set.Add(3, 5);
    set.Add(9, 9);
    EXPECT_EQ(set.NextFrom(0), 3);
    EXPECT_EQ(set.NextFrom(4), 4);
    EXPECT_EQ(set.NextFrom(6), 9);
    // Past the last run there is no line to find.
    EXPECT_EQ(set.NextFrom(10), std::nullopt);
}

} // namespace
