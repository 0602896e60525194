// The CP1251 code page: every 8-bit text of the program (documents, files, messages) is CP1251.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cp1251 {

// The Unicode code point of a CP1251 byte (undefined bytes map to U+FFFD).
char32_t ToUnicode(unsigned char byte);

// The CP1251 byte of a code point, or -1 when CP1251 cannot hold it.
int FromUnicode(char32_t codePoint);

// Whole texts: CP1251 bytes to UTF-8 and back. Characters that CP1251 cannot hold become '?'.
std::string ToUtf8(std::string_view text);
std::string FromUtf8(std::string_view utf8);

// True when the byte's Unicode character is a letter or a digit (the ANSI IsCharAlphaNumeric test).
bool IsAlphaNumeric(unsigned char byte);

// Upper and lower case of a CP1251 byte (Latin and Cyrillic letters).
unsigned char ToLower(unsigned char byte);
unsigned char ToUpper(unsigned char byte);
std::string ToLower(std::string_view text);

// Equality ignoring letter case.
bool SameText(std::string_view a, std::string_view b);

} // namespace cp1251
