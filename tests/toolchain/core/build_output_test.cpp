// The reading of the shell's output: chunks to pane text, "error:" words and the error line; the decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolchain/core/build_output.h"
#include "toolchain/core/output_decoder.h"

namespace kavro::toolchain {

namespace {

using Kind = ErrorJump::Kind;

const std::string kBanner =
    std::string(kBannerLines[0]) + "\n" + std::string(kBannerLines[1]) + "\n" + std::string(kBannerLines[2]) + "\n";

// Feeds the chunks, checks after each that the updates rebuild the pane's text, and collects the error
// starts and the jump of every chunk.
struct BuildRun {
    explicit BuildRun(const std::vector<std::string>& chunks)
    {
        for (const std::string& chunk : chunks) {
            const PaneUpdate update = output.add(chunk);
            EXPECT_LE(update.erase, pane.size());
            pane.erase(pane.size() - std::min(update.erase, pane.size()));
            pane += update.insert;
            EXPECT_EQ(pane, output.text()) << "after chunk \"" << chunk << "\"";
            errors.insert(errors.end(), update.errors.begin(), update.errors.end());
            jumps.push_back(update.jump);
        }
    }
    BuildOutput output;
    std::string pane;
    std::vector<std::size_t> errors;
    std::vector<ErrorJump> jumps;
};

TEST(BuildOutput, PaneTextUnderTheBanner)
{
    const struct {
        std::vector<std::string> chunks;
        std::string text;
    } cases[] = {
        // The shell's echo of the three lines of a build is what the banner covers.
        {{". '/p/comp.bat'\ncd '/p/'\n'/k/kavro/kavroplus' 'a.asm'\nPass 1\nPass 2\n"}, kBanner + "Pass 1\nPass 2\n"},
        {{}, ""},
        {{"ab"}, std::string(kBannerLines[0]) + "\n"},
        {{"\n\n\nfirst\n"}, kBanner + "first\n"},
        // A line split by chunk boundaries is continued, never broken.
        {{"1\n2", "\n3\nPa", "ss", " 1\nx"}, kBanner + "Pass 1\nx\n"},
        // The last line always ends, so the next output starts on a line of its own.
        {{"1\n2\n3\nno end"}, kBanner + "no end\n"},
        {{"1\r\n2\r", "\n3\r\nx\ry\r\n"}, kBanner + "x\ny\n"},
        {{"1\n2\n3\nx\r", "", "\ny\n"}, kBanner + "x\ny\n"},
    };
    for (const auto& c : cases) {
        const BuildRun run(c.chunks);
        EXPECT_EQ(run.output.text(), c.text);
    }
}

TEST(BuildOutput, ErrorWordsAreFoundWholeIgnoringCaseAlsoAcrossChunks)
{
    const BuildRun run({"1\n2\n3\n", "a.asm(3): err", "or: x\nERROR: y myerror: _error: Error:z\n"});
    const std::string& text = run.output.text();
    std::vector<std::size_t> expected;
    for (const char* word : {"error: x", "ERROR: y", "Error:z"})
        expected.push_back(text.find(word));
    EXPECT_EQ(run.errors, expected);
}

TEST(BuildOutput, FirstReportedLineIsTheJump)
{
    const struct {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<ErrorJump> jumps; // one per chunk
    } cases[] = {
        {"reported line",
         {"1\n2\n3\ntest.asm(12): error: bad\n", "more\n"},
         {{Kind::Line, 12, {}}, {Kind::Line, 12, {}}}},
        {"number split by a chunk", {"1\n2\n3\ntest.asm(1", "2", "): error\n"}, {{}, {}, {Kind::Line, 12, {}}}},
        {"only the first counts", {"1\n2\n3\na.asm(4): error\nb.asm(9): error\n"}, {{Kind::Line, 4, {}}}},
        {"an .a80 document has none", {"1\n2\n3\ntest.a80(12): error: bad\n"}, {{}}},
        {"within the banner it is covered", {"x.asm(7)\n2\n3\n"}, {{}}},
        // A bad number is reported once, and the build has no jump after it.
        {"asm(x) before the real line",
         {"1\n2\n3\nasm(x) noise\n", "test.asm(12): error: bad\n"},
         {{Kind::BadNumber, 0, "x"}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BuildRun run(c.chunks);
        ASSERT_EQ(run.jumps.size(), c.jumps.size());
        for (std::size_t i = 0; i < c.jumps.size(); ++i) {
            EXPECT_EQ(run.jumps[i].kind, c.jumps[i].kind) << "chunk " << i;
            EXPECT_EQ(run.jumps[i].line, c.jumps[i].line) << "chunk " << i;
            EXPECT_EQ(run.jumps[i].text, c.jumps[i].text) << "chunk " << i;
        }
    }
}

TEST(BuildOutput, ClearStartsAFreshBuild)
{
    BuildOutput output;
    output.add("1\n2\n3\nt.asm(5): error: old\npartial");
    output.clear();
    EXPECT_EQ(output.text(), "");
    const PaneUpdate update = output.add("a\nb\nc\nt.asm(8): error: new\n");
    EXPECT_EQ(output.text(), kBanner + "t.asm(8): error: new\n");
    EXPECT_EQ(update.erase, 0u);
    EXPECT_EQ(update.jump.line, 8);
}

TEST(BuildOutput, NotesGoAtTheEndAndNeverCountAsBannerLines)
{
    const auto apply = [](std::string& pane, const PaneUpdate& update) {
        pane.erase(pane.size() - std::min(update.erase, pane.size()));
        pane += update.insert;
    };
    // On an empty pane, and under a build's output that is in the middle of a line.
    BuildOutput output;
    std::string pane;
    apply(pane, output.addNote("Run: a.sna"));
    EXPECT_EQ(pane, "Run: a.sna\n");
    apply(pane, output.add("echo\ncd\nasm\nprog.asm(2): err"));
    apply(pane, output.addNote("fuse: error: no ROM\r\n"));
    apply(pane, output.add("or: x\n"));
    EXPECT_EQ(pane, "Run: a.sna\n" + kBanner + "prog.asm(2): err\nfuse: error: no ROM\nor: x\n");
    EXPECT_EQ(pane, output.text());
    // The "error:" of a note is red too.
    const PaneUpdate update = output.addNote("error: x\n");
    ASSERT_EQ(update.errors.size(), 1u);
    EXPECT_EQ(update.errors[0], output.text().size() - 9);
}

TEST(OutputDecoder, CharactersSplitBetweenChunksAreCompleted)
{
    // "Ошибка: €" in UTF-8 is CP1251 CE F8 E8 E1 EA E0 3A 20 88.
    const std::string utf8 = "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0: \xE2\x82\xAC";
    const std::string expected = "\xCE\xF8\xE8\xE1\xEA\xE0: \x88";
    for (std::size_t cut = 0; cut <= utf8.size(); ++cut) {
        OutputDecoder decoder("UTF-8");
        std::string text = decoder.decode(utf8.substr(0, cut));
        text += decoder.decode(utf8.substr(cut));
        EXPECT_EQ(text, expected) << "cut " << cut;
    }
}

TEST(OutputDecoder, UnknownBytesAndForeignCharactersBecomeQuestionMarks)
{
    OutputDecoder utf8("UTF-8");
    // A stray continuation byte, a character that CP1251 lacks, then plain text again.
    EXPECT_EQ(utf8.decode("a\x80"
                          "b\xE4\xB8\xAD"
                          "c"),
              "a?b?c");

    OutputDecoder koi8("KOI8-R");
    EXPECT_EQ(koi8.decode("\xEF\xDB\xC9\xC2\xCB\xC1"), "\xCE\xF8\xE8\xE1\xEA\xE0");
}

} // namespace

} // namespace kavro::toolchain
