// Tests of the colour names and the text form of colours.
#include "platform/colors.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace kavro::platform {

namespace {

// Each case must hold both ways: a named constant prints as its "cl" name, and an unnamed colour
// prints as "$" with eight upper-case hex digits. Parsing the printed text gives back the same
// colour, so systemColor(30) prints with 30 as 1E.
TEST(Colors, NamesBothWays)
{
    const struct {
        Color color;
        const char* text;
    } cases[] = {
        {colors::kBlack, "clBlack"},         {colors::kRed, "clRed"},       {colors::kMedGray, "clMedGray"},
        {colors::kScrollBar, "clScrollBar"}, {colors::kWindow, "clWindow"}, {colors::kBtnFace, "clBtnFace"},
        {colors::kInfoBk, "clInfoBk"},       {colors::kNone, "clNone"},     {colors::kDefaultColor, "clDefault"},
        {0x00123456, "$00123456"},           {0x00ABCDEF, "$00ABCDEF"},     {systemColor(30), "$FF00001E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(colorToString(c.color), c.text);
        EXPECT_EQ(stringToColor(c.text), c.color) << c.text;
    }
    // colorName gives "" for a colour with no name, while colorToString falls back to the hex form
    // for it.
    EXPECT_EQ(colorName(0x00123456), "");
}

// Names are matched ignoring case, and numbers may be decimal with a sign, "0x" hex or "$" hex.
// "$ff000005" and "-16777211" are the same 32-bit pattern 0xFF000005, which equals kWindow, and
// "0xFF" and "255" both equal kRed.
TEST(Colors, ReadsNamesIgnoringCaseAndNumbers)
{
    const struct {
        const char* text;
        Color color;
    } cases[] = {
        {"CLWINDOW", colors::kWindow},
        {"clbtnface", colors::kBtnFace},
        {"$ff000005", colors::kWindow},
        {"0xFF", colors::kRed},
        {"255", colors::kRed},
        {"-16777211", colors::kWindow},
        {"+16", 16},
        {"-2147483648", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringToColor(c.text), c.color) << c.text;
}

TEST(Colors, AnythingElseIsAConversionError)
{
    // Each text must raise ConversionError with this exact message. "2147483648" is one past
    // INT32_MAX, "$100000000" needs 33 bits, and the trailing blank in "12 " is not trimmed.
    for (const char* bad : {"xyz", "", "$", "12abc", "clWindowz", "2147483648", "$100000000", "12 "}) {
        try {
            stringToColor(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
}

} // namespace

} // namespace kavro::platform
