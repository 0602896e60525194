// Small character tests and scanning helpers shared by the line reader, the expressions and the operands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavro::assembler {

// These and the helpers of Cursor run for every character of every line: they are always inlined, which the
// compiler's own measure stops doing in the larger functions of the line reader.
[[gnu::always_inline]] inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
[[gnu::always_inline]] inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
[[gnu::always_inline]] inline bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
[[gnu::always_inline]] inline bool isNameStart(char c)
{
    return isAlpha(c) || c == '_' || c == '.' || c == '@' || c == '?';
}
[[gnu::always_inline]] inline bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }
[[gnu::always_inline]] inline char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// True when text equals lower, a lower-case word, ignoring the case of text.
inline bool equalsLower(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (toLower(text[i]) != lower[i])
            return false;
    }
    return true;
}

// The text in capitals, as diagnostics name directives and instructions.
inline std::string upperCase(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return upper;
}

// The entry of a table of lower-case words for a word in any case; none for a word longer than MaxLength,
// which no entry of the table is.
template <std::size_t MaxLength, class TTable>
std::optional<typename TTable::mapped_type> findIgnoringCase(const TTable& table, std::string_view word)
{
    if (word.size() > MaxLength)
        return std::nullopt;
    char lower[MaxLength];
    for (std::size_t i = 0; i < word.size(); ++i)
        lower[i] = toLower(word[i]);
    const auto it = table.find(std::string_view(lower, word.size()));
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

// A read position in one line of text.
struct Cursor {
    const char* p;
    const char* end;

    explicit Cursor(std::string_view text) : p(text.data()), end(text.data() + text.size()) { }
    [[gnu::always_inline]] bool atEnd() const { return p >= end; }
    [[gnu::always_inline]] char peek(std::size_t ahead = 0) const { return p + ahead < end ? p[ahead] : '\0'; }
    [[gnu::always_inline]] void skipBlanks()
    {
        while (p < end && isBlank(*p))
            ++p;
    }
    // Skips blanks and reports whether nothing but a comment is left.
    [[gnu::always_inline]] bool atLineEnd()
    {
        skipBlanks();
        return p >= end || *p == ';' || (*p == '/' && p + 1 < end && p[1] == '/');
    }
    [[gnu::always_inline]] std::string_view name()
    {
        const char* start = p;
        while (p < end && isNameChar(*p))
            ++p;
        return {start, static_cast<std::size_t>(p - start)};
    }
    std::string_view rest() const { return {p, static_cast<std::size_t>(end - p)}; }
};

} // namespace kavro::assembler
