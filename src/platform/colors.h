// Colours: the signed 32-bit Color with its standard names, written and read as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavro::platform {

// $00BBGGRR is an RGB colour (red in the lowest byte); $FF0000nn is the system colour number nn.
using Color = std::int32_t;

namespace colors {
constexpr Color black = 0x000000;
constexpr Color maroon = 0x000080;
constexpr Color green = 0x008000;
constexpr Color olive = 0x008080;
constexpr Color navy = 0x800000;
constexpr Color purple = 0x800080;
constexpr Color teal = 0x808000;
constexpr Color gray = 0x808080;
constexpr Color silver = 0xC0C0C0;
constexpr Color red = 0x0000FF;
constexpr Color lime = 0x00FF00;
constexpr Color yellow = 0x00FFFF;
constexpr Color blue = 0xFF0000;
constexpr Color fuchsia = 0xFF00FF;
constexpr Color aqua = 0xFFFF00;
constexpr Color white = 0xFFFFFF;
constexpr Color moneyGreen = 0xC0DCC0;
constexpr Color skyBlue = 0xF0CAA6;
constexpr Color cream = 0xF0FBFF;
constexpr Color medGray = 0xA4A0A0;
} // namespace colors

// System colours: the platform's colour number nn in the low byte.
constexpr Color systemColor(int index) { return static_cast<Color>(0xFF000000u | static_cast<std::uint32_t>(index)); }
namespace colors {
constexpr Color scrollBar = systemColor(0);
constexpr Color background = systemColor(1);
constexpr Color activeCaption = systemColor(2);
constexpr Color inactiveCaption = systemColor(3);
constexpr Color menu = systemColor(4);
constexpr Color window = systemColor(5);
constexpr Color windowFrame = systemColor(6);
constexpr Color menuText = systemColor(7);
constexpr Color windowText = systemColor(8);
constexpr Color captionText = systemColor(9);
constexpr Color activeBorder = systemColor(10);
constexpr Color inactiveBorder = systemColor(11);
constexpr Color appWorkSpace = systemColor(12);
constexpr Color highlight = systemColor(13);
constexpr Color highlightText = systemColor(14);
constexpr Color btnFace = systemColor(15);
constexpr Color btnShadow = systemColor(16);
constexpr Color grayText = systemColor(17);
constexpr Color btnText = systemColor(18);
constexpr Color inactiveCaptionText = systemColor(19);
constexpr Color btnHighlight = systemColor(20);
constexpr Color threeDDkShadow = systemColor(21);
constexpr Color threeDLight = systemColor(22);
constexpr Color infoText = systemColor(23);
constexpr Color infoBk = systemColor(24);
} // namespace colors

namespace colors {
constexpr Color none = 0x1FFFFFFF;
constexpr Color defaultColor = 0x20000000;
} // namespace colors

constexpr bool isSystemColor(Color c) { return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u; }

// The name of a colour ("clWindow"), or "$" and eight upper-case hex digits when it has none.
std::string colorToString(Color color);

// A colour name (ignoring letter case) or a number ("$" hex, "0x" hex or decimal).
// Anything else raises ConversionError.
Color stringToColor(std::string_view text);

// The name of a colour, or an empty string when it has none.
std::string colorName(Color color);

} // namespace kavro::platform
