// Colour names and the text form of colours.
#include "platform/colors.h"

#include <array>
#include <cstdio>

#include "platform/cp1251.h"
#include "platform/errors.h"
#include "platform/str_to_int.h"

namespace kavro::platform {

namespace {

// Pairs one colour value with the name that both colorToString writes and stringToColor reads, so
// a single table serves both directions.
struct ColorName {
    Color color;
    std::string_view name;
};

// When two names share a value the first one is written.
constexpr std::array<ColorName, 47> kColorNames = {{
    {colors::kBlack, "clBlack"},
    {colors::kMaroon, "clMaroon"},
    {colors::kGreen, "clGreen"},
    {colors::kOlive, "clOlive"},
    {colors::kNavy, "clNavy"},
    {colors::kPurple, "clPurple"},
    {colors::kTeal, "clTeal"},
    {colors::kGray, "clGray"},
    {colors::kSilver, "clSilver"},
    {colors::kRed, "clRed"},
    {colors::kLime, "clLime"},
    {colors::kYellow, "clYellow"},
    {colors::kBlue, "clBlue"},
    {colors::kFuchsia, "clFuchsia"},
    {colors::kAqua, "clAqua"},
    {colors::kWhite, "clWhite"},
    {colors::kMoneyGreen, "clMoneyGreen"},
    {colors::kSkyBlue, "clSkyBlue"},
    {colors::kCream, "clCream"},
    {colors::kMedGray, "clMedGray"},
    {colors::kScrollBar, "clScrollBar"},
    {colors::kBackground, "clBackground"},
    {colors::kActiveCaption, "clActiveCaption"},
    {colors::kInactiveCaption, "clInactiveCaption"},
    {colors::kMenu, "clMenu"},
    {colors::kWindow, "clWindow"},
    {colors::kWindowFrame, "clWindowFrame"},
    {colors::kMenuText, "clMenuText"},
    {colors::kWindowText, "clWindowText"},
    {colors::kCaptionText, "clCaptionText"},
    {colors::kActiveBorder, "clActiveBorder"},
    {colors::kInactiveBorder, "clInactiveBorder"},
    {colors::kAppWorkSpace, "clAppWorkSpace"},
    {colors::kHighlight, "clHighlight"},
    {colors::kHighlightText, "clHighlightText"},
    {colors::kBtnFace, "clBtnFace"},
    {colors::kBtnShadow, "clBtnShadow"},
    {colors::kGrayText, "clGrayText"},
    {colors::kBtnText, "clBtnText"},
    {colors::kInactiveCaptionText, "clInactiveCaptionText"},
    {colors::kBtnHighlight, "clBtnHighlight"},
    {colors::kThreeDDkShadow, "cl3DDkShadow"},
    {colors::kThreeDLight, "cl3DLight"},
    {colors::kInfoText, "clInfoText"},
    {colors::kInfoBk, "clInfoBk"},
    {colors::kNone, "clNone"},
    {colors::kDefaultColor, "clDefault"},
}};

} // namespace

std::string colorName(Color color)
{
    for (const auto& entry : kColorNames)
        if (entry.color == color)
            return std::string(entry.name);
    // An empty result means the value has no name; colorToString tests for exactly this before
    // falling back to hex.
    return {};
}

std::string colorToString(Color color)
{
    std::string name = colorName(color);
    if (!name.empty())
        return name;
    // "$", eight hex digits and the terminating zero take ten bytes, so sixteen always suffice.
    char buffer[16];
    // Casting to unsigned prints the raw 32 bits, so an unnamed system colour such as
    // systemColor(48) comes out as "$FF000030" rather than as a negative number.
    std::snprintf(buffer, sizeof buffer, "$%.8X", static_cast<unsigned>(color));
    return buffer;
}

Color stringToColor(std::string_view text)
{
    // Names are tried before any number parse and compared ignoring case, so "CLRED" and "clred"
    // both give kRed.
    for (const auto& entry : kColorNames)
        if (cp1251::sameText(entry.name, text))
            return entry.color;
    std::int32_t value = 0;
    // Text that neither names a colour nor parses as an integer raises ConversionError, with the
    // offending text quoted in the message.
    if (!tryStrToInt(text, value))
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    // The parsed number is returned without any range check, so values that are neither RGB nor
    // system colours are accepted too.
    return value;
}

} // namespace kavro::platform
