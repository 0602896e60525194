// Fuzz target: both line tokenizers, under any syntax definition and start state, give tokens that lie in
// order inside their line and offer the word handler only words of the line.
#include "document/syntax/syntax_profile.h"
#include "document/syntax/tokenizer.h"
#include "document/text_lines.h"
#include "fuzz_input.h"

using namespace kavro::document;

namespace {

// Walks the tokens in their stored order, keeping the end of the one before; each must start at or
// after that end, be non-empty and stop within the line. On a five-character line, tokens (0,3)
// then (3,2) pass, while (0,3) then (2,2) fail as an overlap.
void checkTokens(const LineTokens& parser, std::string_view text, const char* which)
{
    std::uint64_t end = 0;
    for (const Token& token : parser.tokens) {
        fuzzCheck(token.start >= end, which, "tokens overlap or go backwards");
        fuzzCheck(token.length > 0, which, "an empty token");
        end = static_cast<std::uint64_t>(token.start) + token.length;
        fuzzCheck(end <= text.size(), which, "a token runs past the line");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    SyntaxProfile attributes;
    attributes.flags = SyntaxFeatures::fromInt(input.byte());
    // Without this flag the markers keep their SyntaxProfile defaults, so runs cover the stock
    // definition too.
    if (input.flag()) {
        // Markers of the fuzzer's choosing; empty ones included, which a syntax file may give.
        attributes.litString = static_cast<char>(input.byte());
        attributes.litILComment = input.text(2);
        attributes.litMLCommentB = input.text(2);
        attributes.litMLCommentE = input.text(2);
        attributes.litELCommentB = input.text(3);
        attributes.litELCommentE = input.text(3);
        attributes.litHexPrefix = input.text(2);
        attributes.litDecimalPoint = static_cast<char>(input.byte());
        attributes.litReference = static_cast<char>(input.byte());
        attributes.litDereference = static_cast<char>(input.byte());
    }
    // Chosen once per run; the handler gives it only to words whose first byte is a multiple of 3,
    // so some words are reclassified and others are not.
    const TokenKind wordClass = tokenKind(input.byte());
    // Set to each line before it is parsed, so the handler checks words against the line being
    // tokenized.
    std::string_view current;
    // pos is a 1-based column: for "ld" at pos 1 in "ld a,1", substr(0,2) must equal "ld".
    attributes.onParseWord = [&](LineTokens*, std::string_view word, int pos, int, TokenKind& token) {
        fuzzCheck(pos >= 1 && static_cast<std::size_t>(pos - 1) + word.size() <= current.size(), "word handler",
                  "a word outside its line");
        fuzzCheck(current.substr(static_cast<std::size_t>(pos - 1), word.size()) == word, "word handler",
                  "a word that is not the line's text at its column");
        if (!word.empty() && static_cast<unsigned char>(word.front()) % 3 == 0)
            token = wordClass;
    };
    const std::vector<std::string> lines = splitLines(input.rest());
    // Each tokenizer carries its own returned state to the next line, so a multi-line comment or
    // string opened on one line goes on in the next.
    TokenKind wordsState = TokenKind::Text;
    TokenKind charsState = TokenKind::Text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        current = lines[i];
        // A fresh LineTokens per line, so checkTokens sees only this line's tokens.
        LineTokens words;
        wordsState = words.parseWords(current, static_cast<int>(i), &attributes, wordsState);
        checkTokens(words, current, "word tokenizer");
        LineTokens chars;
        charsState = chars.parseChars(current, static_cast<int>(i), &attributes, charsState);
        checkTokens(chars, current, "character tokenizer");
    }
    return 0;
}
