// The line tokenizers (character and word), and the painter's merge and selection passes over a token list.
#include "editor/model/syntax_parser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "editor/model/syntax_attributes.h"
#include "platform/cp1251.h"

namespace {

using TCharTable = std::array<std::uint8_t, 256>;

// What the character tokenizer does with a character. Blanks, digits and the fixed symbols have short
// paths of their own, and any other character can only extend or start a word of its class: letters,
// digits and everything from 65 up form one class, punctuation and operator characters the other.
// Characters that may begin a configured marker (or are the string delimiter or a reference symbol) are
// Special and go through every test in order, so the short paths never bypass a marker.
enum : std::uint8_t {
    ckSpecial,
    ckOperator,
    ckWord,
    ckBlank,
    ckDigit,
    ckSymbol
};

constexpr TCharTable BaseKinds = [] {
    TCharTable table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = c <= 32 ? ckBlank
            : (c <= 47 || (c >= 58 && c <= 64))      ? ckOperator
                                                     : ckWord;
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = ckDigit;
    for (unsigned char c : std::string_view(";()[].,"))
        table[c] = ckSymbol;
    return table;
}();

// The word class of a character that joins a word: digits are word characters.
constexpr std::uint8_t WordClass(unsigned char c)
{
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) ? ckOperator : ckWord;
}

constexpr TCharTable FixedSymbol = [] {
    TCharTable table{};
    table[';'] = tokEndLine;
    table['('] = tokParenBeg;
    table[')'] = tokParenEnd;
    table['['] = tokBrackedBeg;
    table[']'] = tokBracketEnd;
    table['.'] = tokPoint;
    table[','] = tokComma;
    return table;
}();

constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(unsigned char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A one-character marker of code 0 is "not set" (what an absent key of a syntax file gives).
constexpr int NoChar = -1;
int MarkerChar(char c) { return c == '\0' ? NoChar : static_cast<unsigned char>(c); }

// A marker that is switched off or has no characters never occurs: an empty marker would otherwise
// match at every column and turn the whole line into one kind of token.
std::string_view ActiveMarker(bool enabled, const std::string& marker)
{
    return enabled ? std::string_view(marker) : std::string_view();
}

// The line as the tokenizers see it: when its last character is printable, one virtual blank follows
// it, so that every word ends at a blank. Nothing is copied; tokens are clipped to the real text.
class TLineCursor {
public:
    explicit TLineCursor(std::string_view text)
        : FText(text), FLength(text.size()),
          FEnd(text.size() + (!text.empty() && static_cast<unsigned char>(text.back()) >= 32 ? 1 : 0))
    {
    }

    std::size_t Length() const { return FLength; }
    std::size_t End() const { return FEnd; }
    unsigned char At(std::size_t i) const { return i < FLength ? static_cast<unsigned char>(FText[i]) : ' '; }
    const char* Data() const { return FText.data(); }

    bool MatchAt(std::size_t i, std::string_view marker) const
    {
        if (marker.empty() || i + marker.size() > FEnd)
            return false;
        for (std::size_t k = 0; k < marker.size(); ++k)
            if (At(i + k) != static_cast<unsigned char>(marker[k]))
                return false;
        return true;
    }

    // Does the text [from, to) end with the marker? An empty marker always does.
    bool EndsWith(std::size_t from, std::size_t to, std::string_view marker) const
    {
        if (to - from < marker.size())
            return false;
        for (std::size_t k = 0; k < marker.size(); ++k)
            if (At(to - marker.size() + k) != static_cast<unsigned char>(marker[k]))
                return false;
        return true;
    }

private:
    std::string_view FText;
    std::size_t FLength;
    std::size_t FEnd;
};

// Tokenizing appends to a large buffer that is reused from line to line; the line keeps an exact-size
// copy. A line's list thus needs at most one allocation, and a long document holds no spare capacity.
// While a line is tokenized its list is that buffer, so a word handler that looks at the tokens found so
// far sees them.
class TTokenBuffer {
public:
    explicit TTokenBuffer(std::vector<TLXSyntaxToken>& tokens) : FTokens(tokens), FOwn(std::move(Spare()))
    {
        FOwn.clear();
        FTokens.clear();
        std::swap(FTokens, FOwn);
    }
    // No line has more tokens than characters, so reserving that keeps appending cheap. Very long lines
    // grow the buffer as they go instead, so that a single huge line does not reserve for the worst case.
    void Reserve(std::size_t length)
    {
        length = std::min(length, MaxReserve);
        if (FTokens.capacity() < length)
            FTokens.reserve(length);
    }
    // Moves the tokens into the line's own storage.
    void Finish()
    {
        FOwn.assign(FTokens.begin(), FTokens.end());
        std::swap(FTokens, FOwn);
        FFinished = true;
    }
    ~TTokenBuffer()
    {
        // Interrupted by a failing word handler: the line keeps the buffer with the tokens found so far.
        if (!FFinished)
            return;
        FOwn.clear();
        // The buffer of an exceptionally long line is given back rather than kept for good.
        if (FOwn.capacity() > Spare().capacity() && FOwn.capacity() <= MaxKept)
            Spare() = std::move(FOwn);
    }
    TTokenBuffer(const TTokenBuffer&) = delete;
    TTokenBuffer& operator=(const TTokenBuffer&) = delete;

private:
    // A word handler that tokenizes another line meanwhile finds the buffer taken and starts a new one.
    static std::vector<TLXSyntaxToken>& Spare()
    {
        thread_local std::vector<TLXSyntaxToken> spare;
        return spare;
    }

    static constexpr std::size_t MaxReserve = 4096;
    static constexpr std::size_t MaxKept = 65536;

    std::vector<TLXSyntaxToken>& FTokens;
    std::vector<TLXSyntaxToken> FOwn;
    bool FFinished = false;
};

// The character kinds for one set of markers, packed as a key: nine bits per character that the markers
// make Special, 0 for none, else the code plus one.
std::uint64_t KindsKey(std::string_view el, std::string_view ml, std::string_view il, std::string_view hex, int quote,
                       int reference, int dereference)
{
    const auto code = [](int c) -> std::uint64_t { return c < 0 ? 0 : static_cast<std::uint64_t>(c) + 1; };
    const auto first = [&code](std::string_view marker) {
        return marker.empty() ? 0 : code(static_cast<unsigned char>(marker[0]));
    };
    return first(el) | first(ml) << 9 | first(il) << 18 | first(hex) << 27 | code(quote) << 36 | code(reference) << 45 |
        code(dereference) << 54;
}

void FillKinds(TCharTable& kinds, std::uint64_t key)
{
    kinds = BaseKinds;
    for (int shift = 0; shift < 63; shift += 9)
        if (const std::uint64_t c = (key >> shift) & 0x1FF; c != 0)
            kinds[c - 1] = ckSpecial;
}

// One run of the character tokenizer over one line.
class TCharTokenizer {
public:
    TCharTokenizer(TLXSyntaxParser& parser, std::string_view text, int line, const TLXSyntaxAttributes& attributes,
                   TToken state)
        : FParser(parser), FTokens(parser.Tokens), FLine(text), FLineIndex(line), FAttr(attributes), FState(state)
    {
        const TLXSyntaxFlags flags = attributes.Flags;
        FEL = ActiveMarker(flags & HasELComment, attributes.LitELCommentB);
        FML = ActiveMarker(flags & HasMLComment, attributes.LitMLCommentB);
        FIL = ActiveMarker(flags & HasILComment, attributes.LitILComment);
        FHex = ActiveMarker(flags & HasHexPrefix, attributes.LitHexPrefix);
        FString = MarkerChar(attributes.LitString);
        FPoint = MarkerChar(attributes.LitDecimalPoint);
        FReference = (flags & HasReference) ? MarkerChar(attributes.LitReference) : NoChar;
        FDereference = (flags & HasDereference) ? MarkerChar(attributes.LitDereference) : NoChar;

        // The table is cached because consecutive lines nearly always use the same attributes and it is
        // as long as a typical line. A run inside a run (a word handler that tokenizes another line)
        // builds its own, so that the outer run's table stays as it was.
        const std::uint64_t key = KindsKey(FEL, FML, FIL, FHex, FString, FReference, FDereference);
        thread_local int depth = 0;
        thread_local std::uint64_t cachedKey = ~std::uint64_t(0);
        thread_local TCharTable cachedKinds{};
        FDepth = &depth;
        if (depth++ == 0) {
            if (key != cachedKey) {
                FillKinds(cachedKinds, key);
                cachedKey = key;
            }
            FKinds = &cachedKinds;
        } else {
            FillKinds(FOwnKinds, key);
            FKinds = &FOwnKinds;
        }
    }
    ~TCharTokenizer() { --*FDepth; }
    TCharTokenizer(const TCharTokenizer&) = delete;
    TCharTokenizer& operator=(const TCharTokenizer&) = delete;

    TToken Run()
    {
        const std::size_t end = FLine.End();
        std::size_t i = 0;
        if (FState == tokILComment || FState == tokMLCommentBeg || FState == tokELCommentBeg)
            i = CommentScan(i);
        const TCharTable& kinds = *FKinds;
        const std::size_t length = FLine.Length();
        const char* text = FLine.Data();
        while (i < end) {
            const unsigned char c = FLine.At(i);
            switch (const std::uint8_t kind = kinds[c]) {
            case ckOperator:
            case ckWord: {
                std::size_t j = i + 1;
                while (j < length && kinds[static_cast<unsigned char>(text[j])] == kind)
                    ++j;
                FState = tokText;
                AddToWord(i, j, kind);
                i = j;
                continue;
            }
            case ckBlank:
                Flush();
                FState = tokText;
                for (++i; i < length && kinds[static_cast<unsigned char>(text[i])] == ckBlank; ++i) {
                }
                continue;
            case ckDigit:
                if (i > 0 && IsWordBefore(i)) {
                    FState = tokText;
                    AddToWord(i, i + 1, ckWord);
                    ++i;
                } else {
                    Flush();
                    i = NumberScan(i);
                }
                continue;
            case ckSymbol:
                Flush();
                FState = FixedSymbol[c];
                Add(i, 1, FState);
                ++i;
                continue;
            default: break;
            }
            const TToken comment = FLine.MatchAt(i, FEL) ? tokELCommentBeg
                : FLine.MatchAt(i, FML)                  ? tokMLCommentBeg
                : FLine.MatchAt(i, FIL)                  ? tokILComment
                                                         : tokBlank;
            if (comment != tokBlank) {
                Flush();
                FState = comment;
                i = CommentScan(i);
                continue;
            }
            if (c == FString) {
                Flush();
                i = StringScan(i);
                continue;
            }
            if (FLine.MatchAt(i, FHex)) {
                Flush();
                i = HexScan(i);
                continue;
            }
            if (IsDigit(c) && (i == 0 || !IsWordBefore(i))) {
                Flush();
                i = NumberScan(i);
                continue;
            }
            FState = tokText;
            TToken symbol = FixedSymbol[c];
            if (symbol == 0 && c == FReference)
                symbol = tokReference;
            else if (symbol == 0 && c == FDereference)
                symbol = tokDereference;
            if (symbol != 0) {
                Flush();
                AddClipped(i, 1, symbol);
                FState = symbol;
            } else if (c <= 32) {
                Flush();
            } else {
                // A digit that continues a word, or a marker's first character that begins no marker.
                AddToWord(i, i + 1, WordClass(c));
            }
            ++i;
        }
        return FState;
    }

private:
    // A digit right after a letter, a digit or "_" belongs to the word it follows (r2, label1, _x2).
    bool IsWordBefore(std::size_t i) const
    {
        const unsigned char before = FLine.At(i - 1);
        return before == '_' || cp1251::IsAlphaNumeric(before);
    }

    // Columns [from, to) of one class join the pending word, or start a new one at a change of class.
    void AddToWord(std::size_t from, std::size_t to, std::uint8_t kind)
    {
        if (FWordEnd != FWordStart && kind != FWordKind)
            Flush();
        if (FWordEnd == FWordStart) {
            FWordStart = from;
            FWordKind = kind;
        }
        FWordEnd = to;
    }

    void Flush()
    {
        if (FWordEnd == FWordStart)
            return;
        TToken value = tokText;
        const std::size_t length = FWordEnd - FWordStart;
        if (FAttr.OnParseWord)
            FAttr.OnParseWord(&FParser, std::string_view(FLine.Data() + FWordStart, length),
                              static_cast<int>(FWordStart) + 1, FLineIndex, value);
        Add(FWordStart, length, value);
        FWordStart = FWordEnd = 0;
    }

    // Appends a token that lies inside the real text (every run of printable characters does).
    void Add(std::size_t start, std::size_t length, TToken value)
    {
        FTokens.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length), value, 0});
    }

    // Appends a token clipped to the real text. Only a marker made of a blank can reach into the virtual
    // blank (a blank decimal point, hex prefix or reference symbol); such a token never covers it.
    void AddClipped(std::size_t start, std::size_t length, TToken value)
    {
        if (start < FLine.Length())
            Add(start, std::min(length, FLine.Length() - start), value);
    }

    // A comment to its end marker or to the end of the line, one token per run of printable characters.
    // The end marker is searched for inside one run only, which includes the begin marker.
    std::size_t CommentScan(std::size_t i)
    {
        const std::size_t end = FLine.End();
        const std::string_view close = FState == tokMLCommentBeg ? std::string_view(FAttr.LitMLCommentE)
            : FState == tokELCommentBeg                          ? std::string_view(FAttr.LitELCommentE)
                                                                 : std::string_view();
        const bool closes = FState != tokILComment;
        const TToken closed = FState == tokMLCommentBeg ? tokMLCommentEnd : tokELCommentEnd;
        std::size_t fragment = i;
        bool open = false;
        for (; i < end; ++i) {
            if (FLine.At(i) > 32) {
                if (!open) {
                    fragment = i;
                    open = true;
                }
                if (closes && FLine.EndsWith(fragment, i + 1, close)) {
                    Add(fragment, i + 1 - fragment, closed);
                    FState = closed;
                    return i + 1;
                }
            } else if (open) {
                Add(fragment, i - fragment, FState);
                open = false;
            }
        }
        return i;
    }

    // A string to its closing delimiter or to the end of the line; the first fragment holds the opening
    // delimiter. Strings never carry to the next line.
    std::size_t StringScan(std::size_t i)
    {
        const std::size_t end = FLine.End();
        std::size_t fragment = i;
        bool open = true;
        for (++i; i < end; ++i) {
            const unsigned char c = FLine.At(i);
            if (c > 32) {
                if (!open) {
                    fragment = i;
                    open = true;
                }
                if (c == FString) {
                    Add(fragment, i + 1 - fragment, tokStringEnd);
                    return i + 1;
                }
            } else if (open) {
                Add(fragment, i - fragment, tokString);
                open = false;
            }
        }
        return i;
    }

    // The prefix's first character, then hex digits; further prefix characters count only as digits.
    std::size_t HexScan(std::size_t i)
    {
        const std::size_t start = i;
        const std::size_t end = FLine.End();
        for (++i; i < end && IsHexDigit(FLine.At(i)); ++i) {
        }
        AddClipped(start, i - start, tokHexValue);
        return i;
    }

    // Digits with at most one decimal point; a second point or any other character ends the number.
    std::size_t NumberScan(std::size_t i)
    {
        const std::size_t start = i;
        const std::size_t end = FLine.End();
        TToken value = tokInteger;
        for (++i; i < end; ++i) {
            const unsigned char c = FLine.At(i);
            if (static_cast<int>(c) == FPoint) {
                if (value != tokInteger)
                    break;
                value = tokFloat;
            } else if (!IsDigit(c)) {
                break;
            }
        }
        AddClipped(start, i - start, value);
        return i;
    }

    TLXSyntaxParser& FParser;
    std::vector<TLXSyntaxToken>& FTokens;
    TLineCursor FLine;
    int FLineIndex;
    const TLXSyntaxAttributes& FAttr;
    TToken FState;

    std::string_view FEL, FML, FIL, FHex;
    int FString = NoChar, FPoint = NoChar, FReference = NoChar, FDereference = NoChar;
    const TCharTable* FKinds = nullptr;
    TCharTable FOwnKinds;
    int* FDepth = nullptr;

    // The pending word is [FWordStart, FWordEnd) of the line; empty when the two are equal.
    std::size_t FWordStart = 0;
    std::size_t FWordEnd = 0;
    std::uint8_t FWordKind = ckWord;
};

bool StartsWith(std::string_view word, std::string_view marker)
{
    return !marker.empty() && word.size() >= marker.size() && word.compare(0, marker.size(), marker) == 0;
}

bool EndsWith(std::string_view word, std::string_view marker)
{
    return word.size() >= marker.size() && word.compare(word.size() - marker.size(), marker.size(), marker) == 0;
}

// The class of a word that is neither a comment nor inside a string: hex, integer, float or plain text.
TToken ClassifyWord(std::string_view word, const TLXSyntaxAttributes& attributes, int point)
{
    const std::string& prefix = attributes.LitHexPrefix;
    if (!prefix.empty() && word.size() > prefix.size() && StartsWith(word, prefix) &&
        std::all_of(word.begin() + static_cast<std::ptrdiff_t>(prefix.size()), word.end(),
                    [](char c) { return IsHexDigit(static_cast<unsigned char>(c)); }))
        return tokHexValue;
    // A one-character word is never a number.
    if (word.size() < 2)
        return tokText;
    const unsigned char first = static_cast<unsigned char>(word[0]);
    if (first != '-' && !IsDigit(first))
        return tokText;
    bool onlyDigits = true;
    for (std::size_t k = 1; k < word.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(word[k]);
        if (IsDigit(c))
            continue;
        if (static_cast<int>(c) != point)
            return tokText;
        onlyDigits = false;
    }
    return onlyDigits ? tokInteger : tokFloat;
}

} // namespace

void TLXSyntaxParser::Clear()
{
    Tokens.clear();
    NeedsParsing = false;
}

void TLXSyntaxParser::AddToken(int pos, int len, TToken value)
{
    Tokens.push_back({static_cast<std::uint32_t>(pos - 1), static_cast<std::uint32_t>(len), value, 0});
}

TToken TLXSyntaxParser::FirstValue() const { return Tokens.empty() ? tokText : Tokens.front().Token; }

TToken TLXSyntaxParser::LastValue() const { return Tokens.empty() ? tokText : Tokens.back().Token; }

TToken TLXSyntaxParser::Parse(std::string_view text, int line, const TLXSyntaxAttributes* attributes, TToken startState)
{
    const TToken result = attributes != nullptr && (attributes->Flags & BLSeparated) != 0
        ? ParseWords(text, line, attributes, startState)
        : ParseChars(text, line, attributes, startState);
    NeedsParsing = false;
    return result;
}

TToken TLXSyntaxParser::ParseChars(std::string_view text, int line, const TLXSyntaxAttributes* attributes,
                                   TToken startState)
{
    Clear();
    StartState = startState;
    if (text.empty() || attributes == nullptr)
        return startState;
    TTokenBuffer buffer(Tokens);
    buffer.Reserve(text.size());
    const TToken result = TCharTokenizer(*this, text, line, *attributes, startState).Run();
    buffer.Finish();
    return result;
}

TToken TLXSyntaxParser::ParseWords(std::string_view text, int line, const TLXSyntaxAttributes* attributes,
                                   TToken startState)
{
    Clear();
    StartState = startState;
    if (text.empty() || attributes == nullptr)
        return tokText;
    TTokenBuffer buffer(Tokens);
    buffer.Reserve(text.size());

    const TLXSyntaxAttributes& attr = *attributes;
    const std::string_view el = ActiveMarker(attr.Flags & HasELComment, attr.LitELCommentB);
    const std::string_view ml = ActiveMarker(attr.Flags & HasMLComment, attr.LitMLCommentB);
    const std::string_view il = ActiveMarker(attr.Flags & HasILComment, attr.LitILComment);
    const int quote = MarkerChar(attr.LitString);
    const int point = MarkerChar(attr.LitDecimalPoint);

    TToken previous = startState;
    TToken result = tokText;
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

        TToken state = previous;
        if (state != tokMLCommentBeg && state != tokELCommentBeg) {
            if (StartsWith(word, el))
                state = tokELCommentBeg;
            else if (StartsWith(word, ml))
                state = tokMLCommentBeg;
            else if (StartsWith(word, il))
                state = tokILComment;
        }
        // An in-line comment runs on over every later word, unless one opens another kind of comment.
        if (state == tokMLCommentBeg) {
            if (EndsWith(word, attr.LitMLCommentE))
                state = tokMLCommentEnd;
        } else if (state == tokELCommentBeg) {
            if (EndsWith(word, attr.LitELCommentE))
                state = tokELCommentEnd;
        } else if (state != tokILComment) {
            state = tokText;
            if (static_cast<unsigned char>(word.front()) == quote)
                inString = true;
            if (inString) {
                state = tokStringEnd;
                // A lone delimiter opens and closes its string at once.
                if (static_cast<unsigned char>(word.back()) == quote)
                    inString = false;
            } else {
                state = ClassifyWord(word, attr, point);
            }
        }
        if (state == tokText && attr.OnParseWord)
            attr.OnParseWord(this, word, static_cast<int>(start) + 1, line, state);
        Tokens.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(word.size()), state, 0});
        previous = state;
        result = state;
    }
    buffer.Finish();
    return result == tokMLCommentBeg || result == tokELCommentBeg ? result : tokText;
}

void TLXSyntaxParser::MergeRuns()
{
    if (Tokens.size() < 2)
        return;
    std::size_t kept = 0;
    for (std::size_t r = 0; r < Tokens.size(); ++r) {
        TLXSyntaxToken token = Tokens[r];
        // The fragments that continue a run, and the fragment that closes it. A run stops at its closing
        // fragment, so two strings (or comments) on one line stay two tokens.
        TToken more = 0;
        TToken last = 0;
        switch (token.Token) {
        case tokString:
            more = tokString;
            last = tokStringEnd;
            break;
        case tokMLCommentBeg:
            more = tokMLCommentBeg;
            last = tokMLCommentEnd;
            break;
        case tokELCommentBeg:
            more = tokELCommentBeg;
            last = tokELCommentEnd;
            break;
        case tokILComment: more = tokILComment; break;
        default: break;
        }
        if (more != 0) {
            while (r + 1 < Tokens.size() && token.Token == more &&
                   (Tokens[r + 1].Token == more || (last != 0 && Tokens[r + 1].Token == last))) {
                const TLXSyntaxToken& next = Tokens[++r];
                token.Length = next.Start + next.Length - token.Start;
                token.Token = next.Token;
            }
        }
        Tokens[kept++] = token;
    }
    Tokens.resize(kept);
}

void TLXSyntaxParser::MarkSelection(int selFrom, int selTo)
{
    const std::int64_t from = selFrom;
    const std::int64_t to = selTo;
    for (std::size_t k = 0; k < Tokens.size(); ++k) {
        const std::int64_t start = Tokens[k].Start;
        const std::int64_t end = start + Tokens[k].Length;
        std::int64_t cut = -1;
        if (start < from && from < end)
            cut = from;
        else if (start < to && to < end)
            cut = to;
        if (cut >= 0) {
            TLXSyntaxToken tail = Tokens[k];
            tail.Start = static_cast<std::uint32_t>(cut);
            tail.Length = static_cast<std::uint32_t>(end - cut);
            Tokens[k].Length = static_cast<std::uint32_t>(cut - start);
            Tokens.insert(Tokens.begin() + static_cast<std::ptrdiff_t>(k) + 1, tail);
        }
        TLXSyntaxToken& token = Tokens[k];
        if (from <= start && start <= to - 1)
            token.State |= tsSelected;
        else
            token.State &= static_cast<std::uint8_t>(~tsSelected);
    }
}
