// Bit strings as hexadecimal digits and back, and the data texts that the byte composer and the
// pattern editor put on the clipboard.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kavro::tools {

// The hexadecimal digits (upper case) of a string of '0' and '1', most significant bit first. The string
// is padded with leading zeros to whole groups of four; any character other than '1' counts as 0.
std::string binToHex(std::string_view bits);

// The value of a string of hexadecimal digits (read as "$" followed by them). Raises ConversionError for
// anything else, an empty string included; eight digits and more than $7FFFFFFF wrap to negative values.
int hexToInt(std::string_view hex);

// The two hexadecimal digits of each row of an 8 x 8 pattern, top row first.
using PatternRows = std::array<std::string, 8>;

// "80, 00, ..." : the rows joined by ", ".
std::string patternRowsText(const PatternRows& rows);

// "DB #80, #00, ..." : the rows as one assembler data line, without a line break.
std::string patternDbLine(const PatternRows& rows);

} // namespace kavro::tools
