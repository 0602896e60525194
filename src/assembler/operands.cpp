// Reading the operands of an instruction and placing its encoding in memory.
#include <unordered_map>

#include "asm_error.h"
#include "assembler.h"

namespace kavro::assembler {

namespace {

// The operand that a register or condition name stands for, found ignoring case.
const Operand* findRegister(std::string_view word)
{
    using K = OperandKind;
    // A condition of -1 marks a non-condition. The entry "c" carries condition 3 because it names
    // both register C and the carry condition.
    auto reg = [](K kind, std::uint8_t code = 0, std::uint8_t prefix = 0, std::int8_t condition = -1) {
        Operand op;
        op.kind = kind;
        op.code = code;
        op.prefix = prefix;
        op.condition = condition;
        return op;
    };
    // The keys are lowercase, and several spellings share one entry value: ixh, xh and hx all give
    // code 4 with prefix #DD.
    static const std::unordered_map<std::string_view, Operand> kTable = {
        {"b", reg(K::Reg8, 0)},
        {"c", reg(K::Reg8, 1, 0, 3)},
        {"d", reg(K::Reg8, 2)},
        {"e", reg(K::Reg8, 3)},
        {"h", reg(K::Reg8, 4)},
        {"l", reg(K::Reg8, 5)},
        {"a", reg(K::Reg8, 7)},
        {"f", reg(K::RegF)},
        {"i", reg(K::RegI)},
        {"r", reg(K::RegR)},
        {"ixh", reg(K::IndexHalf, 4, 0xDD)},
        {"ixl", reg(K::IndexHalf, 5, 0xDD)},
        {"iyh", reg(K::IndexHalf, 4, 0xFD)},
        {"iyl", reg(K::IndexHalf, 5, 0xFD)},
        {"xh", reg(K::IndexHalf, 4, 0xDD)},
        {"xl", reg(K::IndexHalf, 5, 0xDD)},
        {"yh", reg(K::IndexHalf, 4, 0xFD)},
        {"yl", reg(K::IndexHalf, 5, 0xFD)},
        {"hx", reg(K::IndexHalf, 4, 0xDD)},
        {"lx", reg(K::IndexHalf, 5, 0xDD)},
        {"hy", reg(K::IndexHalf, 4, 0xFD)},
        {"ly", reg(K::IndexHalf, 5, 0xFD)},
        {"bc", reg(K::Reg16, 0)},
        {"de", reg(K::Reg16, 1)},
        {"hl", reg(K::Reg16, 2)},
        {"sp", reg(K::Reg16, 3)},
        {"ix", reg(K::Reg16, 2, 0xDD)},
        {"iy", reg(K::Reg16, 2, 0xFD)},
        {"af", reg(K::RegAF)},
        {"nz", reg(K::Condition, 0, 0, 0)},
        {"z", reg(K::Condition, 1, 0, 1)},
        {"nc", reg(K::Condition, 2, 0, 2)},
        {"po", reg(K::Condition, 4, 0, 4)},
        {"pe", reg(K::Condition, 5, 0, 5)},
        {"p", reg(K::Condition, 6, 0, 6)},
        {"m", reg(K::Condition, 7, 0, 7)},
    };
    // The longest key has three letters, so a longer word cannot match, and the 3-character buffer
    // is filled only after this check.
    if (word.size() > 3)
        return nullptr;
    char lower[3];
    for (std::size_t i = 0; i < word.size(); ++i)
        lower[i] = toLower(word[i]);
    const auto it = kTable.find(std::string_view(lower, word.size()));
    return it == kTable.end() ? nullptr : &it->second;
}

// The bracket that closes the one at open, skipping strings; nullptr when it is not closed.
const char* matchingClose(const char* open, const char* end)
{
    // Both bracket kinds count toward one depth. When the bracket that brings depth to zero is of
    // the other kind, the result is nullptr, so "(1]" is not closed. A quote after a name
    // character, as in af', does not start a string. An unclosed string gives nullptr.
    const char closeChar = *open == '(' ? ')' : ']';
    int depth = 0;
    for (const char* p = open; p < end; ++p) {
        const char c = *p;
        if (c == '"' || (c == '\'' && !(p > open && isNameChar(p[-1])))) {
            ++p;
            while (p < end && *p != c)
                ++p;
            if (p >= end)
                return nullptr;
            continue;
        }
        if (c == '(' || c == '[')
            ++depth;
        else if (c == ')' || c == ']') {
            if (--depth == 0)
                return c == closeChar ? p : nullptr;
        }
    }
    return nullptr;
}

// Takes the cursor by copy so that the caller's position does not move.
bool endsOperand(Cursor cursor) { return cursor.atLineEnd() || cursor.peek() == ','; }

} // namespace

// Forms are tried in this order. First comes a bracketed operand that ends at a comma or the line
// end: an indirect register, an index with displacement, or a memory address. Then comes af'. Then
// comes a bare register or condition. Anything else is evaluated as an immediate. "(1)+2" does not
// end at its bracket, so it becomes an immediate.
Operand Assembler::parseOperand(Cursor& cursor)
{
    using K = OperandKind;
    cursor.skipBlanks();
    const char first = cursor.peek();
    if (first == '(' || first == '[') {
        const char* close = matchingClose(cursor.p, cursor.end);
        Cursor after = cursor;
        if (close != nullptr) {
            after.p = close + 1;
        }
        if (close != nullptr && endsOperand(after)) {
            Cursor inner(std::string_view(cursor.p + 1, static_cast<std::size_t>(close - cursor.p - 1)));
            inner.skipBlanks();
            Operand op;
            if (isNameStart(inner.peek())) {
                Cursor save = inner;
                const std::string_view name = inner.name();
                inner.skipBlanks();
                if (const Operand* reg = findRegister(name)) {
                    // This is true only for ix and iy, the 16-bit entries that carry a prefix.
                    const bool index = reg->kind == K::Reg16 && reg->prefix != 0;
                    if (inner.atEnd()) {
                        op.prefix = reg->prefix;
                        if (index)
                            op.kind = K::IndIndex;
                        else if (reg->kind == K::Reg16 && reg->code == 2)
                            op.kind = K::IndHL;
                        else if (reg->kind == K::Reg16 && reg->code == 0)
                            op.kind = K::IndBC;
                        else if (reg->kind == K::Reg16 && reg->code == 1)
                            op.kind = K::IndDE;
                        else if (reg->kind == K::Reg16 && reg->code == 3)
                            op.kind = K::IndSP;
                        else if (reg->kind == K::Reg8 && reg->code == 1)
                            op.kind = K::IndC;
                        else
                            throw AsmError("(" + std::string(name) + ") is not an operand");
                        cursor.p = close + 1;
                        cursor.skipBlanks();
                        return op;
                    }
                    if (index && (inner.peek() == '+' || inner.peek() == '-')) {
                        // Evaluation starts at the sign, so "(ix+5)" gives displacement 5 and
                        // "(iy-2)" gives -2.
                        const Value d = evaluate(inner);
                        if (!inner.atEnd())
                            throw AsmError(std::string("unexpected '") + inner.peek() + "' in the index operand");
                        op.kind = K::IndIndex;
                        op.prefix = reg->prefix;
                        op.value = d.value;
                        op.unresolved = d.unresolved;
                        cursor.p = close + 1;
                        cursor.skipBlanks();
                        return op;
                    }
                }
                // The name is read again as part of an expression, so "(label+1)" or "(hl+1)"
                // become memory operands.
                inner = save;
            }
            const Value v = evaluate(inner);
            if (!inner.atEnd())
                throw AsmError(std::string("unexpected '") + inner.peek() + "' in the operand");
            op.kind = K::Memory;
            op.value = v.value;
            op.unresolved = v.unresolved;
            cursor.p = close + 1;
            cursor.skipBlanks();
            return op;
        }
    }
    if (isNameStart(first)) {
        Cursor save = cursor;
        const std::string_view name = cursor.name();
        // af' is tested before the register lookup because a quote after af would not end the
        // operand.
        if (equalsLower(name, "af") && cursor.peek() == '\'') {
            ++cursor.p;
            cursor.skipBlanks();
            Operand op;
            op.kind = K::RegAFAlt;
            return op;
        }
        // A register or condition counts only when a comma or the line end follows it; otherwise
        // the name is evaluated as a symbol in an expression.
        if (endsOperand(cursor)) {
            if (const Operand* reg = findRegister(name)) {
                cursor.skipBlanks();
                return *reg;
            }
        }
        cursor = save;
    }
    const Value v = evaluate(cursor);
    Operand op;
    op.kind = K::Immediate;
    op.value = v.value;
    op.unresolved = v.unresolved;
    return op;
}

// Reads up to three comma-separated operands and encodes them at m_address. The resulting bytes
// are emitted and also added to m_instructionBytes.
void Assembler::assembleInstruction(Mnemonic mnemonic, Cursor& cursor)
{
    Operand operands[3];
    int count = 0;
    if (!cursor.atLineEnd()) {
        for (;;) {
            if (count == 3)
                throw AsmError("too many operands");
            operands[count++] = parseOperand(cursor);
            if (cursor.atLineEnd())
                break;
            if (cursor.peek() != ',')
                throw AsmError(std::string("unexpected '") + cursor.peek() + "' after an operand");
            ++cursor.p;
        }
    }
    Encoding encoding = encodeInstruction(mnemonic, operands, count, m_address);
    if (encoding.size == 0 && mnemonic != Mnemonic::Jp) {
        // As in pasmo, an operand wholly in parentheses is a value where the instruction has no memory form
        // ("cp (5)", "ld b,(n)"); JP (nn) stays an error, which would read as a jump through memory.
        Operand values[3];
        bool parenthesized = false;
        for (int i = 0; i < count; ++i) {
            values[i] = operands[i];
            if (values[i].kind == OperandKind::Memory) {
                values[i].kind = OperandKind::Immediate;
                parenthesized = true;
            }
        }
        if (parenthesized) {
            Encoding immediate = encodeInstruction(mnemonic, values, count, m_address);
            if (immediate.size != 0)
                encoding = std::move(immediate);
        }
    }
    // An encoding with no bytes is a thrown error. An encoding with bytes and a message still
    // emits its bytes, and the message is recorded through error() without stopping the line.
    if (encoding.size == 0)
        throw AsmError(encoding.error);
    for (std::uint8_t i = 0; i < encoding.size; ++i)
        emitByte(encoding.bytes[i]);
    m_instructionBytes += encoding.size;
    if (!encoding.error.empty())
        error(encoding.error);
}

} // namespace kavro::assembler
