// Syntax attributes: the default definition, colour and style access, and the ".syn" syntax files.
#include "document/syntax/syntax_profile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>
#include <unordered_map>

#include "document/edit_session.h"
#include "platform/cp1251.h"
#include "platform/errors.h"
#include "platform/safe_file_writer.h"

namespace kavro::document {

namespace {

// The version that saveToText writes and that loadFromText demands as an exact match; a file
// without the key reads as the empty value and is rejected as well.
constexpr std::string_view kSyntaxVersion = "1.0";

// Each flag is saved as "Y" or "N". On load a bit is set only by the exact value "Y", so "y", "N"
// or an absent key all clear it.
struct FlagKey {
    const char* name;
    SyntaxFeature bit;
};
// In the order the file lists them.
constexpr FlagKey kFlagKeys[] = {
    {"HasELComment", SyntaxFeature::SecondComments}, {"HasMLComment", SyntaxFeature::MultiLineComments},
    {"HasILComment", SyntaxFeature::InlineComments}, {"HasHexPrefix", SyntaxFeature::HexPrefix},
    {"ValidFloat", SyntaxFeature::Floats},           {"HasReference", SyntaxFeature::References},
    {"HasDereference", SyntaxFeature::Dereferences}, {"BLSeparated", SyntaxFeature::BlankSeparatedWords},
};

// A style is keyed by its name with the token number appended, e.g. "Bold12=Y" for token 12. Only
// set styles are written, so an absent key means the style is off.
struct StyleKey {
    const char* name;
    FontStyle bit;
};
// Strike-out has no key: the file does not keep it.
constexpr StyleKey kStyleKeys[] = {
    {"Bold", FontStyle::Bold}, {"ULin", FontStyle::Underline}, {"Ital", FontStyle::Italic}};

// Lowers A–Z only and leaves bytes above 127 alone, so names match ignoring case for ASCII letters
// only.
std::string asciiLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// A one-character field as a value: code 0 ("not set") is written as no value at all, so that it reads
// back as code 0 instead of putting a NUL byte into the file.
std::string charValue(char c) { return c == '\0' ? std::string() : std::string(1, c); }

// The inverse of charValue: an empty value gives code 0, and a longer value keeps only its first
// byte, e.g. "ab" reads as 'a'.
char firstChar(std::string_view value) { return value.empty() ? '\0' : value.front(); }

// A colour value: a signed decimal that fits 32 bits, or "$" / "0x" and up to eight hex digits for the
// whole 32-bit pattern. Anything else is not a colour.
bool parseColor(std::string_view text, platform::Color& color)
{
    std::uint32_t hex = 0;
    std::size_t digits = 0;
    // A prefix needs at least one character after it, e.g. "$FF" gives 255. A bare "$" or "0x"
    // falls through to the decimal path, where '$' or 'x' is not a digit, so it fails.
    if (text.size() > 1 && text[0] == '$')
        digits = 1;
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        digits = 2;
    if (digits != 0) {
        // With eight hex digits at most, hex * 16 stays within 32 bits; "0x100000000" (nine
        // digits) is rejected.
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
        // The hex digits give the bit pattern directly, with no sign handling.
        color = static_cast<platform::Color>(hex);
        return true;
    }
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        i = 1;
    // Empty text or a lone sign is not a colour, so loadFromText resets that entry to the default.
    if (i == text.size())
        return false;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        // The magnitude is capped at each step, so the int64 never overflows. 2147483648 is let
        // through so that "-2147483648" parses; the check after the sign then rejects
        // "+2147483648".
        if (value > 2147483648LL)
            return false;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return false;
    color = static_cast<platform::Color>(value);
    return true;
}

// The name/value lines of a syntax file, looked up by name ignoring letter case; the first line of a
// name wins and an absent name reads as the empty value.
class NameValues {
public:
    // Lines end at CR, LF or CRLF. Lines without '=' are skipped, and the value is everything
    // after the first '=', so "Fore1=a=b" gives "a=b". Names are not trimmed: "Fore1 =5" is stored
    // under "fore1 " and never matches.
    explicit NameValues(std::string_view text)
    {
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t end = i;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n')
                ++end;
            const std::string_view line = text.substr(i, end - i);
            const std::size_t eq = line.find('=');
            if (eq != std::string_view::npos)
                m_values.try_emplace(asciiLower(line.substr(0, eq)), line.substr(eq + 1));
            i = end;
            if (i < text.size() && text[i] == '\r')
                ++i;
            if (i < text.size() && text[i] == '\n')
                ++i;
        }
    }

    std::string_view value(std::string_view name) const
    {
        const auto it = m_values.find(asciiLower(name));
        return it == m_values.end() ? std::string_view() : it->second;
    }

private:
    // The values are views into the text given to the constructor, so that text must outlive the
    // object. In loadFromText it is the caller's string, which lives for the whole call.
    std::unordered_map<std::string, std::string_view> m_values;
};

// Reads 16 KiB at a time until a short read, which both end of file and an error produce; ferror
// then tells the two apart. errno is saved before fclose, which may change it.
std::string readFileBytes(const std::string& fileName)
{
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        throw platform::FileError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    std::string content;
    char buffer[1 << 14];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        content.append(buffer, n);
        if (n < sizeof buffer)
            break;
    }
    if (std::ferror(file)) {
        const int error = errno;
        std::fclose(file);
        throw platform::FileError("Cannot read file \"" + fileName + "\". " + std::strerror(error));
    }
    std::fclose(file);
    return content;
}

} // namespace

// The two loops colour every TokenKind value between their named ends, so they depend on the order
// of that enum. isSameStyle finds String and StringEnd alike here.
SyntaxProfile::SyntaxProfile(EditSession* session) : session(session)
{
    tokens.fill({platform::colors::kDefaultColor, platform::colors::kDefaultColor, {}});
    tokens[toInt(TokenKind::String)] = {platform::colors::kMaroon, platform::colors::kDefaultColor,
                                        FontStyle::Italic | FontStyle::Underline};
    tokens[toInt(TokenKind::StringEnd)] = {platform::colors::kMaroon, platform::colors::kDefaultColor,
                                           FontStyle::Italic | FontStyle::Underline};
    tokens[toInt(TokenKind::HexValue)].fore = platform::colors::kRed;
    tokens[toInt(TokenKind::Integer)].fore = platform::colors::kRed;
    tokens[toInt(TokenKind::Float)] = {platform::colors::kNavy, platform::colors::kDefaultColor, FontStyle::Italic};
    for (int t = toInt(TokenKind::InlineComment); t <= toInt(TokenKind::SecondCommentEnd); ++t)
        tokens[static_cast<std::size_t>(t)].fore = platform::colors::kGreen;
    for (int t = toInt(TokenKind::ParenOpen); t <= toInt(TokenKind::BracketClose); ++t)
        tokens[static_cast<std::size_t>(t)].fore = platform::colors::kBlue;
}

// toInt(token) indexes the 256-entry table directly.
platform::Color SyntaxProfile::color(TokenKind token, bool isBack) const
{
    return isBack ? tokens[toInt(token)].back : tokens[toInt(token)].fore;
}

void SyntaxProfile::setColor(TokenKind token, bool isBack, platform::Color color)
{
    (isBack ? tokens[toInt(token)].back : tokens[toInt(token)].fore) = color;
}

FontStyles SyntaxProfile::style(TokenKind token) const { return tokens[toInt(token)].style; }

void SyntaxProfile::setStyle(TokenKind token, FontStyles style) { tokens[toInt(token)].style = style; }

bool SyntaxProfile::isSameStyle(TokenKind a, TokenKind b) const
{
    const TokenStyle& x = tokens[toInt(a)];
    const TokenStyle& y = tokens[toInt(b)];
    return x.fore == y.fore && x.back == y.back && x.style == y.style;
}

// Lines end in CRLF and the version comes first. Flags are always written, since "Y" and "N" are
// never empty. A default profile writes no Fore, Back or style keys at all.
std::string SyntaxProfile::saveToText() const
{
    std::string text;
    text.reserve(1024);
    // A key with an empty value is not written at all.
    auto put = [&text](std::string_view name, std::string_view value) {
        if (value.empty())
            return;
        text.append(name).append("=").append(value).append("\r\n");
    };
    put("SyntaxVersion", kSyntaxVersion);
    put("LitString", charValue(litString));
    put("LitILComment", litILComment);
    put("LitMLCommentB", litMLCommentB);
    put("LitMLCommentE", litMLCommentE);
    put("LitELCommentB", litELCommentB);
    put("LitELCommentE", litELCommentE);
    put("LitHexPrefix", litHexPrefix);
    put("LitDecimalPoint", charValue(litDecimalPoint));
    put("LitReference", charValue(litReference));
    put("LitDereference", charValue(litDereference));
    for (const FlagKey& flag : kFlagKeys)
        put(flag.name, flags.testFlag(flag.bit) ? "Y" : "N");
    // Token numbers are plain decimal with no padding, e.g. "Fore7" or "Back255".
    for (int n = 0; n < 256; ++n) {
        const TokenStyle& entry = tokens[static_cast<std::size_t>(n)];
        const std::string number = std::to_string(n);
        if (entry.fore != platform::colors::kDefaultColor)
            put("Fore" + number, std::to_string(entry.fore));
        if (entry.back != platform::colors::kDefaultColor)
            put("Back" + number, std::to_string(entry.back));
        for (const StyleKey& style : kStyleKeys)
            if (entry.style.testFlag(style.bit))
                put(style.name + number, "Y");
    }
    return text;
}

void SyntaxProfile::loadFromText(const std::string& text)
{
    const NameValues values(text);
    // The version is checked before anything is read, so a wrong version leaves the profile
    // unchanged.
    if (values.value("SyntaxVersion") != kSyntaxVersion)
        throw platform::Error(platform::cp1251::fromUtf8("Неподходящая версия синтаксиса"));

    // Everything is read into a copy first, so that the definition is replaced as a whole.
    SyntaxProfile loaded(session);
    loaded.litString = firstChar(values.value("LitString"));
    loaded.litILComment = values.value("LitILComment");
    loaded.litMLCommentB = values.value("LitMLCommentB");
    loaded.litMLCommentE = values.value("LitMLCommentE");
    loaded.litELCommentB = values.value("LitELCommentB");
    loaded.litELCommentE = values.value("LitELCommentE");
    loaded.litHexPrefix = values.value("LitHexPrefix");
    loaded.litDecimalPoint = firstChar(values.value("LitDecimalPoint"));
    loaded.litReference = firstChar(values.value("LitReference"));
    loaded.litDereference = firstChar(values.value("LitDereference"));
    // The constructor's 0x7F is cleared, so only the flags that the file marks "Y" end up set.
    loaded.flags = {};
    for (const FlagKey& flag : kFlagKeys)
        if (values.value(flag.name) == "Y")
            loaded.flags |= flag.bit;
    for (int n = 0; n < 256; ++n) {
        TokenStyle& entry = loaded.tokens[static_cast<std::size_t>(n)];
        const std::string number = std::to_string(n);
        // A missing or malformed colour becomes kDefaultColor, not the constructor's colour. The
        // built-in colours, such as maroon strings, survive a load only if the file names them.
        if (!parseColor(values.value("Fore" + number), entry.fore))
            entry.fore = platform::colors::kDefaultColor;
        if (!parseColor(values.value("Back" + number), entry.back))
            entry.back = platform::colors::kDefaultColor;
        // Cleared for the same reason: the constructor's italic and underline on strings must not
        // outlive a file that omits them.
        entry.style = {};
        for (const StyleKey& style : kStyleKeys)
            if (values.value(style.name + number) == "Y")
                entry.style |= style.bit;
    }

    // Copying field by field leaves session and onParseWord as they were.
    litString = loaded.litString;
    litILComment = std::move(loaded.litILComment);
    litMLCommentB = std::move(loaded.litMLCommentB);
    litMLCommentE = std::move(loaded.litMLCommentE);
    litELCommentB = std::move(loaded.litELCommentB);
    litELCommentE = std::move(loaded.litELCommentE);
    litHexPrefix = std::move(loaded.litHexPrefix);
    litDecimalPoint = loaded.litDecimalPoint;
    litReference = loaded.litReference;
    litDereference = loaded.litDereference;
    flags = loaded.flags;
    tokens = loaded.tokens;
}

void SyntaxProfile::loadFromFile(const std::string& fileName)
{
    // Ending the transaction re-tokenizes every line with the new attributes; it runs on every way out.
    Transaction bracket(session);
    // If reading or parsing throws, addPending is never reached, so no full re-tokenize is queued.
    // A null session, which the constructor allows, skips it too.
    loadFromText(readFileBytes(fileName));
    if (session != nullptr)
        session->addPending(Pending::RetokenizeAll);
}

// The whole text is built before writeFileSafely is called; errors in writing the file come from
// that call.
void SyntaxProfile::saveToFile(const std::string& fileName) const { platform::writeFileSafely(fileName, saveToText()); }

} // namespace kavro::document
