// Bit strings as hexadecimal digits and back, and the data texts of the byte composer and pattern editor.
#include "tools/bin_hex.h"

#include <cstdint>

#include "platform/errors.h"
#include "platform/str_to_int.h"

std::string BinToHex(std::string_view bits)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    // The leading zeros that make the length a multiple of four shift every group to whole nibbles.
    const std::size_t padding = (4 - bits.size() % 4) % 4;
    std::string hex;
    hex.reserve((bits.size() + padding) / 4);
    unsigned nibble = 0;
    std::size_t filled = padding;
    for (const char bit : bits) {
        nibble = (nibble << 1) | (bit == '1' ? 1U : 0U);
        if (++filled == 4) {
            hex += Digits[nibble];
            nibble = 0;
            filled = 0;
        }
    }
    return hex;
}

int HexToInt(std::string_view hex)
{
    // Read as "$" and the digits, so that signs, blanks and an empty string are rejected.
    const std::string text = "$" + std::string(hex);
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

std::string PatternRowsText(const TPatternRows& rows)
{
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r)
        text += (r == 0 ? "" : ", ") + rows[r];
    return text;
}

std::string PatternDbLine(const TPatternRows& rows)
{
    std::string line = "DB";
    for (std::size_t r = 0; r < rows.size(); ++r)
        line += (r == 0 ? " #" : ", #") + rows[r];
    return line;
}
