// Tests of the colour names and the text form of colours.
#include "platform/colors.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace {

TEST(Colors, NamesBothWays)
{
    const struct {
        TColor Color;
        const char* Text;
    } cases[] = {
        {clBlack, "clBlack"},     {clRed, "clRed"},          {clMedGray, "clMedGray"},  {clScrollBar, "clScrollBar"},
        {clWindow, "clWindow"},   {clBtnFace, "clBtnFace"},  {clInfoBk, "clInfoBk"},    {clNone, "clNone"},
        {clDefault, "clDefault"}, {0x00123456, "$00123456"}, {0x00ABCDEF, "$00ABCDEF"}, {SystemColor(30), "$FF00001E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorToString(c.Color), c.Text);
        EXPECT_EQ(StringToColor(c.Text), c.Color) << c.Text;
    }
    EXPECT_EQ(ColorName(0x00123456), "");
}

TEST(Colors, ReadsNamesIgnoringCaseAndNumbers)
{
    const struct {
        const char* Text;
        TColor Color;
    } cases[] = {
        {"CLWINDOW", clWindow},
        {"clbtnface", clBtnFace},
        {"$ff000005", clWindow},
        {"0xFF", clRed},
        {"255", clRed},
        {"-16777211", clWindow},
        {"+16", 16},
        {"-2147483648", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringToColor(c.Text), c.Color) << c.Text;
}

TEST(Colors, AnythingElseIsAConversionError)
{
    for (const char* bad : {"xyz", "", "$", "12abc", "clWindowz", "2147483648", "$100000000", "12 "}) {
        try {
            StringToColor(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
}

} // namespace
