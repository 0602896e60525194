// Tests of the syntax attributes: defaults, accessors and the ".syn" syntax file format.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/syntax_attributes.h"
#include "editor/model/syntax_parser.h"
#include "platform/errors.h"

namespace {

// "Неподходящая версия синтаксиса" in CP1251.
const std::string WrongVersion = "\xCD\xE5\xEF\xEE\xE4\xF5\xEE\xE4\xFF\xF9\xE0\xFF\x20\xE2\xE5\xF0\xF1\xE8\xFF\x20"
                                 "\xF1\xE8\xED\xF2\xE0\xEA\xF1\xE8\xF1\xE0";

// The file of a freshly constructed definition, byte for byte.
const char* const DefaultFile = "SyntaxVersion=1.0\r\n"
                                "LitString=\"\r\n"
                                "LitILComment=;\r\n"
                                "LitMLCommentB={\r\n"
                                "LitMLCommentE=}\r\n"
                                "LitELCommentB=/*\r\n"
                                "LitELCommentE=*/\r\n"
                                "LitHexPrefix=#\r\n"
                                "LitDecimalPoint=.\r\n"
                                "LitReference=@\r\n"
                                "LitDereference=^\r\n"
                                "HasELComment=Y\r\n"
                                "HasMLComment=Y\r\n"
                                "HasILComment=Y\r\n"
                                "HasHexPrefix=Y\r\n"
                                "ValidFloat=Y\r\n"
                                "HasReference=Y\r\n"
                                "HasDereference=Y\r\n"
                                "BLSeparated=N\r\n"
                                "Fore2=128\r\n"
                                "ULin2=Y\r\n"
                                "Ital2=Y\r\n"
                                "Fore3=128\r\n"
                                "ULin3=Y\r\n"
                                "Ital3=Y\r\n"
                                "Fore4=255\r\n"
                                "Fore5=255\r\n"
                                "Fore6=8388608\r\n"
                                "Ital6=Y\r\n"
                                "Fore7=32768\r\n"
                                "Fore8=32768\r\n"
                                "Fore9=32768\r\n"
                                "Fore10=32768\r\n"
                                "Fore11=32768\r\n"
                                "Fore13=16711680\r\n"
                                "Fore14=16711680\r\n"
                                "Fore15=16711680\r\n"
                                "Fore16=16711680\r\n";

std::string TempPath(const std::string& name)
{
    // The process id in the name keeps test runs in parallel processes from sharing files;
    // testing::TempDir() ends in a path separator, so plain concatenation gives a file inside it.
    return testing::TempDir() + "syntax_attributes_" + std::to_string(::getpid()) + "_" + name;
}

std::string ReadBytes(const std::string& path)
{
    // Binary mode keeps the CRLF pairs as written; a file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next line reads it.
void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every field that a file carries, for comparing two definitions.
void ExpectSameDefinition(const TLXSyntaxAttributes& a, const TLXSyntaxAttributes& b)
{
    EXPECT_EQ(a.LitString, b.LitString);
    EXPECT_EQ(a.LitILComment, b.LitILComment);
    EXPECT_EQ(a.LitMLCommentB, b.LitMLCommentB);
    EXPECT_EQ(a.LitMLCommentE, b.LitMLCommentE);
    EXPECT_EQ(a.LitELCommentB, b.LitELCommentB);
    EXPECT_EQ(a.LitELCommentE, b.LitELCommentE);
    EXPECT_EQ(a.LitHexPrefix, b.LitHexPrefix);
    EXPECT_EQ(a.LitDecimalPoint, b.LitDecimalPoint);
    EXPECT_EQ(a.LitReference, b.LitReference);
    EXPECT_EQ(a.LitDereference, b.LitDereference);
    EXPECT_EQ(a.Flags, b.Flags);
    // All 256 token values are compared for foreground, background and style, each failure naming
    // the key it stands for, such as Fore19.
    for (int n = 0; n < 256; ++n) {
        const TToken t = static_cast<TToken>(n);
        EXPECT_EQ(a.GetTokenColor(t, false), b.GetTokenColor(t, false)) << "Fore" << n;
        EXPECT_EQ(a.GetTokenColor(t, true), b.GetTokenColor(t, true)) << "Back" << n;
        EXPECT_EQ(a.GetTokenStyle(t), b.GetTokenStyle(t)) << "style " << n;
    }
}

TEST(SyntaxAttributes, DefaultsWriteTheKnownFile)
{
    const TLXSyntaxAttributes attributes;
    // Flag lines are written even when N, while tokens left at default colors and styles get no
    // line at all, which is why Fore1 and Fore12 do not appear.
    EXPECT_EQ(attributes.SaveToText(), DefaultFile);
    const std::string path = TempPath("default.syn");
    attributes.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), DefaultFile);
    std::remove(path.c_str());
}

TEST(SyntaxAttributes, AccessorsAndSameStyle)
{
    TLXSyntaxAttributes attributes;
    // IsSameStyle compares both colors and the style of two tokens: setting a background breaks
    // the match of tokText and tokBlank, and after it is reset a style difference breaks it again.
    EXPECT_TRUE(attributes.IsSameStyle(tokText, tokBlank));
    EXPECT_TRUE(attributes.IsSameStyle(tokString, tokStringEnd));
    EXPECT_FALSE(attributes.IsSameStyle(tokText, tokInteger));
    // Background and foreground are stored apart: setting one leaves the other at clDefault.
    attributes.SetTokenColor(tokBlank, true, clYellow);
    EXPECT_EQ(attributes.GetTokenColor(tokBlank, true), clYellow);
    EXPECT_EQ(attributes.GetTokenColor(tokBlank, false), clDefault);
    EXPECT_FALSE(attributes.IsSameStyle(tokText, tokBlank));
    attributes.SetTokenColor(tokBlank, true, clDefault);
    attributes.SetTokenStyle(tokText, fsStrikeOut);
    EXPECT_EQ(attributes.GetTokenStyle(tokText), fsStrikeOut);
    EXPECT_FALSE(attributes.IsSameStyle(tokText, tokBlank));
}

TEST(SyntaxAttributes, SaveAndLoadRoundTrip)
{
    TLXSyntaxAttributes saved;
    saved.LitString = '\'';
    saved.LitILComment = "//";
    saved.LitMLCommentB = "(*";
    saved.LitMLCommentE = "*)";
    saved.LitELCommentB.clear();
    saved.LitHexPrefix = "0x";
    saved.LitDecimalPoint = ',';
    saved.LitReference = '&';
    saved.LitDereference = '*';
    saved.Flags = BLSeparated | HasILComment | ValidFloat;
    saved.SetTokenColor(tokText, false, clBtnFace);
    saved.SetTokenStyle(tokText, fsBold | fsItalic | fsUnderline);
    // A background without a foreground is written without a Fore line and reads back the same.
    saved.SetTokenColor(tokComma, true, clYellow);
    saved.SetTokenColor(255, false, -1);
    saved.SetTokenColor(4, false, clDefault);
    const std::string text = saved.SaveToText();
    // A token's keys come together in the order Fore, Bold, ULin, Ital, before the next token's,
    // with clBtnFace written as the signed number -16777201.
    EXPECT_NE(text.find("\r\nFore1=-16777201\r\nBold1=Y\r\nULin1=Y\r\nItal1=Y\r\nFore2="), std::string::npos);
    EXPECT_NE(text.find("\r\nBack19=65535\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Fore19="), std::string::npos);
    // An emptied string field is left out of the file entirely.
    EXPECT_EQ(text.find("LitELCommentB"), std::string::npos);

    const std::string path = TempPath("round.syn");
    saved.SaveToFile(path);
    TLXSyntaxAttributes loaded;
    loaded.LoadFromFile(path);
    ExpectSameDefinition(saved, loaded);
    // Loading and saving again reproduces the same text, so nothing is lost or reordered.
    EXPECT_EQ(loaded.SaveToText(), text);
    std::remove(path.c_str());
}

TEST(SyntaxAttributes, VersionMustBeExactly10)
{
    struct {
        const char* Text;
        bool Accepted;
    } cases[] = {
        {"SyntaxVersion=1.0", true},
        {"syntaxversion=1.0\nLitString=\"", true},
        {"SYNTAXVERSION=1.0\r", true},
        {"SyntaxVersion=1.00", false},
        {"SyntaxVersion= 1.0", false},
        {"SyntaxVersion=1.0 ", false},
        {"SyntaxVersion =1.0", false},
        {"LitString=\"", false},
        {"", false},
    };
    // The key ignores case and any line end may follow, but the value must be exactly 1.0 with no
    // blank on either side of the equals sign or the value; without a version line, even an empty
    // text, the load fails.
    for (const auto& c : cases) {
        TLXSyntaxAttributes attributes;
        // Token 100 set beforehand shows whether the load touched the definition: an accepted load
        // resets it to clDefault, a rejected one leaves the whole definition as it was.
        attributes.SetTokenColor(100, false, clLime);
        if (c.Accepted) {
            EXPECT_NO_THROW(attributes.LoadFromText(c.Text)) << c.Text;
            EXPECT_EQ(attributes.GetTokenColor(100, false), clDefault) << c.Text;
            continue;
        }
        const std::string before = attributes.SaveToText();
        try {
            attributes.LoadFromText(c.Text);
            ADD_FAILURE() << "accepted: " << c.Text;
        } catch (const EKavroError& e) {
            // The error message is the WrongVersion text, compared byte for byte.
            EXPECT_EQ(e.what(), WrongVersion) << c.Text;
        }
        EXPECT_EQ(attributes.SaveToText(), before) << c.Text;
    }
}

TEST(SyntaxAttributes, ReadingRules)
{
    TLXSyntaxAttributes attributes;
    // Lines may end in CRLF, CR or LF; a section header and a line without an equals sign are
    // skipped. Only an uppercase Y sets a flag, so HasELComment=y and Bold9=yes set nothing.
    attributes.LoadFromText("SyntaxVersion=1.0\r\n"
                            "[Section]\r\n"
                            "a line without an equals sign\n"
                            "hasilcomment=Y\r"
                            "HasILComment=N\n"
                            "HasELComment=y\n"
                            "LitILComment=a=b\n"
                            "LitHexPrefix= $\n"
                            " LitString=x\n"
                            "LitDecimalPoint=,,\n"
                            "FORE2=12\n"
                            "Fore2=13\n"
                            "Fore3=12x\n"
                            "Fore4=\n"
                            "Fore5=-16777201\n"
                            "Fore6=$FF\n"
                            "Fore7=2147483648\n"
                            "Back8=-2147483648\n"
                            "Bold9=yes\n"
                            "Ital9=Y\n"
                            "ULin10=Y");
    // First match wins, names ignore case, values keep everything after the first "=" untrimmed.
    EXPECT_EQ(attributes.Flags, HasILComment);
    // The value runs from the first equals sign to the end of the line, here a=b.
    EXPECT_EQ(attributes.LitILComment, "a=b");
    EXPECT_EQ(attributes.LitHexPrefix, " $");
    // A key with a leading blank matches nothing, so LitString stays the zero character.
    EXPECT_EQ(attributes.LitString, '\0');
    // A one-character field takes the first character of a longer value.
    EXPECT_EQ(attributes.LitDecimalPoint, ',');
    // FORE2 comes first and wins over Fore2=13.
    EXPECT_EQ(attributes.GetTokenColor(2, false), 12);
    // A value with trailing junk or no digits at all is ignored and the color stays clDefault.
    EXPECT_EQ(attributes.GetTokenColor(3, false), clDefault);
    EXPECT_EQ(attributes.GetTokenColor(4, false), clDefault);
    EXPECT_EQ(attributes.GetTokenColor(5, false), clBtnFace);
    // A $ prefix reads the digits as hexadecimal, so $FF gives 255.
    EXPECT_EQ(attributes.GetTokenColor(6, false), 255);
    // 2147483648 does not fit a signed 32-bit int and is ignored, while -2147483648 just fits.
    EXPECT_EQ(attributes.GetTokenColor(7, false), clDefault);
    EXPECT_EQ(attributes.GetTokenColor(8, true), -2147483647 - 1);
    EXPECT_EQ(attributes.GetTokenStyle(9), fsItalic);
    EXPECT_EQ(attributes.GetTokenStyle(10), fsUnderline);
    // Absent keys do not keep old values.
    EXPECT_EQ(attributes.GetTokenColor(tokParenBeg, false), clDefault);
    EXPECT_EQ(attributes.GetTokenStyle(tokString), 0);
}

TEST(SyntaxAttributes, VersionLineAloneClearsEverything)
{
    TLXSyntaxAttributes attributes;
    attributes.OnParseWord = [](TLXSyntaxParser*, std::string_view, int, int, TToken&) {};
    attributes.LoadFromText("SyntaxVersion=1.0");
    // Loading clears every field the file can carry but keeps the OnParseWord handler.
    EXPECT_TRUE(attributes.OnParseWord);
    EXPECT_EQ(attributes.Flags, 0);
    EXPECT_EQ(attributes.LitString, '\0');
    EXPECT_EQ(attributes.LitDecimalPoint, '\0');
    EXPECT_EQ(attributes.LitReference, '\0');
    EXPECT_EQ(attributes.LitDereference, '\0');
    EXPECT_TRUE(attributes.LitILComment.empty() && attributes.LitMLCommentB.empty() &&
                attributes.LitMLCommentE.empty() && attributes.LitELCommentB.empty() &&
                attributes.LitELCommentE.empty() && attributes.LitHexPrefix.empty());
    for (int n = 0; n < 256; ++n) {
        const TToken t = static_cast<TToken>(n);
        EXPECT_TRUE(attributes.GetTokenColor(t, false) == clDefault && attributes.GetTokenColor(t, true) == clDefault &&
                    attributes.GetTokenStyle(t) == 0)
            << n;
    }
    // Only the version is written back: code-0 characters and empty strings have no line.
    EXPECT_EQ(attributes.SaveToText(),
              "SyntaxVersion=1.0\r\nHasELComment=N\r\nHasMLComment=N\r\nHasILComment=N\r\n"
              "HasHexPrefix=N\r\nValidFloat=N\r\nHasReference=N\r\nHasDereference=N\r\n"
              "BLSeparated=N\r\n");

    // No strings, comments, hex numbers or reference symbols remain; numbers and fixed symbols do.
    TLXSyntaxParser parser;
    const std::string line = "\"a\" #1 {x} ; @ 12";
    // With the handler gone every word keeps the value the tokenizer gives it.
    attributes.OnParseWord = nullptr;
    parser.Parse(line, 0, &attributes, tokText);
    std::string values;
    for (const TLXSyntaxToken& t : parser.Tokens)
        values += std::to_string(t.Token) + " ";
    EXPECT_EQ(values, "1 1 1 1 5 1 12 1 5 ");
}

TEST(SyntaxAttributes, FileErrors)
{
    TLXSyntaxAttributes attributes;
    const std::string before = attributes.SaveToText();
    // A missing directory, a directory in place of a file and an unwritable path each raise
    // EFileError, and none of them alter the definition.
    EXPECT_THROW(attributes.LoadFromFile(TempPath("missing/none.syn")), EFileError);
    EXPECT_THROW(attributes.LoadFromFile(testing::TempDir()), EFileError);
    EXPECT_THROW(attributes.SaveToFile(TempPath("missing/none.syn")), EFileError);
    EXPECT_EQ(attributes.SaveToText(), before);
}

TEST(SyntaxAttributes, LoadFromFileRetokenizesTheOwnersLines)
{
    TLXSynMemoModel model;
    TLXSynMemoStrings& lines = *model.Lines();
    lines.Add("ld a,1 ; x");
    // The character tokenizer splits the line into ld, a, the comma, 1, the semicolon and x.
    ASSERT_EQ(lines.LineInfo(0).Count(), 6);

    TLXSyntaxAttributes words;
    words.Flags |= BLSeparated;
    const std::string good = TempPath("words.syn");
    words.SaveToFile(good);
    const std::string bad = TempPath("bad.syn");
    WriteBytes(bad, "SyntaxVersion=2.0\r\nBLSeparated=Y\r\n");

    TLXSyntaxAttributes& attributes = *model.SyntaxAttributes();
    // A wrong version fails before anything changes: the flag stays off, the line keeps its six
    // tokens and UpdateCount is back at 0.
    EXPECT_THROW(attributes.LoadFromFile(bad), EKavroError);
    EXPECT_EQ(lines.UpdateCount(), 0);
    EXPECT_FALSE(attributes.Flags & BLSeparated);
    EXPECT_EQ(lines.LineInfo(0).Count(), 6);
    EXPECT_THROW(attributes.LoadFromFile(TempPath("missing.syn")), EFileError);
    EXPECT_EQ(lines.UpdateCount(), 0);

    // A good load applies the new flags and retokenizes the owning model's lines, again leaving
    // UpdateCount at 0.
    attributes.LoadFromFile(good);
    EXPECT_EQ(lines.UpdateCount(), 0);
    EXPECT_TRUE(attributes.Flags & BLSeparated);
    // Word tokenizer: "ld", "a,1", ";", "x".
    EXPECT_EQ(lines.LineInfo(0).Count(), 4);
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

} // namespace
