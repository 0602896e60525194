// Tests of the Z80 keyword table, its word handler and the profile's attribute rows.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "app/z80_keywords.h"
#include "editor/model/syntax_attributes.h"
#include "editor/model/syntax_parser.h"

namespace {

TEST(Z80Keywords, TableHoldsThe175SortedEntries)
{
    const TZ80Keywords keywords;
    ASSERT_EQ(keywords.Count(), 175);
    std::map<int, int> perClass;
    std::set<std::string_view> words;
    for (int i = 0; i < keywords.Count(); ++i) {
        const TZ80Keyword& entry = keywords.Entry(i);
        ++perClass[entry.Class];
        words.insert(entry.Word);
        if (i > 0) {
            EXPECT_LT(keywords.Entry(i - 1).Word, entry.Word);
        }
        for (char c : entry.Word)
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << entry.Word;
        // Every entry is found by its own word in any letter case.
        std::string upper(entry.Word);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        TToken token = 0;
        EXPECT_TRUE(keywords.Lookup(entry.Word, token) && token == entry.Class) << entry.Word;
        token = 0;
        EXPECT_TRUE(keywords.Lookup(upper, token) && token == entry.Class) << upper;
    }
    EXPECT_EQ(words.size(), 175u);
    EXPECT_EQ(perClass, (std::map<int, int>{{253, 10}, {254, 21}, {255, 144}}));
}

TEST(Z80Keywords, LookupOfWords)
{
    const TZ80Keywords keywords;
    struct {
        const char* Word;
        int Class; // 0: not a keyword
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
        TToken token = 7;
        const bool found = keywords.Lookup(c.Word, token);
        EXPECT_EQ(found, c.Class != 0) << c.Word;
        EXPECT_EQ(int(token), c.Class != 0 ? c.Class : 7) << c.Word;

        // The handler leaves the token alone when the word is no keyword.
        token = tokText;
        keywords.MemoParseWord(nullptr, c.Word, 1, 0, token);
        EXPECT_EQ(int(token), c.Class != 0 ? c.Class : int(tokText)) << c.Word;
    }
}

TEST(Z80Profile, SetsTheClassRowsAndTheWordHandler)
{
    const TZ80Keywords keywords;
    TLXSyntaxAttributes attributes;
    const TLXSyntaxAttributes defaults;
    ApplyZ80Profile(attributes, keywords);
    // Exactly the four rows change, and an exported syntax file shows them.
    EXPECT_EQ(attributes.SaveToText(),
              defaults.SaveToText() +
                  "Fore155=255\r\n"
                  "Fore253=0\r\nBold253=Y\r\n"
                  "Fore254=128\r\nBold254=Y\r\n"
                  "Fore255=16711680\r\nBold255=Y\r\n");

    // Through the tokenizer: "_ziduvozer" is offered as one word, condition codes stay text.
    ASSERT_TRUE(attributes.OnParseWord);
    TLXSyntaxParser parser;
    const std::string line = "\tLD HL,_ziduvozer\tjr nz,label1 ; ld";
    parser.Parse(line, 0, &attributes, tokText);
    std::string values;
    for (const TLXSyntaxToken& t : parser.Tokens)
        values += std::to_string(t.Token) + " ";
    EXPECT_EQ(values, "255 254 19 253 255 1 19 1 7 7 ");
}

} // namespace
