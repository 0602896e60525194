// CP1251 text of the documents as strings of the widget toolkit.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/cp1251.h"

namespace kavro::qt {

// Every character of the code page lies in the Basic Multilingual Plane, so each byte is one QChar.
inline QString cp1251ToQString(std::string_view text)
{
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* out = result.data();
    for (const char ch : text)
        *out++ = QChar(static_cast<char16_t>(platform::cp1251::toUnicode(static_cast<unsigned char>(ch))));
    return result;
}

// A toolkit string as CP1251 bytes; characters the code page cannot hold become '?'.
inline std::string qStringToCp1251(const QString& text)
{
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t codePoint : text.toUcs4()) {
        const int byte = platform::cp1251::fromUnicode(codePoint);
        result += byte >= 0 ? static_cast<char>(byte) : '?';
    }
    return result;
}

} // namespace kavro::qt
