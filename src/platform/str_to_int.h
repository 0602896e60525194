// Integer text as the settings and colours write it: decimal, or "$" / "0x" hexadecimal.
#pragma once

#include <cstdint>
#include <string_view>

namespace kavro::platform {

// Leading blanks, an optional sign, then decimal digits, or "$" / "0x" and hex digits; nothing may
// follow. Hex covers the whole 32-bit pattern up to $FFFFFFFF (so "$FF000005" reads as a negative number);
// decimal must fit a signed 32-bit value. Returns false, leaving value alone, for anything else.
bool tryStrToInt(std::string_view text, std::int32_t& value);

} // namespace kavro::platform
