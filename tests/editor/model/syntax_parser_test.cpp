// Tests of the line tokenizers and of the painter's merge and selection passes over a token list.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <climits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/model/syntax_attributes.h"
#include "editor/model/syntax_parser.h"
#include "platform/cp1251.h"

namespace {

// Tokens written as "text@start=value", blank-separated; the text is the token's columns of the line.
std::string Show(const TLXSyntaxParser& parser, std::string_view line)
{
    // Each token's text is cut from the line by its Start and Length, so the strings below also
    // check that every token stays within the line.
    std::string result;
    for (const TLXSyntaxToken& t : parser.Tokens) {
        if (!result.empty())
            result += ' ';
        result +=
            std::string(line.substr(t.Start, t.Length)) + "@" + std::to_string(t.Start) + "=" + std::to_string(t.Token);
    }
    return result;
}

// Line is tokenized from the Start state; Tokens is the expected Show output and End the state the
// call must return for the next line.
struct TCase {
    const char* Line;
    TToken Start;
    const char* Tokens;
    TToken End;
};

// Lets gtest name a failing parameter by its line and start state instead of raw bytes.
void PrintTo(const TCase& c, std::ostream* os) { *os << '"' << c.Line << "\" from " << int(c.Start); }

class CharTokenizer : public testing::TestWithParam<TCase> { };

TEST_P(CharTokenizer, TokensAndEndState)
{
    const TCase& c = GetParam();
    const TLXSyntaxAttributes attributes;
    TLXSyntaxParser parser;
    // Default attributes leave BLSeparated off, so Parse uses the character tokenizer; 0 is the
    // line number passed on to word handlers.
    const TToken end = parser.Parse(c.Line, 0, &attributes, c.Start);
    EXPECT_EQ(Show(parser, c.Line), c.Tokens);
    EXPECT_EQ(int(end), int(c.End));
}

// Empty and blank lines make no tokens and hand the start state on unchanged, so 8, an open
// multi-line comment, stays 8. Worked case 1.2.3: 1.2 is a number with a point (6), the second
// point ends it and is the fixed symbol 18, and 3 is a plain number (5).
INSTANTIATE_TEST_SUITE_P(
    DefaultAttributes, CharTokenizer,
    testing::Values(TCase{"", 1, "", 1}, TCase{"   ", 1, "", 1}, TCase{"", 8, "", 8},
                    TCase{"ld a,(ix+5) ; load", 1,
                          "ld@0=1 a@3=1 ,@4=19 (@5=13 ix@6=1 +@8=1 5@9=5 )@10=14 ;@12=7 load@14=7", 7},
                    TCase{"\tld\ta,[hl]\t", 1, "ld@1=1 a@4=1 ,@5=19 [@6=15 hl@7=1 ]@9=16", 1},
                    // A plus between registers is a word of its own; operator characters run together.
                    TCase{"hl+de a<=b", 1, "hl@0=1 +@2=1 de@3=1 a@6=1 <=@7=1 b@9=1", 1},
                    // Strings: fragments, the closing fragment, unclosed to the end of the line, empty.
                    TCase{"\"a b\"", 1, "\"a@0=2 b\"@3=3", 1}, TCase{"db \"x  y", 1, "db@0=1 \"x@3=2 y@7=2", 1},
                    TCase{"\"\"x", 1, "\"\"@0=3 x@2=1", 1},
                    // Hex numbers: the prefix with digits, alone, inside a word, and ending at a non-digit.
                    TCase{"#1F # #fgh a#12", 1, "#1F@0=4 #@4=4 #f@6=4 gh@8=1 a@11=1 #12@12=4", 1},
                    // Numbers: a second point ends a float, a letter ends a number, a digit after a letter or "_"
                    // belongs to the word.
                    TCase{"1.2.3", 1, "1.2@0=6 .@3=18 3@4=5", 1}, TCase{"7.", 1, "7.@0=6", 1},
                    TCase{"r2 10h label1 a_1", 1, "r2@0=1 10@3=5 h@5=1 label1@7=1 a_1@14=1", 1},
                    TCase{"x.5", 1, "x@0=1 .@1=18 5@2=5", 1},
                    // A digit after a Cyrillic letter belongs to the word too.
                    TCase{"\xEC\xE5\xF2\xEA\xE0"
                          "1",
                          1,
                          "\xEC\xE5\xF2\xEA\xE0"
                          "1@0=1",
                          1},
                    TCase{"_ziduvozer", 1, "_ziduvozer@0=1", 1}, TCase{"@x ^y", 1, "@@0=20 x@1=1 ^@3=21 y@4=1", 1},
                    TCase{"a;b", 1, "a@0=1 ;b@1=7", 7},
                    // ML comments: opened, continued, closed with code after it, blanks before the end.
                    TCase{"ld {open and", 1, "ld@0=1 {open@3=8 and@9=8", 8},
                    TCase{"still inside", 8, "still@0=8 inside@6=8", 8},
                    TCase{"end} ld a", 8, "end}@0=9 ld@5=1 a@8=1", 1}, TCase{"   x}", 8, "x}@3=9", 1},
                    TCase{"{}", 1, "{}@0=9", 1}, TCase{"a } b", 1, "a@0=1 }@2=1 b@4=1", 1},
                    // EL comments: the end marker as the only fragment, the begin marker followed by one more slash.
                    TCase{"*/", 10, "*/@0=11", 1}, TCase{"/*/ x", 1, "/*/@0=11 x@4=1", 1},
                    TCase{"/* a } b", 1, "/*@0=10 a@3=10 }@5=10 b@7=10", 10},
                    // The end marker is only found inside one fragment.
                    TCase{"* /", 10, "*@0=10 /@2=10", 10},
                    // An in-line comment as the start state covers the whole line.
                    TCase{"x } y", 7, "x@0=7 }@2=7 y@4=7", 7}));

TEST(CharTokenizerOptions, FlagsAndMarkers)
{
    TLXSyntaxAttributes attributes;
    TLXSyntaxParser parser;

    // With in-line comments off, ; is an ordinary fixed symbol (12) and the words after it stay
    // text.
    attributes.Flags &= static_cast<TLXSyntaxFlags>(~HasILComment);
    parser.Parse("ld a ; b", 0, &attributes, tokText);
    EXPECT_EQ(Show(parser, "ld a ; b"), "ld@0=1 a@3=1 ;@5=12 b@7=1");

    // Fixed symbols win over the configurable ones; a switched-off "@" is an operator character and
    // a switched-off "^" a word character.
    attributes.LitDereference = '.';
    attributes.Flags &= static_cast<TLXSyntaxFlags>(~HasReference);
    parser.Parse("a.b@c", 0, &attributes, tokText);
    EXPECT_EQ(Show(parser, "a.b@c"), "a@0=1 .@1=18 b@2=1 @@3=1 c@4=1");
    attributes.Flags &= static_cast<TLXSyntaxFlags>(~HasDereference);
    parser.Parse("b^c", 0, &attributes, tokText);
    EXPECT_EQ(Show(parser, "b^c"), "b^c@0=1");

    // Longer markers; a hex prefix's later characters are taken only as hex digits.
    attributes = TLXSyntaxAttributes();
    attributes.LitMLCommentB = "(*";
    attributes.LitMLCommentE = "*)";
    attributes.LitHexPrefix = "0x";
    // (*a*) opens and closes in one fragment, taking the closing value 9; 0x matches as a prefix
    // but only the 0 is taken, since x is no hex digit, and $ is not the prefix here, so $0A
    // splits by class.
    parser.Parse("(*a*) (b) 0x1F $0A", 0, &attributes, tokText);
    EXPECT_EQ(Show(parser, "(*a*) (b) 0x1F $0A"), "(*a*)@0=9 (@6=13 b@7=1 )@8=14 0@10=4 x1F@11=1 $@15=1 0@16=5 A@17=1");

    // An empty end marker closes the comment at its first character.
    attributes.LitMLCommentE.clear();
    parser.Parse("(*a", 0, &attributes, tokText);
    EXPECT_EQ(Show(parser, "(*a"), "(@0=9 *@1=1 a@2=1");
}

TEST(CharTokenizerOptions, EmptyMarkersAndBlankMarkersStayInsideTheLine)
{
    // A loaded file can switch a feature on while leaving its marker empty; such a marker marks nothing.
    TLXSyntaxAttributes attributes;
    attributes.LitILComment.clear();
    attributes.LitHexPrefix.clear();
    attributes.LitELCommentB.clear();
    TLXSyntaxParser parser;
    // An empty in-line comment, hex prefix or EL opener marks nothing, so the line splits as plain
    // code.
    parser.Parse("ld a,1", 0, &attributes, tokText);
    EXPECT_EQ(Show(parser, "ld a,1"), "ld@0=1 a@3=1 ,@4=19 1@5=5");

    // A blank as decimal point would reach into the blank after the line; tokens end at the line's end.
    attributes = TLXSyntaxAttributes();
    attributes.LitDecimalPoint = ' ';
    parser.Parse("ld 5", 0, &attributes, tokText);
    // The blank after 5 counts as its decimal point, making it a number with a point (6), but the
    // token is cut back to the single column inside the line.
    EXPECT_EQ(Show(parser, "ld 5"), "ld@0=1 5@3=6");
    attributes = TLXSyntaxAttributes();
    attributes.LitHexPrefix = " ";
    parser.Parse("ab", 0, &attributes, tokText);
    // The prefix matches only in the blank past the end, so that token is dropped and ab stays one
    // word.
    EXPECT_EQ(Show(parser, "ab"), "ab@0=1");
}

class WordTokenizer : public testing::TestWithParam<TCase> { };

TEST_P(WordTokenizer, TokensAndEndState)
{
    const TCase& c = GetParam();
    TLXSyntaxAttributes attributes;
    // BLSeparated switches Parse to the word tokenizer, which splits the line at blanks.
    attributes.Flags |= BLSeparated;
    TLXSyntaxParser parser;
    const TToken end = parser.Parse(c.Line, 0, &attributes, c.Start);
    EXPECT_EQ(Show(parser, c.Line), c.Tokens);
    EXPECT_EQ(int(end), int(c.End));
}

// Here an empty line returns 1 whatever the start, an in-line comment ends with its line (end
// state 1), both string fragments take 3, and # alone or with a non-hex digit in the word is plain
// text.
INSTANTIATE_TEST_SUITE_P(
    BlankSeparated, WordTokenizer,
    testing::Values(TCase{"", 8, "", 1}, TCase{" \t ", 1, "", 1},
                    TCase{"ld a,(ix+5) ; load", 1, "ld@0=1 a,(ix+5)@3=1 ;@12=7 load@14=7", 1},
                    TCase{"\"a b\" c", 1, "\"a@0=3 b\"@3=3 c@6=1", 1}, TCase{"\" x", 1, "\"@0=3 x@2=1", 1},
                    TCase{"#1F # #1G", 1, "#1F@0=4 #@4=1 #1G@6=1", 1},
                    // A one-character word is never a number; "-" may lead; any number of points makes a float.
                    TCase{"12 -5 5 1.2.3 -. 1a", 1, "12@0=5 -5@3=5 5@6=1 1.2.3@8=6 -.@14=6 1a@17=1", 1},
                    TCase{"{ a} b", 1, "{@0=8 a}@2=9 b@5=1", 1}, TCase{"x y", 8, "x@0=8 y@2=8", 8},
                    TCase{"{x", 8, "{x@0=8", 8}, TCase{"a */ b", 10, "a@0=10 */@2=11 b@5=1", 1},
                    TCase{"/*/", 1, "/*/@0=11", 1},
                    // An in-line comment ends where a word opens another kind of comment.
                    TCase{"; a {b c", 1, ";@0=7 a@2=7 {b@4=8 c@7=8", 8}));

// The handler sees each word with value tokText, its 1-based column and the line number given to
// Parse, and may change the value; numbers and comment text are not offered, so 5 and x make no
// call here.
TEST(WordHandler, ReceivesParserWordColumnAndLine)
{
    struct TCall {
        TLXSyntaxParser* Sender;
        std::string Word;
        int Pos;
        int Line;
    };
    std::vector<TCall> calls;
    TLXSyntaxAttributes attributes;
    attributes.OnParseWord = [&calls](TLXSyntaxParser* sender, std::string_view word, int pos, int line,
                                      TToken& token) {
        EXPECT_EQ(token, tokText);
        calls.push_back({sender, std::string(word), pos, line});
        if (word == "ld")
            token = 255;
    };
    TLXSyntaxParser parser;
    parser.Parse("\tld a,5 ; x", 42, &attributes, tokText);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Sender, &parser);
    EXPECT_EQ(calls[0].Word, "ld");
    EXPECT_EQ(calls[0].Pos, 2);
    EXPECT_EQ(calls[0].Line, 42);
    EXPECT_EQ(calls[1].Word, "a");
    EXPECT_EQ(calls[1].Pos, 5);
    EXPECT_EQ(Show(parser, "\tld a,5 ; x"), "ld@1=255 a@4=1 ,@5=19 5@6=5 ;@8=7 x@10=7");

    // In the word tokenizer the handler's answer becomes the previous value: 7 turns the rest of the
    // line into an in-line comment.
    calls.clear();
    attributes.Flags |= BLSeparated;
    attributes.OnParseWord = [&calls](TLXSyntaxParser* sender, std::string_view word, int pos, int line,
                                      TToken& token) {
        calls.push_back({sender, std::string(word), pos, line});
        token = 7;
    };
    // Pos is 1 for rem at column 0, and since the answer 7 opens an in-line comment, this and 12
    // are not offered.
    parser.Parse("rem this 12", 3, &attributes, tokText);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Pos, 1);
    EXPECT_EQ(calls[0].Line, 3);
    EXPECT_EQ(Show(parser, "rem this 12"), "rem@0=7 this@4=7 12@9=7");
}

TEST(WordHandler, MayTokenizeAnotherLineOrFail)
{
    // A handler that tokenizes a line with other markers must not disturb the line it was called from.
    TLXSyntaxAttributes inner;
    inner.LitHexPrefix = "$";
    inner.Flags &= static_cast<TLXSyntaxFlags>(~HasILComment);
    TLXSyntaxParser other;
    TLXSyntaxAttributes outer;
    // The handler parses another line into its own parser with other attributes, then lets the
    // outer parse go on; a throwing handler aborts Parse with its exception.
    outer.OnParseWord = [&](TLXSyntaxParser*, std::string_view word, int, int, TToken&) {
        if (word == "boom")
            throw std::runtime_error("handler failed");
        if (word == "x")
            other.Parse("#1 ; $2 y", 1, &inner, tokText);
    };
    TLXSyntaxParser parser;
    parser.Parse("x #1 ; c", 0, &outer, tokText);
    EXPECT_EQ(Show(parser, "x #1 ; c"), "x@0=1 #1@2=4 ;@5=7 c@7=7");
    // In the inner attributes # is no prefix and comments are off, so # is text, ; a fixed symbol
    // and $2 a hex number.
    EXPECT_EQ(Show(other, "#1 ; $2 y"), "#@0=1 1@1=5 ;@3=12 $2@5=4 y@8=1");

    EXPECT_THROW(parser.Parse("ld boom", 0, &outer, tokText), std::runtime_error);
    // After the exception the same parser tokenizes the first line exactly as before.
    parser.Parse("x #1 ; c", 0, &outer, tokText);
    EXPECT_EQ(Show(parser, "x #1 ; c"), "x@0=1 #1@2=4 ;@5=7 c@7=7");
}

// The character tokenizer written out step by step, with a real blank appended and 1-based positions,
// as the oracle for the tokenizer's shortcuts (character tables, the virtual blank, word runs).
TToken ReferenceParseChars(std::string text, const TLXSyntaxAttributes& a, TToken s, std::vector<TLXSyntaxToken>& out)
{
    out.clear();
    const std::size_t n = text.size();
    // An empty line yields no tokens and returns the start state as it was.
    if (n == 0)
        return s;
    // A real blank closes the last fragment and word; it is not added when the last character is
    // below 32, which already acts as a blank.
    if (static_cast<unsigned char>(text.back()) >= 32)
        text += ' ';
    const auto at = [&](std::size_t p) { return static_cast<unsigned char>(text[p - 1]); };
    // A marker matches only when its feature flag is on, the marker is not empty and the text at p
    // starts with it; compare clamps at the end of the text.
    const auto occurs = [&](std::size_t p, bool on, const std::string& m) {
        return on && !m.empty() && text.compare(p - 1, m.size(), m) == 0;
    };
    // Tokens starting at or after the original length, or of length 0, are dropped, and lengths
    // are cut at the original end: a number 5 plus the added blank, 2 columns from position 4 in
    // ld 5, becomes 1 column.
    const auto add = [&](std::size_t q, std::size_t len, TToken v) {
        if (q - 1 < n && len > 0)
            out.push_back({std::uint32_t(q - 1), std::uint32_t(std::min(len, n - (q - 1))), v, 0});
    };
    // A zero setting matches no character, so a NUL in the text never counts as a cleared marker.
    const auto isChar = [](int marker, unsigned char c) {
        return marker != 0 && c == static_cast<unsigned char>(marker);
    };
    // Two classes: the punctuation codes 33 to 47 and 58 to 64, and everything else; a word
    // continues only within its class, so a<=b splits into a, <= and b.
    const auto cls = [](unsigned char c) { return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) ? 1 : 2; };
    std::string w;
    std::size_t p0 = 1;
    const auto flush = [&] {
        if (!w.empty())
            add(p0, w.size(), tokText);
        w.clear();
    };
    std::size_t p = 1;
    while (p <= text.size()) {
        const unsigned char c = at(p);
        // Openers are looked for only outside comments, in the order EL, ML, in-line, so when two
        // markers start at the same spot the earlier check wins.
        if (s != 7 && s != 8 && s != 10) {
            if (occurs(p, a.Flags & HasELComment, a.LitELCommentB))
                s = 10;
            else if (occurs(p, a.Flags & HasMLComment, a.LitMLCommentB))
                s = 8;
            else if (occurs(p, a.Flags & HasILComment, a.LitILComment))
                s = 7;
        }
        // Inside a comment the text is split at characters of code 32 or below into fragments
        // valued s; t gathers the current fragment, and a fragment ending in the closing marker
        // gets s + 1 and ends the comment. An in-line comment (7) never closes, and an empty
        // closing marker closes at the first character, as with (*a.
        if (s == 7 || s == 8 || s == 10) {
            flush();
            const std::string& close = s == 8 ? a.LitMLCommentE : a.LitELCommentE;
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
                        add(q, p - q + 1, TToken(s + 1));
                        s = TToken(s + 1);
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
        // A string runs from its opening character; each fragment between blanks gets 2, and the
        // fragment where the same character appears again gets 3 and ends the string, so "a b"
        // gives "a as 2 and b" as 3.
        if (isChar(a.LitString, c)) {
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
        // Only the prefix's first character is stepped over before the hex digits, so with prefix
        // 0x the text 0x1F gives a one-column token 0 and then the word x1F.
        if (occurs(p, a.Flags & HasHexPrefix, a.LitHexPrefix)) {
            flush();
            const std::size_t q = p++;
            while (p <= text.size() && std::isxdigit(at(p)))
                ++p;
            add(q, p - q, 4);
            continue;
        }
        // A digit starts a number only at the line start or after a character that is neither a
        // CP1251 letter or digit nor an underscore, so r2 and a_1 stay words.
        if (std::isdigit(c) && (p == 1 || !(cp1251::IsAlphaNumeric(at(p - 1)) || at(p - 1) == '_'))) {
            flush();
            const std::size_t q = p;
            TToken v = 5;
            for (++p; p <= text.size(); ++p) {
                // The first decimal point turns 5 into 6; a second one ends the number, as in
                // 1.2.3.
                if (isChar(a.LitDecimalPoint, at(p))) {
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
        // Any other character leaves the state at 1 unless it is a fixed or reference symbol.
        s = 1;
        const std::string fixed = ";()[].,";
        TToken symbol = 0;
        // A fixed symbol takes its value from the table at the same index and is checked before
        // the configurable reference and dereference characters.
        if (fixed.find(char(c)) != std::string::npos)
            symbol = TToken(std::string("\x0C\x0D\x0E\x0F\x10\x12\x13").at(fixed.find(char(c))));
        else if ((a.Flags & HasReference) && isChar(a.LitReference, c))
            symbol = 20;
        else if ((a.Flags & HasDereference) && isChar(a.LitDereference, c))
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
    return s;
}

TEST(CharTokenizerRandom, AgreesWithTheStepByStepTokenizer)
{
    // A fixed seed makes every run draw the same cases, and the seed is printed with each failure
    // so it can be replayed.
    const unsigned seed = 20240611;
    std::mt19937 random(seed);
    const auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
    const char* markers[] = {"", " ", ";", "{", "}", "/*", "*/", "#", "0x", "1", "(*", "*)", "--", ".", "a"};
    const char singles[] = {'\0', ' ', '"', '\'', '1', ';', '.', ',', '@', '^', '#', '{'};
    const char alphabet[] = "ab_19x .\t;{}/*#\"'@^()[],+-$\xE0\xB9\x7F";
    std::vector<TLXSyntaxToken> expected;
    TLXSyntaxParser parser;
    for (int round = 0; round < 3000; ++round) {
        TLXSyntaxAttributes a;
        // Markers and single characters are drawn from short lists that include empty, blank and
        // overlapping choices; every third round uses the defaults instead.
        a.LitILComment = pick(markers);
        a.LitMLCommentB = pick(markers);
        a.LitMLCommentE = pick(markers);
        a.LitELCommentB = pick(markers);
        a.LitELCommentE = pick(markers);
        a.LitHexPrefix = pick(markers);
        a.LitString = pick(singles);
        a.LitDecimalPoint = pick(singles);
        a.LitReference = pick(singles);
        a.LitDereference = pick(singles);
        a.Flags = static_cast<TLXSyntaxFlags>(random() & 0x7F);
        if (round % 3 == 0)
            a = TLXSyntaxAttributes();
        for (int line = 0; line < 5; ++line) {
            std::string text;
            // Lines of up to 23 characters mix blanks, tabs, markers, quotes and high bytes;
            // sizeof alphabet - 1 leaves out the terminating NUL.
            for (std::size_t k = random() % 24; k > 0; --k)
                text += alphabet[random() % (sizeof alphabet - 1)];
            // Each line starts as text or in one of the three comment states, 7, 8 or 10.
            const TToken start = pick(std::array<TToken, 4>{1, 7, 8, 10});
            const TToken want = ReferenceParseChars(text, a, start, expected);
            const TToken got = parser.ParseChars(text, 0, &a, start);
            ASSERT_EQ(parser.Tokens, expected) << "seed " << seed << " round " << round << " line \"" << text << "\"";
            ASSERT_EQ(int(got), int(want)) << "seed " << seed << " round " << round << " line \"" << text << "\"";
        }
    }
}

TEST(Parser, ParseKeepsStartStateAndClearsNeedsParsing)
{
    const TLXSyntaxAttributes attributes;
    TLXSyntaxParser parser;
    // An empty parser reports tokText as both first and last value.
    EXPECT_EQ(parser.FirstValue(), tokText);
    EXPECT_EQ(parser.LastValue(), tokText);
    parser.NeedsParsing = true;
    // Starting inside a multi-line comment, a} closes it and b is text again; StartState keeps the
    // state the line began in.
    parser.Parse("a} b", 0, &attributes, tokMLCommentBeg);
    EXPECT_FALSE(parser.NeedsParsing);
    EXPECT_EQ(parser.StartState, tokMLCommentBeg);
    EXPECT_EQ(parser.FirstValue(), tokMLCommentEnd);
    EXPECT_EQ(parser.LastValue(), tokText);

    // No attributes: no tokens, the start state comes back.
    EXPECT_EQ(parser.Parse("a b", 0, nullptr, tokELCommentBeg), tokELCommentBeg);
    EXPECT_EQ(parser.Count(), 0);

    // AddToken takes a 1-based column, so 3 is stored as Start 2.
    parser.AddToken(3, 2, tokInteger);
    EXPECT_EQ(parser[0], (TLXSyntaxToken{2, 2, tokInteger, 0}));
    parser.NeedsParsing = true;
    // Clear also resets NeedsParsing, as Parse does.
    parser.Clear();
    EXPECT_EQ(parser.Count(), 0);
    EXPECT_FALSE(parser.NeedsParsing);
}

TEST(Parser, ColumnsBeyond65535DoNotWrap)
{
    const TLXSyntaxAttributes attributes;
    TLXSyntaxParser parser;
    // 70000 x's, a blank, ld, four blanks and an in-line comment; starts past 65535 must come back
    // exact in both tokenizers.
    const std::string line = std::string(70000, 'x') + " ld " + std::string(3, ' ') + "; end";
    parser.Parse(line, 0, &attributes, tokText);
    ASSERT_EQ(parser.Count(), 4);
    EXPECT_EQ(parser[0], (TLXSyntaxToken{0, 70000, tokText, 0}));
    EXPECT_EQ(parser[1], (TLXSyntaxToken{70001, 2, tokText, 0}));
    EXPECT_EQ(parser[2], (TLXSyntaxToken{70007, 1, tokILComment, 0}));
    EXPECT_EQ(parser[3].Start, 70009u);

    TLXSyntaxAttributes words = attributes;
    words.Flags |= BLSeparated;
    parser.Parse(line, 0, &words, tokText);
    ASSERT_EQ(parser.Count(), 4);
    EXPECT_EQ(parser[1].Start, 70001u);
}

// Tokens after a painter pass as "text@start=value", with "*" after selected ones.
std::string ShowMarked(const TLXSyntaxParser& parser, std::string_view line)
{
    std::string result;
    for (const TLXSyntaxToken& t : parser.Tokens) {
        if (!result.empty())
            result += ' ';
        result += std::string(line.substr(t.Start, t.Length)) + "@" + std::to_string(t.Start) + "=" +
            std::to_string(t.Token) + ((t.State & tsSelected) ? "*" : "");
    }
    return result;
}

TEST(MergeRuns, StringsAndCommentsBecomeOneTokenEach)
{
    const TLXSyntaxAttributes attributes;
    TLXSyntaxParser parser;
    struct {
        const char* Line;
        TToken Start;
        const char* Merged;
    } cases[] = {
        {"x \"a b c\" y ; c d", 1, "x@0=1 \"a b c\"@2=3 y@10=1 ; c d@12=7"},
        // Two strings, or two comments, on one line stay apart.
        {"\"a b\" \"c d\"", 1, "\"a b\"@0=3 \"c d\"@6=3"},
        {"{a b} {c d", 1, "{a b}@0=9 {c d@6=8"},
        {"a b */ z", 10, "a b */@0=11 z@7=1"},
        {"db \"open string", 1, "db@0=1 \"open string@3=2"},
        {"one", 1, "one@0=1"},
    };
    // MergeRuns joins a string's or comment's fragments, with the blanks between, into one token
    // that keeps the value of its last fragment: the closing value 3, 9 or 11 when it closed, 2, 7
    // or 8 when it ran to the line end; a closing fragment ends the run, so two strings stay two
    // tokens.
    for (const auto& c : cases) {
        parser.Parse(c.Line, 0, &attributes, c.Start);
        parser.MergeRuns();
        EXPECT_EQ(ShowMarked(parser, c.Line), c.Merged) << c.Line;
    }
}

TEST(MarkSelection, SplitsTokensAtTheBoundsAndMarksTheInside)
{
    const TLXSyntaxAttributes attributes;
    TLXSyntaxParser parser;
    struct {
        const char* Line;
        int From;
        int To;
        const char* Marked;
    } cases[] = {
        {"abcdef", 2, 4, "ab@0=1 cd@2=1* ef@4=1"},
        {"abc defgh", -1, 6, "abc@0=1* de@4=1* fgh@6=1"},
        {"abc def", 2, INT_MAX, "ab@0=1 c@2=1* def@4=1*"},
        {"abc def", -1, INT_MAX, "abc@0=1* def@4=1*"},
        {"abc def", 3, 4, "abc@0=1 def@4=1"},
        {"abc def", 0, 0, "abc@0=1 def@4=1"},
    };
    // The range is From up to but not including To: 2..4 in abcdef marks cd and splits the token
    // around it; bounds beyond the line are cut to it, and a range covering only a blank, or an
    // empty one, marks nothing.
    for (const auto& c : cases) {
        parser.Parse(c.Line, 0, &attributes, tokText);
        parser.MarkSelection(c.From, c.To);
        EXPECT_EQ(ShowMarked(parser, c.Line), c.Marked) << c.Line << " " << c.From << ".." << c.To;
    }
}

} // namespace
