// The line tokenizers (character and word), and the painter's merge and selection passes over a token list.
#include "document/syntax/tokenizer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "document/syntax/syntax_profile.h"
#include "platform/cp1251.h"

namespace kavro::document {

namespace {

using CharTable = std::array<std::uint8_t, 256>;

// What the character tokenizer does with a character. Blanks, digits and the fixed symbols have short
// paths of their own, and any other character can only extend or start a word of its class: letters,
// digits and everything from 65 up form one class, punctuation and operator characters the other.
// Characters that may begin a configured marker (or are the string delimiter or a reference symbol) are
// Special and go through every test in order, so the short paths never bypass a marker.
enum : std::uint8_t {
    CharSpecial,
    CharOperator,
    CharWord,
    CharBlank,
    CharDigit,
    CharSymbol
};

constexpr CharTable kBaseKinds = [] {
    CharTable table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = c <= 32 ? CharBlank
            : (c <= 47 || (c >= 58 && c <= 64))      ? CharOperator
                                                     : CharWord;
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = CharDigit;
    for (unsigned char c : std::string_view(";()[].,"))
        table[c] = CharSymbol;
    return table;
}();

// The word class of a character that joins a word: digits are word characters.
constexpr std::uint8_t wordClass(unsigned char c)
{
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) ? CharOperator : CharWord;
}

constexpr std::array<TokenKind, 256> kFixedSymbol = [] {
    std::array<TokenKind, 256> table{};
    table[';'] = TokenKind::LineEnd;
    table['('] = TokenKind::ParenOpen;
    table[')'] = TokenKind::ParenClose;
    table['['] = TokenKind::BracketOpen;
    table[']'] = TokenKind::BracketClose;
    table['.'] = TokenKind::Point;
    table[','] = TokenKind::Comma;
    return table;
}();

constexpr bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool isHexDigit(unsigned char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A one-character marker of code 0 is "not set" (what an absent key of a syntax file gives).
constexpr int kNoChar = -1;
int markerChar(char c) { return c == '\0' ? kNoChar : static_cast<unsigned char>(c); }

// A marker that is switched off or has no characters never occurs: an empty marker would otherwise
// match at every column and turn the whole line into one kind of token.
std::string_view activeMarker(bool enabled, const std::string& marker)
{
    return enabled ? std::string_view(marker) : std::string_view();
}

// The line as the tokenizers see it: when its last character is printable, one virtual blank follows
// it, so that every word ends at a blank. Nothing is copied; tokens are clipped to the real text.
class LineCursor {
public:
    explicit LineCursor(std::string_view text)
        : m_text(text), m_length(text.size()),
          m_end(text.size() + (!text.empty() && static_cast<unsigned char>(text.back()) >= 32 ? 1 : 0))
    {
    }

    std::size_t length() const { return m_length; }
    std::size_t end() const { return m_end; }
    unsigned char at(std::size_t i) const { return i < m_length ? static_cast<unsigned char>(m_text[i]) : ' '; }
    const char* data() const { return m_text.data(); }

    bool matchAt(std::size_t i, std::string_view marker) const
    {
        if (marker.empty() || i + marker.size() > m_end)
            return false;
        for (std::size_t k = 0; k < marker.size(); ++k)
            if (at(i + k) != static_cast<unsigned char>(marker[k]))
                return false;
        return true;
    }

    // Does the text [from, to) end with the marker? An empty marker always does.
    bool endsWith(std::size_t from, std::size_t to, std::string_view marker) const
    {
        if (to - from < marker.size())
            return false;
        for (std::size_t k = 0; k < marker.size(); ++k)
            if (at(to - marker.size() + k) != static_cast<unsigned char>(marker[k]))
                return false;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_length;
    std::size_t m_end;
};

// Tokenizing appends to a large buffer that is reused from line to line; the line keeps an exact-size
// copy. A line's list thus needs at most one allocation, and a long document holds no spare capacity.
// While a line is tokenized its list is that buffer, so a word handler that looks at the tokens found so
// far sees them.
class TokenBuffer {
public:
    explicit TokenBuffer(std::vector<Token>& tokens) : m_tokens(tokens), m_own(std::move(spare()))
    {
        m_own.clear();
        m_tokens.clear();
        std::swap(m_tokens, m_own);
    }
    // No line has more tokens than characters, so reserving that keeps appending cheap. Very long lines
    // grow the buffer as they go instead, so that a single huge line does not reserve for the worst case.
    void reserve(std::size_t length)
    {
        length = std::min(length, kMaxReserve);
        if (m_tokens.capacity() < length)
            m_tokens.reserve(length);
    }
    // Moves the tokens into the line's own storage.
    void finish()
    {
        m_own.assign(m_tokens.begin(), m_tokens.end());
        std::swap(m_tokens, m_own);
        m_finished = true;
    }
    ~TokenBuffer()
    {
        // Interrupted by a failing word handler: the line keeps the buffer with the tokens found so far.
        if (!m_finished)
            return;
        m_own.clear();
        // The buffer of an exceptionally long line is given back rather than kept for good.
        if (m_own.capacity() > spare().capacity() && m_own.capacity() <= kMaxKept)
            spare() = std::move(m_own);
    }
    TokenBuffer(const TokenBuffer&) = delete;
    TokenBuffer& operator=(const TokenBuffer&) = delete;

private:
    // A word handler that tokenizes another line meanwhile finds the buffer taken and starts a new one.
    static std::vector<Token>& spare()
    {
        thread_local std::vector<Token> spare;
        return spare;
    }

    static constexpr std::size_t kMaxReserve = 4096;
    static constexpr std::size_t kMaxKept = 65536;

    std::vector<Token>& m_tokens;
    std::vector<Token> m_own;
    bool m_finished = false;
};

// The character kinds for one set of markers, packed as a key: nine bits per character that the markers
// make Special, 0 for none, else the code plus one.
std::uint64_t kindsKey(std::string_view el, std::string_view ml, std::string_view il, std::string_view hex, int quote,
                       int reference, int dereference)
{
    const auto code = [](int c) -> std::uint64_t { return c < 0 ? 0 : static_cast<std::uint64_t>(c) + 1; };
    const auto first = [&code](std::string_view marker) {
        return marker.empty() ? 0 : code(static_cast<unsigned char>(marker[0]));
    };
    return first(el) | first(ml) << 9 | first(il) << 18 | first(hex) << 27 | code(quote) << 36 | code(reference) << 45 |
        code(dereference) << 54;
}

void fillKinds(CharTable& kinds, std::uint64_t key)
{
    kinds = kBaseKinds;
    for (int shift = 0; shift < 63; shift += 9)
        if (const std::uint64_t c = (key >> shift) & 0x1FF; c != 0)
            kinds[c - 1] = CharSpecial;
}

// One run of the character tokenizer over one line.
class CharTokenizer {
public:
    CharTokenizer(LineTokens& parser, std::string_view text, int line, const SyntaxProfile& attributes, TokenKind state)
        : m_parser(parser), m_tokens(parser.tokens), m_line(text), m_lineIndex(line), m_attr(attributes), m_state(state)
    {
        const SyntaxFeatures flags = attributes.flags;
        m_el = activeMarker(flags.testFlag(SyntaxFeature::SecondComments), attributes.litELCommentB);
        m_ml = activeMarker(flags.testFlag(SyntaxFeature::MultiLineComments), attributes.litMLCommentB);
        m_il = activeMarker(flags.testFlag(SyntaxFeature::InlineComments), attributes.litILComment);
        m_hex = activeMarker(flags.testFlag(SyntaxFeature::HexPrefix), attributes.litHexPrefix);
        m_string = markerChar(attributes.litString);
        m_point = markerChar(attributes.litDecimalPoint);
        m_reference = flags.testFlag(SyntaxFeature::References) ? markerChar(attributes.litReference) : kNoChar;
        m_dereference = flags.testFlag(SyntaxFeature::Dereferences) ? markerChar(attributes.litDereference) : kNoChar;

        // The table is cached because consecutive lines nearly always use the same attributes and it is
        // as long as a typical line. A run inside a run (a word handler that tokenizes another line)
        // builds its own, so that the outer run's table stays as it was.
        const std::uint64_t key = kindsKey(m_el, m_ml, m_il, m_hex, m_string, m_reference, m_dereference);
        thread_local int depth = 0;
        thread_local std::uint64_t cachedKey = ~std::uint64_t(0);
        thread_local CharTable cachedKinds{};
        m_depth = &depth;
        if (depth++ == 0) {
            if (key != cachedKey) {
                fillKinds(cachedKinds, key);
                cachedKey = key;
            }
            m_kinds = &cachedKinds;
        } else {
            fillKinds(m_ownKinds, key);
            m_kinds = &m_ownKinds;
        }
    }
    ~CharTokenizer() { --*m_depth; }
    CharTokenizer(const CharTokenizer&) = delete;
    CharTokenizer& operator=(const CharTokenizer&) = delete;

    TokenKind run()
    {
        const std::size_t end = m_line.end();
        std::size_t i = 0;
        if (m_state == TokenKind::InlineComment || m_state == TokenKind::MultiLineCommentStart ||
            m_state == TokenKind::SecondCommentStart)
            i = commentScan(i);
        const CharTable& kinds = *m_kinds;
        const std::size_t length = m_line.length();
        const char* text = m_line.data();
        while (i < end) {
            const unsigned char c = m_line.at(i);
            switch (const std::uint8_t kind = kinds[c]) {
            case CharOperator:
            case CharWord: {
                std::size_t j = i + 1;
                while (j < length && kinds[static_cast<unsigned char>(text[j])] == kind)
                    ++j;
                m_state = TokenKind::Text;
                addToWord(i, j, kind);
                i = j;
                continue;
            }
            case CharBlank:
                flush();
                m_state = TokenKind::Text;
                for (++i; i < length && kinds[static_cast<unsigned char>(text[i])] == CharBlank; ++i) {
                }
                continue;
            case CharDigit:
                if (i > 0 && isWordBefore(i)) {
                    m_state = TokenKind::Text;
                    addToWord(i, i + 1, CharWord);
                    ++i;
                } else {
                    flush();
                    i = numberScan(i);
                }
                continue;
            case CharSymbol:
                flush();
                m_state = kFixedSymbol[c];
                add(i, 1, m_state);
                ++i;
                continue;
            default: break;
            }
            const TokenKind comment = m_line.matchAt(i, m_el) ? TokenKind::SecondCommentStart
                : m_line.matchAt(i, m_ml)                     ? TokenKind::MultiLineCommentStart
                : m_line.matchAt(i, m_il)                     ? TokenKind::InlineComment
                                                              : TokenKind::Blank;
            if (comment != TokenKind::Blank) {
                flush();
                m_state = comment;
                i = commentScan(i);
                continue;
            }
            if (c == m_string) {
                flush();
                i = stringScan(i);
                continue;
            }
            if (m_line.matchAt(i, m_hex)) {
                flush();
                i = hexScan(i);
                continue;
            }
            if (isDigit(c) && (i == 0 || !isWordBefore(i))) {
                flush();
                i = numberScan(i);
                continue;
            }
            m_state = TokenKind::Text;
            TokenKind symbol = kFixedSymbol[c];
            if (symbol == TokenKind::Blank && c == m_reference)
                symbol = TokenKind::Reference;
            else if (symbol == TokenKind::Blank && c == m_dereference)
                symbol = TokenKind::Dereference;
            if (symbol != TokenKind::Blank) {
                flush();
                addClipped(i, 1, symbol);
                m_state = symbol;
            } else if (c <= 32) {
                flush();
            } else {
                // A digit that continues a word, or a marker's first character that begins no marker.
                addToWord(i, i + 1, wordClass(c));
            }
            ++i;
        }
        return m_state;
    }

private:
    // A digit right after a letter, a digit or "_" belongs to the word it follows (r2, label1, _x2).
    bool isWordBefore(std::size_t i) const
    {
        const unsigned char before = m_line.at(i - 1);
        return before == '_' || platform::cp1251::isAlphaNumeric(before);
    }

    // Columns [from, to) of one class join the pending word, or start a new one at a change of class.
    void addToWord(std::size_t from, std::size_t to, std::uint8_t kind)
    {
        if (m_wordEnd != m_wordStart && kind != m_wordKind)
            flush();
        if (m_wordEnd == m_wordStart) {
            m_wordStart = from;
            m_wordKind = kind;
        }
        m_wordEnd = to;
    }

    void flush()
    {
        if (m_wordEnd == m_wordStart)
            return;
        TokenKind value = TokenKind::Text;
        const std::size_t length = m_wordEnd - m_wordStart;
        if (m_attr.onParseWord)
            m_attr.onParseWord(&m_parser, std::string_view(m_line.data() + m_wordStart, length),
                               static_cast<int>(m_wordStart) + 1, m_lineIndex, value);
        add(m_wordStart, length, value);
        m_wordStart = m_wordEnd = 0;
    }

    // Appends a token that lies inside the real text (every run of printable characters does).
    void add(std::size_t start, std::size_t length, TokenKind value)
    {
        m_tokens.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length), value, 0});
    }

    // Appends a token clipped to the real text. Only a marker made of a blank can reach into the virtual
    // blank (a blank decimal point, hex prefix or reference symbol); such a token never covers it.
    void addClipped(std::size_t start, std::size_t length, TokenKind value)
    {
        if (start < m_line.length())
            add(start, std::min(length, m_line.length() - start), value);
    }

    // A comment to its end marker or to the end of the line, one token per run of printable characters.
    // The end marker is searched for inside one run only, which includes the begin marker.
    std::size_t commentScan(std::size_t i)
    {
        const std::size_t end = m_line.end();
        const std::string_view close = m_state == TokenKind::MultiLineCommentStart
            ? std::string_view(m_attr.litMLCommentE)
            : m_state == TokenKind::SecondCommentStart ? std::string_view(m_attr.litELCommentE)
                                                       : std::string_view();
        const bool closes = m_state != TokenKind::InlineComment;
        const TokenKind closed =
            m_state == TokenKind::MultiLineCommentStart ? TokenKind::MultiLineCommentEnd : TokenKind::SecondCommentEnd;
        std::size_t fragment = i;
        bool open = false;
        for (; i < end; ++i) {
            if (m_line.at(i) > 32) {
                if (!open) {
                    fragment = i;
                    open = true;
                }
                if (closes && m_line.endsWith(fragment, i + 1, close)) {
                    add(fragment, i + 1 - fragment, closed);
                    m_state = closed;
                    return i + 1;
                }
            } else if (open) {
                add(fragment, i - fragment, m_state);
                open = false;
            }
        }
        return i;
    }

    // A string to its closing delimiter or to the end of the line; the first fragment holds the opening
    // delimiter. Strings never carry to the next line.
    std::size_t stringScan(std::size_t i)
    {
        const std::size_t end = m_line.end();
        std::size_t fragment = i;
        bool open = true;
        for (++i; i < end; ++i) {
            const unsigned char c = m_line.at(i);
            if (c > 32) {
                if (!open) {
                    fragment = i;
                    open = true;
                }
                if (c == m_string) {
                    add(fragment, i + 1 - fragment, TokenKind::StringEnd);
                    return i + 1;
                }
            } else if (open) {
                add(fragment, i - fragment, TokenKind::String);
                open = false;
            }
        }
        return i;
    }

    // The prefix's first character, then hex digits; further prefix characters count only as digits.
    std::size_t hexScan(std::size_t i)
    {
        const std::size_t start = i;
        const std::size_t end = m_line.end();
        for (++i; i < end && isHexDigit(m_line.at(i)); ++i) {
        }
        addClipped(start, i - start, TokenKind::HexValue);
        return i;
    }

    // Digits with at most one decimal point; a second point or any other character ends the number.
    std::size_t numberScan(std::size_t i)
    {
        const std::size_t start = i;
        const std::size_t end = m_line.end();
        TokenKind value = TokenKind::Integer;
        for (++i; i < end; ++i) {
            const unsigned char c = m_line.at(i);
            if (static_cast<int>(c) == m_point) {
                if (value != TokenKind::Integer)
                    break;
                value = TokenKind::Float;
            } else if (!isDigit(c)) {
                break;
            }
        }
        addClipped(start, i - start, value);
        return i;
    }

    LineTokens& m_parser;
    std::vector<Token>& m_tokens;
    LineCursor m_line;
    int m_lineIndex;
    const SyntaxProfile& m_attr;
    TokenKind m_state;

    std::string_view m_el, m_ml, m_il, m_hex;
    int m_string = kNoChar, m_point = kNoChar, m_reference = kNoChar, m_dereference = kNoChar;
    const CharTable* m_kinds = nullptr;
    CharTable m_ownKinds;
    int* m_depth = nullptr;

    // The pending word is [m_wordStart, m_wordEnd) of the line; empty when the two are equal.
    std::size_t m_wordStart = 0;
    std::size_t m_wordEnd = 0;
    std::uint8_t m_wordKind = CharWord;
};

bool startsWith(std::string_view word, std::string_view marker)
{
    return !marker.empty() && word.size() >= marker.size() && word.compare(0, marker.size(), marker) == 0;
}

bool endsWith(std::string_view word, std::string_view marker)
{
    return word.size() >= marker.size() && word.compare(word.size() - marker.size(), marker.size(), marker) == 0;
}

// The class of a word that is neither a comment nor inside a string: hex, integer, float or plain text.
TokenKind classifyWord(std::string_view word, const SyntaxProfile& attributes, int point)
{
    const std::string& prefix = attributes.litHexPrefix;
    if (!prefix.empty() && word.size() > prefix.size() && startsWith(word, prefix) &&
        std::all_of(word.begin() + static_cast<std::ptrdiff_t>(prefix.size()), word.end(),
                    [](char c) { return isHexDigit(static_cast<unsigned char>(c)); }))
        return TokenKind::HexValue;
    // A one-character word is never a number.
    if (word.size() < 2)
        return TokenKind::Text;
    const unsigned char first = static_cast<unsigned char>(word[0]);
    if (first != '-' && !isDigit(first))
        return TokenKind::Text;
    bool onlyDigits = true;
    for (std::size_t k = 1; k < word.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(word[k]);
        if (isDigit(c))
            continue;
        if (static_cast<int>(c) != point)
            return TokenKind::Text;
        onlyDigits = false;
    }
    return onlyDigits ? TokenKind::Integer : TokenKind::Float;
}

} // namespace

void LineTokens::clear()
{
    tokens.clear();
    needsParsing = false;
}

void LineTokens::addToken(int pos, int len, TokenKind value)
{
    tokens.push_back({static_cast<std::uint32_t>(pos - 1), static_cast<std::uint32_t>(len), value, 0});
}

TokenKind LineTokens::firstValue() const { return tokens.empty() ? TokenKind::Text : tokens.front().token; }

TokenKind LineTokens::lastValue() const { return tokens.empty() ? TokenKind::Text : tokens.back().token; }

TokenKind LineTokens::parse(std::string_view text, int line, const SyntaxProfile* attributes, TokenKind startState)
{
    const TokenKind result = attributes != nullptr && attributes->flags.testAnyFlag(SyntaxFeature::BlankSeparatedWords)
        ? parseWords(text, line, attributes, startState)
        : parseChars(text, line, attributes, startState);
    needsParsing = false;
    return result;
}

TokenKind LineTokens::parseChars(std::string_view text, int line, const SyntaxProfile* attributes, TokenKind startState)
{
    clear();
    this->startState = startState;
    if (text.empty() || attributes == nullptr)
        return startState;
    TokenBuffer buffer(tokens);
    buffer.reserve(text.size());
    const TokenKind result = CharTokenizer(*this, text, line, *attributes, startState).run();
    buffer.finish();
    return result;
}

TokenKind LineTokens::parseWords(std::string_view text, int line, const SyntaxProfile* attributes, TokenKind startState)
{
    clear();
    this->startState = startState;
    if (text.empty() || attributes == nullptr)
        return TokenKind::Text;
    TokenBuffer buffer(tokens);
    buffer.reserve(text.size());

    const SyntaxProfile& attr = *attributes;
    const std::string_view el = activeMarker(attr.flags.testFlag(SyntaxFeature::SecondComments), attr.litELCommentB);
    const std::string_view ml = activeMarker(attr.flags.testFlag(SyntaxFeature::MultiLineComments), attr.litMLCommentB);
    const std::string_view il = activeMarker(attr.flags.testFlag(SyntaxFeature::InlineComments), attr.litILComment);
    const int quote = markerChar(attr.litString);
    const int point = markerChar(attr.litDecimalPoint);

    TokenKind previous = startState;
    TokenKind result = TokenKind::Text;
    bool inString = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) <= 32) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > 32)
            ++i;
        const std::string_view word = text.substr(start, i - start);

        TokenKind state = previous;
        if (state != TokenKind::MultiLineCommentStart && state != TokenKind::SecondCommentStart) {
            if (startsWith(word, el))
                state = TokenKind::SecondCommentStart;
            else if (startsWith(word, ml))
                state = TokenKind::MultiLineCommentStart;
            else if (startsWith(word, il))
                state = TokenKind::InlineComment;
        }
        // An in-line comment runs on over every later word, unless one opens another kind of comment.
        if (state == TokenKind::MultiLineCommentStart) {
            if (endsWith(word, attr.litMLCommentE))
                state = TokenKind::MultiLineCommentEnd;
        } else if (state == TokenKind::SecondCommentStart) {
            if (endsWith(word, attr.litELCommentE))
                state = TokenKind::SecondCommentEnd;
        } else if (state != TokenKind::InlineComment) {
            state = TokenKind::Text;
            if (static_cast<unsigned char>(word.front()) == quote)
                inString = true;
            if (inString) {
                state = TokenKind::StringEnd;
                // A lone delimiter opens and closes its string at once.
                if (static_cast<unsigned char>(word.back()) == quote)
                    inString = false;
            } else {
                state = classifyWord(word, attr, point);
            }
        }
        if (state == TokenKind::Text && attr.onParseWord)
            attr.onParseWord(this, word, static_cast<int>(start) + 1, line, state);
        tokens.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(word.size()), state, 0});
        previous = state;
        result = state;
    }
    buffer.finish();
    return result == TokenKind::MultiLineCommentStart || result == TokenKind::SecondCommentStart ? result
                                                                                                 : TokenKind::Text;
}

void LineTokens::mergeRuns()
{
    if (tokens.size() < 2)
        return;
    std::size_t kept = 0;
    for (std::size_t r = 0; r < tokens.size(); ++r) {
        Token token = tokens[r];
        // The fragments that continue a run, and the fragment that closes it. A run stops at its closing
        // fragment, so two strings (or comments) on one line stay two tokens.
        TokenKind more = TokenKind::Blank;
        TokenKind last = TokenKind::Blank;
        switch (token.token) {
        case TokenKind::String:
            more = TokenKind::String;
            last = TokenKind::StringEnd;
            break;
        case TokenKind::MultiLineCommentStart:
            more = TokenKind::MultiLineCommentStart;
            last = TokenKind::MultiLineCommentEnd;
            break;
        case TokenKind::SecondCommentStart:
            more = TokenKind::SecondCommentStart;
            last = TokenKind::SecondCommentEnd;
            break;
        case TokenKind::InlineComment: more = TokenKind::InlineComment; break;
        default: break;
        }
        if (more != TokenKind::Blank) {
            while (r + 1 < tokens.size() && token.token == more &&
                   (tokens[r + 1].token == more || (last != TokenKind::Blank && tokens[r + 1].token == last))) {
                const Token& next = tokens[++r];
                token.length = next.start + next.length - token.start;
                token.token = next.token;
            }
        }
        tokens[kept++] = token;
    }
    tokens.resize(kept);
}

void LineTokens::markSelection(int selFrom, int selTo)
{
    const std::int64_t from = selFrom;
    const std::int64_t to = selTo;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const std::int64_t start = tokens[k].start;
        const std::int64_t end = start + tokens[k].length;
        std::int64_t cut = -1;
        if (start < from && from < end)
            cut = from;
        else if (start < to && to < end)
            cut = to;
        if (cut >= 0) {
            Token tail = tokens[k];
            tail.start = static_cast<std::uint32_t>(cut);
            tail.length = static_cast<std::uint32_t>(end - cut);
            tokens[k].length = static_cast<std::uint32_t>(cut - start);
            tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(k) + 1, tail);
        }
        Token& token = tokens[k];
        if (from <= start && start <= to - 1)
            token.state |= kTokenSelected;
        else
            token.state &= static_cast<std::uint8_t>(~kTokenSelected);
    }
}

} // namespace kavro::document
