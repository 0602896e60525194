// A set of line numbers kept as sorted runs, moved along when lines are inserted or deleted.
#pragma once

#include <optional>
#include <vector>

class TLXLineRanges {
public:
    bool Empty() const { return FRuns.empty(); }
    // Adds the lines first..last (inclusive).
    void Add(int first, int last);
    // Lines were inserted before line `at`: the lines from there move down by count.
    void LinesInserted(int at, int count);
    // Lines at..at+count-1 were deleted: they leave the set and the lines below move up.
    void LinesDeleted(int at, int count);
    // Drops every line before `line`.
    void RemoveBefore(int line);
    // The smallest line of the set at or after `from`.
    std::optional<int> NextFrom(int from) const;
    bool Contains(int line) const;
    void Clear() { FRuns.clear(); }

private:
    struct TRun {
        int First;
        int Last;
    };
    // Sorted, disjoint and never touching: neighbouring runs are merged.
    std::vector<TRun> FRuns;
};
