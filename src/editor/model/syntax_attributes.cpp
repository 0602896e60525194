// Syntax attributes: the default definition, colour and style access, and the ".syn" syntax files.
#include "editor/model/syntax_attributes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>
#include <unordered_map>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "platform/cp1251.h"
#include "platform/errors.h"
#include "platform/safe_file_writer.h"

namespace {

// SaveToText writes this first, and LoadFromText rejects any text whose SyntaxVersion value
// differs from it, including a text with no such key, which reads as the empty value.
constexpr std::string_view SyntaxVersion = "1.0";

// SaveToText writes "Y" or "N" for each flag key, while LoadFromText sets the bit only on an exact
// "Y", so "y" or any other value reads as cleared.
struct TFlagKey {
    const char* Name;
    TLXSyntaxFlags Bit;
};
// In the order the file lists them.
constexpr TFlagKey FlagKeys[] = {
    {"HasELComment", HasELComment},     {"HasMLComment", HasMLComment}, {"HasILComment", HasILComment},
    {"HasHexPrefix", HasHexPrefix},     {"ValidFloat", ValidFloat},     {"HasReference", HasReference},
    {"HasDereference", HasDereference}, {"BLSeparated", BLSeparated},
};

// A style key is written with the token number appended: a bold token 12 gives the line
// "Bold12=Y".
struct TStyleKey {
    const char* Name;
    TFontStyles Bit;
};
// Strike-out has no key: the file does not keep it.
constexpr TStyleKey StyleKeys[] = {{"Bold", fsBold}, {"ULin", fsUnderline}, {"Ital", fsItalic}};

// Only ASCII A–Z are folded and other bytes stay as they are, so name lookup ignores case only for
// ASCII letters.
std::string AsciiLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// A one-character field as a value: code 0 ("not set") is written as no value at all, so that it reads
// back as code 0 instead of putting a NUL byte into the file.
std::string CharValue(char c) { return c == '\0' ? std::string() : std::string(1, c); }

// The inverse of CharValue: an empty value gives code 0, and a longer value keeps only its first
// byte, so "ab" reads as 'a'.
char FirstChar(std::string_view value) { return value.empty() ? '\0' : value.front(); }

// A colour value: a signed decimal that fits 32 bits, or "$" / "0x" and up to eight hex digits for the
// whole 32-bit pattern. Anything else is not a colour.
bool ParseColor(std::string_view text, TColor& color)
{
    // The length check below allows at most eight hex digits, so hex cannot overflow 32 bits;
    // "$FF0000" gives 0x00FF0000.
    std::uint32_t hex = 0;
    std::size_t digits = 0;
    // A lone "$" or "0x" fails these length tests and falls through to the decimal path, where the
    // non-digit makes it fail.
    if (text.size() > 1 && text[0] == '$')
        digits = 1;
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        digits = 2;
    if (digits != 0) {
        if (text.size() - digits > 8)
            return false;
        for (char c : text.substr(digits)) {
            int v = 0;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else
                return false;
            hex = hex * 16 + static_cast<std::uint32_t>(v);
        }
        color = static_cast<TColor>(hex);
        return true;
    }
    // The decimal form is an optional sign followed by at least one digit; a bare "-" or "+" is
    // rejected just below.
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        i = 1;
    if (i == text.size())
        return false;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        // A bound of 2147483648 lets "-2147483648" through to be negated into range. It also stops
        // the accumulation long before the 64-bit value could overflow.
        if (value > 2147483648LL)
            return false;
    }
    if (negative)
        value = -value;
    // This catches "2147483648" or "+2147483648", which passed the loop bound but exceed the
    // positive 32-bit range; "-1" passes and gives -1.
    if (value > 2147483647LL)
        return false;
    color = static_cast<TColor>(value);
    return true;
}

// The name/value lines of a syntax file, looked up by name ignoring letter case; the first line of a
// name wins and an absent name reads as the empty value.
class TNameValues {
public:
    // Lines end at CR, LF or CRLF. A line without '=' is skipped, and the name is what precedes
    // the first '=', so a value may itself contain '='. Names are not trimmed, so " Fore1" is a
    // different key from "Fore1".
    explicit TNameValues(std::string_view text)
    {
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t end = i;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n')
                ++end;
            const std::string_view line = text.substr(i, end - i);
            const std::size_t eq = line.find('=');
            // try_emplace leaves an existing entry alone, so the first line of a name wins and
            // later duplicates are ignored.
            if (eq != std::string_view::npos)
                FValues.try_emplace(AsciiLower(line.substr(0, eq)), line.substr(eq + 1));
            // Stepping over an optional CR and then an optional LF consumes CRLF as a single
            // break, so no empty line appears between them.
            i = end;
            if (i < text.size() && text[i] == '\r')
                ++i;
            if (i < text.size() && text[i] == '\n')
                ++i;
        }
    }

    std::string_view Value(std::string_view name) const
    {
        const auto it = FValues.find(AsciiLower(name));
        return it == FValues.end() ? std::string_view() : it->second;
    }

private:
    // The views point into the text given to the constructor, which must outlive this object;
    // LoadFromText keeps its text alive for its whole run.
    std::unordered_map<std::string, std::string_view> FValues;
};

std::string ReadFileBytes(const std::string& fileName)
{
    // Binary mode passes CRLF through unchanged; TNameValues handles the line ends itself.
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        throw EFileError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    std::string content;
    char buffer[1 << 14];
    // A read shorter than the buffer means end of file or an error, and ferror below tells which.
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        content.append(buffer, n);
        if (n < sizeof buffer)
            break;
    }
    if (std::ferror(file)) {
        // errno is saved before fclose, which could overwrite it.
        const int error = errno;
        std::fclose(file);
        throw EFileError("Cannot read file \"" + fileName + "\". " + std::strerror(error));
    }
    std::fclose(file);
    return content;
}

} // namespace

// Every token starts with default colours and no style. Named tokens and the tokens numbered
// between each range's ends then get their built-in look.
TLXSyntaxAttributes::TLXSyntaxAttributes(TLXSynMemoModel* owner) : Owner(owner)
{
    Tokens.fill({clDefault, clDefault, 0});
    Tokens[tokString] = {clMaroon, clDefault, fsItalic | fsUnderline};
    Tokens[tokStringEnd] = {clMaroon, clDefault, fsItalic | fsUnderline};
    Tokens[tokHexValue].Fore = clRed;
    Tokens[tokInteger].Fore = clRed;
    Tokens[tokFloat] = {clNavy, clDefault, fsItalic};
    for (TToken t = tokILComment; t <= tokELCommentEnd; ++t)
        Tokens[t].Fore = clGreen;
    for (TToken t = tokParenBeg; t <= tokBracketEnd; ++t)
        Tokens[t].Fore = clBlue;
}

TColor TLXSyntaxAttributes::GetTokenColor(TToken token, bool isBack) const
{
    return isBack ? Tokens[token].Back : Tokens[token].Fore;
}

void TLXSyntaxAttributes::SetTokenColor(TToken token, bool isBack, TColor color)
{
    (isBack ? Tokens[token].Back : Tokens[token].Fore) = color;
}

TFontStyles TLXSyntaxAttributes::GetTokenStyle(TToken token) const { return Tokens[token].Style; }

void TLXSyntaxAttributes::SetTokenStyle(TToken token, TFontStyles style) { Tokens[token].Style = style; }

// Only colours and style are compared; by default tokString and tokStringEnd compare equal.
bool TLXSyntaxAttributes::IsSameStyle(TToken a, TToken b) const
{
    const TLXTokenAttributes& x = Tokens[a];
    const TLXTokenAttributes& y = Tokens[b];
    return x.Fore == y.Fore && x.Back == y.Back && x.Style == y.Style;
}

// Keys come in a fixed order with CRLF line ends. A token with default colours and no style
// produces no lines, and loading then resets it to the defaults.
std::string TLXSyntaxAttributes::SaveToText() const
{
    std::string text;
    text.reserve(1024);
    // A key with an empty value is not written at all.
    auto put = [&text](std::string_view name, std::string_view value) {
        if (value.empty())
            return;
        text.append(name).append("=").append(value).append("\r\n");
    };
    put("SyntaxVersion", SyntaxVersion);
    put("LitString", CharValue(LitString));
    put("LitILComment", LitILComment);
    put("LitMLCommentB", LitMLCommentB);
    put("LitMLCommentE", LitMLCommentE);
    put("LitELCommentB", LitELCommentB);
    put("LitELCommentE", LitELCommentE);
    put("LitHexPrefix", LitHexPrefix);
    put("LitDecimalPoint", CharValue(LitDecimalPoint));
    put("LitReference", CharValue(LitReference));
    put("LitDereference", CharValue(LitDereference));
    // Every flag key is always written, because "Y" and "N" are never empty.
    for (const TFlagKey& flag : FlagKeys)
        put(flag.Name, (Flags & flag.Bit) != 0 ? "Y" : "N");
    for (int n = 0; n < 256; ++n) {
        const TLXTokenAttributes& entry = Tokens[static_cast<std::size_t>(n)];
        const std::string number = std::to_string(n);
        // Colours are written in decimal through std::to_string, a form ParseColor reads back.
        // Skipping clDefault matches the load, which falls back to clDefault for a missing key.
        if (entry.Fore != clDefault)
            put("Fore" + number, std::to_string(entry.Fore));
        if (entry.Back != clDefault)
            put("Back" + number, std::to_string(entry.Back));
        for (const TStyleKey& style : StyleKeys)
            if ((entry.Style & style.Bit) != 0)
                put(style.Name + number, "Y");
    }
    return text;
}

void TLXSyntaxAttributes::LoadFromText(const std::string& text)
{
    const TNameValues values(text);
    // A wrong version throws here, before anything is read or changed.
    if (values.Value("SyntaxVersion") != SyntaxVersion)
        throw EKavroError(cp1251::FromUtf8("Неподходящая версия синтаксиса"));

    // Everything is read into a copy first, so that the definition is replaced as a whole.
    TLXSyntaxAttributes loaded(Owner);
    loaded.LitString = FirstChar(values.Value("LitString"));
    loaded.LitILComment = values.Value("LitILComment");
    loaded.LitMLCommentB = values.Value("LitMLCommentB");
    loaded.LitMLCommentE = values.Value("LitMLCommentE");
    loaded.LitELCommentB = values.Value("LitELCommentB");
    loaded.LitELCommentE = values.Value("LitELCommentE");
    loaded.LitHexPrefix = values.Value("LitHexPrefix");
    loaded.LitDecimalPoint = FirstChar(values.Value("LitDecimalPoint"));
    loaded.LitReference = FirstChar(values.Value("LitReference"));
    loaded.LitDereference = FirstChar(values.Value("LitDereference"));
    // Flags start at zero, so a flag key absent from the text reads as cleared.
    loaded.Flags = 0;
    for (const TFlagKey& flag : FlagKeys)
        if (values.Value(flag.Name) == "Y")
            loaded.Flags |= flag.Bit;
    for (int n = 0; n < 256; ++n) {
        TLXTokenAttributes& entry = loaded.Tokens[static_cast<std::size_t>(n)];
        const std::string number = std::to_string(n);
        // ParseColor writes nothing when it fails, and loaded holds the built-in colours, such as
        // clMaroon for tokString. The explicit reset makes a missing or bad colour become
        // clDefault rather than the built-in one.
        if (!ParseColor(values.Value("Fore" + number), entry.Fore))
            entry.Fore = clDefault;
        if (!ParseColor(values.Value("Back" + number), entry.Back))
            entry.Back = clDefault;
        // Styles are cleared before the keys are read, so a built-in style is dropped when the
        // file lacks it. Strike-out is never read back, so a load always clears it.
        entry.Style = 0;
        for (const TStyleKey& style : StyleKeys)
            if (values.Value(style.Name + number) == "Y")
                entry.Style |= style.Bit;
    }

    // The copy-back runs only after every value has been read, so a throw during reading leaves
    // this object unchanged.
    LitString = loaded.LitString;
    LitILComment = std::move(loaded.LitILComment);
    LitMLCommentB = std::move(loaded.LitMLCommentB);
    LitMLCommentE = std::move(loaded.LitMLCommentE);
    LitELCommentB = std::move(loaded.LitELCommentB);
    LitELCommentE = std::move(loaded.LitELCommentE);
    LitHexPrefix = std::move(loaded.LitHexPrefix);
    LitDecimalPoint = loaded.LitDecimalPoint;
    LitReference = loaded.LitReference;
    LitDereference = loaded.LitDereference;
    Flags = loaded.Flags;
    Tokens = loaded.Tokens;
}

void TLXSyntaxAttributes::LoadFromFile(const std::string& fileName)
{
    // Ending the update re-tokenizes every line with the new attributes; it runs on every way out.
    TLXUpdateBracket bracket(Owner != nullptr ? Owner->Lines() : nullptr);
    // A read error or a version error propagates from here, and the bracket still ends the update
    // on the way out.
    LoadFromText(ReadFileBytes(fileName));
    // Without an owner the attributes are only loaded and no lines are re-tokenized.
    if (Owner != nullptr)
        Owner->Lines()->RetokenizeAll();
}

void TLXSyntaxAttributes::SaveToFile(const std::string& fileName) const { WriteFileSafely(fileName, SaveToText()); }
