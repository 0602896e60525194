// Reading the operands of an instruction and placing its encoding in memory.
#include <unordered_map>

#include "asm_error.h"
#include "assembler.h"

namespace kavroasm {

namespace {

// The operand that a register or condition name stands for, found ignoring case.
const TOperand* FindRegister(std::string_view word)
{
    using K = TOperandKind;
    auto reg = [](K kind, std::uint8_t code = 0, std::uint8_t prefix = 0, std::int8_t condition = -1) {
        TOperand op;
        op.Kind = kind;
        op.Code = code;
        op.Prefix = prefix;
        op.Condition = condition;
        return op;
    };
    static const std::unordered_map<std::string_view, TOperand> table = {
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
    if (word.size() > 3)
        return nullptr;
    char lower[3];
    for (std::size_t i = 0; i < word.size(); ++i)
        lower[i] = ToLower(word[i]);
    const auto it = table.find(std::string_view(lower, word.size()));
    return it == table.end() ? nullptr : &it->second;
}

// The bracket that closes the one at open, skipping strings; nullptr when it is not closed.
const char* MatchingClose(const char* open, const char* end)
{
    const char closeChar = *open == '(' ? ')' : ']';
    int depth = 0;
    for (const char* p = open; p < end; ++p) {
        const char c = *p;
        if (c == '"' || (c == '\'' && !(p > open && IsNameChar(p[-1])))) {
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

bool EndsOperand(TCursor cursor) { return cursor.AtLineEnd() || cursor.Peek() == ','; }

} // namespace

TOperand TAssembler::ParseOperand(TCursor& cursor)
{
    using K = TOperandKind;
    cursor.SkipBlanks();
    const char first = cursor.Peek();
    if (first == '(' || first == '[') {
        const char* close = MatchingClose(cursor.P, cursor.End);
        TCursor after = cursor;
        if (close != nullptr) {
            after.P = close + 1;
        }
        if (close != nullptr && EndsOperand(after)) {
            TCursor inner(std::string_view(cursor.P + 1, static_cast<std::size_t>(close - cursor.P - 1)));
            inner.SkipBlanks();
            TOperand op;
            if (IsNameStart(inner.Peek())) {
                TCursor save = inner;
                const std::string_view name = inner.Name();
                inner.SkipBlanks();
                if (const TOperand* reg = FindRegister(name)) {
                    const bool index = reg->Kind == K::Reg16 && reg->Prefix != 0;
                    if (inner.AtEnd()) {
                        op.Prefix = reg->Prefix;
                        if (index)
                            op.Kind = K::IndIndex;
                        else if (reg->Kind == K::Reg16 && reg->Code == 2)
                            op.Kind = K::IndHL;
                        else if (reg->Kind == K::Reg16 && reg->Code == 0)
                            op.Kind = K::IndBC;
                        else if (reg->Kind == K::Reg16 && reg->Code == 1)
                            op.Kind = K::IndDE;
                        else if (reg->Kind == K::Reg16 && reg->Code == 3)
                            op.Kind = K::IndSP;
                        else if (reg->Kind == K::Reg8 && reg->Code == 1)
                            op.Kind = K::IndC;
                        else
                            throw TAsmError("(" + std::string(name) + ") is not an operand");
                        cursor.P = close + 1;
                        cursor.SkipBlanks();
                        return op;
                    }
                    if (index && (inner.Peek() == '+' || inner.Peek() == '-')) {
                        const TValue d = Evaluate(inner);
                        if (!inner.AtEnd())
                            throw TAsmError(std::string("unexpected '") + inner.Peek() + "' in the index operand");
                        op.Kind = K::IndIndex;
                        op.Prefix = reg->Prefix;
                        op.Value = d.Value;
                        op.Unresolved = d.Unresolved;
                        cursor.P = close + 1;
                        cursor.SkipBlanks();
                        return op;
                    }
                }
                inner = save;
            }
            const TValue v = Evaluate(inner);
            if (!inner.AtEnd())
                throw TAsmError(std::string("unexpected '") + inner.Peek() + "' in the operand");
            op.Kind = K::Memory;
            op.Value = v.Value;
            op.Unresolved = v.Unresolved;
            cursor.P = close + 1;
            cursor.SkipBlanks();
            return op;
        }
    }
    if (IsNameStart(first)) {
        TCursor save = cursor;
        const std::string_view name = cursor.Name();
        if (EqualsLower(name, "af") && cursor.Peek() == '\'') {
            ++cursor.P;
            cursor.SkipBlanks();
            TOperand op;
            op.Kind = K::RegAFAlt;
            return op;
        }
        if (EndsOperand(cursor)) {
            if (const TOperand* reg = FindRegister(name)) {
                cursor.SkipBlanks();
                return *reg;
            }
        }
        cursor = save;
    }
    const TValue v = Evaluate(cursor);
    TOperand op;
    op.Kind = K::Immediate;
    op.Value = v.Value;
    op.Unresolved = v.Unresolved;
    return op;
}

void TAssembler::AssembleInstruction(TMnemonic mnemonic, TCursor& cursor)
{
    TOperand operands[3];
    int count = 0;
    if (!cursor.AtLineEnd()) {
        for (;;) {
            if (count == 3)
                throw TAsmError("too many operands");
            operands[count++] = ParseOperand(cursor);
            if (cursor.AtLineEnd())
                break;
            if (cursor.Peek() != ',')
                throw TAsmError(std::string("unexpected '") + cursor.Peek() + "' after an operand");
            ++cursor.P;
        }
    }
    const TEncoding encoding = EncodeInstruction(mnemonic, operands, count, FAddress);
    if (encoding.Size == 0)
        throw TAsmError(encoding.Error);
    for (std::uint8_t i = 0; i < encoding.Size; ++i)
        EmitByte(encoding.Bytes[i]);
    if (!encoding.Error.empty())
        Error(encoding.Error);
}

} // namespace kavroasm
