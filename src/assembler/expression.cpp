// The expression evaluator: precedence climbing over a hand-written scanner, 32-bit wrapping arithmetic.
#include "expression.h"

#include "asm_error.h"

namespace kavroasm {

namespace {

enum class TBinary {
    None,
    LogicalOr,
    LogicalAnd,
    Or,
    Xor,
    And,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    ShiftLeft,
    ShiftRight,
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
};

int Precedence(TBinary op)
{
    switch (op) {
    case TBinary::None: return 0;
    case TBinary::LogicalOr: return 1;
    case TBinary::LogicalAnd: return 2;
    case TBinary::Or: return 3;
    case TBinary::Xor: return 4;
    case TBinary::And: return 5;
    case TBinary::Equal:
    case TBinary::NotEqual: return 6;
    case TBinary::Less:
    case TBinary::LessEqual:
    case TBinary::Greater:
    case TBinary::GreaterEqual: return 7;
    case TBinary::ShiftLeft:
    case TBinary::ShiftRight: return 8;
    case TBinary::Add:
    case TBinary::Subtract: return 9;
    case TBinary::Multiply:
    case TBinary::Divide:
    case TBinary::Modulo: return 10;
    }
    return 0;
}

int DigitValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    const char l = ToLower(c);
    if (l >= 'a' && l <= 'z')
        return l - 'a' + 10;
    return 99;
}

std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Converts digits in the given base; any digit outside the base makes the number malformed.
std::int32_t ConvertDigits(std::string_view digits, int base, std::string_view whole)
{
    if (digits.empty())
        throw TAsmError("malformed number '" + std::string(whole) + "'");
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c == '_')
            continue;
        const int d = DigitValue(c);
        if (d >= base)
            throw TAsmError("malformed number '" + std::string(whole) + "'");
        value = value * base + d;
        if (value > 0xFFFFFFFFull)
            throw TAsmError("number '" + std::string(whole) + "' does not fit in 32 bits");
    }
    return Wrap(static_cast<std::int64_t>(value));
}

// A number written with digits first: decimal, or with a base suffix (h, b, q, o) or prefix (0x, 0b).
std::int32_t ConvertNumber(std::string_view text)
{
    const char last = ToLower(text.back());
    if (text.size() > 2 && text[0] == '0' && ToLower(text[1]) == 'x')
        return ConvertDigits(text.substr(2), 16, text);
    if (last == 'h')
        return ConvertDigits(text.substr(0, text.size() - 1), 16, text);
    if (text.size() > 2 && text[0] == '0' && ToLower(text[1]) == 'b' &&
        text.find_first_not_of("01_", 2) == std::string_view::npos)
        return ConvertDigits(text.substr(2), 2, text);
    if (last == 'b')
        return ConvertDigits(text.substr(0, text.size() - 1), 2, text);
    if (last == 'q' || last == 'o')
        return ConvertDigits(text.substr(0, text.size() - 1), 8, text);
    return ConvertDigits(text, 10, text);
}

class TParser {
public:
    TParser(TCursor& cursor, TSymbolResolver& resolver) : FCursor(cursor), FResolver(resolver) { }

    std::int32_t Parse(int minPrecedence)
    {
        std::int32_t left = Unary();
        for (;;) {
            const char* save = FCursor.P;
            const TBinary op = ReadBinary();
            const int prec = Precedence(op);
            if (op == TBinary::None || prec < minPrecedence) {
                FCursor.P = save;
                return left;
            }
            const std::int32_t right = Parse(prec + 1);
            left = Apply(op, left, right);
        }
    }

    TValue Result(std::int32_t value) const { return {value, FUnresolved, FFirstUnresolved}; }

private:
    TBinary ReadBinary()
    {
        FCursor.SkipBlanks();
        const char c = FCursor.Peek();
        const char n = FCursor.Peek(1);
        auto take = [&](int count, TBinary op) {
            FCursor.P += count;
            return op;
        };
        switch (c) {
        case '|': return n == '|' ? take(2, TBinary::LogicalOr) : take(1, TBinary::Or);
        case '&': return n == '&' ? take(2, TBinary::LogicalAnd) : take(1, TBinary::And);
        case '^': return take(1, TBinary::Xor);
        case '=': return n == '=' ? take(2, TBinary::Equal) : take(1, TBinary::Equal);
        case '!': return n == '=' ? take(2, TBinary::NotEqual) : TBinary::None;
        case '<':
            if (n == '>')
                return take(2, TBinary::NotEqual);
            if (n == '=')
                return take(2, TBinary::LessEqual);
            if (n == '<')
                return take(2, TBinary::ShiftLeft);
            return take(1, TBinary::Less);
        case '>':
            if (n == '=')
                return take(2, TBinary::GreaterEqual);
            if (n == '>')
                return take(2, TBinary::ShiftRight);
            return take(1, TBinary::Greater);
        case '+': return take(1, TBinary::Add);
        case '-': return take(1, TBinary::Subtract);
        case '*': return take(1, TBinary::Multiply);
        case '/': return n == '/' ? TBinary::None : take(1, TBinary::Divide);
        case '%': return take(1, TBinary::Modulo);
        default: break;
        }
        if (IsAlpha(c)) {
            const char* save = FCursor.P;
            const std::string_view word = FCursor.Name();
            if (EqualsLower(word, "mod"))
                return TBinary::Modulo;
            if (EqualsLower(word, "shl"))
                return TBinary::ShiftLeft;
            if (EqualsLower(word, "shr"))
                return TBinary::ShiftRight;
            if (EqualsLower(word, "and"))
                return TBinary::And;
            if (EqualsLower(word, "or"))
                return TBinary::Or;
            if (EqualsLower(word, "xor"))
                return TBinary::Xor;
            FCursor.P = save;
        }
        return TBinary::None;
    }

    static std::int32_t Apply(TBinary op, std::int32_t a, std::int32_t b)
    {
        const std::int64_t x = a;
        const std::int64_t y = b;
        switch (op) {
        case TBinary::LogicalOr: return (a != 0 || b != 0) ? 1 : 0;
        case TBinary::LogicalAnd: return (a != 0 && b != 0) ? 1 : 0;
        case TBinary::Or: return a | b;
        case TBinary::Xor: return a ^ b;
        case TBinary::And: return a & b;
        case TBinary::Equal: return a == b ? 1 : 0;
        case TBinary::NotEqual: return a != b ? 1 : 0;
        case TBinary::Less: return a < b ? 1 : 0;
        case TBinary::LessEqual: return a <= b ? 1 : 0;
        case TBinary::Greater: return a > b ? 1 : 0;
        case TBinary::GreaterEqual: return a >= b ? 1 : 0;
        case TBinary::ShiftLeft:
            return (b < 0 || b > 31) ? 0 : Wrap(static_cast<std::int64_t>(static_cast<std::uint32_t>(a) << b));
        case TBinary::ShiftRight:
            // Arithmetic: a negative value stays negative, as the 32-bit signed values of the source expect.
            return (b < 0 || b > 31) ? (a < 0 ? -1 : 0) : (a >> b);
        case TBinary::Add: return Wrap(x + y);
        case TBinary::Subtract: return Wrap(x - y);
        case TBinary::Multiply: return Wrap(x * y);
        case TBinary::Divide:
            if (b == 0)
                throw TAsmError("division by zero");
            return Wrap(x / y);
        case TBinary::Modulo:
            if (b == 0)
                throw TAsmError("division by zero");
            return Wrap(x % y);
        case TBinary::None: break;
        }
        return 0;
    }

    std::int32_t Unary()
    {
        FCursor.SkipBlanks();
        const char c = FCursor.Peek();
        switch (c) {
        case '+': ++FCursor.P; return Unary();
        case '-': ++FCursor.P; return Wrap(-static_cast<std::int64_t>(Unary()));
        case '~': ++FCursor.P; return ~Unary();
        case '!': ++FCursor.P; return Unary() == 0 ? 1 : 0;
        default: break;
        }
        if (IsAlpha(c)) {
            const char* save = FCursor.P;
            const std::string_view word = FCursor.Name();
            if (EqualsLower(word, "not"))
                return ~Unary();
            if (EqualsLower(word, "low"))
                return Unary() & 0xFF;
            if (EqualsLower(word, "high"))
                return (Unary() >> 8) & 0xFF;
            FCursor.P = save;
        }
        return Primary();
    }

    std::int32_t Primary()
    {
        FCursor.SkipBlanks();
        const char c = FCursor.Peek();
        if (c == '(' || c == '[') {
            ++FCursor.P;
            const std::int32_t v = Parse(1);
            FCursor.SkipBlanks();
            const char close = c == '(' ? ')' : ']';
            if (FCursor.Peek() != close)
                throw TAsmError(std::string("missing '") + close + "' in expression");
            ++FCursor.P;
            return v;
        }
        if (c == '$' || c == '#' || c == '%') {
            const int base = c == '%' ? 2 : 16;
            const char* start = FCursor.P;
            ++FCursor.P;
            const char* digits = FCursor.P;
            while (!FCursor.AtEnd() && (IsDigit(*FCursor.P) || IsAlpha(*FCursor.P) || *FCursor.P == '_'))
                ++FCursor.P;
            if (digits == FCursor.P) {
                if (c == '$')
                    return FResolver.CurrentAddress();
                throw TAsmError(std::string("missing digits after '") + c + "'");
            }
            return ConvertDigits({digits, static_cast<std::size_t>(FCursor.P - digits)}, base,
                                 {start, static_cast<std::size_t>(FCursor.P - start)});
        }
        if (IsDigit(c)) {
            const char* start = FCursor.P;
            while (!FCursor.AtEnd() && (IsDigit(*FCursor.P) || IsAlpha(*FCursor.P) || *FCursor.P == '_'))
                ++FCursor.P;
            return ConvertNumber({start, static_cast<std::size_t>(FCursor.P - start)});
        }
        if (c == '\'' || c == '"') {
            FText.clear();
            ReadStringLiteral(FCursor, FText);
            if (FText.empty() || FText.size() > 4)
                throw TAsmError("a character constant holds one to four characters");
            std::uint32_t v = 0;
            for (const char ch : FText)
                v = (v << 8) | static_cast<unsigned char>(ch);
            return static_cast<std::int32_t>(v);
        }
        if (IsNameStart(c)) {
            const std::string_view name = FCursor.Name();
            if (const auto value = FResolver.Lookup(name))
                return *value;
            if (!FUnresolved) {
                FUnresolved = true;
                FFirstUnresolved = name;
            }
            return 0;
        }
        if (FCursor.AtLineEnd() || c == ',' || c == ')' || c == ']')
            throw TAsmError("missing operand in expression");
        throw TAsmError(std::string("unexpected '") + c + "' in expression");
    }

    TCursor& FCursor;
    TSymbolResolver& FResolver;
    bool FUnresolved = false;
    std::string_view FFirstUnresolved;
    std::string FText;
};

} // namespace

TValue EvaluateExpression(TCursor& cursor, TSymbolResolver& resolver)
{
    TParser parser(cursor, resolver);
    const std::int32_t value = parser.Parse(1);
    cursor.SkipBlanks();
    return parser.Result(value);
}

void ReadStringLiteral(TCursor& cursor, std::string& text)
{
    const char quote = *cursor.P++;
    while (!cursor.AtEnd() && *cursor.P != quote) {
        char c = *cursor.P++;
        if (quote == '"' && c == '\\' && !cursor.AtEnd()) {
            const char e = *cursor.P++;
            switch (e) {
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            case '0': c = '\0'; break;
            default:
                c = e; // \\ \" \' and any other character stand for themselves
                break;
            }
        }
        text += c;
    }
    if (cursor.AtEnd())
        throw TAsmError("unterminated string");
    ++cursor.P;
}

} // namespace kavroasm
