// Parsing of integer text.
#include "platform/str_to_int.h"

namespace kavro::platform {

namespace {

// Gives a hex digit's value in either case, or -1 for any other character, which makes the caller
// return false.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool tryStrToInt(std::string_view text, std::int32_t& value)
{
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    bool hex = false;
    if (pos < text.size() && text[pos] == '$') {
        hex = true;
        pos += 1;
    } else if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }
    // Text that ends before any digit, such as "", "-", "$" or "0x", has nothing to convert and is
    // refused.
    if (pos == text.size())
        return false;
    std::int64_t magnitude = 0;
    const std::int64_t limit = hex ? 0xFFFFFFFFll : (negative ? 0x80000000ll : 0x7FFFFFFFll);
    for (; pos < text.size(); ++pos) {
        const int digit = hex ? hexDigit(text[pos]) : (text[pos] >= '0' && text[pos] <= '9' ? text[pos] - '0' : -1);
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        // Checking after every digit keeps the magnitude below 16 × 0xFFFFFFFF + 16, well inside
        // 64 bits.
        if (magnitude > limit)
            return false;
    }
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // The negation happens in unsigned arithmetic. For example, 0u - 0x80000000 is 0x80000000,
    // which becomes INT32_MIN with no signed overflow.
    value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return true;
}

} // namespace kavro::platform
