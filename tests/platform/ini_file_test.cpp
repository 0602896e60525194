// Tests of the profile (INI) file: reading with defaults, and writes that keep the rest of the file.
#include "platform/ini_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace kavro::platform {

namespace {

// Each test gets its own folder from mkdtemp, so files never collide between tests or runs, and
// TearDown removes the folder with everything in it.
class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kavro-profile-XXXXXX";
        // mkdtemp fills in the XXXXXX inside pattern, so pattern then holds the created folder's
        // name. The ASSERT ends SetUp when creation fails.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        m_fileName = m_folder + "/setup.ini";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // The file is removed first, so nullopt means no file at all rather than an empty one. Given
    // content is written in binary mode, so CR and LF reach the disk unchanged.
    void setContent(const std::optional<std::string>& content)
    {
        std::filesystem::remove(m_fileName);
        if (content)
            std::ofstream(m_fileName, std::ios::binary) << *content;
    }
    // Reads the raw bytes back so that tests can compare exact line ends. A missing file gives "".
    std::string content() const
    {
        std::ifstream file(m_fileName, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    std::string m_folder;
    std::string m_fileName;
};

// Section and key names match ignoring case (Cyrillic too) and surrounding blanks. The value keeps
// its inner blanks and every '=' after the first, only the first matching section and key count,
// and CR, LF and CR LF all end a line.
TEST_F(ProfileFileTest, ReadString)
{
    const struct {
        const char* name;
        std::optional<std::string> content;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"missing file", std::nullopt, "Window", "Left", "def"},
        {"missing section", "[Font]\r\nLeft=1\r\n", "Window", "Left", "def"},
        {"missing key", "[Window]\r\nTop=1\r\n", "Window", "Left", "def"},
        {"key only in another section", "[Window]\r\n[Font]\r\nLeft=1\r\n", "Window", "Left", "def"},
        {"line without '='", "[Window]\r\nLeft\r\n", "Window", "Left", "def"},
        {"names ignore case", "[wINDOW]\r\nLEFT=5\r\n", "Window", "left", "5"},
        {"Cyrillic names ignore case", "[\xCE\xEA\xED\xEE]\r\n\xCA\xEB\xFE\xF7=1\r\n", "\xEE\xCA\xCD\xCE",
         "\xEA\xCB\xDE\xD7", "1"},
        {"blanks around names and value", " [ Window ] \r\n  Left  =  12 x  \r\n", "Window", "Left", "12 x"},
        {"value holds '='", "[OtherEmul]\r\nPath=a=b\r\n", "OtherEmul", "Path", "a=b"},
        {"empty value", "[Recents]\r\nRecent#1=\r\n", "Recents", "Recent#1", ""},
        {"first of two sections", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "A", "k", "1"},
        {"first of two keys", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},
        {"LF line ends", "[A]\nx=1\nk=2\n", "A", "k", "2"},
        {"CR line ends", "[A]\rx=1\rk=2", "A", "k", "2"},
        {"mixed line ends", "[B]\r\n[A]\rx=1\nk=2\r\n", "A", "k", "2"},
    };
    for (const auto& c : cases) {
        setContent(c.content);
        // A fresh IniFile is built for each case, so each read sees the content just set. "def"
        // comes back when the file, section, key or '=' is missing, but an empty value after '='
        // comes back as "".
        EXPECT_EQ(IniFile(m_fileName).readString(c.section, c.key, "def"), c.expected) << c.name;
    }
}

// Values are trimmed, and "0x" and "$" hex are accepted, so "0x1F" gives 31 and "$10" gives 16.
// Anything else gives the default 99, including "1.5", an empty value and "99999999999", which is
// too big for int.
TEST_F(ProfileFileTest, ReadIntegerGivesTheDefaultForNonNumbers)
{
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        {"12", 12},  {"-7", -7},    {" 40 ", 40}, {"0x1F", 31}, {"$10", 16},
        {"abc", 99}, {"12abc", 99}, {"", 99},     {"1.5", 99},  {"99999999999", 99},
    };
    for (const auto& c : cases) {
        setContent("[CMD]\r\nHeight=" + std::string(c.value) + "\r\n");
        EXPECT_EQ(IniFile(m_fileName).readInteger("CMD", "Height", 99), c.expected) << c.value;
    }
    // With the file gone, readInteger returns the default instead of raising an error.
    std::filesystem::remove(m_fileName);
    EXPECT_EQ(IniFile(m_fileName).readInteger("CMD", "Height", 99), 99);
}

// A write changes only its own line. A new section goes at the end of the file, and a new key goes
// after the last non-blank line of its section. An existing key keeps its spelling from the file
// but loses its blanks, as in " X = 1 " becoming "X=9", and every line is written back ending in
// CR LF.
TEST_F(ProfileFileTest, WriteKeepsOtherLines)
{
    const struct {
        const char* name;
        std::optional<std::string> before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"file created at the first write", std::nullopt, "CMD", "Height", "100", "[CMD]\r\nHeight=100\r\n"},
        {"new section at the end", "; note\r\n[A]\r\nx=1\r\n", "B", "y", "2", "; note\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"new section after a last line without line end", "[A]\r\nx=1", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"new key at the end of its section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "a", "z", "3",
         "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"new key in an empty last section", "[A]\r\n", "A", "z", "3", "[A]\r\nz=3\r\n"},
        {"existing key replaced in place", "[a]\r\n X = 1 \r\n; other\r\n", "A", "x", "9", "[a]\r\nX=9\r\n; other\r\n"},
        {"empty value", "[Recents]\r\nRecent#1=old\r\n", "Recents", "Recent#1", "", "[Recents]\r\nRecent#1=\r\n"},
        {"LF and CR lines rewritten with CR LF", "[A]\nx=1\rjunk\n", "A", "x", "2", "[A]\r\nx=2\r\njunk\r\n"},
    };
    for (const auto& c : cases) {
        setContent(c.before);
        // content() is read right after this call with no further step, so each write must already
        // be on disk when writeString returns.
        IniFile(m_fileName).writeString(c.section, c.key, c.value);
        EXPECT_EQ(content(), c.after) << c.name;
    }
}

TEST_F(ProfileFileTest, WritesAreSeenByEveryObjectOfTheFile)
{
    IniFile writer(m_fileName);
    // writeInteger stores the plain decimal text, so -3 is written as "Left=-3".
    writer.writeInteger("Window", "Left", -3);
    writer.writeString("Window", "Top", "50");
    EXPECT_EQ(IniFile(m_fileName).readInteger("Window", "Left", 0), -3);
    EXPECT_EQ(content(), "[Window]\r\nLeft=-3\r\nTop=50\r\n");
}

TEST_F(ProfileFileTest, UnwritableLocationRaisesFileError)
{
    IniFile profile(m_folder + "/no-such-folder/setup.ini");
    // The missing folder makes the write fail with FileError. A read on the same object afterwards
    // still returns the default instead of raising.
    EXPECT_THROW(profile.writeString("A", "x", "1"), FileError);
    EXPECT_EQ(profile.readString("A", "x", "def"), "def");
}

} // namespace

} // namespace kavro::platform
