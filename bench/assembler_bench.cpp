// Benchmark of the assembler: a generated 100,000-line program read, assembled and written, in lines per second;
// and the check as the user types of a 10,000-line program held by an unsaved page.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <time.h>

#include "assembler/assembler.h"
#include "toolchain/core/code_index.h"
#include "toolchain/core/source_check.h"

using namespace kavro::assembler;

namespace {

constexpr int kLines = 100'000;
constexpr int kRuns = 5;
constexpr int kCheckedLines = 10'000;
constexpr int kCheckRuns = 10;

// Routines of instructions, data, labels local and global, a macro and calls to the next routine (a forward
// reference); every few routines start again at the same address, so the program never outgrows 64K.
std::string generateProgram(int lineCount)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(lineCount) * 24);
    int lines = 0;
    auto line = [&](const std::string& s) {
        text += s;
        text += "\r\n";
        ++lines;
    };
    line("; generated program for the benchmark");
    line("SCREEN  equ #4000");
    line("addxy   macro x,y");
    line("        ld a,x");
    line("        add a,y");
    line("        endm");
    int r = 0;
    for (; lines < lineCount; ++r) {
        const std::string n = std::to_string(r);
        if (r % 100 == 0)
            line("        org #6000");
        line("routine" + n + ":");
        line("        ld hl,data" + n + " ; the routine's data");
        line("        ld de,SCREEN + " + std::to_string(r % 6144));
        line("        ld b,8");
        line(".loop   ld a,(hl)");
        line("        ld (de),a");
        line("        inc hl");
        line("        inc d");
        line("        djnz .loop");
        line("        ld a,(ix+5)");
        line("        and %00000111");
        line("        jr z,.skip");
        line("        addxy 5,b");
        line("        call routine" + std::to_string(r + 1));
        line(".skip   ret");
        line("data" + n + "  db #FF,#81,#81,#81,#81,#81,#81,#FF");
        line("        dw routine" + n + ", data" + n + ", $");
        line("        db \"text\",0");
    }
    line("routine" + std::to_string(r) + " ret");
    line("        end #6000");
    return text;
}

// The processor time of this process: on a shared machine it shows the work done, whatever else is running.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kavro-asm-bench";
    std::filesystem::create_directories(folder);
    const std::string source = (folder / "bench.asm").string();
    const std::string program = generateProgram(kLines);
    std::ofstream(source, std::ios::binary) << program;
    const auto lineCount = static_cast<double>(std::count(program.begin(), program.end(), '\n'));

    double best = 1e9;
    double bestProcessor = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const double processorStart = processSeconds();
        DiskFiles disk;
        Assembler assembler(disk);
        const Assembly result = assembler.run(source);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double processorSeconds = processSeconds() - processorStart;
        if (result.status != ExitStatus::Success) {
            std::printf("the benchmark program did not assemble:\n");
            for (std::size_t i = 0; i < result.lines.size() && i < 10; ++i)
                std::printf("%s\n", result.lines[i].c_str());
            return 1;
        }
        best = std::min(best, seconds);
        bestProcessor = std::min(bestProcessor, processorSeconds);
    }
    std::printf("assembler: %.0f source lines in %.1f ms (best of %d), %.0f lines/s, target 1000000; "
                "processor time %.1f ms, %.0f lines/s\n",
                lineCount, best * 1000, kRuns, lineCount / best, bestProcessor * 1000, lineCount / bestProcessor);

    // The page's text stands in for its file, which holds something else.
    const std::string page = (folder / "page.asm").string();
    std::ofstream(page, std::ios::binary) << "; saved long ago\r\n";
    const std::map<std::string, std::string> texts{{page, generateProgram(kCheckedLines)}};
    double bestCheck = 1e9;
    for (int run = 0; run < kCheckRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const kavro::toolchain::CheckResult result = kavro::toolchain::checkSource(page, texts);
        bestCheck =
            std::min(bestCheck, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!result.diagnostics.empty()) {
            std::printf("the checked program has errors: %s\n", result.diagnostics.front().message.c_str());
            return 1;
        }
    }
    std::printf("check as you type: %d lines in %.1f ms (best of %d), target 50 ms\n", kCheckedLines, bestCheck * 1000,
                kCheckRuns);

    // What the editor asks after a check: the names of the page and the T-states of all its lines, as
    // for a selection of the whole page, besides the check that collects them.
    double bestKnow = 1e9;
    std::size_t names = 0;
    int tStates = 0;
    for (int run = 0; run < kCheckRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const kavro::toolchain::CodeIndex index(
            std::make_shared<const kavro::toolchain::CheckResult>(kavro::toolchain::checkSource(page, texts)));
        names = index.definitionsIn(page).size();
        const std::optional<kavro::toolchain::LinesTiming> timing = index.timing(page, 1, kCheckedLines);
        tStates = timing ? timing->most : 0;
        bestKnow = std::min(bestKnow, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("symbols and T-states: %d lines (%zu names, %d T-states at most) in %.1f ms (best of %d), "
                "target 50 ms\n",
                kCheckedLines, names, tStates, bestKnow * 1000, kCheckRuns);
    std::filesystem::remove_all(folder);
    return 0;
}
