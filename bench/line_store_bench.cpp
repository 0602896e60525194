// Benchmarks of the document model: loading, saving, tokenizing and editing a 1,000,000-line source.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>

#include "document/document.h"
#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/syntax/syntax_profile.h"
#include "document/text_cursor.h"
#include "document/undo_stack.h"
#include "z80/z80_keywords.h"
#include "z80_source.h"

using namespace kavro::document;
using namespace kavro::z80;

namespace {

constexpr int kLines = 1'000'000;

// A model with no screen: every screen hook does nothing.
class BenchHost : public Document { };

// Bytes handed out by malloc, large mapped blocks included.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

const std::string& sourceFile()
{
    static const std::string kPath = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "kavro-bench-source.asm").string();
        std::ofstream(p, std::ios::binary) << generateZ80Source(kLines, 300);
        return p;
    }();
    return kPath;
}

std::size_t textBytes(const LineStore& lines)
{
    std::size_t n = 0;
    for (int i = 0; i < lines.lineCount(); ++i)
        n += lines.line(i).size();
    return n;
}

const Z80Keywords& keywords()
{
    static const Z80Keywords kKeywords;
    return kKeywords;
}

// Reports two speeds: the framework's, which counts only the timed load, and its own
// `MBps_with_settling`, which adds the settling. For both, the bytes are the file's size on disk,
// line ends included.
void BM_LoadFromFile(benchmark::State& state)
{
    const std::string& file = sourceFile();
    const auto bytes = std::filesystem::file_size(file);
    double tokenizing = 0;
    double loading = 0;
    for (auto _ : state) {
        auto host = std::make_unique<BenchHost>();
        applyZ80Profile(*host->syntaxProfile(), keywords());
        const auto begin = std::chrono::steady_clock::now();
        host->lines()->load(file);
        loading += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(host->lines()->lineCount());
        // Settling, freeing the host and `malloc_trim` all run with the framework's timing paused,
        // so only the load counts. Settling is still timed by hand, and each iteration starts with
        // the previous document's memory handed back.
        state.PauseTiming();
        // What the load leaves to idle time: settling the comment states of every line.
        const auto start = std::chrono::steady_clock::now();
        host->lines()->settleAllStates();
        tokenizing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        host.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    // `kAvgIterations` divides the summed settling seconds by the iteration count, giving seconds
    // per iteration.
    state.counters["tokenizing_s"] = benchmark::Counter(tokenizing, benchmark::Counter::kAvgIterations);
    // Total bytes over load plus settling time. For example, 3 iterations of a 40 MB file, with
    // 1.2 s loading and 0.6 s settling, give 120e6 / 1.8 / 1e6, about 66.7 MB/s.
    state.counters["MBps_with_settling"] =
        static_cast<double>(state.iterations() * bytes) / (loading + tokenizing) / 1e6;
}

// A full tokenizing pass over the loaded document with the Z80 word handler.
void BM_TokenizeAll(benchmark::State& state)
{
    BenchHost host;
    applyZ80Profile(*host.syntaxProfile(), keywords());
    host.lines()->load(sourceFile());
    const std::size_t text = textBytes(*host.lines());
    for (auto _ : state) {
        state.PauseTiming();
        {
            const Transaction bracket(host);
            host.addPending(Pending::RetokenizeAll);
        }
        state.ResumeTiming();
        host.lines()->settleAllStates();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text));
}

void BM_SaveToFile(benchmark::State& state)
{
    BenchHost host;
    host.lines()->load(sourceFile());
    const std::string out = sourceFile() + ".saved";
    // Every iteration writes the whole document over the same file.
    for (auto _ : state)
        host.lines()->save(out);
    // Uses the size of the file as written, which is then removed; the generated source is kept
    // for the other benchmarks.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(out)));
    std::filesystem::remove(out);
}

// Memory of the document beyond its text, and the tokens a line would have if they were kept.
void BM_MemoryPerLine(benchmark::State& state)
{
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = heapInUse();
        auto host = std::make_unique<BenchHost>();
        applyZ80Profile(*host->syntaxProfile(), keywords());
        host->lines()->load(sourceFile());
        const std::size_t loaded = heapInUse();
        const LineStore& lines = *host->lines();
        std::size_t tokens = 0;
        // Asks every line for its tokens, then takes a heap reading, so `bare` minus `loaded` is
        // what producing the tokens leaves allocated.
        for (int i = 0; i < lines.lineCount(); ++i)
            tokens += static_cast<std::size_t>(lines.tokens(i).count());
        const std::size_t bare = heapInUse();
        const double n = lines.lineCount();
        const double text = static_cast<double>(textBytes(lines));
        state.counters["lines"] = n;
        // Heap growth from the load minus the text's own bytes, per line. For example, 90 MB of
        // growth for 1,000,000 lines holding 30 MB of text gives 60 bytes per line.
        state.counters["bytes_per_line_beyond_text"] = (static_cast<double>(loaded - before) - text) / n;
        state.counters["bytes_per_line_after_settling"] = (static_cast<double>(bare - before) - text) / n;
        state.counters["tokens_per_line"] = static_cast<double>(tokens) / n;
    }
}

// Editing at line 500,000 of a 1,000,000-line document with a few thousand sections.
class EditFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        // `host` and `paste` are static, so the 1,000,000-line document is loaded once and shared
        // by every fixture benchmark. Each benchmark undoes its edit so the next one sees the same
        // text.
        if (host)
            return;
        host = std::make_unique<BenchHost>();
        applyZ80Profile(*host->syntaxProfile(), keywords());
        host->lines()->load(sourceFile());
        paste = generateZ80Lines(10'000, 99);
    }
    TextCursor& range() { return *host->cursor(); }
    void place(int x, int y)
    {
        // Clears any earlier selection, so the following `replaceSelection` or `deleteForward`
        // acts at the caret alone.
        range().resetSelection();
        range().setCaretPos({x, y});
    }
    static inline std::unique_ptr<BenchHost> host;
    static inline std::string paste;
};

constexpr int kLine = 500'000;

BENCHMARK_DEFINE_F(EditFixture, TypeCharacter)(benchmark::State& state)
{
    for (auto _ : state) {
        // Only the edit is timed. Placing the caret and the undo that restores the text are
        // paused.
        state.PauseTiming();
        place(8, kLine);
        state.ResumeTiming();
        range().replaceSelection("x");
        state.PauseTiming();
        host->undoStack()->undo();
        state.ResumeTiming();
    }
}

BENCHMARK_DEFINE_F(EditFixture, Enter)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        place(8, kLine);
        state.ResumeTiming();
        range().replaceSelection("\r\n");
        state.PauseTiming();
        host->undoStack()->undo();
        state.ResumeTiming();
    }
}

BENCHMARK_DEFINE_F(EditFixture, JoinLines)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        place(static_cast<int>(host->lines()->line(kLine).size()), kLine);
        state.ResumeTiming();
        range().deleteForward();
        state.PauseTiming();
        host->undoStack()->undo();
        state.ResumeTiming();
    }
}

BENCHMARK_DEFINE_F(EditFixture, UndoTypedCharacter)(benchmark::State& state)
{
    for (auto _ : state) {
        // The roles are reversed here: typing the character is set-up, and only its undo is timed.
        state.PauseTiming();
        place(8, kLine);
        range().replaceSelection("x");
        state.ResumeTiming();
        host->undoStack()->undo();
    }
}

BENCHMARK_DEFINE_F(EditFixture, Paste10000Lines)(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        place(0, kLine);
        state.ResumeTiming();
        range().replaceSelection(paste);
        state.PauseTiming();
        host->undoStack()->undo();
        state.ResumeTiming();
    }
}

} // namespace

// Fixed iteration counts keep each run short. Each of these benchmarks handles the whole
// 1,000,000-line file per iteration.
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TokenizeAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MemoryPerLine)->Iterations(1);
BENCHMARK_REGISTER_F(EditFixture, TypeCharacter)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_REGISTER_F(EditFixture, Enter)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_REGISTER_F(EditFixture, JoinLines)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_REGISTER_F(EditFixture, UndoTypedCharacter)->Unit(benchmark::kMicrosecond)->Iterations(200);
// Twenty iterations and milliseconds for the paste, which is far heavier than a single keystroke.
BENCHMARK_REGISTER_F(EditFixture, Paste10000Lines)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
