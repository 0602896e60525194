// Bit strings as hexadecimal digits and back, and the data texts of the byte composer and pattern editor.
#include "tools/core/bin_hex.h"

#include <cstdint>

#include "platform/errors.h"
#include "platform/str_to_int.h"

namespace kavro::tools {

std::string binToHex(std::string_view bits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The leading zeros that make the length a multiple of four shift every group to whole nibbles.
    const std::size_t padding = (4 - bits.size() % 4) % 4;
    std::string hex;
    hex.reserve((bits.size() + padding) / 4);
    unsigned nibble = 0;
    std::size_t filled = padding;
    for (const char bit : bits) {
        nibble = (nibble << 1) | (bit == '1' ? 1U : 0U);
        if (++filled == 4) {
            hex += kDigits[nibble];
            nibble = 0;
            filled = 0;
        }
    }
    return hex;
}

int hexToInt(std::string_view hex)
{
    // Read as "$" and the digits, so that signs, blanks and an empty string are rejected.
    // Appended: "$" + a temporary string makes GCC 12 warn of an overlap that cannot happen.
    std::string text(1, '$');
    text.append(hex);
    std::int32_t value = 0;
    if (!platform::tryStrToInt(text, value))
        throw platform::ConversionError("'" + text + "' is not a valid integer value");
    return value;
}

std::string patternRowsText(const PatternRows& rows)
{
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r)
        text += (r == 0 ? "" : ", ") + rows[r];
    return text;
}

std::string patternDbLine(const PatternRows& rows)
{
    std::string line = "DB";
    for (std::size_t r = 0; r < rows.size(); ++r)
        line += (r == 0 ? " #" : ", #") + rows[r];
    return line;
}

} // namespace kavro::tools
