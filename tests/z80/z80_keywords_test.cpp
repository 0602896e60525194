// Tests of the Z80 keyword table, its word handler and the profile's attribute rows.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "document/syntax/syntax_profile.h"
#include "document/syntax/tokenizer.h"
#include "z80/z80_keywords.h"

namespace kavro::z80 {

namespace {

TEST(Z80Keywords, TableHoldsThe177SortedEntries)
{
    const Z80Keywords keywords;
    ASSERT_EQ(keywords.count(), 177);
    std::map<int, int> perClass;
    std::set<std::string_view> words;
    for (int i = 0; i < keywords.count(); ++i) {
        const Z80Keyword& entry = keywords.entry(i);
        ++perClass[entry.wordClass];
        words.insert(entry.word);
        if (i > 0) {
            // Strict less-than between neighbours checks the sort order and also rules out
            // adjacent duplicates, which a sorted table would need for any ordered search.
            EXPECT_LT(keywords.entry(i - 1).word, entry.word);
        }
        // Table words are stored with no uppercase letters, so any case folding must happen on the
        // query side.
        for (char c : entry.word)
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << entry.word;
        // Every entry is found by its own word in any letter case.
        std::string upper(entry.word);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        document::TokenKind token = document::TokenKind::Blank;
        EXPECT_TRUE(keywords.lookup(entry.word, token) && token == document::tokenKind(entry.wordClass)) << entry.word;
        token = document::TokenKind::Blank;
        // The uppercased copy must resolve to the same class as the stored word, so lookup ignores
        // letter case.
        EXPECT_TRUE(keywords.lookup(upper, token) && token == document::tokenKind(entry.wordClass)) << upper;
    }
    EXPECT_EQ(words.size(), 177u);
    // The three class counts add up to 177 (10 + 21 + 146), so every entry carries one of these
    // three classes.
    EXPECT_EQ(perClass, (std::map<int, int>{{253, 10}, {254, 21}, {255, 146}}));
}

TEST(Z80Keywords, LookupOfWords)
{
    const Z80Keywords keywords;
    struct {
        const char* word;
        int wordClass; // 0: not a keyword
    } cases[] = {
        {"LD", 255},
        {"Ld", 255},
        {"ld", 255},
        {"HL", 254},
        {"c", 254},
        {"_ziduvozer", 253},
        {"ZXSpectrum128", 253},
        {"xor", 255},
        {"a", 254},
        {"abyte", 255},
        {"d24", 255},
        {"nz", 0},
        {"z", 0},
        {"label1", 0},
        {"ldx", 0},
        {"l", 254},
        {"l d", 0},
        {"", 0},
        {"!", 0},
        {"~~~~", 0},
        {"zxspectrum1280", 0},
        {"zxspectrum128zxspectrum128", 0},
        {"\xEB\xE4", 0},
        {"ld\xFF", 0},
    };
    for (const auto& c : cases) {
        // The token starts as InlineComment so a miss can be detected: the miss case expects 7,
        // the value held before the call, meaning a failed lookup must leave the token unwritten.
        document::TokenKind token = document::TokenKind::InlineComment;
        const bool found = keywords.lookup(c.word, token);
        EXPECT_EQ(found, c.wordClass != 0) << c.word;
        EXPECT_EQ(int(token), c.wordClass != 0 ? c.wordClass : 7) << c.word;

        // The handler leaves the token alone when the word is no keyword.
        token = document::TokenKind::Text;
        // Unlike lookup, the handler is checked for its side effect only: keywords overwrite Text
        // with their class, and everything else keeps Text.
        keywords.memoParseWord(nullptr, c.word, 1, 0, token);
        EXPECT_EQ(int(token), c.wordClass != 0 ? c.wordClass : int(document::TokenKind::Text)) << c.word;
    }
}

TEST(Z80Profile, SetsTheClassRowsAndTheWordHandler)
{
    const Z80Keywords keywords;
    document::SyntaxProfile attributes;
    const document::SyntaxProfile defaults;
    // Comparing the saved text against the defaults plus an appended block shows that the profile
    // touches only rows 155, 253, 254 and 255, and that row 155 gets a colour but no bold flag.
    applyZ80Profile(attributes, keywords);
    // Exactly the four rows change, and an exported syntax file shows them.
    EXPECT_EQ(attributes.saveToText(),
              defaults.saveToText() +
                  "Fore155=255\r\n"
                  "Fore253=0\r\nBold253=Y\r\n"
                  "Fore254=128\r\nBold254=Y\r\n"
                  "Fore255=16711680\r\nBold255=Y\r\n");

    // Through the tokenizer: "_ziduvozer" is offered as one word, condition codes stay text.
    ASSERT_TRUE(attributes.onParseWord);
    document::LineTokens parser;
    const std::string line = "\tLD HL,_ziduvozer\tjr nz,label1 ; ld";
    parser.parse(line, 0, &attributes, document::TokenKind::Text);
    std::string values;
    for (const document::Token& t : parser.tokens)
        values += std::to_string(document::toInt(t.token)) + " ";
    // Ten tokens come out: LD 255, HL 254, comma 19, the underscored word 253, jr 255, nz 1, comma
    // 19, label1 1, then two 7s, so the ld after the semicolon is not recoloured as a keyword.
    EXPECT_EQ(values, "255 254 19 253 255 1 19 1 7 7 ");
}

} // namespace

} // namespace kavro::z80
