// The reading of the shell's output: chunks to pane text, "error:" words and the error line; the decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/build/build_output.h"
#include "app/build/output_decoder.h"

namespace {

using TKind = TErrorJump::TKind;

const std::string kBanner =
    std::string(kBannerLines[0]) + "\n" + std::string(kBannerLines[1]) + "\n" + std::string(kBannerLines[2]) + "\n";

// Feeds the chunks, checks after each that the updates rebuild the pane's text, and collects the error
// starts and the jump of every chunk.
struct TRun {
    explicit TRun(const std::vector<std::string>& chunks)
    {
        for (const std::string& chunk : chunks) {
            const TPaneUpdate update = Output.Add(chunk);
            EXPECT_LE(update.Erase, Pane.size());
            Pane.erase(Pane.size() - std::min(update.Erase, Pane.size()));
            Pane += update.Insert;
            EXPECT_EQ(Pane, Output.Text()) << "after chunk \"" << chunk << "\"";
            Errors.insert(Errors.end(), update.Errors.begin(), update.Errors.end());
            Jumps.push_back(update.Jump);
        }
    }
    TBuildOutput Output;
    std::string Pane;
    std::vector<std::size_t> Errors;
    std::vector<TErrorJump> Jumps;
};

TEST(BuildOutput, PaneTextUnderTheBanner)
{
    const struct {
        std::vector<std::string> Chunks;
        std::string Text;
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
        const TRun run(c.Chunks);
        EXPECT_EQ(run.Output.Text(), c.Text);
    }
}

TEST(BuildOutput, ErrorWordsAreFoundWholeIgnoringCaseAlsoAcrossChunks)
{
    const TRun run({"1\n2\n3\n", "a.asm(3): err", "or: x\nERROR: y myerror: _error: Error:z\n"});
    const std::string& text = run.Output.Text();
    std::vector<std::size_t> expected;
    for (const char* word : {"error: x", "ERROR: y", "Error:z"})
        expected.push_back(text.find(word));
    EXPECT_EQ(run.Errors, expected);
}

TEST(BuildOutput, FirstReportedLineIsTheJump)
{
    const struct {
        const char* Name;
        std::vector<std::string> Chunks;
        std::vector<TErrorJump> Jumps; // one per chunk
    } cases[] = {
        {"reported line",
         {"1\n2\n3\ntest.asm(12): error: bad\n", "more\n"},
         {{TKind::Line, 12, {}}, {TKind::Line, 12, {}}}},
        {"number split by a chunk", {"1\n2\n3\ntest.asm(1", "2", "): error\n"}, {{}, {}, {TKind::Line, 12, {}}}},
        {"only the first counts", {"1\n2\n3\na.asm(4): error\nb.asm(9): error\n"}, {{TKind::Line, 4, {}}}},
        {"an .a80 document has none", {"1\n2\n3\ntest.a80(12): error: bad\n"}, {{}}},
        {"within the banner it is covered", {"x.asm(7)\n2\n3\n"}, {{}}},
        // A bad number is reported once, and the build has no jump after it.
        {"asm(x) before the real line",
         {"1\n2\n3\nasm(x) noise\n", "test.asm(12): error: bad\n"},
         {{TKind::BadNumber, 0, "x"}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run(c.Chunks);
        ASSERT_EQ(run.Jumps.size(), c.Jumps.size());
        for (std::size_t i = 0; i < c.Jumps.size(); ++i) {
            EXPECT_EQ(run.Jumps[i].Kind, c.Jumps[i].Kind) << "chunk " << i;
            EXPECT_EQ(run.Jumps[i].Line, c.Jumps[i].Line) << "chunk " << i;
            EXPECT_EQ(run.Jumps[i].Text, c.Jumps[i].Text) << "chunk " << i;
        }
    }
}

TEST(BuildOutput, ClearStartsAFreshBuild)
{
    TBuildOutput output;
    output.Add("1\n2\n3\nt.asm(5): error: old\npartial");
    output.Clear();
    EXPECT_EQ(output.Text(), "");
    const TPaneUpdate update = output.Add("a\nb\nc\nt.asm(8): error: new\n");
    EXPECT_EQ(output.Text(), kBanner + "t.asm(8): error: new\n");
    EXPECT_EQ(update.Erase, 0u);
    EXPECT_EQ(update.Jump.Line, 8);
}

TEST(OutputDecoder, CharactersSplitBetweenChunksAreCompleted)
{
    // "Ошибка: €" in UTF-8 is CP1251 CE F8 E8 E1 EA E0 3A 20 88.
    const std::string utf8 = "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0: \xE2\x82\xAC";
    const std::string cp1251 = "\xCE\xF8\xE8\xE1\xEA\xE0: \x88";
    for (std::size_t cut = 0; cut <= utf8.size(); ++cut) {
        TOutputDecoder decoder("UTF-8");
        std::string text = decoder.Decode(utf8.substr(0, cut));
        text += decoder.Decode(utf8.substr(cut));
        EXPECT_EQ(text, cp1251) << "cut " << cut;
    }
}

TEST(OutputDecoder, UnknownBytesAndForeignCharactersBecomeQuestionMarks)
{
    TOutputDecoder utf8("UTF-8");
    // A stray continuation byte, a character that CP1251 lacks, then plain text again.
    EXPECT_EQ(utf8.Decode("a\x80"
                          "b\xE4\xB8\xAD"
                          "c"),
              "a?b?c");

    TOutputDecoder koi8("KOI8-R");
    EXPECT_EQ(koi8.Decode("\xEF\xDB\xC9\xC2\xCB\xC1"), "\xCE\xF8\xE8\xE1\xEA\xE0");
}

} // namespace
