// Colours of the program (Color) as the colours of the widget toolkit.
#pragma once

#include <QColor>
#include <QPalette>

#include "platform/colors.h"

namespace kavro::qt {

// An RGB colour as it stands; a system colour ($FF0000nn) through the matching role of the palette.
QColor toQColor(platform::Color color, const QPalette& palette);

// The same through the application palette.
QColor toQColor(platform::Color color);

} // namespace kavro::qt
