// A set of line numbers kept as sorted runs, moved along when lines are inserted or deleted.
#pragma once

#include <optional>
#include <vector>

namespace kavro::document {

class LineRangeSet {
public:
    bool empty() const { return m_runs.empty(); }
    // Adds the lines first..last (inclusive).
    void add(int first, int last);
    // Lines were inserted before line `at`: the lines from there move down by count.
    void linesInserted(int at, int count);
    // Lines at..at+count-1 were deleted: they leave the set and the lines below move up.
    void linesDeleted(int at, int count);
    // Drops every line before `line`.
    void removeBefore(int line);
    // The smallest line of the set at or after `from`.
    std::optional<int> nextFrom(int from) const;
    bool contains(int line) const;
    void clear() { m_runs.clear(); }

private:
    struct Run {
        int first;
        int last;
    };
    // Sorted, disjoint and never touching: neighbouring runs are merged.
    std::vector<Run> m_runs;
};

} // namespace kavro::document
