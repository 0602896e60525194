// Sorted runs of line numbers.
#include "editor/model/line_ranges.h"

#include <algorithm>

// lower_bound finds the first run that ends at or after first-1. With runs 2..4 and 8..9, Add(5,
// 7) touches both and leaves the single run 2..9. A reversed range adds nothing.
void TLXLineRanges::Add(int first, int last)
{
    if (first > last)
        return;
    // The runs that touch or overlap first..last are merged into one.
    auto from = std::lower_bound(FRuns.begin(), FRuns.end(), first,
                                 [](const TRun& run, int line) { return run.Last + 1 < line; });
    auto to = from;
    while (to != FRuns.end() && to->First <= last + 1) {
        first = std::min(first, to->First);
        last = std::max(last, to->Last);
        ++to;
    }
    from = FRuns.erase(from, to);
    FRuns.insert(from, TRun{first, last});
}

// A run that straddles at grows with the inserted lines: 3..6 with 2 lines inserted at 5 becomes
// 3..8. A run that starts at at moves down as a whole.
void TLXLineRanges::LinesInserted(int at, int count)
{
    for (TRun& run : FRuns) {
        if (run.First >= at)
            run.First += count;
        if (run.Last >= at)
            run.Last += count;
    }
}

void TLXLineRanges::LinesDeleted(int at, int count)
{
    const int end = at + count;
    std::vector<TRun> runs;
    runs.reserve(FRuns.size());
    for (const TRun& run : FRuns) {
        const int first = run.First < at ? run.First : (run.First >= end ? run.First - count : at);
        const int last = run.Last < at ? run.Last : (run.Last >= end ? run.Last - count : at - 1);
        if (first > last)
            continue;
        if (!runs.empty() && runs.back().Last + 1 >= first)
            runs.back().Last = std::max(runs.back().Last, last);
        else
            runs.push_back(TRun{first, last});
    }
    FRuns.swap(runs);
}

void TLXLineRanges::RemoveBefore(int line)
{
    auto keep = FRuns.begin();
    while (keep != FRuns.end() && keep->Last < line)
        ++keep;
    FRuns.erase(FRuns.begin(), keep);
    if (!FRuns.empty() && FRuns.front().First < line)
        FRuns.front().First = line;
}

// Finds the first run that ends at or after from. With the run 3..5, from 1 gives 3, from 4 gives
// 4, and from 6 gives nothing.
std::optional<int> TLXLineRanges::NextFrom(int from) const
{
    auto run =
        std::lower_bound(FRuns.begin(), FRuns.end(), from, [](const TRun& r, int line) { return r.Last < line; });
    if (run == FRuns.end())
        return std::nullopt;
    return std::max(run->First, from);
}

bool TLXLineRanges::Contains(int line) const
{
    const std::optional<int> next = NextFrom(line);
    return next && *next == line;
}
