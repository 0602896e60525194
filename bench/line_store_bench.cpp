// Benchmarks of the document model: loading, saving, tokenizing and editing a 1,000,000-line source.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>

#include "app/z80_keywords.h"
#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/model/syntax_attributes.h"
#include "z80_source.h"

namespace {

constexpr int kLines = 1'000'000;

// A model with no screen: every screen hook does nothing.
class TBenchHost : public TLXSynMemoModel { };

// Bytes handed out by malloc, large mapped blocks included.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

const std::string& SourceFile()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "kavro-bench-source.asm").string();
        std::ofstream(p, std::ios::binary) << GenerateZ80Source(kLines, 300);
        return p;
    }();
    return path;
}

std::size_t TextBytes(const TLXSynMemoStrings& lines)
{
    std::size_t n = 0;
    for (int i = 0; i < lines.Count(); ++i)
        n += lines.Get(i).size();
    return n;
}

const TZ80Keywords& Keywords()
{
    static const TZ80Keywords keywords;
    return keywords;
}

void BM_LoadFromFile(benchmark::State& state)
{
    const std::string& file = SourceFile();
    const auto bytes = std::filesystem::file_size(file);
    double tokenizing = 0;
    double loading = 0;
    for (auto _ : state) {
        auto host = std::make_unique<TBenchHost>();
        ApplyZ80Profile(*host->SyntaxAttributes(), Keywords());
        const auto begin = std::chrono::steady_clock::now();
        host->Lines()->LoadFromFile(file);
        loading += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(host->Lines()->Count());
        state.PauseTiming();
        // What the load leaves to idle time: settling the comment states of every line.
        const auto start = std::chrono::steady_clock::now();
        host->Lines()->SettleAllStates();
        tokenizing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        host.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["tokenizing_s"] = benchmark::Counter(tokenizing, benchmark::Counter::kAvgIterations);
    state.counters["MBps_with_settling"] =
        static_cast<double>(state.iterations() * bytes) / (loading + tokenizing) / 1e6;
}

// A full tokenizing pass over the loaded document with the Z80 word handler.
void BM_TokenizeAll(benchmark::State& state)
{
    TBenchHost host;
    ApplyZ80Profile(*host.SyntaxAttributes(), Keywords());
    host.Lines()->LoadFromFile(SourceFile());
    const std::size_t text = TextBytes(*host.Lines());
    for (auto _ : state) {
        state.PauseTiming();
        {
            const TLXUpdateBracket bracket(host.Lines());
            host.Lines()->RetokenizeAll();
        }
        state.ResumeTiming();
        host.Lines()->SettleAllStates();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text));
}

void BM_SaveToFile(benchmark::State& state)
{
    TBenchHost host;
    host.Lines()->LoadFromFile(SourceFile());
    const std::string out = SourceFile() + ".saved";
    for (auto _ : state)
        host.Lines()->SaveToFile(out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(out)));
    std::filesystem::remove(out);
}

// Memory of the document beyond its text, and the tokens a line would have if they were kept.
void BM_MemoryPerLine(benchmark::State& state)
{
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = HeapInUse();
        auto host = std::make_unique<TBenchHost>();
        ApplyZ80Profile(*host->SyntaxAttributes(), Keywords());
        host->Lines()->LoadFromFile(SourceFile());
        const std::size_t loaded = HeapInUse();
        const TLXSynMemoStrings& lines = *host->Lines();
        std::size_t tokens = 0;
        for (int i = 0; i < lines.Count(); ++i)
            tokens += static_cast<std::size_t>(lines.LineInfo(i).Count());
        const std::size_t bare = HeapInUse();
        const double n = lines.Count();
        const double text = static_cast<double>(TextBytes(lines));
        state.counters["lines"] = n;
        state.counters["bytes_per_line_beyond_text"] = (static_cast<double>(loaded - before) - text) / n;
        state.counters["bytes_per_line_after_settling"] = (static_cast<double>(bare - before) - text) / n;
        state.counters["tokens_per_line"] = static_cast<double>(tokens) / n;
    }
}

// Editing at line 500,000 of a 1,000,000-line document with a few thousand sections.
class TEditFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        if (Host)
            return;
        Host = std::make_unique<TBenchHost>();
        ApplyZ80Profile(*Host->SyntaxAttributes(), Keywords());
        Host->Lines()->LoadFromFile(SourceFile());
        Paste = GenerateZ80Lines(10'000, 99);
    }
    TLXSynMemoRange& Range() { return *Host->Range(); }
    void Place(int x, int y)
    {
        Range().ResetSelection();
        Range().SetCaretPos({x, y});
    }
    static inline std::unique_ptr<TBenchHost> Host;
    static inline std::string Paste;
};

constexpr int kLine = 500'000;

BENCHMARK_DEFINE_F(TEditFixture, TypeCharacter)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Place(8, kLine);
        state.ResumeTiming();
        Range().ReplaceSelection("x");
        state.PauseTiming();
        Range().Undo();
        state.ResumeTiming();
    }
}

BENCHMARK_DEFINE_F(TEditFixture, Enter)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Place(8, kLine);
        state.ResumeTiming();
        Range().ReplaceSelection("\r\n");
        state.PauseTiming();
        Range().Undo();
        state.ResumeTiming();
    }
}

BENCHMARK_DEFINE_F(TEditFixture, JoinLines)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Place(static_cast<int>(Host->Lines()->Get(kLine).size()), kLine);
        state.ResumeTiming();
        Range().DeleteForward();
        state.PauseTiming();
        Range().Undo();
        state.ResumeTiming();
    }
}

BENCHMARK_DEFINE_F(TEditFixture, UndoTypedCharacter)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Place(8, kLine);
        Range().ReplaceSelection("x");
        state.ResumeTiming();
        Range().Undo();
    }
}

BENCHMARK_DEFINE_F(TEditFixture, Paste10000Lines)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Place(0, kLine);
        state.ResumeTiming();
        Range().ReplaceSelection(Paste);
        state.PauseTiming();
        Range().Undo();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TokenizeAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MemoryPerLine)->Iterations(1);
BENCHMARK_REGISTER_F(TEditFixture, TypeCharacter)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_REGISTER_F(TEditFixture, Enter)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_REGISTER_F(TEditFixture, JoinLines)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_REGISTER_F(TEditFixture, UndoTypedCharacter)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_REGISTER_F(TEditFixture, Paste10000Lines)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
