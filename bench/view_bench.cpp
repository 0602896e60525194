// Benchmarks of the editor control's painting: a full repaint of a 60-row, 160-column window and the
// repaint after one typed character, at the top and at the end of a 1,000,000-line document.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QWidget>
#include <memory>
#include <sstream>

#include "app/z80_keywords.h"
#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/view/didari_revo.h"
#include "z80_source.h"

namespace {

constexpr int kLines = 1'000'000;
constexpr int kRows = 60;
constexpr int kColumns = 160;

// One window with one control holding the highlighted document, built once for all benchmarks.
struct TScreen {
    TScreen()
    {
        Memo = new TRIDidariRevo(&Form);
        ApplyZ80Profile(*Memo->SyntaxAttributes(), Keywords);
        std::istringstream source(GenerateZ80Source(kLines, 300));
        Memo->Lines()->LoadFromStream(source);
        Form.resize(1600, 1200);
        Form.show();
        // Size the text area to exactly kColumns columns and kRows rows of the default font.
        const TRect text = Memo->GetAreaRect(-1, TLXArea::Text);
        const int width = text.Left + kColumns * Memo->CharWidths()[' '] + Memo->VertScrollBar()->width() + 1;
        const int height = kRows * Memo->LineHeight() + Memo->HorzScrollBar()->height();
        Memo->setGeometry(0, 0, width, height);
        Memo->OnRowPainted = [this](int, int) { ++RowsPainted; };
    }

    // Scrolls so that the window starts at the line, with the caret a few rows further down.
    int ShowFrom(int topLine)
    {
        Memo->SetTopLeft(TPoint{0, topLine});
        const int caretLine = Memo->TopLine() + kRows / 3;
        Memo->Range()->SetCaretPos(TPoint{8, caretLine});
        return caretLine;
    }

    TZ80Keywords Keywords;
    QWidget Form;
    TRIDidariRevo* Memo;
    long RowsPainted = 0;
};

// Built at the first use and freed before the application object goes.
std::unique_ptr<TScreen> GScreen;

TScreen& Screen()
{
    if (!GScreen)
        GScreen = std::make_unique<TScreen>();
    return *GScreen;
}

void FullRepaint(benchmark::State& state, int topLine)
{
    TScreen& screen = Screen();
    screen.ShowFrom(topLine);
    screen.RowsPainted = 0;
    for (auto _ : state)
        screen.Memo->Paint();
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(screen.RowsPainted), benchmark::Counter::kAvgIterations);
}

// Types one character into a line on screen; the character is taken out again outside the timing, so
// every iteration edits the same line.
void TypeOneCharacter(benchmark::State& state, int topLine)
{
    TScreen& screen = Screen();
    const int line = screen.ShowFrom(topLine);
    TLXSynMemoRange* range = screen.Memo->Range();
    screen.RowsPainted = 0;
    for (auto _ : state) {
        range->ReplaceSelection("x");
        state.PauseTiming();
        range->SetCaretPos(TPoint{8, line});
        range->DeleteForward();
        screen.RowsPainted -= 1; // the repaint of taking it out again
        state.ResumeTiming();
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(screen.RowsPainted), benchmark::Counter::kAvgIterations);
}

void BM_FullRepaintAtTop(benchmark::State& state) { FullRepaint(state, 0); }
void BM_FullRepaintAtEnd(benchmark::State& state) { FullRepaint(state, kLines); }
void BM_TypeOneCharacterAtTop(benchmark::State& state) { TypeOneCharacter(state, 0); }
void BM_TypeOneCharacterAtEnd(benchmark::State& state) { TypeOneCharacter(state, kLines); }

BENCHMARK(BM_FullRepaintAtTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintAtEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeOneCharacterAtTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeOneCharacterAtEnd)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Painting needs a widget system but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GScreen.reset();
    return 0;
}
