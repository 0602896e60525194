// The CP1251 code page table with its derived tables: classification, case mapping, UTF-8 conversion.
#include "platform/cp1251.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kavro::platform {

namespace cp1251 {
namespace {

constexpr char32_t kUndefined = 0xFFFD;

// Unicode of the bytes 0x80..0xFF; the bytes below are ASCII.
constexpr std::array<char32_t, 128> kUpperHalf = {
    0x0402,     0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC,     0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452,     0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    kUndefined, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0,     0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401,     0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0,     0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451,     0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410,     0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418,     0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420,     0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428,     0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430,     0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438,     0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440,     0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448,     0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

constexpr char32_t unicode(unsigned char byte) { return byte < 0x80 ? char32_t(byte) : kUpperHalf[byte - 0x80]; }

// Among the characters that CP1251 holds, the letters are the ASCII ones, the whole Cyrillic block and
// the micro sign; the digits are the ASCII ones (No sign, trade mark and the rest are symbols).
constexpr bool unicodeIsAlphaNumeric(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
        (c >= 0x0400 && c <= 0x04FF) || c == 0x00B5;
}

// Case pairs of the characters that CP1251 holds: Latin, the basic Cyrillic letters, the Cyrillic
// extensions 0400..040F / 0450..045F and Ghe with upturn.
constexpr char32_t unicodeToLower(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    if (c >= 0x0410 && c <= 0x042F)
        return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F)
        return c + 0x50;
    if (c == 0x0490)
        return 0x0491;
    return c;
}

constexpr char32_t unicodeToUpper(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return c - 0x20;
    if (c >= 0x0430 && c <= 0x044F)
        return c - 0x20;
    if (c >= 0x0450 && c <= 0x045F)
        return c - 0x50;
    if (c == 0x0491)
        return 0x0490;
    return c;
}

constexpr int findByte(char32_t c)
{
    if (c < 0x80)
        return static_cast<int>(c);
    for (int i = 0; i < 128; ++i)
        if (kUpperHalf[i] == c && c != kUndefined)
            return 0x80 + i;
    return -1;
}

// Maps a byte through a Unicode function back into the code page; a result that the code page
// cannot hold leaves the byte as it is.
template <typename F>
constexpr std::array<unsigned char, 256> byteMap(F map)
{
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const int mapped = findByte(map(unicode(static_cast<unsigned char>(b))));
        table[b] = static_cast<unsigned char>(mapped >= 0 ? mapped : b);
    }
    return table;
}

constexpr std::array<unsigned char, 256> kLowerTable = byteMap(unicodeToLower);
constexpr std::array<unsigned char, 256> kUpperTable = byteMap(unicodeToUpper);

constexpr std::array<bool, 256> kAlphaNumericTable = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = unicodeIsAlphaNumeric(unicode(static_cast<unsigned char>(b)));
    return table;
}();

// The upper half sorted by code point, for the reverse lookup.
using ReverseTable = std::array<std::pair<char32_t, unsigned char>, 127>;
constexpr ReverseTable kReverseTable = [] {
    ReverseTable table{};
    std::size_t n = 0;
    for (int i = 0; i < 128; ++i)
        if (kUpperHalf[i] != kUndefined)
            table[n++] = {kUpperHalf[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(table.begin(), table.end());
    return table;
}();

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at text[pos] and advances pos; a malformed sequence yields U+FFFD and
// skips one byte, so that the rest of the text still decodes.
char32_t decodeUtf8(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kUndefined;
    }
    if (pos + length > text.size()) {
        ++pos;
        return kUndefined;
    }
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kUndefined;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kUndefined;
    }
    pos += length;
    return c;
}

} // namespace

char32_t toUnicode(unsigned char byte) { return unicode(byte); }

int fromUnicode(char32_t codePoint)
{
    if (codePoint < 0x80)
        return static_cast<int>(codePoint);
    const auto it = std::lower_bound(kReverseTable.begin(), kReverseTable.end(), codePoint,
                                     [](const auto& entry, char32_t c) { return entry.first < c; });
    if (it != kReverseTable.end() && it->first == codePoint)
        return it->second;
    return -1;
}

std::string toUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text)
        appendUtf8(out, unicode(static_cast<unsigned char>(ch)));
    return out;
}

std::string fromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const int byte = fromUnicode(decodeUtf8(utf8, pos));
        out += byte >= 0 ? static_cast<char>(byte) : '?';
    }
    return out;
}

bool isAlphaNumeric(unsigned char byte) { return kAlphaNumericTable[byte]; }

unsigned char toLower(unsigned char byte) { return kLowerTable[byte]; }

unsigned char toUpper(unsigned char byte) { return kUpperTable[byte]; }

std::string toLower(std::string_view text)
{
    std::string out(text);
    for (char& ch : out)
        ch = static_cast<char>(kLowerTable[static_cast<unsigned char>(ch)]);
    return out;
}

bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return kLowerTable[static_cast<unsigned char>(x)] == kLowerTable[static_cast<unsigned char>(y)];
           });
}

} // namespace cp1251

} // namespace kavro::platform
