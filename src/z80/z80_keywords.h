// The Z80 syntax profile: the keyword table with its word classes, the word handler, the colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/text_types.h"

namespace kavro::document {
class SyntaxProfile;
}

namespace kavro::z80 {

// Word classes that the Z80 profile gives.
constexpr document::TokenKind kZ80Keyword = document::tokenKind(255); // instruction mnemonics and assembler directives
constexpr document::TokenKind kZ80Register =
    document::tokenKind(254); // register names (and the condition "c", which is also a register)
constexpr document::TokenKind kZ80Symbol =
    document::tokenKind(253); // device names and the assembler's predefined symbols

struct Z80Keyword {
    std::string_view word;  // lower case
    std::uint8_t wordClass; // the token class: 253, 254 or 255
};

// The keyword list: built once, sorted by word, never changed. Lookup ignores letter case.
class Z80Keywords {
public:
    Z80Keywords();

    // The class of the whole word, ignoring letter case; false (token untouched) when it is no keyword.
    bool lookup(std::string_view word, document::TokenKind& token) const;
    int count() const { return static_cast<int>(m_entries.size()); }
    const Z80Keyword& entry(int index) const { return m_entries[static_cast<std::size_t>(index)]; }

    // The word handler of every editor control: a keyword gets its class, any other word keeps the
    // token it came with. Pos and Line are not needed.
    void memoParseWord(document::LineTokens* sender, std::string_view word, int pos, int line,
                       document::TokenKind& token) const;

private:
    std::vector<Z80Keyword> m_entries;
    // Open addressing over the words packed into numbers (see the source): a lookup costs two multiplies
    // and, nearly always, one probe of a table small enough to stay in the fastest cache. It matters
    // because every word of every document passes here.
    struct Slot {
        std::uint64_t a = 0; // bytes 0..7 of the word
        std::uint64_t b = 0; // bytes 8..12, and the class in the top byte; 0 marks an empty slot
    };
    std::vector<Slot> m_slots;
};

// Gives the attributes the colours of the profile's classes and installs the word handler, which keeps
// a reference to the keywords (they must outlive the attributes' use of it).
void applyZ80Profile(document::SyntaxProfile& attributes, const Z80Keywords& keywords);

} // namespace kavro::z80
