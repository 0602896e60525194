// Benchmarks of section upkeep: structural edits in a 1,000,000-line document with 100,000 sections.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "z80_source.h"

namespace {

// A model with no screen: every screen hook does nothing.
class TBenchHost : public TLXSynMemoModel { };

// A section every 20 lines, each with a collapsed one nested inside: 50,000 of each.
class TSectionsFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        if (Host)
            return;
        Host = std::make_unique<TBenchHost>();
        std::istringstream in(GenerateZ80Source(1'000'000, 20));
        Host->Lines()->LoadFromStream(in);
    }
    TLXSynMemoRange& Range() { return *Host->Range(); }
    void Place(int x, int y)
    {
        Range().ResetSelection();
        Range().SetCaretPos({x, y});
    }
    static inline std::unique_ptr<TBenchHost> Host;
};

constexpr int kLine = 500'003;

// A line break in the middle of the document and its undo: the undo item holds the tree, so the edit
// makes a new version of it, and the undo makes the held one live again and lays the rows out afresh.
BENCHMARK_DEFINE_F(TSectionsFixture, EnterAndUndo)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Place(8, kLine);
        state.ResumeTiming();
        Range().ReplaceSelection("\r\n");
        Range().Undo();
    }
}

// Joining two lines inside a section and its undo.
BENCHMARK_DEFINE_F(TSectionsFixture, JoinAndUndo)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Place(static_cast<int>(Host->Lines()->Get(kLine).size()), kLine);
        state.ResumeTiming();
        Range().DeleteForward();
        Range().Undo();
    }
}

// The tree copy and its release alone.
BENCHMARK_DEFINE_F(TSectionsFixture, CloneAndRelease)(benchmark::State& state)
{
    for (auto _ : state) {
        TLXSMSectionClone* copy = Host->Sections()->Root()->Clone();
        copy->AddRef();
        TLXSMSectionClone::Release(copy);
    }
}

BENCHMARK_DEFINE_F(TSectionsFixture, CloneOnly)(benchmark::State& state)
{
    for (auto _ : state) {
        TLXSMSectionClone* copy = Host->Sections()->Root()->Clone();
        state.PauseTiming();
        copy->AddRef();
        TLXSMSectionClone::Release(copy);
        state.ResumeTiming();
    }
}

BENCHMARK_DEFINE_F(TSectionsFixture, ReleaseOnly)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TLXSMSectionClone* copy = Host->Sections()->Root()->Clone();
        copy->AddRef();
        state.ResumeTiming();
        TLXSMSectionClone::Release(copy);
    }
}

// With --benchmark_repetitions, the fastest run says more than the mean on a machine shared with others.
void Setup(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMicrosecond)->Iterations(200)->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
}

} // namespace

BENCHMARK_REGISTER_F(TSectionsFixture, EnterAndUndo)->Apply(Setup);
BENCHMARK_REGISTER_F(TSectionsFixture, JoinAndUndo)->Apply(Setup);
BENCHMARK_REGISTER_F(TSectionsFixture, CloneAndRelease)->Apply(Setup);
BENCHMARK_REGISTER_F(TSectionsFixture, CloneOnly)->Apply(Setup);
BENCHMARK_REGISTER_F(TSectionsFixture, ReleaseOnly)->Apply(Setup);

BENCHMARK_MAIN();
