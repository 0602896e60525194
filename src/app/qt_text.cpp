// Conversion between the program's CP1251 texts and the Unicode strings of the widgets.
#include "app/qt_text.h"

#include <QList>

#include "platform/cp1251.h"

QString ToQString(std::string_view text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    // Every character of the code page lies in the Basic Multilingual Plane, so one QChar each.
    for (const char ch : text)
        result.append(QChar(static_cast<char16_t>(cp1251::ToUnicode(static_cast<unsigned char>(ch)))));
    return result;
}

std::string FromQString(const QString& text)
{
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t codePoint : text.toUcs4()) {
        const int byte = cp1251::FromUnicode(codePoint);
        result += byte >= 0 ? static_cast<char>(byte) : '?';
    }
    return result;
}
