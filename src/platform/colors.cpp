// Colour names and the text form of colours.
#include "platform/colors.h"

#include <array>
#include <cstdio>

#include "platform/cp1251.h"
#include "platform/errors.h"
#include "platform/str_to_int.h"

namespace kavro::platform {

namespace {

struct ColorName {
    Color color;
    std::string_view name;
};

// When two names share a value the first one is written.
constexpr std::array<ColorName, 47> colorNames = {{
    {colors::black, "clBlack"},
    {colors::maroon, "clMaroon"},
    {colors::green, "clGreen"},
    {colors::olive, "clOlive"},
    {colors::navy, "clNavy"},
    {colors::purple, "clPurple"},
    {colors::teal, "clTeal"},
    {colors::gray, "clGray"},
    {colors::silver, "clSilver"},
    {colors::red, "clRed"},
    {colors::lime, "clLime"},
    {colors::yellow, "clYellow"},
    {colors::blue, "clBlue"},
    {colors::fuchsia, "clFuchsia"},
    {colors::aqua, "clAqua"},
    {colors::white, "clWhite"},
    {colors::moneyGreen, "clMoneyGreen"},
    {colors::skyBlue, "clSkyBlue"},
    {colors::cream, "clCream"},
    {colors::medGray, "clMedGray"},
    {colors::scrollBar, "clScrollBar"},
    {colors::background, "clBackground"},
    {colors::activeCaption, "clActiveCaption"},
    {colors::inactiveCaption, "clInactiveCaption"},
    {colors::menu, "clMenu"},
    {colors::window, "clWindow"},
    {colors::windowFrame, "clWindowFrame"},
    {colors::menuText, "clMenuText"},
    {colors::windowText, "clWindowText"},
    {colors::captionText, "clCaptionText"},
    {colors::activeBorder, "clActiveBorder"},
    {colors::inactiveBorder, "clInactiveBorder"},
    {colors::appWorkSpace, "clAppWorkSpace"},
    {colors::highlight, "clHighlight"},
    {colors::highlightText, "clHighlightText"},
    {colors::btnFace, "clBtnFace"},
    {colors::btnShadow, "clBtnShadow"},
    {colors::grayText, "clGrayText"},
    {colors::btnText, "clBtnText"},
    {colors::inactiveCaptionText, "clInactiveCaptionText"},
    {colors::btnHighlight, "clBtnHighlight"},
    {colors::threeDDkShadow, "cl3DDkShadow"},
    {colors::threeDLight, "cl3DLight"},
    {colors::infoText, "clInfoText"},
    {colors::infoBk, "clInfoBk"},
    {colors::none, "clNone"},
    {colors::defaultColor, "clDefault"},
}};

} // namespace

std::string colorName(Color color)
{
    for (const auto& entry : colorNames)
        if (entry.color == color)
            return std::string(entry.name);
    return {};
}

std::string colorToString(Color color)
{
    std::string name = colorName(color);
    if (!name.empty())
        return name;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%.8X", static_cast<unsigned>(color));
    return buffer;
}

Color stringToColor(std::string_view text)
{
    for (const auto& entry : colorNames)
        if (cp1251::sameText(entry.name, text))
            return entry.color;
    std::int32_t value = 0;
    if (!tryStrToInt(text, value))
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

} // namespace kavro::platform
