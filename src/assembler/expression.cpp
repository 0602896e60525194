// The expression evaluator: precedence climbing over a hand-written scanner, 32-bit wrapping arithmetic.
#include "expression.h"

#include "asm_error.h"

namespace kavro::assembler {

namespace {

// Parentheses and prefix operators nest this deep in one expression, far beyond what any source writes; deeper
// nesting is an error rather than a stack that overflows (INCLUDE and macros have limits of their own).
constexpr int kMaxNesting = 256;

// None stands for "no operator here" and ends a climb; every other member is one binary operator,
// whichever of its spellings readBinary met.
enum class Binary {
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

// A higher number binds tighter. None gives 0, below the minPrecedence of 1 or more that parse
// ever receives, so it always stops the loop. In "1 + 2 * 3", '+' (9) lets parse(10) run, and that
// call takes '*' (10) before returning, so the result is 1 + 6 = 7.
int precedence(Binary op)
{
    switch (op) {
    case Binary::None: return 0;
    case Binary::LogicalOr: return 1;
    case Binary::LogicalAnd: return 2;
    case Binary::Or: return 3;
    case Binary::Xor: return 4;
    case Binary::And: return 5;
    case Binary::Equal:
    case Binary::NotEqual: return 6;
    case Binary::Less:
    case Binary::LessEqual:
    case Binary::Greater:
    case Binary::GreaterEqual: return 7;
    case Binary::ShiftLeft:
    case Binary::ShiftRight: return 8;
    case Binary::Add:
    case Binary::Subtract: return 9;
    case Binary::Multiply:
    case Binary::Divide:
    case Binary::Modulo: return 10;
    }
    return 0;
}

// Letters of either case give 10..35 and anything else gives 99. Both land at or above the base
// for digits that are out of range, so convertDigits needs only one test.
int digitValue(char c)
{
    if (isDigit(c))
        return c - '0';
    const char l = toLower(c);
    if (l >= 'a' && l <= 'z')
        return l - 'a' + 10;
    return 99;
}

// Keeps the low 32 bits and reads them as signed: 0x80000000 becomes INT32_MIN, and 0x100000001
// becomes 1.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Converts digits in the given base; any digit outside the base makes the number malformed.
std::int32_t convertDigits(std::string_view digits, int base, std::string_view whole)
{
    if (digits.empty())
        throw AsmError("malformed number '" + std::string(whole) + "'");
    std::uint64_t value = 0;
    // Underscores are separators and may stand anywhere among the digits, so "1_000" is 1000.
    for (const char c : digits) {
        if (c == '_')
            continue;
        const int d = digitValue(c);
        if (d >= base)
            throw AsmError("malformed number '" + std::string(whole) + "'");
        value = value * base + d;
        // The test runs after each digit, so value never exceeds 0xFFFFFFFF * 16 + 15 and cannot
        // overflow 64 bits. 0xFFFFFFFF itself passes and wraps to -1.
        if (value > 0xFFFFFFFFull)
            throw AsmError("number '" + std::string(whole) + "' does not fit in 32 bits");
    }
    return wrap(static_cast<std::int64_t>(value));
}

// A number written with digits first: decimal, or with a base suffix (h, b, q, o) or prefix (0x, 0b).
std::int32_t convertNumber(std::string_view text)
{
    // text is never empty here: primary calls this only after scanning at least one digit.
    const char last = toLower(text.back());
    // The order of these tests matters. The 0x prefix comes first, then the h suffix, so "0b1h" is
    // hexadecimal 0xB1 (177). The 0b prefix counts only when everything after it is binary;
    // otherwise a trailing b is taken as the suffix.
    if (text.size() > 2 && text[0] == '0' && toLower(text[1]) == 'x')
        return convertDigits(text.substr(2), 16, text);
    if (last == 'h')
        return convertDigits(text.substr(0, text.size() - 1), 16, text);
    if (text.size() > 2 && text[0] == '0' && toLower(text[1]) == 'b' &&
        text.find_first_not_of("01_", 2) == std::string_view::npos)
        return convertDigits(text.substr(2), 2, text);
    if (last == 'b')
        return convertDigits(text.substr(0, text.size() - 1), 2, text);
    // Octal by suffix: "17q" and "17o" are both 15.
    if (last == 'q' || last == 'o')
        return convertDigits(text.substr(0, text.size() - 1), 8, text);
    // No prefix or suffix means decimal, so a token such as "12z" ends here and fails as
    // malformed.
    return convertDigits(text, 10, text);
}

// A Parser serves one expression. It advances the shared cursor as it reads, keeps only the first
// unresolved name, and counts nesting through m_depth.
class Parser {
public:
    Parser(Cursor& cursor, SymbolResolver& resolver) : m_cursor(cursor), m_resolver(resolver) { }

    // Precedence climbing. For "10 - 3 - 2": left = 10, '-' (9) calls parse(10), which reads 3,
    // meets '-' below 10, rewinds and returns 3. left becomes 7, the loop takes the second '-',
    // and the result is 5.
    std::int32_t parse(int minPrecedence)
    {
        std::int32_t left = unary();
        for (;;) {
            const char* save = m_cursor.p;
            const Binary op = readBinary();
            const int prec = precedence(op);
            if (op == Binary::None || prec < minPrecedence) {
                // The rejected operator is rewound so that the enclosing level, or the caller
                // after the expression, can read it again.
                m_cursor.p = save;
                return left;
            }
            // Using prec + 1 means an equal operator on the right is left to this loop, which
            // makes every binary operator left-associative.
            const std::int32_t right = parse(prec + 1);
            left = apply(op, left, right);
        }
    }

    Value result(std::int32_t value) const { return {value, m_unresolved, m_firstUnresolved}; }

private:
    // Counts one level of nesting (a parenthesis or a prefix operator) for as long as it lives.
    class Nesting {
    public:
        // Refuses the 257th level before counting it. Since the destructor undoes the count,
        // m_depth always equals the number of Nesting objects alive.
        explicit Nesting(int& depth) : m_depth(depth)
        {
            if (m_depth >= kMaxNesting)
                throw AsmError("expression nested too deeply");
            ++m_depth;
        }
        // Also runs while an AsmError unwinds, so m_depth stays balanced even when a nested parse
        // throws.
        ~Nesting() { --m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        int& m_depth;
    };

    // Either consumes one operator and returns it, or returns None. None with a symbol leaves the
    // cursor where it was; a rejected word is rewound here, and parse rewinds anything else.
    Binary readBinary()
    {
        m_cursor.skipBlanks();
        const char c = m_cursor.peek();
        const char n = m_cursor.peek(1);
        auto take = [&](int count, Binary op) {
            m_cursor.p += count;
            return op;
        };
        switch (c) {
        case '|': return n == '|' ? take(2, Binary::LogicalOr) : take(1, Binary::Or);
        case '&': return n == '&' ? take(2, Binary::LogicalAnd) : take(1, Binary::And);
        case '^': return take(1, Binary::Xor);
        // A single '=' and a doubled '==' both mean equality.
        case '=': return n == '=' ? take(2, Binary::Equal) : take(1, Binary::Equal);
        // '!' without '=' is not a binary operator and is left unread, so the expression ends
        // there.
        case '!': return n == '=' ? take(2, Binary::NotEqual) : Binary::None;
        case '<':
            // '<>' is a second spelling of not-equal.
            if (n == '>')
                return take(2, Binary::NotEqual);
            if (n == '=')
                return take(2, Binary::LessEqual);
            if (n == '<')
                return take(2, Binary::ShiftLeft);
            return take(1, Binary::Less);
        case '>':
            if (n == '=')
                return take(2, Binary::GreaterEqual);
            if (n == '>')
                return take(2, Binary::ShiftRight);
            return take(1, Binary::Greater);
        case '+': return take(1, Binary::Add);
        case '-': return take(1, Binary::Subtract);
        case '*': return take(1, Binary::Multiply);
        // A doubled slash is left unread and ends the expression rather than dividing.
        case '/': return n == '/' ? Binary::None : take(1, Binary::Divide);
        case '%': return take(1, Binary::Modulo);
        default: break;
        }
        // Word operators must be whole names. Any other name is rewound, so a name standing where
        // an operator should be ends the expression.
        if (isAlpha(c)) {
            const char* save = m_cursor.p;
            const std::string_view word = m_cursor.name();
            if (equalsLower(word, "mod"))
                return Binary::Modulo;
            if (equalsLower(word, "shl"))
                return Binary::ShiftLeft;
            if (equalsLower(word, "shr"))
                return Binary::ShiftRight;
            if (equalsLower(word, "and"))
                return Binary::And;
            if (equalsLower(word, "or"))
                return Binary::Or;
            if (equalsLower(word, "xor"))
                return Binary::Xor;
            m_cursor.p = save;
        }
        return Binary::None;
    }

    // The operands are widened to 64 bits so that add, subtract, multiply and divide compute
    // exactly before wrap cuts the result back to 32 bits.
    static std::int32_t apply(Binary op, std::int32_t a, std::int32_t b)
    {
        const std::int64_t x = a;
        const std::int64_t y = b;
        switch (op) {
        case Binary::LogicalOr: return (a != 0 || b != 0) ? 1 : 0;
        case Binary::LogicalAnd: return (a != 0 && b != 0) ? 1 : 0;
        case Binary::Or: return a | b;
        case Binary::Xor: return a ^ b;
        case Binary::And: return a & b;
        case Binary::Equal: return a == b ? 1 : 0;
        case Binary::NotEqual: return a != b ? 1 : 0;
        case Binary::Less: return a < b ? 1 : 0;
        case Binary::LessEqual: return a <= b ? 1 : 0;
        case Binary::Greater: return a > b ? 1 : 0;
        case Binary::GreaterEqual: return a >= b ? 1 : 0;
        case Binary::ShiftLeft:
            // Shifting the unsigned form lets bits reach the sign: 1 shl 31 is INT32_MIN. Shift
            // counts outside 0..31 give 0.
            return (b < 0 || b > 31) ? 0 : wrap(static_cast<std::int64_t>(static_cast<std::uint32_t>(a) << b));
        case Binary::ShiftRight:
            // Arithmetic: a negative value stays negative, as the 32-bit signed values of the source expect.
            return (b < 0 || b > 31) ? (a < 0 ? -1 : 0) : (a >> b);
        case Binary::Add: return wrap(x + y);
        case Binary::Subtract: return wrap(x - y);
        case Binary::Multiply: return wrap(x * y);
        case Binary::Divide:
            if (b == 0)
                throw AsmError("division by zero");
            // In 64 bits INT32_MIN / -1 is 2147483648, which wraps back to INT32_MIN instead of
            // trapping.
            return wrap(x / y);
        case Binary::Modulo:
            if (b == 0)
                throw AsmError("division by zero");
            // The remainder takes the sign of the dividend, so -7 mod 2 is -1.
            return wrap(x % y);
        case Binary::None: break;
        }
        return 0;
    }

    std::int32_t unary()
    {
        m_cursor.skipBlanks();
        const char c = m_cursor.peek();
        switch (c) {
        case '+': ++m_cursor.p; return nestedUnary();
        // The negation happens in 64 bits, so -(-2147483648) wraps back to -2147483648.
        case '-': ++m_cursor.p; return wrap(-static_cast<std::int64_t>(nestedUnary()));
        case '~': ++m_cursor.p; return ~nestedUnary();
        // The result is 1 only when the operand is 0, and 0 otherwise.
        case '!': ++m_cursor.p; return nestedUnary() == 0 ? 1 : 0;
        default: break;
        }
        // These prefixes must be whole names: "lowest" is read as a symbol, not as "low" followed
        // by "est".
        if (isAlpha(c)) {
            const char* save = m_cursor.p;
            const std::string_view word = m_cursor.name();
            if (equalsLower(word, "not"))
                return ~nestedUnary();
            if (equalsLower(word, "low"))
                return nestedUnary() & 0xFF;
            // For 0x1234, high gives 0x12 and low gives 0x34. For -1, high gives 0xFF, because the
            // arithmetic shift keeps ones in the upper bits.
            if (equalsLower(word, "high"))
                return (nestedUnary() >> 8) & 0xFF;
            m_cursor.p = save;
        }
        return primary();
    }

    // The operand of a prefix operator: one level deeper.
    std::int32_t nestedUnary()
    {
        const Nesting nesting(m_depth);
        return unary();
    }

    std::int32_t primary()
    {
        m_cursor.skipBlanks();
        const char c = m_cursor.peek();
        // Both kinds of bracket group an expression, but the closing one must match the opening
        // one, so "(1]" fails with a missing ')'.
        if (c == '(' || c == '[') {
            const Nesting nesting(m_depth);
            ++m_cursor.p;
            const std::int32_t v = parse(1);
            m_cursor.skipBlanks();
            const char close = c == '(' ? ')' : ']';
            if (m_cursor.peek() != close)
                throw AsmError(std::string("missing '") + close + "' in expression");
            ++m_cursor.p;
            return v;
        }
        // primary runs only where an operand is expected, so '%' here is a binary prefix, while
        // after an operand readBinary took it as modulo. A lone '$' is the current address; "$1F"
        // is 31.
        if (c == '$' || c == '#' || c == '%') {
            const int base = c == '%' ? 2 : 16;
            const char* start = m_cursor.p;
            ++m_cursor.p;
            const char* digits = m_cursor.p;
            // Letters are scanned along with digits so that a token such as "$1G" is reported
            // whole as malformed and does not leave "G" behind.
            while (!m_cursor.atEnd() && (isDigit(*m_cursor.p) || isAlpha(*m_cursor.p) || *m_cursor.p == '_'))
                ++m_cursor.p;
            if (digits == m_cursor.p) {
                if (c == '$')
                    return m_resolver.currentAddress();
                throw AsmError(std::string("missing digits after '") + c + "'");
            }
            return convertDigits({digits, static_cast<std::size_t>(m_cursor.p - digits)}, base,
                                 {start, static_cast<std::size_t>(m_cursor.p - start)});
        }
        if (c == '&') {
            // pasmo's hexadecimal prefix, also written &H (where no operand stands, '&' cannot be AND).
            const char* start = m_cursor.p;
            ++m_cursor.p;
            const char* digits = m_cursor.p;
            while (!m_cursor.atEnd() && (isDigit(*m_cursor.p) || isAlpha(*m_cursor.p) || *m_cursor.p == '_'))
                ++m_cursor.p;
            if (digits == m_cursor.p)
                throw AsmError("missing digits after '&'");
            // "&H1F" drops the H and reads 1F. A lone "&H" keeps the H as its only digit, which
            // fails as malformed.
            if (toLower(*digits) == 'h' && m_cursor.p - digits > 1)
                ++digits;
            return convertDigits({digits, static_cast<std::size_t>(m_cursor.p - digits)}, 16,
                                 {start, static_cast<std::size_t>(m_cursor.p - start)});
        }
        if (isDigit(c)) {
            const char* start = m_cursor.p;
            // The token takes in letters too, so that prefix and suffix forms such as "0x1F" and
            // "1Fh" reach convertNumber whole.
            while (!m_cursor.atEnd() && (isDigit(*m_cursor.p) || isAlpha(*m_cursor.p) || *m_cursor.p == '_'))
                ++m_cursor.p;
            return convertNumber({start, static_cast<std::size_t>(m_cursor.p - start)});
        }
        if (c == '\'' || c == '"') {
            // m_text is reused as a buffer for every character constant, and readStringLiteral
            // appends to it, so it must be cleared first.
            m_text.clear();
            readStringLiteral(m_cursor, m_text);
            if (m_text.empty() || m_text.size() > 4)
                throw AsmError("a character constant holds one to four characters");
            std::uint32_t v = 0;
            // Characters are packed big-endian: 'AB' gives ('A' << 8) | 'B', and four characters
            // fill all 32 bits.
            for (const char ch : m_text)
                v = (v << 8) | static_cast<unsigned char>(ch);
            return static_cast<std::int32_t>(v);
        }
        if (isNameStart(c)) {
            const std::string_view name = m_cursor.name();
            // pasmo's operator DEFINED: refused by name, as the statement of that name is.
            if (name.size() == 7 && equalsLower(name, "defined")) {
                Cursor after = m_cursor;
                after.skipBlanks();
                if (isNameStart(after.peek()) || after.peek() == '(')
                    throw AsmError("directive DEFINED is not supported");
            }
            if (const auto value = m_resolver.lookup(name))
                return *value;
            // Only the first unknown name is recorded. Each unknown name evaluates to 0, so
            // parsing goes on to the end of the expression.
            if (!m_unresolved) {
                m_unresolved = true;
                m_firstUnresolved = name;
            }
            return 0;
        }
        // Separates a missing operand, as in "1 +" or "(,", from a stray character.
        if (m_cursor.atLineEnd() || c == ',' || c == ')' || c == ']')
            throw AsmError("missing operand in expression");
        throw AsmError(std::string("unexpected '") + c + "' in expression");
    }

    Cursor& m_cursor;
    SymbolResolver& m_resolver;
    // The nesting depth shared by all Nesting objects of this parse.
    int m_depth = 0;
    bool m_unresolved = false;
    std::string_view m_firstUnresolved;
    std::string m_text;
};

// The character that the escape after a backslash in a double-quoted string stands for: \n \r \t \a, \xNN (one or
// two hexadecimal digits), \NNN (one to three octal digits, the first 1..7: \0 is the zero byte alone, as it always
// was here), and any other character for itself (\\ \" \', and \x without digits).
char readEscape(Cursor& cursor)
{
    // The cursor stands just past the backslash, and readStringLiteral has checked that a
    // character follows.
    const char e = *cursor.p++;
    switch (e) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'a': return '\a';
    // "\012" gives the zero byte followed by the characters '1' and '2'.
    case '0': return '\0';
    case 'x': {
        int value = 0;
        int count = 0;
        // At most two hexadecimal digits are read: "\x414" is the byte 0x41 followed by '4'.
        while (count < 2 && !cursor.atEnd() && digitValue(*cursor.p) < 16) {
            value = value * 16 + digitValue(*cursor.p++);
            ++count;
        }
        // Without digits the letter stands for itself, as it always did here.
        return count == 0 ? e : static_cast<char>(value);
    }
    default: break;
    }
    // Up to three octal digits in all: "\101" is 65, while "\400" is 256 and throws. start steps
    // back over the digit and the backslash so that the message quotes the whole escape.
    if (e >= '1' && e <= '7') {
        int value = e - '0';
        const char* start = cursor.p - 2;
        for (int count = 1; count < 3 && !cursor.atEnd() && *cursor.p >= '0' && *cursor.p <= '7'; ++count)
            value = value * 8 + (*cursor.p++ - '0');
        if (value > 255)
            throw AsmError("'" + std::string(start, static_cast<std::size_t>(cursor.p - start)) +
                           "' does not fit in a byte");
        return static_cast<char>(value);
    }
    return e;
}

} // namespace

// Blanks after the expression are skipped so that the caller finds the next token (',', ')' or the
// line end) directly at the cursor.
Value evaluateExpression(Cursor& cursor, SymbolResolver& resolver)
{
    Parser parser(cursor, resolver);
    const std::int32_t value = parser.parse(1);
    cursor.skipBlanks();
    return parser.result(value);
}

// The cursor must stand on the opening quote. Characters are appended to text, which is not
// cleared here.
void readStringLiteral(Cursor& cursor, std::string& text)
{
    const char quote = *cursor.p++;
    for (;;) {
        if (cursor.atEnd())
            throw AsmError("unterminated string");
        char c = *cursor.p++;
        if (c == quote) {
            // Two apostrophes inside a single-quoted string stand for one.
            if (quote == '\'' && !cursor.atEnd() && *cursor.p == '\'') {
                ++cursor.p;
                text += '\'';
                continue;
            }
            return;
        }
        // A backslash at the very end of the input is kept as itself, and the next pass of the
        // loop then throws "unterminated string".
        if (quote == '"' && c == '\\' && !cursor.atEnd())
            c = readEscape(cursor);
        text += c;
    }
}

} // namespace kavro::assembler
