// The Z80 keyword table and its lookup, the word handler and the profile's attribute rows.
#include "z80/z80_keywords.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "document/syntax/syntax_profile.h"

namespace kavro::z80 {

namespace {

// The word list reads best packed in rows.
// clang-format off
constexpr Z80Keyword kKeywordList[] = {
    // Instruction mnemonics.
    {"adc", 255}, {"add", 255}, {"and", 255}, {"bit", 255}, {"call", 255}, {"ccf", 255}, {"cp", 255},
    {"cpd", 255}, {"cpdr", 255}, {"cpi", 255}, {"cpir", 255}, {"cpl", 255}, {"daa", 255}, {"dec", 255},
    {"di", 255}, {"djnz", 255}, {"ei", 255}, {"ex", 255}, {"exx", 255}, {"halt", 255}, {"im", 255},
    {"in", 255}, {"inc", 255}, {"ind", 255}, {"indr", 255}, {"ini", 255}, {"inir", 255}, {"jp", 255},
    {"jr", 255}, {"ld", 255}, {"ldd", 255}, {"lddr", 255}, {"ldi", 255}, {"ldir", 255}, {"neg", 255},
    {"nop", 255}, {"or", 255}, {"otdr", 255}, {"otir", 255}, {"out", 255}, {"outd", 255}, {"outi", 255},
    {"pop", 255}, {"push", 255}, {"res", 255}, {"ret", 255}, {"reti", 255}, {"retn", 255}, {"rl", 255},
    {"rla", 255}, {"rlc", 255}, {"rlca", 255}, {"rld", 255}, {"rr", 255}, {"rra", 255}, {"rrc", 255},
    {"rrca", 255}, {"rrd", 255}, {"rst", 255}, {"sbc", 255}, {"scf", 255}, {"set", 255}, {"sla", 255},
    {"sra", 255}, {"srl", 255}, {"sub", 255}, {"xor", 255},
    // Assembler directives.
    {"display", 255}, {"macro", 255}, {"endm", 255}, {"rept", 255}, {"dup", 255}, {"edup", 255},
    {"org", 255}, {"ent", 255}, {"savesna", 255}, {"savebin", 255}, {"savehob", 255}, {"shellexec", 255},
    {"db", 255}, {"defb", 255}, {"dw", 255}, {"defw", 255}, {"ds", 255}, {"defs", 255}, {"if", 255},
    {"ifn", 255}, {"endif", 255}, {"else", 255}, {"disp", 255}, {"equ", 255}, {"incbin", 255},
    {"include", 255}, {"device", 255}, {"abyte", 255}, {"abytec", 255}, {"abytez", 255}, {"align", 255},
    {"assert", 255}, {"binary", 255}, {"block", 255}, {"byte", 255}, {"dc", 255}, {"dd", 255},
    {"defarray", 255}, {"dephase", 255}, {"defd", 255}, {"defdevice", 255}, {"define", 255}, {"defm", 255},
    {"dm", 255}, {"dz", 255}, {"dword", 255}, {"emptytrd", 255}, {"encoding", 255}, {"end", 255},
    {"endlua", 255}, {"endmod", 255}, {"endmodule", 255}, {"endt", 255}, {"export", 255}, {"field", 255},
    {"fpos", 255}, {"inchob", 255}, {"includelua", 255}, {"inctrd", 255}, {"insert", 255},
    {"labelslist", 255}, {"lua", 255}, {"map", 255}, {"memorymap", 255}, {"module", 255}, {"output", 255},
    {"page", 255}, {"phaserept", 255}, {"savetrd", 255}, {"size", 255}, {"slot", 255}, {"textarea", 255},
    {"unphase", 255}, {"word", 255}, {"ifdef", 255}, {"ifndef", 255}, {"d24", 255},
    {"savetap", 255},
    {"emptytap", 255},
    // Registers. Of the condition codes only "c" is here, as the register of the same name.
    {"a", 254}, {"b", 254}, {"c", 254}, {"d", 254}, {"e", 254}, {"f", 254}, {"h", 254}, {"l", 254},
    {"bc", 254}, {"de", 254}, {"af", 254}, {"hl", 254}, {"ix", 254}, {"ixh", 254}, {"ixl", 254},
    {"iy", 254}, {"iyh", 254}, {"iyl", 254}, {"sp", 254}, {"r", 254}, {"i", 254},
    // Device names and predefined symbols of the assembler.
    {"none", 253}, {"zxspectrum48", 253}, {"zxspectrum128", 253}, {"scorpion256", 253}, {"atmturbo512", 253},
    {"_ziduvozer", 253}, {"_version", 253}, {"_release", 253}, {"_errors", 253}, {"_warnings", 253},
};
// clang-format on

} // namespace

namespace {

static_assert(std::endian::native == std::endian::little, "words are packed as little-endian numbers");

constexpr std::size_t kSlotBits = 9; // 512 slots for 175 words: short probe chains
constexpr std::size_t kSlotMask = (std::size_t(1) << kSlotBits) - 1;
// The longest keyword ("zxspectrum128"); longer words are no keywords, and the top three bytes of the
// second number stay free for the class.
constexpr std::size_t kMaxWordLength = 13;
constexpr int kClassShift = 56;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

template <typename T>
T load(const char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The n (at most eight) bytes at p in the low end of a number, zero above, read with at most two
// overlapping loads inside the n bytes: copying through a byte buffer would stall on store forwarding.
std::uint64_t loadLow(const char* p, std::size_t n)
{
    if (n == 8)
        return load<std::uint64_t>(p);
    if (n >= 4)
        return load<std::uint32_t>(p) | (std::uint64_t(load<std::uint32_t>(p + n - 4)) << (8 * (n - 4)));
    if (n == 0)
        return 0;
    const auto byte = [p](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i); };
    return byte(0) | byte(n / 2) | byte(n - 1);
}

// Folds the ASCII capitals of eight bytes at once; bytes from 128 up are left alone. No other CP1251
// letter has an ASCII lower case, and every keyword is lower-case ASCII, so this is all the case
// blindness the lookup needs.
std::uint64_t asciiLower(std::uint64_t x)
{
    const std::uint64_t low7 = x & (kOnes * 0x7F);
    const std::uint64_t atLeastA = low7 + kOnes * (0x80 - 'A');
    const std::uint64_t aboveZ = low7 + kOnes * (0x80 - 'Z' - 1);
    const std::uint64_t upper = atLeastA & ~aboveZ & ~x & (kOnes * 0x80);
    return x | (upper >> 2);
}

// The word, lower-cased and zero-padded, as two numbers; false for words that cannot be keywords.
bool pack(std::string_view word, std::uint64_t& a, std::uint64_t& b)
{
    const char* p = word.data();
    const std::size_t n = word.size();
    if (n == 0 || n > kMaxWordLength)
        return false;
    if (n <= 8) {
        a = asciiLower(loadLow(p, n));
        b = 0;
    } else {
        a = asciiLower(load<std::uint64_t>(p));
        b = asciiLower(load<std::uint64_t>(p + n - 8) >> (8 * (16 - n)));
    }
    return true;
}

std::size_t hash(std::uint64_t a, std::uint64_t b)
{
    return static_cast<std::size_t>((a * 0x9E3779B97F4A7C15ull ^ b * 0xC2B2AE3D27D4EB4Full) >> (64 - kSlotBits));
}

} // namespace

Z80Keywords::Z80Keywords() : m_entries(std::begin(kKeywordList), std::end(kKeywordList))
{
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Z80Keyword& a, const Z80Keyword& b) { return a.word < b.word; });
    m_slots.resize(kSlotMask + 1);
    for (const Z80Keyword& entry : m_entries) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        [[maybe_unused]] const bool packed = pack(entry.word, a, b);
        assert(packed && entry.wordClass != 0);
        std::size_t i = hash(a, b);
        while (m_slots[i].b != 0)
            i = (i + 1) & kSlotMask;
        m_slots[i] = {a, b | std::uint64_t(entry.wordClass) << kClassShift};
    }
}

bool Z80Keywords::lookup(std::string_view word, document::TokenKind& token) const
{
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (!pack(word, a, b))
        return false;
    for (std::size_t i = hash(a, b);; i = (i + 1) & kSlotMask) {
        const Slot& slot = m_slots[i];
        if (slot.b == 0)
            return false;
        if (slot.a == a && (slot.b & ((std::uint64_t(1) << kClassShift) - 1)) == b) {
            token = static_cast<document::TokenKind>(slot.b >> kClassShift);
            return true;
        }
    }
}

void Z80Keywords::memoParseWord(document::LineTokens* /*sender*/, std::string_view word, int /*pos*/, int /*line*/,
                                document::TokenKind& token) const
{
    document::TokenKind found = document::TokenKind::Blank;
    if (lookup(word, found))
        token = found;
}

void applyZ80Profile(document::SyntaxProfile& attributes, const Z80Keywords& keywords)
{
    attributes.setColor(kZ80Keyword, false, platform::colors::kBlue);
    attributes.setStyle(kZ80Keyword, document::FontStyle::Bold);
    attributes.setColor(kZ80Register, false, platform::colors::kMaroon);
    attributes.setStyle(kZ80Register, document::FontStyle::Bold);
    attributes.setColor(kZ80Symbol, false, platform::colors::kBlack);
    attributes.setStyle(kZ80Symbol, document::FontStyle::Bold);
    // Class 155 is given to no word; it is coloured so that an exported syntax file carries the row.
    attributes.setColor(document::tokenKind(155), false, platform::colors::kRed);
    const Z80Keywords* table = &keywords;
    attributes.onParseWord = [table](document::LineTokens* sender, std::string_view word, int pos, int line,
                                     document::TokenKind& token) {
        table->memoParseWord(sender, word, pos, line, token);
    };
}

} // namespace kavro::z80
