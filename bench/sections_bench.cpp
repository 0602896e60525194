// Benchmarks of section upkeep: structural edits in a 1,000,000-line document with 100,000 sections.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "document/document.h"
#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"
#include "document/undo_stack.h"
#include "z80_source.h"

using namespace kavro::document;

namespace {

// A model with no screen: every screen hook does nothing.
class BenchHost : public Document { };

// A section every 20 lines, each with a collapsed one nested inside: 50,000 of each.
class SectionsFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        if (host)
            return;
        host = std::make_unique<BenchHost>();
        std::istringstream in(generateZ80Source(1'000'000, 20));
        host->lines()->load(in);
    }
    TextCursor& range() { return *host->cursor(); }
    void place(int x, int y)
    {
        range().resetSelection();
        range().setCaretPos({x, y});
    }
    static inline std::unique_ptr<BenchHost> host;
};

constexpr int kLine = 500'003;

// A line break in the middle of the document and its undo: the undo item holds the tree, so the edit
// makes a new version of it, and the undo makes the held one live again and lays the rows out afresh.
BENCHMARK_DEFINE_F(SectionsFixture, EnterAndUndo)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        place(8, kLine);
        state.ResumeTiming();
        range().replaceSelection("\r\n");
        host->undoStack()->undo();
    }
}

// Joining two lines inside a section and its undo.
BENCHMARK_DEFINE_F(SectionsFixture, JoinAndUndo)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        place(static_cast<int>(host->lines()->line(kLine).size()), kLine);
        state.ResumeTiming();
        range().deleteForward();
        host->undoStack()->undo();
    }
}

// The tree copy and its release alone.
BENCHMARK_DEFINE_F(SectionsFixture, CloneAndRelease)(benchmark::State& state)
{
    for (auto _ : state) {
        SectionRoot* copy = host->sections()->root()->clone();
        copy->addRef();
        SectionRoot::release(copy);
    }
}

BENCHMARK_DEFINE_F(SectionsFixture, CloneOnly)(benchmark::State& state)
{
    for (auto _ : state) {
        SectionRoot* copy = host->sections()->root()->clone();
        state.PauseTiming();
        copy->addRef();
        SectionRoot::release(copy);
        state.ResumeTiming();
    }
}

BENCHMARK_DEFINE_F(SectionsFixture, ReleaseOnly)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        SectionRoot* copy = host->sections()->root()->clone();
        copy->addRef();
        state.ResumeTiming();
        SectionRoot::release(copy);
    }
}

// With --benchmark_repetitions, the fastest run says more than the mean on a machine shared with others.
void setup(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMicrosecond)->Iterations(200)->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
}

} // namespace

BENCHMARK_REGISTER_F(SectionsFixture, EnterAndUndo)->Apply(setup);
BENCHMARK_REGISTER_F(SectionsFixture, JoinAndUndo)->Apply(setup);
BENCHMARK_REGISTER_F(SectionsFixture, CloneAndRelease)->Apply(setup);
BENCHMARK_REGISTER_F(SectionsFixture, CloneOnly)->Apply(setup);
BENCHMARK_REGISTER_F(SectionsFixture, ReleaseOnly)->Apply(setup);

BENCHMARK_MAIN();
