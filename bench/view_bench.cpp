// Benchmarks of the editor control's painting: a full repaint of a 60-row, 160-column window and the
// repaint after one typed character, at the top and at the end of a 1,000,000-line document.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QWidget>
#include <memory>
#include <sstream>

#include "document/line_store.h"
#include "document/text_cursor.h"
#include "view/editor_view.h"
#include "z80/z80_keywords.h"
#include "z80_source.h"

using namespace kavro::document;
using namespace kavro::view;
using namespace kavro::z80;

namespace {

constexpr int kLines = 1'000'000;
constexpr int kRows = 60;
constexpr int kColumns = 160;

// One window with one control holding the highlighted document, built once for all benchmarks.
struct Screen {
    Screen()
    {
        memo = new EditorView(&form);
        applyZ80Profile(*memo->syntaxProfile(), keywords);
        std::istringstream source(generateZ80Source(kLines, 300));
        memo->lines()->load(source);
        form.resize(1600, 1200);
        form.show();
        // Size the text area to exactly kColumns columns and kRows rows of the default font.
        const Rect text = memo->areaRect(-1, RowArea::Text);
        const int width =
            text.left + kColumns * memo->charWidths()[' '] + memo->scroller().vertScrollBar()->width() + 1;
        const int height = kRows * memo->lineHeight() + memo->scroller().horzScrollBar()->height();
        memo->setGeometry(0, 0, width, height);
        memo->rowRepainter().onRowPainted = [this](int, int) { ++rowsPainted; };
    }

    // Scrolls so that the window starts at the line, with the caret a few rows further down.
    int showFrom(int topLine)
    {
        memo->scroller().scrollTo(TextPos{0, topLine});
        const int caretLine = memo->scroller().firstVisibleLine() + kRows / 3;
        memo->textCursor()->setCaretPos(TextPos{8, caretLine});
        return caretLine;
    }

    Z80Keywords keywords;
    QWidget form;
    EditorView* memo;
    long rowsPainted = 0;
};

// Built at the first use and freed before the application object goes.
std::unique_ptr<Screen> gScreen;

Screen& screen()
{
    if (!gScreen)
        gScreen = std::make_unique<Screen>();
    return *gScreen;
}

void fullRepaint(benchmark::State& state, int topLine)
{
    Screen& view = screen();
    view.showFrom(topLine);
    view.rowsPainted = 0;
    for (auto _ : state)
        view.memo->rowRepainter().repaintAll();
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(view.rowsPainted), benchmark::Counter::kAvgIterations);
}

// Types one character into a line on screen; the character is taken out again outside the timing, so
// every iteration edits the same line.
void typeOneCharacter(benchmark::State& state, int topLine)
{
    Screen& view = screen();
    const int line = view.showFrom(topLine);
    TextCursor* range = view.memo->textCursor();
    view.rowsPainted = 0;
    for (auto _ : state) {
        range->replaceSelection("x");
        state.PauseTiming();
        range->setCaretPos(TextPos{8, line});
        range->deleteForward();
        view.rowsPainted -= 1; // the repaint of taking it out again
        state.ResumeTiming();
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(view.rowsPainted), benchmark::Counter::kAvgIterations);
}

void BM_FullRepaintAtTop(benchmark::State& state) { fullRepaint(state, 0); }
void BM_FullRepaintAtEnd(benchmark::State& state) { fullRepaint(state, kLines); }
void BM_TypeOneCharacterAtTop(benchmark::State& state) { typeOneCharacter(state, 0); }
void BM_TypeOneCharacterAtEnd(benchmark::State& state) { typeOneCharacter(state, kLines); }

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
    gScreen.reset();
    return 0;
}
