// Sorted runs of line numbers.
#include "document/line_range_set.h"

#include <algorithm>

namespace kavro::document {

void LineRangeSet::add(int first, int last)
{
    if (first > last)
        return;
    // The runs that touch or overlap first..last are merged into one.
    auto from = std::lower_bound(m_runs.begin(), m_runs.end(), first,
                                 [](const Run& run, int line) { return run.last + 1 < line; });
    auto to = from;
    while (to != m_runs.end() && to->first <= last + 1) {
        first = std::min(first, to->first);
        last = std::max(last, to->last);
        ++to;
    }
    // Erase returns the gap the merged runs left, so inserting there keeps the runs sorted.
    from = m_runs.erase(from, to);
    m_runs.insert(from, Run{first, last});
}

void LineRangeSet::linesInserted(int at, int count)
{
    for (Run& run : m_runs) {
        if (run.first >= at)
            run.first += count;
        // A run that starts before `at` and reaches it only has its end moved, so it grows over
        // the new lines: 2..5 with 3 lines inserted at 4 becomes 2..8.
        if (run.last >= at)
            run.last += count;
    }
}

void LineRangeSet::linesDeleted(int at, int count)
{
    const int end = at + count;
    std::vector<Run> runs;
    runs.reserve(m_runs.size());
    for (const Run& run : m_runs) {
        const int first = run.first < at ? run.first : (run.first >= end ? run.first - count : at);
        // A start inside the deleted block becomes at and an end inside it becomes at - 1.
        // Deleting 4..6 turns 5..7 into 4..4 and turns 4..6 into 4..3, which is dropped.
        const int last = run.last < at ? run.last : (run.last >= end ? run.last - count : at - 1);
        if (first > last)
            continue;
        // Closing the gap can make runs touch, so they are merged here: 1..3 and 7..9 with 4..6
        // deleted give 1..6.
        if (!runs.empty() && runs.back().last + 1 >= first)
            runs.back().last = std::max(runs.back().last, last);
        else
            runs.push_back(Run{first, last});
    }
    m_runs.swap(runs);
}

void LineRangeSet::removeBefore(int line)
{
    auto keep = m_runs.begin();
    while (keep != m_runs.end() && keep->last < line)
        ++keep;
    m_runs.erase(m_runs.begin(), keep);
    // Only the first kept run can start before `line`; it is cut to begin there.
    if (!m_runs.empty() && m_runs.front().first < line)
        m_runs.front().first = line;
}

std::optional<int> LineRangeSet::nextFrom(int from) const
{
    auto run =
        std::lower_bound(m_runs.begin(), m_runs.end(), from, [](const Run& r, int line) { return r.last < line; });
    if (run == m_runs.end())
        return std::nullopt;
    return std::max(run->first, from);
}

bool LineRangeSet::contains(int line) const
{
    const std::optional<int> next = nextFrom(line);
    return next && *next == line;
}

} // namespace kavro::document
