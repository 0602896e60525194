// The CP1251 code page: every 8-bit text of the program (documents, files, messages) is CP1251.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavro::platform {

namespace cp1251 {

// The Unicode code point of a CP1251 byte (undefined bytes map to U+FFFD).
char32_t toUnicode(unsigned char byte);

// The CP1251 byte of a code point, or -1 when CP1251 cannot hold it.
int fromUnicode(char32_t codePoint);

// Whole texts: CP1251 bytes to UTF-8 and back. Characters that CP1251 cannot hold become '?'.
std::string toUtf8(std::string_view text);
std::string fromUtf8(std::string_view utf8);

// True when the byte's Unicode character is a letter or a digit (the ANSI IsCharAlphaNumeric test).
bool isAlphaNumeric(unsigned char byte);

// Upper and lower case of a CP1251 byte (Latin and Cyrillic letters).
unsigned char toLower(unsigned char byte);
unsigned char toUpper(unsigned char byte);
std::string toLower(std::string_view text);

// Equality ignoring letter case.
bool sameText(std::string_view a, std::string_view b);

} // namespace cp1251

} // namespace kavro::platform
