// Tests of the CP1251 table, its classification and case tables, and the UTF-8 conversion.
#include "platform/cp1251.h"

#include <gtest/gtest.h>

namespace kavro::platform {

namespace {

// Byte 0x98 has no character in the table, so it is left out. Every other byte must map to a code
// point and back, and the whole 255-byte string must survive a trip through UTF-8.
TEST(Cp1251, EveryDefinedByteRoundTripsThroughUnicodeAndUtf8)
{
    std::string all;
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue;
        const auto byte = static_cast<unsigned char>(b);
        // fromUnicode returns an int, which is -1 when no byte fits, so the result is compared
        // with the int b and not with the byte.
        EXPECT_EQ(cp1251::fromUnicode(cp1251::toUnicode(byte)), b) << std::hex << b;
        all += static_cast<char>(byte);
    }
    EXPECT_EQ(cp1251::fromUtf8(cp1251::toUtf8(all)), all);
}

TEST(Cp1251, TableSpotChecks)
{
    const struct {
        unsigned char byte;
        char32_t unicode;
    } cases[] = {
        {'A', U'A'},    {0x80, 0x0402}, {0x88, 0x20AC}, {0x96, 0x2013}, {0xA0, 0x00A0}, {0xA5, 0x0490}, {0xA8, 0x0401},
        {0xB5, 0x00B5}, {0xB9, 0x2116}, {0xC0, 0x0410}, {0xDF, 0x042F}, {0xE0, 0x0430}, {0xFF, 0x044F},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp1251::toUnicode(c.byte), c.unicode) << std::hex << int(c.byte);
}

TEST(Cp1251, UndefinedByteAndForeignCharacters)
{
    // The one undefined byte reads as U+FFFD, and no byte maps back to U+FFFD, so a failed read
    // cannot turn into a byte on the way back.
    EXPECT_EQ(cp1251::toUnicode(0x98), char32_t(0xFFFD));
    EXPECT_EQ(cp1251::fromUnicode(0xFFFD), -1);
    EXPECT_EQ(cp1251::fromUnicode(0x00E9), -1); // e acute lives in other code pages only
    // A character outside the code page, a four-byte character and two malformed sequences each give one '?'.
    EXPECT_EQ(cp1251::fromUtf8("a\xC3\xA9"
                               "b\xF0\x9F\x98\x80"
                               "c\xFF"
                               "d\xE2\x82"),
              "a?b?c?d??");
    // Worked from the spot checks above: 0xC0 is U+0410 and gives D0 90, 0xFF is U+044F and gives
    // D1 8F, and 0xB9 is U+2116, which needs three bytes, E2 84 96.
    EXPECT_EQ(cp1251::toUtf8("\xC0\xFF\xB9"), "\xD0\x90\xD1\x8F\xE2\x84\x96");
}

// The class comes from each byte's Unicode character and not from ASCII rules. So the Cyrillic and
// other letters above the ASCII range count, while '_', '$', the no-break space and the
// punctuation bytes do not.
TEST(Cp1251, AlphaNumericIsTheUnicodeLetterOrDigitClass)
{
    const std::initializer_list<int> letterOrDigit = {
        'A', 'z', '0', '9', 0xA8 /* Ё */, 0xFF /* я */, 0x80 /* Ђ */, 0xB5 /* µ */, 0xB3 /* і */, 0xBD /* Ѕ */};
    const std::initializer_list<int> other = {
        '_',          '$',          ' ',          '#', 0x00, 0x98, 0xA0 /* no-break space */,
        0xB9 /* № */, 0x99 /* ™ */, 0x96 /* – */, 0xAB /* « */};
    for (const int yes : letterOrDigit)
        EXPECT_TRUE(cp1251::isAlphaNumeric(static_cast<unsigned char>(yes))) << std::hex << yes;
    for (const int no : other)
        EXPECT_FALSE(cp1251::isAlphaNumeric(static_cast<unsigned char>(no))) << std::hex << no;
}

// Each pair is checked in both directions, so upper and lower must map onto each other exactly.
// Some Cyrillic pairs lie far apart, such as 0xA3 with 0xBC and 0x81 with 0x83, so no fixed offset
// between cases would pass.
TEST(Cp1251, CaseMappingCoversLatinAndCyrillic)
{
    const struct {
        unsigned char upper, lower;
    } pairs[] = {
        {'A', 'a'},   {'Z', 'z'},   {0xC0, 0xE0}, {0xDF, 0xFF}, {0xA8, 0xB8}, {0x80, 0x90}, {0x81, 0x83},
        {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xB2, 0xB3}, {0xBD, 0xBE}, {0x8F, 0x9F},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(cp1251::toLower(p.upper), p.lower) << std::hex << int(p.upper);
        EXPECT_EQ(cp1251::toUpper(p.lower), p.upper) << std::hex << int(p.lower);
    }
    // No case partner inside the code page: left alone.
    for (const int same : {0x31, 0x5F, 0xB5, 0xB9, 0x98}) {
        const auto byte = static_cast<unsigned char>(same);
        EXPECT_TRUE(cp1251::toLower(byte) == byte && cp1251::toUpper(byte) == byte) << std::hex << same;
    }
    // The string form maps each byte on its own, so digits, blanks and punctuation pass through
    // unchanged.
    EXPECT_EQ(cp1251::toLower("LD A,\xC0\xA8"), "ld a,\xE0\xB8");
}

TEST(Cp1251, SameText)
{
    // A match is case-blind through the code page's mapping, but a length difference always fails,
    // and two empty strings match.
    EXPECT_TRUE(cp1251::sameText("Recent#1", "RECENT#1"));
    EXPECT_TRUE(cp1251::sameText("\xCF\xF0\xE8\xE2\xE5\xF2", "\xEF\xD0\xC8\xC2\xC5\xD2")); // Привет / пРИВЕТ
    EXPECT_FALSE(cp1251::sameText("abc", "abd"));
    EXPECT_FALSE(cp1251::sameText("abc", "abcd"));
    EXPECT_TRUE(cp1251::sameText("", ""));
}

} // namespace

} // namespace kavro::platform
