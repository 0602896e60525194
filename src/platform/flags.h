// A set of the values of one enumeration whose values are single bits, as a small value type.
#pragma once

#include <type_traits>

namespace kavro::platform {

template <typename Enum>
class Flags {
    struct Zero;

public:
    using Int = std::underlying_type_t<Enum>;

    constexpr Flags() = default;
    constexpr Flags(Enum value) : m_bits(static_cast<Int>(value)) { }
    // The literal 0 is the empty set; no other number converts.
    constexpr Flags(int Zero::*) { }

    // The set whose bits are those of a stored or reported number.
    static constexpr Flags fromInt(Int bits)
    {
        Flags flags;
        flags.m_bits = bits;
        return flags;
    }
    constexpr Int toInt() const { return m_bits; }

    constexpr bool testFlag(Enum value) const
    {
        return (m_bits & static_cast<Int>(value)) == static_cast<Int>(value) && static_cast<Int>(value) != 0;
    }
    constexpr bool testAnyFlag(Flags other) const { return (m_bits & other.m_bits) != 0; }
    constexpr Flags& setFlag(Enum value, bool on = true)
    {
        m_bits = on ? static_cast<Int>(m_bits | static_cast<Int>(value))
                    : static_cast<Int>(m_bits & ~static_cast<Int>(value));
        return *this;
    }
    constexpr explicit operator bool() const { return m_bits != 0; }

    friend constexpr Flags operator|(Flags a, Flags b) { return fromInt(static_cast<Int>(a.m_bits | b.m_bits)); }
    friend constexpr Flags operator&(Flags a, Flags b) { return fromInt(static_cast<Int>(a.m_bits & b.m_bits)); }
    friend constexpr Flags operator^(Flags a, Flags b) { return fromInt(static_cast<Int>(a.m_bits ^ b.m_bits)); }
    constexpr Flags operator~() const { return fromInt(static_cast<Int>(~m_bits)); }
    constexpr Flags& operator|=(Flags other) { return *this = *this | other; }
    constexpr Flags& operator&=(Flags other) { return *this = *this & other; }
    friend constexpr bool operator==(Flags a, Flags b) = default;

private:
    Int m_bits = 0;
};

} // namespace kavro::platform

// Declares, in the enumeration's namespace, that two of its values combine into its set.
#define KAVRO_DECLARE_FLAGS_OPERATORS(Enum)                                                                            \
    constexpr ::kavro::platform::Flags<Enum> operator|(Enum a, Enum b) { return ::kavro::platform::Flags<Enum>(a) | b; }
