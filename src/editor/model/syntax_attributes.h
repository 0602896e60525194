// The syntax definition of one editor control: markers, feature flags, colours and styles per token
// class, and the ".syn" syntax file format.
#pragma once

#include <array>
#include <string>

#include "editor/model/types.h"

class TLXSynMemoModel;

struct TLXTokenAttributes {
    TColor Fore = clDefault; // clDefault: the control's DefForeColor
    TColor Back = clDefault; // clDefault: no background drawn
    TFontStyles Style = 0;
};

// Feature flags of the tokenizer, bit by bit.
using TLXSyntaxFlags = std::uint8_t;
enum : TLXSyntaxFlags {
    HasELComment = 1 << 0,
    HasMLComment = 1 << 1,
    HasILComment = 1 << 2,
    HasHexPrefix = 1 << 3,
    ValidFloat = 1 << 4,
    HasReference = 1 << 5,
    HasDereference = 1 << 6,
    BLSeparated = 1 << 7,
};

class TLXSyntaxAttributes {
public:
    // owner may be null (no line store to re-tokenize after a load).
    explicit TLXSyntaxAttributes(TLXSynMemoModel* owner = nullptr);

    TColor GetTokenColor(TToken token, bool isBack) const;
    void SetTokenColor(TToken token, bool isBack, TColor color);
    TFontStyles GetTokenStyle(TToken token) const;
    void SetTokenStyle(TToken token, TFontStyles style);
    bool IsSameStyle(TToken a, TToken b) const;

    // Replaces the whole definition from a syntax file (OnParseWord and the owner stay). Raises
    // EKavroError "Неподходящая версия синтаксиса" (in CP1251) on a wrong version, EFileError when the
    // file cannot be read; either way nothing changes.
    void LoadFromFile(const std::string& fileName);
    // Writes the whole definition; raises EFileError when the file cannot be written.
    void SaveToFile(const std::string& fileName) const;
    // The file's text, as SaveToFile writes it, and the parsing of such a text.
    std::string SaveToText() const;
    void LoadFromText(const std::string& text);

    TLXSynMemoModel* Owner = nullptr;
    char LitString = '"';
    std::string LitILComment = ";";
    std::string LitMLCommentB = "{";
    std::string LitMLCommentE = "}";
    std::string LitELCommentB = "/*";
    std::string LitELCommentE = "*/";
    std::string LitHexPrefix = "#";
    char LitDecimalPoint = '.';
    char LitReference = '@';
    char LitDereference = '^';
    TLXSyntaxFlags Flags = 0x7F;
    std::array<TLXTokenAttributes, 256> Tokens{};
    TUserTokenEvent OnParseWord;
};
