// The per-line object of the line store: the line's token list and the two line tokenizers.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "editor/model/types.h"

class TLXSyntaxAttributes;

// One token: a run of columns with a class. Columns are 32-bit, so lines of any length tokenize
// correctly (16-bit columns would wrap past 65535 characters).
struct TLXSyntaxToken {
    std::uint32_t Start = 0;  // 0-based column of the first character
    std::uint32_t Length = 0; // number of characters
    TToken Token = tokBlank;
    std::uint8_t State = 0; // tsSelected, set only in the painter's working copy
    friend bool operator==(const TLXSyntaxToken&, const TLXSyntaxToken&) = default;
};
constexpr std::uint8_t tsSelected = 1 << 0;

// The token list of one line. The line's innermost section and visible row are kept by the section
// manager (TLXSynMemoSections::SectionOfLine, MapLine) rather than stored here, so that inserting a line
// does not have to renumber every line below it.
class TLXSyntaxParser {
public:
    TLXSyntaxParser() = default;
    TLXSyntaxParser(const TLXSyntaxParser& source) = default;
    TLXSyntaxParser& operator=(const TLXSyntaxParser& source) = default;

    int Count() const { return static_cast<int>(Tokens.size()); }
    const TLXSyntaxToken& operator[](int index) const { return Tokens[static_cast<std::size_t>(index)]; }

    // Empties the list and clears NeedsParsing.
    void Clear();
    // Appends a token; Pos is 1-based.
    void AddToken(int pos, int len, TToken value);
    // Class of the first / last token, tokText for an empty list.
    TToken FirstValue() const;
    TToken LastValue() const;

    // Tokenizes the line from the start state and returns the end state; runs the word tokenizer when
    // the attributes select it, else the character tokenizer; clears NeedsParsing.
    TToken Parse(std::string_view text, int line, const TLXSyntaxAttributes* attributes, TToken startState);
    TToken ParseWords(std::string_view text, int line, const TLXSyntaxAttributes* attributes, TToken startState);
    TToken ParseChars(std::string_view text, int line, const TLXSyntaxAttributes* attributes, TToken startState);

    // Painter operations on a working copy: strings and comments of several fragments become one
    // token; the selection's bounds split tokens and mark the selected ones.
    void MergeRuns();
    void MarkSelection(int selFrom, int selTo);

    std::vector<TLXSyntaxToken> Tokens;
    // The line's text changed since it was last tokenized.
    bool NeedsParsing = false;
    // The start state the line was last tokenized from. The line store compares it with the state that
    // the line above now hands down, so that a line is re-tokenized exactly when its input changed.
    TToken StartState = tokText;
};
