// The per-line object of the line store: the line's token list and the two line tokenizers.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "document/text_types.h"

namespace kavro::document {

class SyntaxProfile;

// One token: a run of columns with a class. Columns are 32-bit, so lines of any length tokenize
// correctly (16-bit columns would wrap past 65535 characters).
struct Token {
    std::uint32_t start = 0;  // 0-based column of the first character
    std::uint32_t length = 0; // number of characters
    TokenKind token = TokenKind::Blank;
    std::uint8_t state = 0; // kTokenSelected, set only in the painter's working copy
    friend bool operator==(const Token&, const Token&) = default;
};
constexpr std::uint8_t kTokenSelected = 1 << 0;

// The token list of one line. The line's innermost section and visible row are kept by the section
// manager (SectionTree::sectionOfLine, mapLine) rather than stored here, so that inserting a line
// does not have to renumber every line below it.
class LineTokens {
public:
    LineTokens() = default;
    LineTokens(const LineTokens& source) = default;
    LineTokens& operator=(const LineTokens& source) = default;

    int count() const { return static_cast<int>(tokens.size()); }
    const Token& operator[](int index) const { return tokens[static_cast<std::size_t>(index)]; }

    // Empties the list and clears needsParsing.
    void clear();
    // Appends a token; Pos is 1-based.
    void addToken(int pos, int len, TokenKind value);
    // Class of the first / last token, TokenKind::Text for an empty list.
    TokenKind firstValue() const;
    TokenKind lastValue() const;

    // Tokenizes the line from the start state and returns the end state; runs the word tokenizer when
    // the attributes select it, else the character tokenizer; clears needsParsing.
    TokenKind parse(std::string_view text, int line, const SyntaxProfile* attributes, TokenKind startState);
    TokenKind parseWords(std::string_view text, int line, const SyntaxProfile* attributes, TokenKind startState);
    TokenKind parseChars(std::string_view text, int line, const SyntaxProfile* attributes, TokenKind startState);

    // Painter operations on a working copy: strings and comments of several fragments become one
    // token; the selection's bounds split tokens and mark the selected ones.
    void mergeRuns();
    void markSelection(int selFrom, int selTo);

    std::vector<Token> tokens;
    // The line's text changed since it was last tokenized.
    bool needsParsing = false;
    // The start state the line was last tokenized from. The line store compares it with the state that
    // the line above now hands down, so that a line is re-tokenized exactly when its input changed.
    TokenKind startState = TokenKind::Text;
};

} // namespace kavro::document
