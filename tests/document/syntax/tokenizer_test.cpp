// Tests of the line tokenizers and of the painter's merge and selection passes over a token list.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <climits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/syntax/syntax_profile.h"
#include "document/syntax/tokenizer.h"
#include "platform/cp1251.h"

namespace kavro::document {

namespace {

// Tokens written as "text@start=value", blank-separated; the text is the token's columns of the line.
std::string show(const LineTokens& parser, std::string_view line)
{
    // Start and length are column offsets into the line, so the text passed in must be the one
    // that was parsed.
    std::string result;
    for (const Token& t : parser.tokens) {
        if (!result.empty())
            result += ' ';
        result += std::string(line.substr(t.start, t.length)) + "@" + std::to_string(t.start) + "=" +
            std::to_string(toInt(t.token));
    }
    return result;
}

// start and end are token-kind numbers: the state the line is parsed from and the state parse must
// return for the next line.
struct Case {
    const char* line;
    int start;
    const char* tokens;
    int end;
};

// Printer that gtest uses to name a failing parameter; it shows the line and its start state.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.line << "\" from " << int(c.start); }

class CharTokenizer : public testing::TestWithParam<Case> { };

TEST_P(CharTokenizer, TokensAndEndState)
{
    const Case& c = GetParam();
    const SyntaxProfile attributes;
    LineTokens parser;
    // The line number 0 only matters to a word handler, and the default profile has none.
    const TokenKind end = parser.parse(c.line, 0, &attributes, tokenKind(c.start));
    EXPECT_EQ(show(parser, c.line), c.tokens);
    EXPECT_EQ(int(end), int(c.end));
}

// Kinds in the expected strings: 1 text, 2 string fragment, 3 string end, 4 hex, 5 integer, 6
// float, 7 in-line comment. After those come 8/9 ML comment fragment/end, 10/11 EL comment
// fragment/end, fixed symbols such as ";" 12, "(" 13 and "," 19, and 20/21 reference/dereference.
// An in-line comment is returned as end state 7 and covers the whole of a line parsed from 7.
INSTANTIATE_TEST_SUITE_P(
    DefaultAttributes, CharTokenizer,
    testing::Values(Case{"", 1, "", 1}, Case{"   ", 1, "", 1}, Case{"", 8, "", 8},
                    Case{"ld a,(ix+5) ; load", 1,
                         "ld@0=1 a@3=1 ,@4=19 (@5=13 ix@6=1 +@8=1 5@9=5 )@10=14 ;@12=7 load@14=7", 7},
                    Case{"\tld\ta,[hl]\t", 1, "ld@1=1 a@4=1 ,@5=19 [@6=15 hl@7=1 ]@9=16", 1},
                    // A plus between registers is a word of its own; operator characters run together.
                    Case{"hl+de a<=b", 1, "hl@0=1 +@2=1 de@3=1 a@6=1 <=@7=1 b@9=1", 1},
                    // Strings: fragments, the closing fragment, unclosed to the end of the line, empty.
                    Case{"\"a b\"", 1, "\"a@0=2 b\"@3=3", 1}, Case{"db \"x  y", 1, "db@0=1 \"x@3=2 y@7=2", 1},
                    Case{"\"\"x", 1, "\"\"@0=3 x@2=1", 1},
                    // Hex numbers: the prefix with digits, alone, inside a word, and ending at a non-digit.
                    Case{"#1F # #fgh a#12", 1, "#1F@0=4 #@4=4 #f@6=4 gh@8=1 a@11=1 #12@12=4", 1},
                    // Numbers: a second point ends a float, a letter ends a number, a digit after a letter or "_"
                    // belongs to the word.
                    Case{"1.2.3", 1, "1.2@0=6 .@3=18 3@4=5", 1}, Case{"7.", 1, "7.@0=6", 1},
                    Case{"r2 10h label1 a_1", 1, "r2@0=1 10@3=5 h@5=1 label1@7=1 a_1@14=1", 1},
                    Case{"x.5", 1, "x@0=1 .@1=18 5@2=5", 1},
                    // A digit after a Cyrillic letter belongs to the word too.
                    Case{"\xEC\xE5\xF2\xEA\xE0"
                         "1",
                         1,
                         "\xEC\xE5\xF2\xEA\xE0"
                         "1@0=1",
                         1},
                    Case{"_ziduvozer", 1, "_ziduvozer@0=1", 1}, Case{"@x ^y", 1, "@@0=20 x@1=1 ^@3=21 y@4=1", 1},
                    Case{"a;b", 1, "a@0=1 ;b@1=7", 7},
                    // ML comments: opened, continued, closed with code after it, blanks before the end.
                    Case{"ld {open and", 1, "ld@0=1 {open@3=8 and@9=8", 8},
                    Case{"still inside", 8, "still@0=8 inside@6=8", 8},
                    Case{"end} ld a", 8, "end}@0=9 ld@5=1 a@8=1", 1}, Case{"   x}", 8, "x}@3=9", 1},
                    Case{"{}", 1, "{}@0=9", 1}, Case{"a } b", 1, "a@0=1 }@2=1 b@4=1", 1},
                    // EL comments: the end marker as the only fragment, the begin marker followed by one more slash.
                    Case{"*/", 10, "*/@0=11", 1}, Case{"/*/ x", 1, "/*/@0=11 x@4=1", 1},
                    Case{"/* a } b", 1, "/*@0=10 a@3=10 }@5=10 b@7=10", 10},
                    // The end marker is only found inside one fragment.
                    Case{"* /", 10, "*@0=10 /@2=10", 10},
                    // An in-line comment as the start state covers the whole line.
                    Case{"x } y", 7, "x@0=7 }@2=7 y@4=7", 7}));

TEST(CharTokenizerOptions, FlagsAndMarkers)
{
    SyntaxProfile attributes;
    LineTokens parser;

    // With in-line comments off, ";" falls back to its fixed-symbol kind 12.
    attributes.flags.setFlag(SyntaxFeature::InlineComments, false);
    parser.parse("ld a ; b", 0, &attributes, TokenKind::Text);
    EXPECT_EQ(show(parser, "ld a ; b"), "ld@0=1 a@3=1 ;@5=12 b@7=1");

    // Fixed symbols win over the configurable ones; a switched-off "@" is an operator character and
    // a switched-off "^" a word character.
    attributes.litDereference = '.';
    // "." as dereference still comes out as the fixed symbol 18. "@" (64) with references off lies
    // in the operator range 58–64, so it becomes a separate text word.
    attributes.flags.setFlag(SyntaxFeature::References, false);
    parser.parse("a.b@c", 0, &attributes, TokenKind::Text);
    EXPECT_EQ(show(parser, "a.b@c"), "a@0=1 .@1=18 b@2=1 @@3=1 c@4=1");
    attributes.flags.setFlag(SyntaxFeature::Dereferences, false);
    parser.parse("b^c", 0, &attributes, TokenKind::Text);
    // "^" (94) lies outside the operator ranges 33–47 and 58–64, so it is a word character and
    // "b^c" stays one word.
    EXPECT_EQ(show(parser, "b^c"), "b^c@0=1");

    // Longer markers; a hex prefix's later characters are taken only as hex digits.
    attributes = SyntaxProfile();
    attributes.litMLCommentB = "(*";
    attributes.litMLCommentE = "*)";
    attributes.litHexPrefix = "0x";
    // "(*a*)" closes inside one fragment and becomes one kind-9 token. Only the first character of
    // "0x" is consumed before the hex-digit scan, so "x" stops it and the hex token is just "0".
    // "$" is an ordinary operator character here, and "0" after it is an integer.
    parser.parse("(*a*) (b) 0x1F $0A", 0, &attributes, TokenKind::Text);
    EXPECT_EQ(show(parser, "(*a*) (b) 0x1F $0A"), "(*a*)@0=9 (@6=13 b@7=1 )@8=14 0@10=4 x1F@11=1 $@15=1 0@16=5 A@17=1");

    // An empty end marker closes the comment at its first character.
    attributes.litMLCommentE.clear();
    // An empty end marker matches as soon as the comment has one non-blank character. So "(" alone
    // becomes the end token 9, and "*" and "a" are parsed as normal code.
    parser.parse("(*a", 0, &attributes, TokenKind::Text);
    EXPECT_EQ(show(parser, "(*a"), "(@0=9 *@1=1 a@2=1");
}

TEST(CharTokenizerOptions, EmptyMarkersAndBlankMarkersStayInsideTheLine)
{
    // A loaded file can switch a feature on while leaving its marker empty; such a marker marks nothing.
    SyntaxProfile attributes;
    attributes.litILComment.clear();
    attributes.litHexPrefix.clear();
    attributes.litELCommentB.clear();
    LineTokens parser;
    // All three features stay switched on, yet with empty markers ";" and "#" never start a
    // comment or hex number, and "ld a,1" tokenizes as plain code.
    parser.parse("ld a,1", 0, &attributes, TokenKind::Text);
    EXPECT_EQ(show(parser, "ld a,1"), "ld@0=1 a@3=1 ,@4=19 1@5=5");

    // A blank as decimal point would reach into the blank after the line; tokens end at the line's end.
    attributes = SyntaxProfile();
    // The blank that follows "5" counts as the decimal point, so "5" becomes a float. The token is
    // still cut at the line's end.
    attributes.litDecimalPoint = ' ';
    parser.parse("ld 5", 0, &attributes, TokenKind::Text);
    EXPECT_EQ(show(parser, "ld 5"), "ld@0=1 5@3=6");
    attributes = SyntaxProfile();
    // A blank hex prefix matches only the blank after the line. Such a token would start past the
    // end and is dropped, so "ab" stays one word.
    attributes.litHexPrefix = " ";
    parser.parse("ab", 0, &attributes, TokenKind::Text);
    EXPECT_EQ(show(parser, "ab"), "ab@0=1");
}

class WordTokenizer : public testing::TestWithParam<Case> { };

TEST_P(WordTokenizer, TokensAndEndState)
{
    const Case& c = GetParam();
    SyntaxProfile attributes;
    // Word mode splits at blanks only. Unlike the character mode, an empty line returns state 1
    // and an in-line comment ends with its line, while an open ML comment still carries over.
    attributes.flags |= SyntaxFeature::BlankSeparatedWords;
    LineTokens parser;
    const TokenKind end = parser.parse(c.line, 0, &attributes, tokenKind(c.start));
    EXPECT_EQ(show(parser, c.line), c.tokens);
    EXPECT_EQ(int(end), int(c.end));
}

// Each word of a string, even a lone quote, is kind 3. A hex word is 4 only if every character
// after "#" is a hex digit, so "#" alone and "#1G" are text.
INSTANTIATE_TEST_SUITE_P(
    BlankSeparated, WordTokenizer,
    testing::Values(Case{"", 8, "", 1}, Case{" \t ", 1, "", 1},
                    Case{"ld a,(ix+5) ; load", 1, "ld@0=1 a,(ix+5)@3=1 ;@12=7 load@14=7", 1},
                    Case{"\"a b\" c", 1, "\"a@0=3 b\"@3=3 c@6=1", 1}, Case{"\" x", 1, "\"@0=3 x@2=1", 1},
                    Case{"#1F # #1G", 1, "#1F@0=4 #@4=1 #1G@6=1", 1},
                    // A one-character word is never a number; "-" may lead; any number of points makes a float.
                    Case{"12 -5 5 1.2.3 -. 1a", 1, "12@0=5 -5@3=5 5@6=1 1.2.3@8=6 -.@14=6 1a@17=1", 1},
                    Case{"{ a} b", 1, "{@0=8 a}@2=9 b@5=1", 1}, Case{"x y", 8, "x@0=8 y@2=8", 8},
                    Case{"{x", 8, "{x@0=8", 8}, Case{"a */ b", 10, "a@0=10 */@2=11 b@5=1", 1},
                    Case{"/*/", 1, "/*/@0=11", 1},
                    // An in-line comment ends where a word opens another kind of comment.
                    Case{"; a {b c", 1, ";@0=7 a@2=7 {b@4=8 c@7=8", 8}));

TEST(WordHandler, ReceivesParserWordColumnAndLine)
{
    struct Call {
        LineTokens* sender;
        std::string word;
        int pos;
        int line;
    };
    std::vector<Call> calls;
    SyntaxProfile attributes;
    // Only words that would be text reach the handler. The token comes in as Text and is also the
    // result, so "ld" is retagged 255, while ",", "5" and the comment words are never passed.
    attributes.onParseWord = [&calls](LineTokens* sender, std::string_view word, int pos, int line, TokenKind& token) {
        EXPECT_EQ(token, TokenKind::Text);
        calls.push_back({sender, std::string(word), pos, line});
        if (word == "ld")
            token = tokenKind(255);
    };
    LineTokens parser;
    parser.parse("\tld a,5 ; x", 42, &attributes, TokenKind::Text);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].sender, &parser);
    EXPECT_EQ(calls[0].word, "ld");
    // The position is 1-based: "ld" starts at offset 1 after the tab and is reported as 2.
    EXPECT_EQ(calls[0].pos, 2);
    EXPECT_EQ(calls[0].line, 42);
    EXPECT_EQ(calls[1].word, "a");
    EXPECT_EQ(calls[1].pos, 5);
    EXPECT_EQ(show(parser, "\tld a,5 ; x"), "ld@1=255 a@4=1 ,@5=19 5@6=5 ;@8=7 x@10=7");

    // In the word tokenizer the handler's answer becomes the previous value: 7 turns the rest of the
    // line into an in-line comment.
    calls.clear();
    attributes.flags |= SyntaxFeature::BlankSeparatedWords;
    // Returning 7 for the first word turns the rest of the line into an in-line comment, so the
    // handler is called only once.
    attributes.onParseWord = [&calls](LineTokens* sender, std::string_view word, int pos, int line, TokenKind& token) {
        calls.push_back({sender, std::string(word), pos, line});
        token = TokenKind::InlineComment;
    };
    parser.parse("rem this 12", 3, &attributes, TokenKind::Text);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].pos, 1);
    EXPECT_EQ(calls[0].line, 3);
    EXPECT_EQ(show(parser, "rem this 12"), "rem@0=7 this@4=7 12@9=7");
}

TEST(WordHandler, MayTokenizeAnotherLineOrFail)
{
    // A handler that tokenizes a line with other markers must not disturb the line it was called from.
    SyntaxProfile inner;
    inner.litHexPrefix = "$";
    inner.flags.setFlag(SyntaxFeature::InlineComments, false);
    LineTokens other;
    SyntaxProfile outer;
    // The handler parses a different line, with a different profile, into another LineTokens from
    // inside the outer parse.
    outer.onParseWord = [&](LineTokens*, std::string_view word, int, int, TokenKind&) {
        if (word == "boom")
            throw std::runtime_error("handler failed");
        if (word == "x")
            other.parse("#1 ; $2 y", 1, &inner, TokenKind::Text);
    };
    LineTokens parser;
    parser.parse("x #1 ; c", 0, &outer, TokenKind::Text);
    EXPECT_EQ(show(parser, "x #1 ; c"), "x@0=1 #1@2=4 ;@5=7 c@7=7");
    // In the inner profile "$" is the hex prefix and in-line comments are off. So "#" is text, "1"
    // an integer, ";" the fixed symbol 12 and "$2" a hex number.
    EXPECT_EQ(show(other, "#1 ; $2 y"), "#@0=1 1@1=5 ;@3=12 $2@5=4 y@8=1");

    // An exception from the handler passes out of parse, and the next parse with the same object
    // must give the same tokens as before.
    EXPECT_THROW(parser.parse("ld boom", 0, &outer, TokenKind::Text), std::runtime_error);
    parser.parse("x #1 ; c", 0, &outer, TokenKind::Text);
    EXPECT_EQ(show(parser, "x #1 ; c"), "x@0=1 #1@2=4 ;@5=7 c@7=7");
}

// The character tokenizer written out step by step, with a real blank appended and 1-based positions,
// as the oracle for the tokenizer's shortcuts (character tables, the virtual blank, word runs).
TokenKind referenceParseChars(std::string text, const SyntaxProfile& a, TokenKind start, std::vector<Token>& out)
{
    // Positions are 1-based: at(p) reads text[p-1]. Tokens are stored 0-based through add.
    out.clear();
    int s = toInt(start);
    const std::size_t n = text.size();
    // An empty line gives no tokens and returns the start state unchanged, even an open comment
    // state.
    if (n == 0)
        return tokenKind(s);
    // The blank appended here closes a word or fragment at the line's end by the same code path as
    // a blank inside the line. A last byte below 32 already acts as a blank, so nothing is
    // appended then.
    if (static_cast<unsigned char>(text.back()) >= 32)
        text += ' ';
    const auto at = [&](std::size_t p) { return static_cast<unsigned char>(text[p - 1]); };
    const auto occurs = [&](std::size_t p, bool on, const std::string& m) {
        return on && !m.empty() && text.compare(p - 1, m.size(), m) == 0;
    };
    // add drops tokens that start on the appended blank or have no length, and cuts a length that
    // reaches past the real line. Every token gets state 0.
    const auto add = [&](std::size_t q, std::size_t len, int v) {
        if (q - 1 < n && len > 0)
            out.push_back({std::uint32_t(q - 1), std::uint32_t(std::min(len, n - (q - 1))), tokenKind(v), 0});
    };
    // A marker of 0 never matches, so a code-0 character switches its symbol off.
    const auto isChar = [](int marker, unsigned char c) {
        return marker != 0 && c == static_cast<unsigned char>(marker);
    };
    // Bytes 33–47 and 58–64 form class 1 and all other bytes above 32 form class 2. Each word is a
    // run of one class, so "a<=b" splits into "a", "<=" and "b".
    const auto cls = [](unsigned char c) { return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) ? 1 : 2; };
    std::string w;
    std::size_t p0 = 1;
    const auto flush = [&] {
        if (!w.empty())
            add(p0, w.size(), toInt(TokenKind::Text));
        w.clear();
    };
    std::size_t p = 1;
    while (p <= text.size()) {
        const unsigned char c = at(p);
        // Comment markers are looked for only outside a comment. When several start at the same
        // place, EL beats ML and ML beats in-line.
        if (s != 7 && s != 8 && s != 10) {
            if (occurs(p, a.flags.testFlag(SyntaxFeature::SecondComments), a.litELCommentB))
                s = 10;
            else if (occurs(p, a.flags.testFlag(SyntaxFeature::MultiLineComments), a.litMLCommentB))
                s = 8;
            else if (occurs(p, a.flags.testFlag(SyntaxFeature::InlineComments), a.litILComment))
                s = 7;
        }
        // Inside a comment, blanks split the text into fragments of kind s. t collects the current
        // fragment, so the end marker is matched only within one fragment. A match tags that
        // fragment s+1, sets the state to s+1 and resumes after it; state 7 has no end and runs to
        // the line's end.
        if (s == 7 || s == 8 || s == 10) {
            flush();
            const std::string& close = s == 8 ? a.litMLCommentE : a.litELCommentE;
            std::size_t q = p;
            bool open = true;
            std::string t;
            for (; p <= text.size(); ++p) {
                if (at(p) > 32) {
                    if (!open)
                        q = p, open = true;
                    t += char(at(p));
                    if (s != 7 && t.size() >= close.size() &&
                        t.compare(t.size() - close.size(), close.size(), close) == 0) {
                        add(q, p - q + 1, s + 1);
                        s = s + 1;
                        ++p;
                        break;
                    }
                } else if (open) {
                    add(q, p - q, s);
                    t.clear();
                    open = false;
                }
            }
            continue;
        }
        // The opening quote starts the first fragment. Blanks split fragments of kind 2, and the
        // fragment holding the closing quote becomes 3. For example, "\"a b\"" gives "\"a"=2 and
        // "b\""=3; an unclosed string stays 2 to the line's end.
        if (isChar(a.litString, c)) {
            flush();
            std::size_t q = p++;
            bool open = true;
            for (; p <= text.size(); ++p) {
                if (at(p) > 32) {
                    if (!open)
                        q = p, open = true;
                    if (at(p) == c) {
                        add(q, p - q + 1, 3);
                        ++p;
                        break;
                    }
                } else if (open) {
                    add(q, p - q, 2);
                    open = false;
                }
            }
            continue;
        }
        // Only the first prefix character is skipped before the hex-digit loop, so the prefix's
        // later characters count only if they are hex digits themselves.
        if (occurs(p, a.flags.testFlag(SyntaxFeature::HexPrefix), a.litHexPrefix)) {
            flush();
            const std::size_t q = p++;
            while (p <= text.size() && std::isxdigit(at(p)))
                ++p;
            add(q, p - q, 4);
            continue;
        }
        // A digit starts a number only if the byte before it is not a CP1251 letter or digit and
        // not "_". The first decimal point turns kind 5 into 6 and a second one ends the token.
        // For example, "1.2.3" gives "1.2"=6, "."=18 and "3"=5.
        if (std::isdigit(c) && (p == 1 || !(platform::cp1251::isAlphaNumeric(at(p - 1)) || at(p - 1) == '_'))) {
            flush();
            const std::size_t q = p;
            int v = 5;
            for (++p; p <= text.size(); ++p) {
                if (isChar(a.litDecimalPoint, at(p))) {
                    if (v != 5)
                        break;
                    v = 6;
                } else if (!std::isdigit(at(p))) {
                    break;
                }
            }
            add(q, p - q, v);
            continue;
        }
        // Any other byte resets the state to 1. A symbol then sets the state to its own kind, but
        // the appended blank resets it to 1 again before the line ends.
        s = 1;
        const std::string fixed = ";()[].,";
        int symbol = 0;
        if (fixed.find(char(c)) != std::string::npos)
            symbol = static_cast<unsigned char>(std::string("\x0C\x0D\x0E\x0F\x10\x12\x13").at(fixed.find(char(c))));
        else if (a.flags.testFlag(SyntaxFeature::References) && isChar(a.litReference, c))
            symbol = 20;
        else if (a.flags.testFlag(SyntaxFeature::Dereferences) && isChar(a.litDereference, c))
            symbol = 21;
        if (symbol != 0) {
            flush();
            add(p, 1, symbol);
            s = symbol;
        } else if (c <= 32) {
            flush();
        } else if (!w.empty() && cls(c) == cls(static_cast<unsigned char>(w.back()))) {
            w += char(c);
        } else {
            flush();
            w = char(c);
            p0 = p;
        }
        ++p;
    }
    return tokenKind(s);
}

// The tokenizer is compared with the step-by-step version above. Random markers include empty,
// blank, overlapping and digit markers, and random single characters include 0 and blank. The
// random line text also holds a few high and control bytes.
TEST(CharTokenizerRandom, AgreesWithTheStepByStepTokenizer)
{
    const unsigned seed = 20240611;
    std::mt19937 random(seed);
    const auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
    const char* markers[] = {"", " ", ";", "{", "}", "/*", "*/", "#", "0x", "1", "(*", "*)", "--", ".", "a"};
    const char singles[] = {'\0', ' ', '"', '\'', '1', ';', '.', ',', '@', '^', '#', '{'};
    const char alphabet[] = "ab_19x .\t;{}/*#\"'@^()[],+-$\xE0\xB9\x7F";
    std::vector<Token> expected;
    LineTokens parser;
    for (int round = 0; round < 3000; ++round) {
        SyntaxProfile a;
        a.litILComment = pick(markers);
        a.litMLCommentB = pick(markers);
        a.litMLCommentE = pick(markers);
        a.litELCommentB = pick(markers);
        a.litELCommentE = pick(markers);
        a.litHexPrefix = pick(markers);
        a.litString = pick(singles);
        a.litDecimalPoint = pick(singles);
        a.litReference = pick(singles);
        a.litDereference = pick(singles);
        // Random low seven bits of the feature flags. Every third round then falls back to the
        // default profile.
        a.flags = SyntaxFeatures::fromInt(static_cast<std::uint8_t>(random() & 0x7F));
        if (round % 3 == 0)
            a = SyntaxProfile();
        for (int line = 0; line < 5; ++line) {
            std::string text;
            for (std::size_t k = random() % 24; k > 0; --k)
                text += alphabet[random() % (sizeof alphabet - 1)];
            // Each line starts from text or one of the three comment states, so both carrying a
            // comment over and closing it are covered.
            const TokenKind start = tokenKind(pick(std::array<int, 4>{1, 7, 8, 10}));
            const TokenKind want = referenceParseChars(text, a, start, expected);
            const TokenKind got = parser.parseChars(text, 0, &a, start);
            // Both the token list and the end state must match. The fixed seed, the round and the
            // line are printed so that a failure can be repeated.
            ASSERT_EQ(parser.tokens, expected) << "seed " << seed << " round " << round << " line \"" << text << "\"";
            ASSERT_EQ(int(got), int(want)) << "seed " << seed << " round " << round << " line \"" << text << "\"";
        }
    }
}

TEST(Parser, ParseKeepsStartStateAndClearsNeedsParsing)
{
    const SyntaxProfile attributes;
    LineTokens parser;
    // A fresh parser with no tokens reports Text as both its first and last value.
    EXPECT_EQ(parser.firstValue(), TokenKind::Text);
    EXPECT_EQ(parser.lastValue(), TokenKind::Text);
    parser.needsParsing = true;
    parser.parse("a} b", 0, &attributes, TokenKind::MultiLineCommentStart);
    EXPECT_FALSE(parser.needsParsing);
    EXPECT_EQ(parser.startState, TokenKind::MultiLineCommentStart);
    // firstValue is the first token's kind: "a}" closes the comment as 9, and "b" afterwards gives
    // a last value of 1.
    EXPECT_EQ(parser.firstValue(), TokenKind::MultiLineCommentEnd);
    EXPECT_EQ(parser.lastValue(), TokenKind::Text);

    // No attributes: no tokens, the start state comes back.
    EXPECT_EQ(parser.parse("a b", 0, nullptr, TokenKind::SecondCommentStart), TokenKind::SecondCommentStart);
    EXPECT_EQ(parser.count(), 0);

    // addToken takes a 1-based column: column 3 is stored as start 2.
    parser.addToken(3, 2, TokenKind::Integer);
    EXPECT_EQ(parser[0], (Token{2, 2, TokenKind::Integer, 0}));
    parser.needsParsing = true;
    // clear empties the tokens and also resets needsParsing.
    parser.clear();
    EXPECT_EQ(parser.count(), 0);
    EXPECT_FALSE(parser.needsParsing);
}

TEST(Parser, ColumnsBeyond65535DoNotWrap)
{
    const SyntaxProfile attributes;
    LineTokens parser;
    // "ld" starts at 70001 and ";" at 70007 (70000 + " ld " + three blanks), and "end" at 70009.
    // All of these exceed 16 bits and must be stored exactly.
    const std::string line = std::string(70000, 'x') + " ld " + std::string(3, ' ') + "; end";
    parser.parse(line, 0, &attributes, TokenKind::Text);
    ASSERT_EQ(parser.count(), 4);
    EXPECT_EQ(parser[0], (Token{0, 70000, TokenKind::Text, 0}));
    EXPECT_EQ(parser[1], (Token{70001, 2, TokenKind::Text, 0}));
    EXPECT_EQ(parser[2], (Token{70007, 1, TokenKind::InlineComment, 0}));
    EXPECT_EQ(parser[3].start, 70009u);

    SyntaxProfile words = attributes;
    // The word tokenizer gives the same four tokens, since ";" starts an in-line comment that
    // covers "end".
    words.flags |= SyntaxFeature::BlankSeparatedWords;
    parser.parse(line, 0, &words, TokenKind::Text);
    ASSERT_EQ(parser.count(), 4);
    EXPECT_EQ(parser[1].start, 70001u);
}

// Tokens after a painter pass as "text@start=value", with "*" after selected ones.
std::string showMarked(const LineTokens& parser, std::string_view line)
{
    std::string result;
    for (const Token& t : parser.tokens) {
        if (!result.empty())
            result += ' ';
        result += std::string(line.substr(t.start, t.length)) + "@" + std::to_string(t.start) + "=" +
            std::to_string(toInt(t.token)) + ((t.state & kTokenSelected) ? "*" : "");
    }
    return result;
}

TEST(MergeRuns, StringsAndCommentsBecomeOneTokenEach)
{
    const SyntaxProfile attributes;
    LineTokens parser;
    struct {
        const char* line;
        int start;
        const char* merged;
    } cases[] = {
        {"x \"a b c\" y ; c d", 1, "x@0=1 \"a b c\"@2=3 y@10=1 ; c d@12=7"},
        // Two strings, or two comments, on one line stay apart.
        {"\"a b\" \"c d\"", 1, "\"a b\"@0=3 \"c d\"@6=3"},
        {"{a b} {c d", 1, "{a b}@0=9 {c d@6=8"},
        {"a b */ z", 10, "a b */@0=11 z@7=1"},
        {"db \"open string", 1, "db@0=1 \"open string@3=2"},
        {"one", 1, "one@0=1"},
    };
    for (const auto& c : cases) {
        parser.parse(c.line, 0, &attributes, tokenKind(c.start));
        // mergeRuns joins the fragments of one string or comment into a single token that spans
        // the blanks, and keeps the kind of its last fragment. A closed run ends at its end
        // fragment, so a second string or comment starts a new token.
        parser.mergeRuns();
        EXPECT_EQ(showMarked(parser, c.line), c.merged) << c.line;
    }
}

TEST(MarkSelection, SplitsTokensAtTheBoundsAndMarksTheInside)
{
    const SyntaxProfile attributes;
    LineTokens parser;
    struct {
        const char* line;
        int from;
        int to;
        const char* marked;
    } cases[] = {
        {"abcdef", 2, 4, "ab@0=1 cd@2=1* ef@4=1"},
        {"abc defgh", -1, 6, "abc@0=1* de@4=1* fgh@6=1"},
        {"abc def", 2, INT_MAX, "ab@0=1 c@2=1* def@4=1*"},
        {"abc def", -1, INT_MAX, "abc@0=1* def@4=1*"},
        {"abc def", 3, 4, "abc@0=1 def@4=1"},
        {"abc def", 0, 0, "abc@0=1 def@4=1"},
    };
    for (const auto& c : cases) {
        parser.parse(c.line, 0, &attributes, TokenKind::Text);
        // The selection covers columns from up to, but not including, to. Tokens are split at both
        // bounds and the inside parts are marked. -1 and INT_MAX reach past the line's edges. A
        // range that covers only a blank, or an empty range, marks nothing and splits nothing.
        parser.markSelection(c.from, c.to);
        EXPECT_EQ(showMarked(parser, c.line), c.marked) << c.line << " " << c.from << ".." << c.to;
    }
}

} // namespace

} // namespace kavro::document
