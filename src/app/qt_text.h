// Conversion between the program's CP1251 texts and the Unicode strings of the widgets.
#pragma once

#include <QString>
#include <string>
#include <string_view>

// CP1251 bytes as a widget string.
QString ToQString(std::string_view text);

// A widget string as CP1251 bytes; characters the code page cannot hold become '?'.
std::string FromQString(const QString& text);
