// Small character tests and scanning helpers shared by the line reader, the expressions and the operands.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kavroasm {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsNameStart(char c) { return IsAlpha(c) || c == '_' || c == '.' || c == '@' || c == '?'; }
inline bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
inline char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// True when text equals lower, a lower-case word, ignoring the case of text.
inline bool EqualsLower(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ToLower(text[i]) != lower[i])
            return false;
    }
    return true;
}

// The entry of a table of lower-case words for a word in any case; none for a word longer than MaxLength,
// which no entry of the table is.
template <std::size_t MaxLength, class TTable>
std::optional<typename TTable::mapped_type> FindIgnoringCase(const TTable& table, std::string_view word)
{
    if (word.size() > MaxLength)
        return std::nullopt;
    char lower[MaxLength];
    for (std::size_t i = 0; i < word.size(); ++i)
        lower[i] = ToLower(word[i]);
    const auto it = table.find(std::string_view(lower, word.size()));
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

// A read position in one line of text.
struct TCursor {
    const char* P;
    const char* End;

    explicit TCursor(std::string_view text) : P(text.data()), End(text.data() + text.size()) { }
    bool AtEnd() const { return P >= End; }
    char Peek(std::size_t ahead = 0) const { return P + ahead < End ? P[ahead] : '\0'; }
    void SkipBlanks()
    {
        while (P < End && IsBlank(*P))
            ++P;
    }
    // Skips blanks and reports whether nothing but a comment is left.
    bool AtLineEnd()
    {
        SkipBlanks();
        return P >= End || *P == ';' || (*P == '/' && P + 1 < End && P[1] == '/');
    }
    std::string_view Name()
    {
        const char* start = P;
        while (P < End && IsNameChar(*P))
            ++P;
        return {start, static_cast<std::size_t>(P - start)};
    }
    std::string_view Rest() const { return {P, static_cast<std::size_t>(End - P)}; }
};

} // namespace kavroasm
