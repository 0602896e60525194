// The syntax definition of one editor control: markers, feature flags, colours and styles per token
// class, and the ".syn" syntax file format.
#pragma once

#include <array>
#include <string>

#include "document/text_types.h"

namespace kavro::document {

class EditSession;

struct TokenStyle {
    platform::Color fore = platform::colors::kDefaultColor; // colors::defaultColor: the editor's default foreground
    platform::Color back = platform::colors::kDefaultColor; // colors::defaultColor: no background drawn
    FontStyles style;
};

// Feature flags of the tokenizer, bit by bit.
enum class SyntaxFeature : std::uint8_t {
    SecondComments = 1 << 0,
    MultiLineComments = 1 << 1,
    InlineComments = 1 << 2,
    HexPrefix = 1 << 3,
    Floats = 1 << 4,
    References = 1 << 5,
    Dereferences = 1 << 6,
    // Words end only at blanks.
    BlankSeparatedWords = 1 << 7,
};
using SyntaxFeatures = platform::Flags<SyntaxFeature>;
KAVRO_DECLARE_FLAGS_OPERATORS(SyntaxFeature)

class SyntaxProfile {
public:
    // session may be null (no document to re-tokenize after a load).
    explicit SyntaxProfile(EditSession* session = nullptr);

    platform::Color color(TokenKind token, bool isBack) const;
    void setColor(TokenKind token, bool isBack, platform::Color color);
    FontStyles style(TokenKind token) const;
    void setStyle(TokenKind token, FontStyles style);
    bool isSameStyle(TokenKind a, TokenKind b) const;

    // Replaces the whole definition from a syntax file (the word handler and the session stay). Raises
    // Error "Неподходящая версия синтаксиса" (in CP1251) on a wrong version, FileError when the
    // file cannot be read; either way nothing changes.
    void loadFromFile(const std::string& fileName);
    // Writes the whole definition; raises FileError when the file cannot be written.
    void saveToFile(const std::string& fileName) const;
    // The file's text, as SaveToFile writes it, and the parsing of such a text.
    std::string saveToText() const;
    void loadFromText(const std::string& text);

    EditSession* session = nullptr;
    char litString = '"';
    std::string litILComment = ";";
    std::string litMLCommentB = "{";
    std::string litMLCommentE = "}";
    std::string litELCommentB = "/*";
    std::string litELCommentE = "*/";
    std::string litHexPrefix = "#";
    char litDecimalPoint = '.';
    char litReference = '@';
    char litDereference = '^';
    SyntaxFeatures flags = SyntaxFeatures::fromInt(0x7F);
    std::array<TokenStyle, 256> tokens{};
    WordClassifier onParseWord;
};

} // namespace kavro::document
