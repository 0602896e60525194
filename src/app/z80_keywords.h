// The Z80 syntax profile: the keyword table with its word classes, the word handler, the colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "editor/model/types.h"

class TLXSyntaxAttributes;

// Word classes that the Z80 profile gives.
constexpr TToken tokZ80Keyword = 255;  // instruction mnemonics and assembler directives
constexpr TToken tokZ80Register = 254; // register names (and the condition "c", which is also a register)
constexpr TToken tokZ80Symbol = 253;   // device names and the assembler's predefined symbols

struct TZ80Keyword {
    std::string_view Word; // lower case
    TToken Class;
};

// The keyword list: built once, sorted by word, never changed. Lookup ignores letter case.
class TZ80Keywords {
public:
    TZ80Keywords();

    // The class of the whole word, ignoring letter case; false (token untouched) when it is no keyword.
    bool Lookup(std::string_view word, TToken& token) const;
    int Count() const { return static_cast<int>(FEntries.size()); }
    const TZ80Keyword& Entry(int index) const { return FEntries[static_cast<std::size_t>(index)]; }

    // The word handler of every editor control: a keyword gets its class, any other word keeps the
    // token it came with. Pos and Line are not needed.
    void MemoParseWord(TLXSyntaxParser* sender, std::string_view word, int pos, int line, TToken& token) const;

private:
    std::vector<TZ80Keyword> FEntries;
    // Open addressing over the words packed into numbers (see the source): a lookup costs two multiplies
    // and, nearly always, one probe of a table small enough to stay in the fastest cache. It matters
    // because every word of every document passes here.
    struct TSlot {
        std::uint64_t A = 0; // bytes 0..7 of the word
        std::uint64_t B = 0; // bytes 8..12, and the class in the top byte; 0 marks an empty slot
    };
    std::vector<TSlot> FSlots;
};

// Gives the attributes the colours of the profile's classes and installs the word handler, which keeps
// a reference to the keywords (they must outlive the attributes' use of it).
void ApplyZ80Profile(TLXSyntaxAttributes& attributes, const TZ80Keywords& keywords);
