// Tests of the syntax attributes: defaults, accessors and the ".syn" syntax file format.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "document/document.h"
#include "document/line_store.h"
#include "document/syntax/syntax_profile.h"
#include "document/syntax/tokenizer.h"
#include "platform/errors.h"

namespace kavro::document {

namespace {

// "Неподходящая версия синтаксиса" in CP1251.
const std::string kWrongVersion = "\xCD\xE5\xEF\xEE\xE4\xF5\xEE\xE4\xFF\xF9\xE0\xFF\x20\xE2\xE5\xF0\xF1\xE8\xFF\x20"
                                  "\xF1\xE8\xED\xF2\xE0\xEA\xF1\xE8\xF1\xE0";

// The file of a freshly constructed definition, byte for byte.
const char* const kDefaultFile = "SyntaxVersion=1.0\r\n"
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

// Builds a file name under the gtest temp directory that includes the process id, so test
// processes running at the same time do not share files. The name is appended as given, so
// "missing/none.syn" names a subdirectory that does not exist.
std::string tempPath(const std::string& name)
{
    return testing::TempDir() + "syntax_attributes_" + std::to_string(::getpid()) + "_" + name;
}

std::string readBytes(const std::string& path)
{
    // Binary mode keeps the "\r\n" line ends byte for byte. A file that cannot be opened reads as
    // an empty string rather than throwing.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed at the end of this statement, before the
// caller loads the file.
void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every field that a file carries, for comparing two definitions.
void expectSameDefinition(const SyntaxProfile& a, const SyntaxProfile& b)
{
    EXPECT_EQ(a.litString, b.litString);
    EXPECT_EQ(a.litILComment, b.litILComment);
    EXPECT_EQ(a.litMLCommentB, b.litMLCommentB);
    EXPECT_EQ(a.litMLCommentE, b.litMLCommentE);
    EXPECT_EQ(a.litELCommentB, b.litELCommentB);
    EXPECT_EQ(a.litELCommentE, b.litELCommentE);
    EXPECT_EQ(a.litHexPrefix, b.litHexPrefix);
    EXPECT_EQ(a.litDecimalPoint, b.litDecimalPoint);
    EXPECT_EQ(a.litReference, b.litReference);
    EXPECT_EQ(a.litDereference, b.litDereference);
    EXPECT_EQ(a.flags, b.flags);
    for (int n = 0; n < 256; ++n) {
        const TokenKind t = static_cast<TokenKind>(n);
        // The "Fore"/"Back" prefixes match the key names in the file, so a failure points at the
        // key that differs.
        EXPECT_EQ(a.color(t, false), b.color(t, false)) << "Fore" << n;
        EXPECT_EQ(a.color(t, true), b.color(t, true)) << "Back" << n;
        EXPECT_EQ(a.style(t), b.style(t)) << "style " << n;
    }
}

// A fresh profile must serialize to exactly kDefaultFile, both as text and on disk. This pins the
// key order, the "\r\n" endings, and the rule that only non-default colors and set style bits get
// a line.
TEST(SyntaxAttributes, DefaultsWriteTheKnownFile)
{
    const SyntaxProfile attributes;
    EXPECT_EQ(attributes.saveToText(), kDefaultFile);
    const std::string path = tempPath("default.syn");
    attributes.saveToFile(path);
    EXPECT_EQ(readBytes(path), kDefaultFile);
    std::remove(path.c_str());
}

TEST(SyntaxAttributes, AccessorsAndSameStyle)
{
    SyntaxProfile attributes;
    // On a fresh profile Text and Blank count as the same style, and so do String and StringEnd.
    EXPECT_TRUE(attributes.isSameStyle(TokenKind::Text, TokenKind::Blank));
    EXPECT_TRUE(attributes.isSameStyle(TokenKind::String, TokenKind::StringEnd));
    EXPECT_FALSE(attributes.isSameStyle(TokenKind::Text, TokenKind::Integer));
    // A true flag selects the background. Setting it leaves the foreground at kDefaultColor, and
    // the two kinds stop counting as the same style.
    attributes.setColor(TokenKind::Blank, true, platform::colors::kYellow);
    EXPECT_EQ(attributes.color(TokenKind::Blank, true), platform::colors::kYellow);
    EXPECT_EQ(attributes.color(TokenKind::Blank, false), platform::colors::kDefaultColor);
    EXPECT_FALSE(attributes.isSameStyle(TokenKind::Text, TokenKind::Blank));
    // The background is put back, so only the StrikeOut style on Text keeps the pair apart at the
    // last check.
    attributes.setColor(TokenKind::Blank, true, platform::colors::kDefaultColor);
    attributes.setStyle(TokenKind::Text, FontStyle::StrikeOut);
    EXPECT_EQ(attributes.style(TokenKind::Text), FontStyle::StrikeOut);
    EXPECT_FALSE(attributes.isSameStyle(TokenKind::Text, TokenKind::Blank));
}

TEST(SyntaxAttributes, SaveAndLoadRoundTrip)
{
    // Every literal is changed and the EL comment begin is emptied, so its key must drop out of
    // the file.
    SyntaxProfile saved;
    saved.litString = '\'';
    saved.litILComment = "//";
    saved.litMLCommentB = "(*";
    saved.litMLCommentE = "*)";
    saved.litELCommentB.clear();
    saved.litHexPrefix = "0x";
    saved.litDecimalPoint = ',';
    saved.litReference = '&';
    saved.litDereference = '*';
    saved.flags = SyntaxFeature::BlankSeparatedWords | SyntaxFeature::InlineComments | SyntaxFeature::Floats;
    saved.setColor(TokenKind::Text, false, platform::colors::kBtnFace);
    saved.setStyle(TokenKind::Text, FontStyle::Bold | FontStyle::Italic | FontStyle::Underline);
    // A background without a foreground is written without a Fore line and reads back the same.
    saved.setColor(TokenKind::Comma, true, platform::colors::kYellow);
    // Kind 255 with a negative color tests the highest kind and a signed value. Setting kind 4
    // back to kDefaultColor removes the Fore4 line that the defaults write.
    saved.setColor(tokenKind(255), false, -1);
    saved.setColor(tokenKind(4), false, platform::colors::kDefaultColor);
    const std::string text = saved.saveToText();
    // Text is kind 1. Its kBtnFace foreground is written as the signed number -16777201, followed
    // by Bold, ULin and Ital in that order, and kind 2's lines come right after.
    EXPECT_NE(text.find("\r\nFore1=-16777201\r\nBold1=Y\r\nULin1=Y\r\nItal1=Y\r\nFore2="), std::string::npos);
    // Comma is kind 19; its kYellow background is written as 65535 with no Fore19 line.
    EXPECT_NE(text.find("\r\nBack19=65535\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Fore19="), std::string::npos);
    EXPECT_EQ(text.find("LitELCommentB"), std::string::npos);

    const std::string path = tempPath("round.syn");
    saved.saveToFile(path);
    SyntaxProfile loaded;
    // Loading into a fresh default profile must reproduce every compared field, and saving it
    // again must give identical text. So for this profile, load and save undo each other.
    loaded.loadFromFile(path);
    expectSameDefinition(saved, loaded);
    EXPECT_EQ(loaded.saveToText(), text);
    std::remove(path.c_str());
}

// Only a first line that reads exactly "SyntaxVersion=1.0" is accepted. The key may be in any case
// and may end in "\r", but extra digits, blanks on either side of "=", a different first line or
// empty input are rejected.
TEST(SyntaxAttributes, VersionMustBeExactly10)
{
    struct {
        const char* text;
        bool accepted;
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
    for (const auto& c : cases) {
        SyntaxProfile attributes;
        // The lime color on kind 100 shows whether a load took effect. An accepted load resets it
        // to kDefaultColor, because keys that are absent are cleared.
        attributes.setColor(tokenKind(100), false, platform::colors::kLime);
        if (c.accepted) {
            EXPECT_NO_THROW(attributes.loadFromText(c.text)) << c.text;
            EXPECT_EQ(attributes.color(tokenKind(100), false), platform::colors::kDefaultColor) << c.text;
            continue;
        }
        // A rejected load must leave the profile untouched, so its saved text is taken before the
        // load and compared after it.
        const std::string before = attributes.saveToText();
        try {
            attributes.loadFromText(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const platform::Error& e) {
            // The message is compared byte for byte with the CP1251 constant.
            EXPECT_EQ(e.what(), kWrongVersion) << c.text;
        }
        EXPECT_EQ(attributes.saveToText(), before) << c.text;
    }
}

TEST(SyntaxAttributes, ReadingRules)
{
    SyntaxProfile attributes;
    // A bare "\r" also separates lines. "[Section]" and the line without "=" are skipped, and
    // "hasilcomment=Y" is read before "HasILComment=N". "y" in lower case does not switch on
    // HasELComment, so only InlineComments remains.
    attributes.loadFromText("SyntaxVersion=1.0\r\n"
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
    EXPECT_EQ(attributes.flags, SyntaxFeature::InlineComments);
    // The value is everything after the first "=", so a later "=" stays part of it.
    EXPECT_EQ(attributes.litILComment, "a=b");
    // A leading blank in the value is kept.
    EXPECT_EQ(attributes.litHexPrefix, " $");
    // The key " LitString" has a leading blank, so it matches nothing, and litString keeps the
    // cleared value 0.
    EXPECT_EQ(attributes.litString, '\0');
    // A character field takes the first character of a longer value: ",," gives ','.
    EXPECT_EQ(attributes.litDecimalPoint, ',');
    // FORE2=12 comes first and wins over Fore2=13.
    EXPECT_EQ(attributes.color(tokenKind(2), false), 12);
    // "12x" is not a whole number and the empty value of Fore4 is not either, so both kinds fall
    // back to kDefaultColor.
    EXPECT_EQ(attributes.color(tokenKind(3), false), platform::colors::kDefaultColor);
    EXPECT_EQ(attributes.color(tokenKind(4), false), platform::colors::kDefaultColor);
    EXPECT_EQ(attributes.color(tokenKind(5), false), platform::colors::kBtnFace);
    // A "$" prefix is read as hexadecimal: "$FF" gives 255.
    EXPECT_EQ(attributes.color(tokenKind(6), false), 255);
    // 2147483648 does not fit an int and is rejected, while the Back8 value INT_MIN is accepted.
    // It is written as -2147483647 - 1 because the literal 2147483648 itself is not an int.
    EXPECT_EQ(attributes.color(tokenKind(7), false), platform::colors::kDefaultColor);
    EXPECT_EQ(attributes.color(tokenKind(8), true), -2147483647 - 1);
    // "yes" is not "Y", so kind 9 gets Italic only.
    EXPECT_EQ(attributes.style(tokenKind(9)), FontStyle::Italic);
    EXPECT_EQ(attributes.style(tokenKind(10)), FontStyle::Underline);
    // Absent keys do not keep old values.
    EXPECT_EQ(attributes.color(TokenKind::ParenOpen, false), platform::colors::kDefaultColor);
    EXPECT_FALSE(attributes.style(TokenKind::String));
}

TEST(SyntaxAttributes, VersionLineAloneClearsEverything)
{
    SyntaxProfile attributes;
    // The word handler is set before the load and must survive it; loading only resets the fields
    // the file carries.
    attributes.onParseWord = [](LineTokens*, std::string_view, int, int, TokenKind&) {};
    attributes.loadFromText("SyntaxVersion=1.0");
    EXPECT_TRUE(attributes.onParseWord);
    EXPECT_FALSE(attributes.flags);
    EXPECT_EQ(attributes.litString, '\0');
    EXPECT_EQ(attributes.litDecimalPoint, '\0');
    EXPECT_EQ(attributes.litReference, '\0');
    EXPECT_EQ(attributes.litDereference, '\0');
    EXPECT_TRUE(attributes.litILComment.empty() && attributes.litMLCommentB.empty() &&
                attributes.litMLCommentE.empty() && attributes.litELCommentB.empty() &&
                attributes.litELCommentE.empty() && attributes.litHexPrefix.empty());
    for (int n = 0; n < 256; ++n) {
        const TokenKind t = static_cast<TokenKind>(n);
        EXPECT_TRUE(attributes.color(t, false) == platform::colors::kDefaultColor &&
                    attributes.color(t, true) == platform::colors::kDefaultColor && !attributes.style(t))
            << n;
    }
    // Only the version is written back: code-0 characters and empty strings have no line.
    EXPECT_EQ(attributes.saveToText(),
              "SyntaxVersion=1.0\r\nHasELComment=N\r\nHasMLComment=N\r\nHasILComment=N\r\n"
              "HasHexPrefix=N\r\nValidFloat=N\r\nHasReference=N\r\nHasDereference=N\r\n"
              "BLSeparated=N\r\n");

    // No strings, comments, hex numbers or reference symbols remain; numbers and fixed symbols do.
    LineTokens parser;
    // Every marker is empty and every flag is off. So the quote and "#" become ordinary operator
    // characters, the braces join "x" into one word, and ";" stays the fixed symbol 12. Digits
    // after "#" or a blank still form integers (5), giving the nine values below.
    const std::string line = "\"a\" #1 {x} ; @ 12";
    // The handler is removed so that only the profile's settings decide the tokens.
    attributes.onParseWord = nullptr;
    parser.parse(line, 0, &attributes, TokenKind::Text);
    std::string values;
    for (const Token& t : parser.tokens)
        values += std::to_string(toInt(t.token)) + " ";
    EXPECT_EQ(values, "1 1 1 1 5 1 12 1 5 ");
}

TEST(SyntaxAttributes, FileErrors)
{
    // Three cases throw FileError: a load from a missing directory, a load of a directory, and a
    // save into a missing directory. In all of them the profile's saved text must stay unchanged.
    SyntaxProfile attributes;
    const std::string before = attributes.saveToText();
    EXPECT_THROW(attributes.loadFromFile(tempPath("missing/none.syn")), platform::FileError);
    EXPECT_THROW(attributes.loadFromFile(testing::TempDir()), platform::FileError);
    EXPECT_THROW(attributes.saveToFile(tempPath("missing/none.syn")), platform::FileError);
    EXPECT_EQ(attributes.saveToText(), before);
}

TEST(SyntaxAttributes, LoadFromFileRetokenizesTheOwnersLines)
{
    Document model;
    LineStore& lines = *model.lines();
    // The character tokenizer splits "ld a,1 ; x" into "ld", "a", ",", "1", ";" and "x".
    lines.appendLine("ld a,1 ; x");
    ASSERT_EQ(lines.tokens(0).count(), 6);

    SyntaxProfile words;
    // A default profile with blank-separated words switched on, saved as the file that must later
    // be accepted.
    words.flags |= SyntaxFeature::BlankSeparatedWords;
    const std::string good = tempPath("words.syn");
    words.saveToFile(good);
    const std::string bad = tempPath("bad.syn");
    // The bad file has a wrong version but also asks for blank-separated words. After the
    // rejection the flag must still be off and the line's six tokens unchanged.
    writeBytes(bad, "SyntaxVersion=2.0\r\nBLSeparated=Y\r\n");

    SyntaxProfile& attributes = *model.syntaxProfile();
    EXPECT_THROW(attributes.loadFromFile(bad), platform::Error);
    // Neither failed load, the wrong version nor the missing file, may leave the document inside a
    // transaction.
    EXPECT_FALSE(model.inTransaction());
    EXPECT_FALSE(attributes.flags & SyntaxFeature::BlankSeparatedWords);
    EXPECT_EQ(lines.tokens(0).count(), 6);
    EXPECT_THROW(attributes.loadFromFile(tempPath("missing.syn")), platform::FileError);
    EXPECT_FALSE(model.inTransaction());

    // Loading into the document's own profile re-tokenizes lines that already exist, so the same
    // line now gives four tokens.
    attributes.loadFromFile(good);
    EXPECT_FALSE(model.inTransaction());
    EXPECT_TRUE(attributes.flags & SyntaxFeature::BlankSeparatedWords);
    // Word tokenizer: "ld", "a,1", ";", "x".
    EXPECT_EQ(lines.tokens(0).count(), 4);
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

} // namespace

} // namespace kavro::document
