// What Run starts: the summary line of a build, and the file chosen from it and from the files beside
// the document.
#include <gtest/gtest.h>

#include "toolchain/core/build_fixture.h"
#include "toolchain/core/run_plan.h"

namespace kavro::toolchain {

namespace fs = std::filesystem;

namespace {

// A summary starts the line with "kavroplus: N errors, M warnings; " (singular or plural) followed
// by "wrote" and a comma-separated list, or by "nothing written". Rejected lines include a
// diagnostic that quotes a summary, "wrote" with an empty list, a negative count, a kavroplus
// error without counts, and the empty line. A trailing \r is dropped.
TEST(BuildSummary, ReadsTheAssemblersLastLine)
{
    const struct {
        const char* line;
        bool summary;
        int errors;
        int warnings;
        std::vector<std::string> written;
    } cases[] = {
        {"kavroplus: 0 errors, 0 warnings; wrote prog.sna", true, 0, 0, {"prog.sna"}},
        {"kavroplus: 0 errors, 1 warning; wrote out/a.bin, prog.tap, b.trd\r",
         true,
         0,
         1,
         {"out/a.bin", "prog.tap", "b.trd"}},
        {"kavroplus: 1 error, 0 warnings; nothing written", true, 1, 0, {}},
        {"kavroplus: 12 errors, 3 warnings; nothing written", true, 12, 3, {}},
        {"kavroplus: error: cannot read 'x.asm'", false, 0, 0, {}},
        {"prog.asm(3): error: kavroplus: 0 errors, 0 warnings; wrote x", false, 0, 0, {}},
        {"kavroplus: 0 errors, 0 warnings; wrote ", false, 0, 0, {}},
        {"kavroplus: -1 errors, 0 warnings; nothing written", false, 0, 0, {}},
        {"", false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        const std::optional<BuildSummary> summary = parseSummary(c.line);
        ASSERT_EQ(summary.has_value(), c.summary) << c.line;
        if (!summary)
            continue;
        EXPECT_EQ(summary->errors, c.errors) << c.line;
        EXPECT_EQ(summary->warnings, c.warnings) << c.line;
        EXPECT_EQ(summary->written, c.written) << c.line;
    }
}

TEST(BuildSummary, IsFoundWhereverTheChunksSplitTheOutput)
{
    const std::string output = "KAVRO\r\nprog.asm(2): warning: x\nkavroplus: 0 errors, 1 warning; wrote a.sna, b.tap\n";
    // The output is fed in pieces of every size from 1 byte to the whole text, so the summary is
    // cut at every possible place, even inside the CRLF. It must still be found, and the last
    // result returned wins.
    for (std::size_t size = 1; size <= output.size(); ++size) {
        SummaryWatcher watcher;
        std::optional<BuildSummary> found;
        for (std::size_t at = 0; at < output.size(); at += size) {
            if (std::optional<BuildSummary> s = watcher.add(std::string_view(output).substr(at, size)))
                found = s;
        }
        ASSERT_TRUE(found) << size;
        EXPECT_EQ(found->written, (std::vector<std::string>{"a.sna", "b.tap"})) << size;
    }
}

// Each case sets up the files beside prog.asm, then asks planRun for the file to run, the folder
// it starts in and the note. Without a summary, the expected snapshot runs if present, otherwise a
// tape when tapes are allowed. With a summary, what the build wrote decides. A written snapshot
// runs even under another name or in a subfolder, which becomes the start folder, and a matching
// extension may differ in case, as with .z80 and prog.Z80. A tape runs with a note, and raw bytes
// run nothing even beside an old snapshot. After errors, an earlier snapshot still runs, with the
// reason in the note.
TEST(RunPlan, RunsWhatTheLastBuildWroteOrSaysWhyNothingRuns)
{
    TempFolder folder;
    const std::string dir = folder.folder();
    const std::string document = dir + "prog.asm";
    const auto built = [](int errors, std::vector<std::string> written) {
        return std::optional<BuildSummary>(BuildSummary{errors, 0, std::move(written)});
    };
    const struct {
        const char* what;
        std::vector<std::string> files; // beside the document
        std::optional<BuildSummary> last;
        std::string extension;
        bool tapes;
        std::string folder; // where the emulator starts; empty: the document's
        std::string file;   // empty: nothing runs
        std::string note;
    } cases[] = {
        {"not built, snapshot there", {"prog.sna"}, std::nullopt, ".sna", true, "", "prog.sna", "Run: prog.sna"},
        {"not built, only a tape", {"prog.tap"}, std::nullopt, ".sna", true, "", "prog.tap", "Run: prog.tap"},
        {"not built, a tape but no tapes",
         {"prog.tap"},
         std::nullopt,
         ".sna",
         false,
         "",
         "",
         "Run: nothing to run: there is no prog.sna beside prog.asm; build it with F9 first"},
        {"not built, nothing there",
         {},
         std::nullopt,
         ".sna",
         true,
         "",
         "",
         "Run: nothing to run: there is no prog.sna beside prog.asm; build it with F9 first"},
        {"built a snapshot of another name",
         {"game.sna"},
         built(0, {"game.sna"}),
         ".sna",
         true,
         "",
         "game.sna",
         "Run: game.sna"},
        {"built into a subfolder",
         {},
         built(0, {"out/prog.sna"}),
         ".sna",
         true,
         "out/",
         "prog.sna",
         "Run: out/prog.sna"},
        {"built a tape and no snapshot",
         {"prog.sna"},
         built(0, {"prog.bin", "prog.tap"}),
         ".sna",
         true,
         "",
         "prog.tap",
         "Run: prog.tap (the last build wrote a tape and no snapshot)"},
        {"built only raw bytes, an old snapshot there",
         {"prog.sna"},
         built(0, {"a.bin", "b.bin", "c.bin"}),
         ".sna",
         true,
         "",
         "",
         "Run: nothing to run: the last build of prog.asm wrote a.bin, b.bin and c.bin and no .sna file for the "
         "emulator"},
        {"built nothing",
         {},
         built(0, {}),
         ".sna",
         true,
         "",
         "",
         "Run: nothing to run: the last build of prog.asm wrote nothing, so there is no prog.sna"},
        {"errors, nothing there",
         {},
         built(2, {}),
         ".sna",
         true,
         "",
         "",
         "Run: nothing to run: the last build of prog.asm had errors and wrote nothing, so there is no prog.sna"},
        {"errors, an earlier snapshot there",
         {"prog.sna"},
         built(1, {}),
         ".sna",
         true,
         "",
         "prog.sna",
         "Run: prog.sna, from an earlier build: the last build of prog.asm had errors and wrote nothing"},
        {"another emulator's extension",
         {},
         built(0, {"prog.sna", "prog.Z80"}),
         ".z80",
         false,
         "",
         "prog.Z80",
         "Run: prog.Z80"},
    };
    for (const auto& c : cases) {
        // Files left by the previous case are removed first, so each case sees only its own files.
        for (const char* name : {"prog.sna", "prog.tap", "game.sna"})
            fs::remove(dir + name);
        for (const std::string& name : c.files)
            writeFile(dir + name, "x");
        // The expected snapshot is prog plus the emulator's extension, beside the document, for
        // example dir + "prog.sna".
        const std::string expected = dir + "prog" + c.extension;
        const RunPlan plan = planRun(document, expected, c.extension, c.last, c.tapes);
        EXPECT_EQ(plan.file, c.file) << c.what;
        // An empty folder field stands for the document's own folder, so appending it to dir gives
        // dir itself.
        EXPECT_EQ(plan.folder, dir + c.folder) << c.what;
        EXPECT_EQ(plan.note, c.note) << c.what;
    }
}

} // namespace
} // namespace kavro::toolchain
