// A deterministic generator of Z80 assembly source for benchmarks.
#include "z80_source.h"

#include <algorithm>
#include <cstdint>

namespace {

// Linear congruential generator: each step wraps modulo 2^32 through unsigned arithmetic, so a
// given seed always yields the same sequence.
struct Random {
    std::uint32_t state;
    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        // Returns the upper 24 bits of the state, whose low bits vary less.
        return state >> 8;
    }
    // n must be nonzero; for example, below(16) picks one hex digit.
    std::uint32_t below(std::uint32_t n) { return next() % n; }
};

const char* const kInstructions[] = {
    "ld a,(ix+5)",   "ld hl,#4000", "ld (hl),a",  "inc hl",       "dec bc",    "ld a,b",    "or c", "jr nz,.loop",
    "call print_at", "push bc",     "pop de",     "add hl,de",    "ex de,hl",  "ldir",      "ret",  "xor a",
    "out (#fe),a",   "in a,(c)",    "djnz .next", "cp 32",        "jp z,done", "sub 8",     "rlca", "and %00000111",
    "ld b,8",        "ld de,table", "bit 7,(hl)", "set 3,(iy+1)", "res 0,a",   "sbc hl,de",
};
const char* const kComments[] = {"; load value",   "; next byte",     "; attribute",    "; screen address",
                                 "; loop counter", "; border colour", "; wait for key", "; restore registers"};

void appendLine(std::string& out, Random& rng, int index)
{
    // Of 20 kinds, 0 to 3 each give one special line and 4 to 19 an instruction, so about four
    // lines in five are instructions.
    const std::uint32_t kind = rng.below(20);
    if (kind == 0) {
        out += "label" + std::to_string(index) + ":";
    } else if (kind == 1) {
        out += "        db #";
        static const char kHex[] = "0123456789ABCDEF";
        for (int i = 0; i < 6; ++i) {
            if (i > 0)
                out += ",#";
            out += kHex[rng.below(16)];
            out += kHex[rng.below(16)];
        }
    } else if (kind == 2) {
        out += "; ---- ";
        // The + 2 skips the comment's leading "; " because the banner supplies its own.
        out += kComments[rng.below(8)] + 2;
        out += " ----";
    } else if (kind == 3) {
        out += "        defb \"HELLO WORLD\",13";
    } else {
        // Mnemonic and operands in the usual columns, often with a comment at column 40.
        const std::string instruction = kInstructions[rng.below(sizeof kInstructions / sizeof kInstructions[0])];
        const std::size_t blank = instruction.find(' ');
        std::string line = "        " + instruction.substr(0, blank);
        if (blank != std::string::npos) {
            // Pads the mnemonic so operands start at column 16, e.g. "        ld      a,b".
            // Instructions without a blank, such as "ldir", get no padding.
            line.resize(16, ' ');
            line += instruction.substr(blank + 1);
        }
        // Two lines in three get a trailing comment.
        if (rng.below(3) != 0) {
            // Pads to column 40, or adds a single blank when the line already reaches it.
            line.resize(std::max<std::size_t>(line.size() + 1, 40), ' ');
            line += kComments[rng.below(8)];
        }
        out += line;
    }
}

} // namespace

std::string generateZ80Source(int lineCount, int sectionEvery)
{
    Random rng{12345};
    std::string out;
    // Reserves about 40 bytes per line as a size estimate.
    out.reserve(static_cast<std::size_t>(lineCount) * 40);
    // Section depth, 0 to 2; the checks on it keep each marker in order, so a close only follows
    // its own open.
    int open = 0;
    for (int i = 0; i < lineCount; ++i) {
        if (sectionEvery > 0) {
            // With sectionEvery 300, the outer section opens at offset 0, the nested one at 100,
            // and they close at 150 and 299.
            if (i % sectionEvery == 0 && open == 0) {
                out += "{<+}";
                ++open;
            } else if (i % sectionEvery == sectionEvery / 3 && open == 1) {
                out += "{<-}"; // a nested, collapsed part
                ++open;
            } else if (i % sectionEvery == sectionEvery / 2 && open == 2) {
                out += "{>>}";
                --open;
            } else if (i % sectionEvery == sectionEvery - 1 && open == 1) {
                out += "{>>}";
                --open;
            }
        }
        appendLine(out, rng, i);
        out += "\r\n";
    }
    return out;
}

// Same line mix without markers; the seed chooses which lines appear.
std::string generateZ80Lines(int lineCount, unsigned seed)
{
    Random rng{seed};
    std::string out;
    for (int i = 0; i < lineCount; ++i) {
        appendLine(out, rng, i);
        out += "\r\n";
    }
    return out;
}
