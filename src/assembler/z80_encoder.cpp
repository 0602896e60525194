// Encoding of Z80 instructions, documented and undocumented, from their parsed operands.
#include "z80_encoder.h"

#include <unordered_map>

#include "text_scan.h"

namespace kavroasm {

namespace {

constexpr std::string_view kNames[] = {
    "adc",  "add",  "and", "bit",  "call", "ccf",  "cp",  "cpd", "cpdr", "cpi",  "cpir", "cpl", "daa",  "dec",
    "di",   "djnz", "ei",  "ex",   "exx",  "halt", "im",  "in",  "inc",  "ind",  "indr", "ini", "inir", "jp",
    "jr",   "ld",   "ldd", "lddr", "ldi",  "ldir", "neg", "nop", "or",   "otdr", "otir", "out", "outd", "outi",
    "pop",  "push", "res", "ret",  "reti", "retn", "rl",  "rla", "rlc",  "rlca", "rld",  "rr",  "rra",  "rrc",
    "rrca", "rrd",  "rst", "sbc",  "scf",  "set",  "sla", "sll", "sra",  "srl",  "sub",  "xor",
};

constexpr std::uint8_t kA = 7;
constexpr std::uint8_t kHL = 2;
constexpr std::uint8_t kDE = 1;
constexpr std::uint8_t kSP = 3;

class TEncoder {
public:
    TEncoder(const TOperand* operands, int count, std::int32_t address, TMnemonic mnemonic)
        : FOps(operands), FCount(count), FAddress(address), FMnemonic(mnemonic)
    {
    }

    TEncoding Run()
    {
        if (!Encode() && FResult.Error.empty()) {
            FResult.Size = 0;
            FResult.Error = "invalid operands for " + Upper(MnemonicName(FMnemonic));
        }
        return FResult;
    }

private:
    static std::string Upper(std::string_view text)
    {
        std::string u(text);
        for (char& c : u)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        return u;
    }

    void Emit(std::uint8_t b)
    {
        if (FResult.Size < FResult.Bytes.size())
            FResult.Bytes[FResult.Size++] = b;
    }
    void Fail(std::string message)
    {
        if (FResult.Error.empty())
            FResult.Error = std::move(message);
    }
    void Byte(const TOperand& op)
    {
        if (!op.Unresolved && (op.Value < -256 || op.Value > 255))
            Fail("value " + std::to_string(op.Value) + " does not fit in a byte");
        Emit(static_cast<std::uint8_t>(op.Value));
    }
    void Word(const TOperand& op)
    {
        if (!op.Unresolved && (op.Value < -65536 || op.Value > 65535))
            Fail("value " + std::to_string(op.Value) + " does not fit in a word");
        Emit(static_cast<std::uint8_t>(op.Value));
        Emit(static_cast<std::uint8_t>(op.Value >> 8));
    }
    void Displacement(const TOperand& op)
    {
        if (!op.Unresolved && (op.Value < -128 || op.Value > 127))
            Fail("index displacement " + std::to_string(op.Value) + " is out of range -128..127");
        Emit(static_cast<std::uint8_t>(op.Value));
    }
    void Relative(const TOperand& op)
    {
        const std::int64_t offset = static_cast<std::int64_t>(op.Value) - (FAddress + 2);
        if (!op.Unresolved && (offset < -128 || offset > 127))
            Fail("relative jump out of range (offset " + std::to_string(offset) + ")");
        Emit(static_cast<std::uint8_t>(offset));
    }
    void Prefix(const TOperand& op)
    {
        if (op.Prefix != 0)
            Emit(op.Prefix);
    }

    static bool Is(const TOperand& op, TOperandKind kind) { return op.Kind == kind; }
    static bool IsReg8(const TOperand& op, std::uint8_t code)
    {
        return op.Kind == TOperandKind::Reg8 && op.Code == code;
    }
    static bool IsPlain16(const TOperand& op, std::uint8_t code)
    {
        return op.Kind == TOperandKind::Reg16 && op.Code == code && op.Prefix == 0;
    }
    // b c d e h l (hl) a and the index halves: the operands of the 8-bit register column.
    static bool IsRegister8(const TOperand& op)
    {
        return op.Kind == TOperandKind::Reg8 || op.Kind == TOperandKind::IndexHalf || op.Kind == TOperandKind::IndHL;
    }
    static std::uint8_t Code8(const TOperand& op) { return op.Kind == TOperandKind::IndHL ? 6 : op.Code; }
    int Condition(const TOperand& op) const { return op.Condition; }

    const TOperand& Op(int i) const { return FOps[i]; }

    // An operation on one 8-bit operand whose opcode is base + code (+ the index prefix and displacement).
    bool Register8Column(std::uint8_t base, const TOperand& op, int shift)
    {
        if (IsRegister8(op)) {
            Prefix(op);
            Emit(static_cast<std::uint8_t>(base + (Code8(op) << shift)));
            return true;
        }
        if (Is(op, TOperandKind::IndIndex)) {
            Emit(op.Prefix);
            Emit(static_cast<std::uint8_t>(base + (6 << shift)));
            Displacement(op);
            return true;
        }
        return false;
    }

    bool Alu(int index)
    {
        const bool sixteenCapable =
            FMnemonic == TMnemonic::Add || FMnemonic == TMnemonic::Adc || FMnemonic == TMnemonic::Sbc;
        if (FCount == 2 && sixteenCapable && Is(Op(0), TOperandKind::Reg16) && Op(0).Code == kHL) {
            const TOperand& dst = Op(0);
            const TOperand& src = Op(1);
            if (!Is(src, TOperandKind::Reg16))
                return false;
            // The pair column holds the destination itself in place of hl: add ix,ix but never add ix,hl.
            if (src.Code == kHL && src.Prefix != dst.Prefix)
                return false;
            if (FMnemonic == TMnemonic::Add) {
                Prefix(dst);
                Emit(static_cast<std::uint8_t>(0x09 + src.Code * 16));
                return true;
            }
            if (dst.Prefix != 0)
                return false;
            Emit(0xED);
            Emit(static_cast<std::uint8_t>((FMnemonic == TMnemonic::Adc ? 0x4A : 0x42) + src.Code * 16));
            return true;
        }
        const TOperand* src = nullptr;
        if (FCount == 2 && IsReg8(Op(0), kA))
            src = &Op(1);
        else if (FCount == 1)
            src = &Op(0);
        if (src == nullptr)
            return false;
        if (Is(*src, TOperandKind::Immediate)) {
            Emit(static_cast<std::uint8_t>(0xC6 + index * 8));
            Byte(*src);
            return true;
        }
        return Register8Column(static_cast<std::uint8_t>(0x80 + index * 8), *src, 0);
    }

    bool IncDec(bool dec)
    {
        if (FCount != 1)
            return false;
        const TOperand& op = Op(0);
        if (Is(op, TOperandKind::Reg16)) {
            Prefix(op);
            Emit(static_cast<std::uint8_t>((dec ? 0x0B : 0x03) + op.Code * 16));
            return true;
        }
        return Register8Column(dec ? 0x05 : 0x04, op, 3);
    }

    // Rotations and shifts (base 0x00) and bit operations (base 0x40, 0x80, 0xC0 plus the bit number).
    bool CbGroup(std::uint8_t base, const TOperand& target, const TOperand* copyTo)
    {
        if (Is(target, TOperandKind::IndIndex)) {
            std::uint8_t reg = 6;
            if (copyTo != nullptr) {
                if (!Is(*copyTo, TOperandKind::Reg8))
                    return false;
                reg = copyTo->Code;
            }
            Emit(target.Prefix);
            Emit(0xCB);
            Displacement(target);
            Emit(static_cast<std::uint8_t>(base + reg));
            return true;
        }
        if (copyTo != nullptr)
            return false;
        if (Is(target, TOperandKind::Reg8) || Is(target, TOperandKind::IndHL)) {
            Emit(0xCB);
            Emit(static_cast<std::uint8_t>(base + Code8(target)));
            return true;
        }
        return false;
    }

    bool Rotate(int index)
    {
        if (FCount < 1 || FCount > 2)
            return false;
        return CbGroup(static_cast<std::uint8_t>(index * 8), Op(0), FCount == 2 ? &Op(1) : nullptr);
    }

    bool BitOp(std::uint8_t base)
    {
        if (FCount < 2 || FCount > 3 || !Is(Op(0), TOperandKind::Immediate))
            return false;
        // BIT only reads, so its form with a register copy does not exist.
        if (FCount == 3 && base == 0x40)
            return false;
        if (!Op(0).Unresolved && (Op(0).Value < 0 || Op(0).Value > 7))
            Fail("bit number " + std::to_string(Op(0).Value) + " is out of range 0..7");
        return CbGroup(static_cast<std::uint8_t>(base + (Op(0).Value & 7) * 8), Op(1), FCount == 3 ? &Op(2) : nullptr);
    }

    bool JumpLike(std::uint8_t plain, std::uint8_t conditional, int maxCondition, bool relative)
    {
        const TOperand* target = nullptr;
        int cc = -1;
        if (FCount == 1) {
            target = &Op(0);
        } else if (FCount == 2) {
            cc = Condition(Op(0));
            if (cc < 0 || cc > maxCondition)
                return false;
            target = &Op(1);
        } else {
            return false;
        }
        if (!Is(*target, TOperandKind::Immediate))
            return false;
        Emit(cc < 0 ? plain : static_cast<std::uint8_t>(conditional + cc * 8));
        if (relative)
            Relative(*target);
        else
            Word(*target);
        return true;
    }

    bool Load()
    {
        if (FCount != 2)
            return false;
        const TOperand& d = Op(0);
        const TOperand& s = Op(1);
        using K = TOperandKind;
        // Special registers and the accumulator's memory forms.
        if (IsReg8(d, kA)) {
            if (Is(s, K::RegI) || Is(s, K::RegR)) {
                Emit(0xED);
                Emit(Is(s, K::RegI) ? 0x57 : 0x5F);
                return true;
            }
            if (Is(s, K::IndBC) || Is(s, K::IndDE)) {
                Emit(Is(s, K::IndBC) ? 0x0A : 0x1A);
                return true;
            }
            if (Is(s, K::Memory)) {
                Emit(0x3A);
                Word(s);
                return true;
            }
        }
        if (IsReg8(s, kA)) {
            if (Is(d, K::RegI) || Is(d, K::RegR)) {
                Emit(0xED);
                Emit(Is(d, K::RegI) ? 0x47 : 0x4F);
                return true;
            }
            if (Is(d, K::IndBC) || Is(d, K::IndDE)) {
                Emit(Is(d, K::IndBC) ? 0x02 : 0x12);
                return true;
            }
            if (Is(d, K::Memory)) {
                Emit(0x32);
                Word(d);
                return true;
            }
        }
        // 8-bit register to register, with (hl), (ix+d) and the index halves.
        if (Is(d, K::IndIndex)) {
            if (Is(s, K::Reg8)) {
                Emit(d.Prefix);
                Emit(static_cast<std::uint8_t>(0x70 + s.Code));
                Displacement(d);
                return true;
            }
            if (Is(s, K::Immediate)) {
                Emit(d.Prefix);
                Emit(0x36);
                Displacement(d);
                Byte(s);
                return true;
            }
            return false;
        }
        if (Is(s, K::IndIndex)) {
            if (!Is(d, K::Reg8))
                return false;
            Emit(s.Prefix);
            Emit(static_cast<std::uint8_t>(0x46 + d.Code * 8));
            Displacement(s);
            return true;
        }
        if (IsRegister8(d) && Is(s, K::Immediate)) {
            Prefix(d);
            Emit(static_cast<std::uint8_t>(0x06 + Code8(d) * 8));
            Byte(s);
            return true;
        }
        if (IsRegister8(d) && IsRegister8(s)) {
            if (Is(d, K::IndHL) && Is(s, K::IndHL))
                return false;
            const bool dIndex = Is(d, K::IndexHalf);
            const bool sIndex = Is(s, K::IndexHalf);
            if (dIndex || sIndex) {
                // With an index prefix, h and l in the other operand would mean the index halves too.
                if (Is(d, K::IndHL) || Is(s, K::IndHL))
                    return false;
                if (dIndex && sIndex && d.Prefix != s.Prefix)
                    return false;
                if ((!dIndex && (d.Code == 4 || d.Code == 5)) || (!sIndex && (s.Code == 4 || s.Code == 5)))
                    return false;
                Emit(dIndex ? d.Prefix : s.Prefix);
            }
            Emit(static_cast<std::uint8_t>(0x40 + Code8(d) * 8 + Code8(s)));
            return true;
        }
        // 16-bit loads.
        if (Is(d, K::Reg16)) {
            if (Is(s, K::Immediate)) {
                Prefix(d);
                Emit(static_cast<std::uint8_t>(0x01 + d.Code * 16));
                Word(s);
                return true;
            }
            if (Is(s, K::Memory)) {
                if (d.Code == kHL) {
                    Prefix(d);
                    Emit(0x2A);
                } else {
                    Emit(0xED);
                    Emit(static_cast<std::uint8_t>(0x4B + d.Code * 16));
                }
                Word(s);
                return true;
            }
            if (d.Code == kSP && d.Prefix == 0 && Is(s, K::Reg16) && s.Code == kHL) {
                Prefix(s);
                Emit(0xF9);
                return true;
            }
            return false;
        }
        if (Is(d, K::Memory) && Is(s, K::Reg16)) {
            if (s.Code == kHL) {
                Prefix(s);
                Emit(0x22);
            } else {
                Emit(0xED);
                Emit(static_cast<std::uint8_t>(0x43 + s.Code * 16));
            }
            Word(d);
            return true;
        }
        return false;
    }

    bool Exchange()
    {
        if (FCount != 2)
            return false;
        const TOperand& a = Op(0);
        const TOperand& b = Op(1);
        if (Is(a, TOperandKind::RegAF) && (Is(b, TOperandKind::RegAFAlt) || Is(b, TOperandKind::RegAF))) {
            Emit(0x08);
            return true;
        }
        if (IsPlain16(a, kDE) && IsPlain16(b, kHL)) {
            Emit(0xEB);
            return true;
        }
        if (Is(a, TOperandKind::IndSP) && Is(b, TOperandKind::Reg16) && b.Code == kHL) {
            Prefix(b);
            Emit(0xE3);
            return true;
        }
        return false;
    }

    bool In()
    {
        if (FCount == 1 && Is(Op(0), TOperandKind::IndC)) {
            Emit(0xED);
            Emit(0x70);
            return true;
        }
        if (FCount != 2)
            return false;
        if (IsReg8(Op(0), kA) && Is(Op(1), TOperandKind::Memory)) {
            Emit(0xDB);
            Byte(Op(1));
            return true;
        }
        if (!Is(Op(1), TOperandKind::IndC))
            return false;
        if (Is(Op(0), TOperandKind::RegF)) {
            Emit(0xED);
            Emit(0x70);
            return true;
        }
        if (!Is(Op(0), TOperandKind::Reg8))
            return false;
        Emit(0xED);
        Emit(static_cast<std::uint8_t>(0x40 + Op(0).Code * 8));
        return true;
    }

    bool Out()
    {
        if (FCount != 2)
            return false;
        if (Is(Op(0), TOperandKind::Memory) && IsReg8(Op(1), kA)) {
            Emit(0xD3);
            Byte(Op(0));
            return true;
        }
        if (!Is(Op(0), TOperandKind::IndC))
            return false;
        if (Is(Op(1), TOperandKind::Reg8)) {
            Emit(0xED);
            Emit(static_cast<std::uint8_t>(0x41 + Op(1).Code * 8));
            return true;
        }
        if (Is(Op(1), TOperandKind::Immediate) && !Op(1).Unresolved && Op(1).Value == 0) {
            Emit(0xED);
            Emit(0x71);
            return true;
        }
        return false;
    }

    bool PushPop(std::uint8_t base)
    {
        if (FCount != 1)
            return false;
        const TOperand& op = Op(0);
        if (Is(op, TOperandKind::RegAF)) {
            Emit(static_cast<std::uint8_t>(base + 0x30));
            return true;
        }
        if (!Is(op, TOperandKind::Reg16) || op.Code == kSP)
            return false;
        Prefix(op);
        Emit(static_cast<std::uint8_t>(base + op.Code * 16));
        return true;
    }

    bool Plain(std::uint8_t opcode)
    {
        if (FCount != 0)
            return false;
        Emit(opcode);
        return true;
    }
    bool PlainED(std::uint8_t opcode)
    {
        if (FCount != 0)
            return false;
        Emit(0xED);
        Emit(opcode);
        return true;
    }

    bool Encode()
    {
        using M = TMnemonic;
        switch (FMnemonic) {
        case M::Nop: return Plain(0x00);
        case M::Halt: return Plain(0x76);
        case M::Di: return Plain(0xF3);
        case M::Ei: return Plain(0xFB);
        case M::Exx: return Plain(0xD9);
        case M::Daa: return Plain(0x27);
        case M::Cpl: return Plain(0x2F);
        case M::Scf: return Plain(0x37);
        case M::Ccf: return Plain(0x3F);
        case M::Rlca: return Plain(0x07);
        case M::Rrca: return Plain(0x0F);
        case M::Rla: return Plain(0x17);
        case M::Rra: return Plain(0x1F);
        case M::Neg: return PlainED(0x44);
        case M::Retn: return PlainED(0x45);
        case M::Reti: return PlainED(0x4D);
        case M::Rrd: return PlainED(0x67);
        case M::Rld: return PlainED(0x6F);
        case M::Ldi: return PlainED(0xA0);
        case M::Cpi: return PlainED(0xA1);
        case M::Ini: return PlainED(0xA2);
        case M::Outi: return PlainED(0xA3);
        case M::Ldd: return PlainED(0xA8);
        case M::Cpd: return PlainED(0xA9);
        case M::Ind: return PlainED(0xAA);
        case M::Outd: return PlainED(0xAB);
        case M::Ldir: return PlainED(0xB0);
        case M::Cpir: return PlainED(0xB1);
        case M::Inir: return PlainED(0xB2);
        case M::Otir: return PlainED(0xB3);
        case M::Lddr: return PlainED(0xB8);
        case M::Cpdr: return PlainED(0xB9);
        case M::Indr: return PlainED(0xBA);
        case M::Otdr: return PlainED(0xBB);
        case M::Add: return Alu(0);
        case M::Adc: return Alu(1);
        case M::Sub: return Alu(2);
        case M::Sbc: return Alu(3);
        case M::And: return Alu(4);
        case M::Xor: return Alu(5);
        case M::Or: return Alu(6);
        case M::Cp: return Alu(7);
        case M::Inc: return IncDec(false);
        case M::Dec: return IncDec(true);
        case M::Rlc: return Rotate(0);
        case M::Rrc: return Rotate(1);
        case M::Rl: return Rotate(2);
        case M::Rr: return Rotate(3);
        case M::Sla: return Rotate(4);
        case M::Sra: return Rotate(5);
        case M::Sll: return Rotate(6);
        case M::Srl: return Rotate(7);
        case M::Bit: return BitOp(0x40);
        case M::Res: return BitOp(0x80);
        case M::Set: return BitOp(0xC0);
        case M::Jp:
            if (FCount == 1 &&
                (Is(Op(0), TOperandKind::IndHL) ||
                 (Is(Op(0), TOperandKind::IndIndex) && !Op(0).Unresolved && Op(0).Value == 0))) {
                Prefix(Op(0));
                Emit(0xE9);
                return true;
            }
            return JumpLike(0xC3, 0xC2, 7, false);
        case M::Jr: return JumpLike(0x18, 0x20, 3, true);
        case M::Djnz:
            if (FCount != 1 || !Is(Op(0), TOperandKind::Immediate))
                return false;
            Emit(0x10);
            Relative(Op(0));
            return true;
        case M::Call: return JumpLike(0xCD, 0xC4, 7, false);
        case M::Ret:
            if (FCount == 0)
                return Plain(0xC9);
            if (FCount != 1 || Condition(Op(0)) < 0)
                return false;
            Emit(static_cast<std::uint8_t>(0xC0 + Condition(Op(0)) * 8));
            return true;
        case M::Rst: {
            if (FCount != 1 || !Is(Op(0), TOperandKind::Immediate))
                return false;
            const std::int32_t v = Op(0).Value;
            if (!Op(0).Unresolved && (v < 0 || v > 0x38 || v % 8 != 0))
                Fail("RST takes 0, 8, #10, #18, #20, #28, #30 or #38, not " + std::to_string(v));
            Emit(static_cast<std::uint8_t>(0xC7 + (v & 0x38)));
            return true;
        }
        case M::Push: return PushPop(0xC5);
        case M::Pop: return PushPop(0xC1);
        case M::Ex: return Exchange();
        case M::Im: {
            if (FCount != 1 || !Is(Op(0), TOperandKind::Immediate))
                return false;
            static constexpr std::uint8_t kModes[] = {0x46, 0x56, 0x5E};
            const std::int32_t v = Op(0).Value;
            if (!Op(0).Unresolved && (v < 0 || v > 2))
                Fail("interrupt mode " + std::to_string(v) + " does not exist");
            Emit(0xED);
            Emit(kModes[(v >= 0 && v <= 2) ? v : 0]);
            return true;
        }
        case M::In: return In();
        case M::Out: return Out();
        case M::Ld: return Load();
        }
        return false;
    }

    const TOperand* FOps;
    int FCount;
    std::int32_t FAddress;
    TMnemonic FMnemonic;
    TEncoding FResult;
};

} // namespace

std::optional<TMnemonic> FindMnemonic(std::string_view word)
{
    static const std::unordered_map<std::string_view, TMnemonic> table = [] {
        std::unordered_map<std::string_view, TMnemonic> t;
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            t.emplace(kNames[i], static_cast<TMnemonic>(i));
        t.emplace("sli", TMnemonic::Sll);
        return t;
    }();
    return FindIgnoringCase<4>(table, word);
}

std::string_view MnemonicName(TMnemonic mnemonic) { return kNames[static_cast<std::size_t>(mnemonic)]; }

TEncoding EncodeInstruction(TMnemonic mnemonic, const TOperand* operands, int count, std::int32_t address)
{
    return TEncoder(operands, count, address, mnemonic).Run();
}

} // namespace kavroasm
