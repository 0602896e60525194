// Tests of the tools' arithmetic without windows: bit strings, pattern texts, the undo report and the log.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tools/core/bin_hex.h"
#include "tools/core/debug_log.h"
#include "tools/core/undo_report.h"

namespace kavro::tools {

namespace {

// Each input is left-padded with zeros to a multiple of four bits and read four bits per digit:
// "0000101011" has ten bits, becomes "000000101011" and reads 0000 0010 1011, so "02B"; "101"
// becomes "0101", so "5"; an empty input gives an empty result.
TEST(BinToHex, GroupsOfFourFromTheLeftAfterPadding)
{
    const struct {
        const char* bits;
        const char* hex;
    } cases[] = {
        {"00000000", "00"}, {"10000000", "80"},   {"11111111", "FF"},    {"10100101", "A5"}, {"1", "1"},
        {"101", "5"},       {"100000000", "100"}, {"0000101011", "02B"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(binToHex(c.bits), c.hex) << c.bits;
}

TEST(HexToInt, ReadsHexDigitsAndRejectsTheRest)
{
    EXPECT_EQ(hexToInt("00"), 0);
    EXPECT_EQ(hexToInt("A5"), 165);
    EXPECT_EQ(hexToInt("ff"), 255);
    EXPECT_EQ(hexToInt("7FFFFFFF"), 0x7FFFFFFF);
    // Eight digits up to 7FFFFFFF are read and lower case is accepted, while nine digits, a sign,
    // a leading space, a non-hex letter or an empty string each raise ConversionError.
    for (const char* bad : {"", "G1", "-1", " 1", "123456789"})
        EXPECT_THROW(hexToInt(bad), platform::ConversionError) << bad;
}

TEST(PatternTexts, RowsAndDataLine)
{
    const PatternRows rows{"80", "00", "FF", "01", "00", "00", "3C", "00"};
    EXPECT_EQ(patternRowsText(rows), "80, 00, FF, 01, 00, 00, 3C, 00");
    EXPECT_EQ(patternDbLine(rows), "DB #80, #00, #FF, #01, #00, #00, #3C, #00");
}

TEST(UndoReport, RowsFromTheNewestWithPositionsSealingTextAndSize)
{
    std::vector<UndoItemInfo> items(3);
    items[0].text = "";
    items[0].sections = 0xABC;
    items[0].secRefCount = 4;
    items[1].pos = {40, 0};
    items[1].selStart = {0, 0};
    items[1].selEnd = {1, 2};
    items[1].sealing = false;
    items[1].text = std::string("0123456789012345678901234567890123456789");
    items[1].sections = 0xABC;
    items[1].secRefCount = 4;
    items[2].text = "ld a,b\r\n";
    items[2].sections = 0x1234567890;
    items[2].secRefCount = 1;

    // Rows run from the newest item, so items[2] becomes row 0 with index "2"; text is cut to 32
    // characters, and sections print in hex with at least six digits: 0xABC gives "000ABC", while
    // 0x1234567890 keeps all ten.
    const UndoReport report = makeUndoReport(items);
    ASSERT_EQ(report.rows.size(), 3u);
    EXPECT_EQ(report.rows[0], (UndoRow{"2", "0,0", "0,0", "0,0", "+", "\"ld a,b\r\n\"", "1234567890", "1"}));
    EXPECT_EQ(report.rows[1],
              (UndoRow{"1", "40,0", "0,0", "1,2", "-", "\"01234567890123456789012345678901\"", "000ABC", "4"}));
    EXPECT_EQ(report.rows[2], (UndoRow{"0", "0,0", "0,0", "0,0", "+", "\"\"", "000ABC", "4"}));
    EXPECT_EQ(report.countText, "Stack depth = 3");
    // Each item counts its text length plus 4, so 0 + 4, 40 + 4 and 8 + 4 for "ld a,b\r\n"; 60
    // bytes is 0.059kB, shown as "0.1kB".
    EXPECT_EQ(report.size, 4 + 44 + 12);
    EXPECT_EQ(report.sizeText, "Size = 0.1kB");

    // A 40-character text alone counts 44.
    const UndoReport one = makeUndoReport({items[1]});
    EXPECT_EQ(one.size, 44);
    EXPECT_EQ(one.sizeText, "Size = 0.0kB");
    EXPECT_EQ(makeUndoReport({}).countText, "Stack depth = 0");
}

std::string readFile(const std::filesystem::path& name)
{
    // Binary mode keeps the "\r\n" line ends exactly as written.
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place and creates a unique folder per test; the
        // trailing slash lets paths be joined by plain concatenation.
        char pattern[] = "/tmp/kavro-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = std::string(pattern) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }
    std::string m_root;
};

TEST_F(DebugLogTest, PlaceholderUntilTheFirstMessageThenNumberedLines)
{
    DebugLog log;
    // The first add replaces the placeholder with "Log Begin at" and that message's time, so the
    // later time T2 never appears; messages are numbered in six digits from 000000.
    EXPECT_EQ(log.text(), "MemoLog\r\n");
    log.add("first", "T1");
    log.add("\xCE\xF8\xE8\xE1\xEA\xE0", "T2"); // a CP1251 message stays as it is
    log.finish("T3");
    EXPECT_EQ(log.logCount(), 2);
    EXPECT_EQ(log.text(),
              "Log Begin at T1\r\n000000 first\r\n000001 \xCE\xF8\xE8\xE1\xEA\xE0\r\nLog Finished at T3\r\n");
}

TEST_F(DebugLogTest, SavesOverTheFileOrIntoTheFallbackFolder)
{
    DebugLog log;
    log.finish("T");
    std::ofstream(m_root + "app.log") << "old content that is longer";
    EXPECT_EQ(log.save(m_root + "app.log", m_root + "config/"), m_root + "app.log");
    // The old file was longer than the new text, so matching the whole content shows the file was
    // replaced rather than written over its start.
    EXPECT_EQ(readFile(m_root + "app.log"), "MemoLog\r\nLog Finished at T\r\n");
    // The fallback folder is not created when the first path succeeds.
    EXPECT_FALSE(std::filesystem::exists(m_root + "config"));

    // A folder that cannot be written: the file goes to the fallback folder, which is created.
    EXPECT_EQ(log.save(m_root + "missing/app.log", m_root + "config/kavro"), m_root + "config/kavro/app.log");
    EXPECT_EQ(readFile(m_root + "config/kavro/app.log"), "MemoLog\r\nLog Finished at T\r\n");

    // Nowhere to write: nothing, and no error.
    std::ofstream(m_root + "blocker") << "a file where a folder should be";
    EXPECT_EQ(log.save(m_root + "missing/app.log", m_root + "blocker/sub/"), std::nullopt);
}

} // namespace

} // namespace kavro::tools
