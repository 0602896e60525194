// Tests of the tools' arithmetic without windows: bit strings, pattern texts, the undo report and the log.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tools/bin_hex.h"
#include "tools/debug_log.h"
#include "tools/undo_report.h"

namespace {

// Inputs are padded on the left to whole groups of four bits: the nine bits of "100000000" become
// "000100000000", read as 1, 0, 0, so "100"; a lone "1" stays "1".
TEST(BinToHex, GroupsOfFourFromTheLeftAfterPadding)
{
    const struct {
        const char* Bits;
        const char* Hex;
    } cases[] = {
        {"00000000", "00"}, {"10000000", "80"},   {"11111111", "FF"},    {"10100101", "A5"}, {"1", "1"},
        {"101", "5"},       {"100000000", "100"}, {"0000101011", "02B"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BinToHex(c.Bits), c.Hex) << c.Bits;
}

TEST(HexToInt, ReadsHexDigitsAndRejectsTheRest)
{
    EXPECT_EQ(HexToInt("00"), 0);
    EXPECT_EQ(HexToInt("A5"), 165);
    EXPECT_EQ(HexToInt("ff"), 255);
    EXPECT_EQ(HexToInt("7FFFFFFF"), 0x7FFFFFFF);
    // Nine hex digits are rejected, as are a minus sign, a leading space, a non-hex letter and an
    // empty string; lower-case digits are read.
    for (const char* bad : {"", "G1", "-1", " 1", "123456789"})
        EXPECT_THROW(HexToInt(bad), EConvertError) << bad;
}

TEST(PatternTexts, RowsAndDataLine)
{
    const TPatternRows rows{"80", "00", "FF", "01", "00", "00", "3C", "00"};
    EXPECT_EQ(PatternRowsText(rows), "80, 00, FF, 01, 00, 00, 3C, 00");
    EXPECT_EQ(PatternDbLine(rows), "DB #80, #00, #FF, #01, #00, #00, #3C, #00");
}

TEST(UndoReport, RowsFromTheNewestWithPositionsSealingTextAndSize)
{
    std::vector<TUndoItemInfo> items(3);
    items[0].Text = "";
    items[0].Sections = 0xABC;
    items[0].SecRefCount = 4;
    items[1].Pos = {40, 0};
    items[1].SelStart = {0, 0};
    items[1].SelEnd = {1, 2};
    items[1].Sealing = false;
    items[1].Text = std::string("0123456789012345678901234567890123456789");
    items[1].Sections = 0xABC;
    items[1].SecRefCount = 4;
    items[2].Text = "ld a,b\r\n";
    items[2].Sections = 0x1234567890;
    items[2].SecRefCount = 1;

    // The newest item comes first, so Rows[0] is items[2] with index "2"; text keeps its first 32
    // characters, Sealing false shows "-", and Sections prints as hex padded to six digits.
    const TUndoReport report = MakeUndoReport(items);
    ASSERT_EQ(report.Rows.size(), 3u);
    EXPECT_EQ(report.Rows[0], (TUndoRow{"2", "0,0", "0,0", "0,0", "+", "\"ld a,b\r\n\"", "1234567890", "1"}));
    EXPECT_EQ(report.Rows[1],
              (TUndoRow{"1", "40,0", "0,0", "1,2", "-", "\"01234567890123456789012345678901\"", "000ABC", "4"}));
    EXPECT_EQ(report.Rows[2], (TUndoRow{"0", "0,0", "0,0", "0,0", "+", "\"\"", "000ABC", "4"}));
    EXPECT_EQ(report.CountText, "Stack depth = 3");
    // Size counts each text plus 4, so 4 + 44 + 12 = 60 bytes, which rounds to "0.1kB"; 44 bytes
    // alone rounds down to "0.0kB".
    EXPECT_EQ(report.Size, 4 + 44 + 12);
    EXPECT_EQ(report.SizeText, "Size = 0.1kB");

    // A 40-character text alone counts 44.
    const TUndoReport one = MakeUndoReport({items[1]});
    EXPECT_EQ(one.Size, 44);
    EXPECT_EQ(one.SizeText, "Size = 0.0kB");
    EXPECT_EQ(MakeUndoReport({}).CountText, "Stack depth = 0");
}

std::string ReadFile(const std::filesystem::path& name)
{
    // Opened in binary mode so the "\r\n" pairs come back unchanged.
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X characters and creates the folder; if it fails, ASSERT ends the
        // test before Root is used.
        char pattern[] = "/tmp/kavro-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = std::string(pattern) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(Root); }
    std::string Root;
};

TEST_F(DebugLogTest, PlaceholderUntilTheFirstMessageThenNumberedLines)
{
    TDebugLog log;
    // The text holds only "MemoLog" until a message arrives; the first Add then opens with its own
    // time T1, and each message gets a six-digit count from 000000.
    EXPECT_EQ(log.Text(), "MemoLog\r\n");
    log.Add("first", "T1");
    log.Add("\xCE\xF8\xE8\xE1\xEA\xE0", "T2"); // a CP1251 message stays as it is
    log.Finish("T3");
    EXPECT_EQ(log.LogCount(), 2);
    EXPECT_EQ(log.Text(),
              "Log Begin at T1\r\n000000 first\r\n000001 \xCE\xF8\xE8\xE1\xEA\xE0\r\nLog Finished at T3\r\n");
}

TEST_F(DebugLogTest, SavesOverTheFileOrIntoTheFallbackFolder)
{
    TDebugLog log;
    log.Finish("T");
    std::ofstream(Root + "app.log") << "old content that is longer";
    EXPECT_EQ(log.Save(Root + "app.log", Root + "config/"), Root + "app.log");
    // Comparing the whole file checks that the longer old content was cut away, not only
    // overwritten at its start.
    EXPECT_EQ(ReadFile(Root + "app.log"), "MemoLog\r\nLog Finished at T\r\n");
    EXPECT_FALSE(std::filesystem::exists(Root + "config"));

    // A folder that cannot be written: the file goes to the fallback folder, which is created.
    EXPECT_EQ(log.Save(Root + "missing/app.log", Root + "config/kavro"), Root + "config/kavro/app.log");
    EXPECT_EQ(ReadFile(Root + "config/kavro/app.log"), "MemoLog\r\nLog Finished at T\r\n");

    // Nowhere to write: nothing, and no error.
    std::ofstream(Root + "blocker") << "a file where a folder should be";
    // A regular file named blocker stops the fallback folder from being created, so Save returns
    // nullopt instead of throwing.
    EXPECT_EQ(log.Save(Root + "missing/app.log", Root + "blocker/sub/"), std::nullopt);
}

} // namespace
