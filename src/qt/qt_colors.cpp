// Colours of the program (Color) as the colours of the widget toolkit.
#include "qt/qt_colors.h"

#include <QGuiApplication>
#include <cstdint>

namespace kavro::qt {

namespace {

struct SystemRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The palette role that plays the part of each system colour number. Where the toolkit has no exact
// counterpart the nearest role in meaning is taken (caption colours become the selection colours,
// borders the button face, and so on).
SystemRole systemRole(int index)
{
    constexpr QPalette::ColorGroup active = QPalette::Active;
    switch (index) {
    case 0: return {active, QPalette::Button};          // scroll bar track
    case 1: return {active, QPalette::Dark};            // desktop
    case 2: return {active, QPalette::Highlight};       // active caption
    case 3: return {active, QPalette::Mid};             // inactive caption
    case 4: return {active, QPalette::Window};          // menu
    case 5: return {active, QPalette::Base};            // window background
    case 6: return {active, QPalette::Shadow};          // window frame
    case 7: return {active, QPalette::WindowText};      // menu text
    case 8: return {active, QPalette::Text};            // window text
    case 9: return {active, QPalette::HighlightedText}; // caption text
    case 10: return {active, QPalette::Button};         // active border
    case 11: return {active, QPalette::Button};         // inactive border
    case 12: return {active, QPalette::Mid};            // application work space
    case 13: return {active, QPalette::Highlight};
    case 14: return {active, QPalette::HighlightedText};
    case 15: return {active, QPalette::Button};           // button face
    case 16: return {active, QPalette::Dark};             // button shadow
    case 17: return {QPalette::Disabled, QPalette::Text}; // gray text
    case 18: return {active, QPalette::ButtonText};
    case 19: return {QPalette::Disabled, QPalette::WindowText}; // inactive caption text
    case 20: return {active, QPalette::Light};                  // button highlight
    case 21: return {active, QPalette::Shadow};                 // 3-D dark shadow
    case 22: return {active, QPalette::Midlight};               // 3-D light
    case 23: return {active, QPalette::ToolTipText};            // info text
    case 24: return {active, QPalette::ToolTipBase};            // info background
    default: return {active, QPalette::Base};
    }
}

} // namespace

QColor toQColor(platform::Color color, const QPalette& palette)
{
    if (platform::isSystemColor(color)) {
        const SystemRole role = systemRole(static_cast<int>(static_cast<std::uint32_t>(color) & 0xFFu));
        return palette.color(role.group, role.role);
    }
    const auto value = static_cast<std::uint32_t>(color);
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

QColor toQColor(platform::Color color) { return toQColor(color, QGuiApplication::palette()); }

} // namespace kavro::qt
