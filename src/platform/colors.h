// Colours: the signed 32-bit Color with its standard names, written and read as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavro::platform {

// $00BBGGRR is an RGB colour (red in the lowest byte); $FF0000nn is the system colour number nn.
using Color = std::int32_t;

namespace colors {
constexpr Color kBlack = 0x000000;
constexpr Color kMaroon = 0x000080;
constexpr Color kGreen = 0x008000;
constexpr Color kOlive = 0x008080;
constexpr Color kNavy = 0x800000;
constexpr Color kPurple = 0x800080;
constexpr Color kTeal = 0x808000;
constexpr Color kGray = 0x808080;
constexpr Color kSilver = 0xC0C0C0;
constexpr Color kRed = 0x0000FF;
constexpr Color kLime = 0x00FF00;
constexpr Color kYellow = 0x00FFFF;
constexpr Color kBlue = 0xFF0000;
constexpr Color kFuchsia = 0xFF00FF;
constexpr Color kAqua = 0xFFFF00;
constexpr Color kWhite = 0xFFFFFF;
constexpr Color kMoneyGreen = 0xC0DCC0;
constexpr Color kSkyBlue = 0xF0CAA6;
constexpr Color kCream = 0xF0FBFF;
constexpr Color kMedGray = 0xA4A0A0;
} // namespace colors

// System colours: the platform's colour number nn in the low byte.
constexpr Color systemColor(int index) { return static_cast<Color>(0xFF000000u | static_cast<std::uint32_t>(index)); }
namespace colors {
constexpr Color kScrollBar = systemColor(0);
constexpr Color kBackground = systemColor(1);
constexpr Color kActiveCaption = systemColor(2);
constexpr Color kInactiveCaption = systemColor(3);
constexpr Color kMenu = systemColor(4);
constexpr Color kWindow = systemColor(5);
constexpr Color kWindowFrame = systemColor(6);
constexpr Color kMenuText = systemColor(7);
constexpr Color kWindowText = systemColor(8);
constexpr Color kCaptionText = systemColor(9);
constexpr Color kActiveBorder = systemColor(10);
constexpr Color kInactiveBorder = systemColor(11);
constexpr Color kAppWorkSpace = systemColor(12);
constexpr Color kHighlight = systemColor(13);
constexpr Color kHighlightText = systemColor(14);
constexpr Color kBtnFace = systemColor(15);
constexpr Color kBtnShadow = systemColor(16);
constexpr Color kGrayText = systemColor(17);
constexpr Color kBtnText = systemColor(18);
constexpr Color kInactiveCaptionText = systemColor(19);
constexpr Color kBtnHighlight = systemColor(20);
constexpr Color kThreeDDkShadow = systemColor(21);
constexpr Color kThreeDLight = systemColor(22);
constexpr Color kInfoText = systemColor(23);
constexpr Color kInfoBk = systemColor(24);
} // namespace colors

namespace colors {
constexpr Color kNone = 0x1FFFFFFF;
constexpr Color kDefaultColor = 0x20000000;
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
