// Fuzz target: both line tokenizers, under any syntax definition and start state, give tokens that lie in
// order inside their line and offer the word handler only words of the line.
#include "editor/model/syntax_attributes.h"
#include "editor/model/syntax_parser.h"
#include "editor/model/text_lines.h"
#include "fuzz_input.h"

namespace {

void CheckTokens(const TLXSyntaxParser& parser, std::string_view text, const char* which)
{
    std::uint64_t end = 0;
    for (const TLXSyntaxToken& token : parser.Tokens) {
        FuzzCheck(token.Start >= end, which, "tokens overlap or go backwards");
        FuzzCheck(token.Length > 0, which, "an empty token");
        end = static_cast<std::uint64_t>(token.Start) + token.Length;
        FuzzCheck(end <= text.size(), which, "a token runs past the line");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    TLXSyntaxAttributes attributes;
    attributes.Flags = input.Byte();
    if (input.Bool()) {
        // Markers of the fuzzer's choosing; empty ones included, which a syntax file may give.
        attributes.LitString = static_cast<char>(input.Byte());
        attributes.LitILComment = input.Text(2);
        attributes.LitMLCommentB = input.Text(2);
        attributes.LitMLCommentE = input.Text(2);
        attributes.LitELCommentB = input.Text(3);
        attributes.LitELCommentE = input.Text(3);
        attributes.LitHexPrefix = input.Text(2);
        attributes.LitDecimalPoint = static_cast<char>(input.Byte());
        attributes.LitReference = static_cast<char>(input.Byte());
        attributes.LitDereference = static_cast<char>(input.Byte());
    }
    const TToken wordClass = input.Byte();
    std::string_view current;
    attributes.OnParseWord = [&](TLXSyntaxParser*, std::string_view word, int pos, int, TToken& token) {
        FuzzCheck(pos >= 1 && static_cast<std::size_t>(pos - 1) + word.size() <= current.size(), "word handler",
                  "a word outside its line");
        FuzzCheck(current.substr(static_cast<std::size_t>(pos - 1), word.size()) == word, "word handler",
                  "a word that is not the line's text at its column");
        if (!word.empty() && static_cast<unsigned char>(word.front()) % 3 == 0)
            token = wordClass;
    };
    const std::vector<std::string> lines = SplitLines(input.Rest());
    TToken wordsState = tokText;
    TToken charsState = tokText;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        current = lines[i];
        TLXSyntaxParser words;
        wordsState = words.ParseWords(current, static_cast<int>(i), &attributes, wordsState);
        CheckTokens(words, current, "word tokenizer");
        TLXSyntaxParser chars;
        charsState = chars.ParseChars(current, static_cast<int>(i), &attributes, charsState);
        CheckTokens(chars, current, "character tokenizer");
    }
    return 0;
}
