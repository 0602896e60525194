// Encoding of Z80 instructions, documented and undocumented, from their parsed operands.
#include "z80_encoder.h"

#include <unordered_map>

#include "text_scan.h"

namespace kavro::assembler {

namespace {

// Turns a mnemonic and its parsed operands into at most four bytes of Z80 machine code.
// encodeInstruction builds a one-shot Encoder whose encode() switches on the mnemonic to a helper
// for its family (alu, load, cbGroup, jumpLike and others). Each helper checks the operand count
// and kinds, returns false when no form matches, and otherwise writes opcode bytes through
// emitByte into one shared Encoding. A value out of range is recorded by fail() while its bytes
// are still written, so the size stays as if it fitted. kNames is in the order of Mnemonic,
// because findMnemonic and mnemonicName convert between the two by index.
constexpr std::string_view kNames[] = {
    "adc",  "add",  "and", "bit",  "call", "ccf",  "cp",  "cpd", "cpdr", "cpi",  "cpir", "cpl", "daa",  "dec",
    "di",   "djnz", "ei",  "ex",   "exx",  "halt", "im",  "in",  "inc",  "ind",  "indr", "ini", "inir", "jp",
    "jr",   "ld",   "ldd", "lddr", "ldi",  "ldir", "neg", "nop", "or",   "otdr", "otir", "out", "outd", "outi",
    "pop",  "push", "res", "ret",  "reti", "retn", "rl",  "rla", "rlc",  "rlca", "rld",  "rr",  "rra",  "rrc",
    "rrca", "rrd",  "rst", "sbc",  "scf",  "set",  "sla", "sll", "sra",  "srl",  "sub",  "xor",
};

// Register codes as Operand.code holds them. They are the numbers Z80 opcodes carry in their
// register fields, so base + code * 8 or base + code * 16 gives the opcode.
constexpr std::uint8_t kA = 7;
constexpr std::uint8_t kHL = 2;
constexpr std::uint8_t kDE = 1;
constexpr std::uint8_t kSP = 3;

// One instruction per object: the operands are borrowed, and m_result collects the bytes and the
// first error.
class Encoder {
public:
    // operands must point to at least count entries and must outlive run(); count 0 with a null
    // pointer is allowed, because every path checks the count before it reads an operand.
    Encoder(const Operand* operands, int count, std::int32_t address, Mnemonic mnemonic)
        : m_ops(operands), m_count(count), m_address(address), m_mnemonic(mnemonic)
    {
    }

    Encoding run()
    {
        // A false return with no message means that no form matched. The size is reset to 0 so
        // that no bytes written before a helper gave up survive, and a generic message is set. A
        // false return after fail() keeps the more specific message.
        if (!encode() && m_result.error.empty()) {
            m_result.size = 0;
            m_result.error = "invalid operands for " + upperCase(mnemonicName(m_mnemonic));
        }
        return m_result;
    }

private:
    // Bytes past the four-byte array are dropped silently.
    void emitByte(std::uint8_t b)
    {
        if (m_result.size < m_result.bytes.size())
            m_result.bytes[m_result.size++] = b;
    }
    // Only the first message is kept, so a later range check cannot hide the earlier fault.
    void fail(std::string message)
    {
        if (m_result.error.empty())
            m_result.error = std::move(message);
    }
    // Accepts -256..255 so that both signed and unsigned bytes fit: -1 is written as 0xFF.
    // Unresolved values skip the check but are still written, truncated, so the size is right for
    // the next pass.
    void byte(const Operand& op)
    {
        if (!op.unresolved && (op.value < -256 || op.value > 255))
            fail("value " + std::to_string(op.value) + " does not fit in a byte");
        emitByte(static_cast<std::uint8_t>(op.value));
    }
    // Little-endian, within -65536..65535: 0x1234 is written as 34 12.
    void word(const Operand& op)
    {
        if (!op.unresolved && (op.value < -65536 || op.value > 65535))
            fail("value " + std::to_string(op.value) + " does not fit in a word");
        emitByte(static_cast<std::uint8_t>(op.value));
        emitByte(static_cast<std::uint8_t>(op.value >> 8));
    }
    // Index displacements are signed only, so 200 fails here even though byte() would take it.
    void displacement(const Operand& op)
    {
        if (!op.unresolved && (op.value < -128 || op.value > 127))
            fail("index displacement " + std::to_string(op.value) + " is out of range -128..127");
        emitByte(static_cast<std::uint8_t>(op.value));
    }
    // The offset counts from the address after the two-byte JR/DJNZ. For a jump at 0x8000 to
    // 0x8005, the offset is 0x8005 - 0x8002 = 3. The 64-bit type keeps the subtraction from
    // overflowing.
    void relative(const Operand& op)
    {
        const std::int64_t offset = static_cast<std::int64_t>(op.value) - (m_address + 2);
        if (!op.unresolved && (offset < -128 || offset > 127))
            fail("relative jump out of range (offset " + std::to_string(offset) + ")");
        emitByte(static_cast<std::uint8_t>(offset));
    }
    // Writes DD or FD for an ix or iy operand and nothing for plain registers.
    void prefix(const Operand& op)
    {
        if (op.prefix != 0)
            emitByte(op.prefix);
    }

    static bool is(const Operand& op, OperandKind kind) { return op.kind == kind; }
    static bool isReg8(const Operand& op, std::uint8_t code) { return op.kind == OperandKind::Reg8 && op.code == code; }
    // Excludes ix and iy, so that EX DE,HL does not also accept ix or iy as its second operand.
    static bool isPlain16(const Operand& op, std::uint8_t code)
    {
        return op.kind == OperandKind::Reg16 && op.code == code && op.prefix == 0;
    }
    // b c d e h l (hl) a and the index halves: the operands of the 8-bit register column.
    static bool isRegister8(const Operand& op)
    {
        return op.kind == OperandKind::Reg8 || op.kind == OperandKind::IndexHalf || op.kind == OperandKind::IndHL;
    }
    // (hl) takes register slot 6 in every 8-bit column.
    static std::uint8_t code8(const Operand& op) { return op.kind == OperandKind::IndHL ? 6 : op.code; }
    // The condition that the same word names, -1 when none; "c" parsed as a register still yields
    // condition 3.
    int condition(const Operand& op) const { return op.condition; }

    const Operand& op(int i) const { return m_ops[i]; }

    // An operation on one 8-bit operand whose opcode is base + code (+ the index prefix and displacement).
    bool register8Column(std::uint8_t base, const Operand& op, int shift)
    {
        // shift 0 puts the register in bits 0-2 (ALU operations), shift 3 puts it in bits 3-5
        // (INC/DEC). The index halves take their prefix here.
        if (isRegister8(op)) {
            prefix(op);
            emitByte(static_cast<std::uint8_t>(base + (code8(op) << shift)));
            return true;
        }
        // (ix+d) uses slot 6 with the prefix first and the displacement last: ADD A,(IX+5) gives
        // DD 86 05.
        if (is(op, OperandKind::IndIndex)) {
            emitByte(op.prefix);
            emitByte(static_cast<std::uint8_t>(base + (6 << shift)));
            displacement(op);
            return true;
        }
        return false;
    }

    // index is the ALU operation in bits 3-5 (add adc sub sbc and xor or cp = 0..7).
    bool alu(int index)
    {
        const bool sixteenCapable =
            m_mnemonic == Mnemonic::Add || m_mnemonic == Mnemonic::Adc || m_mnemonic == Mnemonic::Sbc;
        // 16-bit forms: ADD, ADC and SBC with hl, ix or iy as the destination.
        if (m_count == 2 && sixteenCapable && is(op(0), OperandKind::Reg16) && op(0).code == kHL) {
            const Operand& dst = op(0);
            const Operand& src = op(1);
            if (!is(src, OperandKind::Reg16))
                return false;
            // The pair column holds the destination itself in place of hl: add ix,ix but never add ix,hl.
            if (src.code == kHL && src.prefix != dst.prefix)
                return false;
            // ADD HL,SP gives 0x09 + 3 * 16 = 0x39; ADD IX,SP gives DD 39.
            if (m_mnemonic == Mnemonic::Add) {
                prefix(dst);
                emitByte(static_cast<std::uint8_t>(0x09 + src.code * 16));
                return true;
            }
            // ADC and SBC on pairs exist only for hl, with an ED prefix: SBC HL,DE gives ED 52.
            if (dst.prefix != 0)
                return false;
            emitByte(0xED);
            emitByte(static_cast<std::uint8_t>((m_mnemonic == Mnemonic::Adc ? 0x4A : 0x42) + src.code * 16));
            return true;
        }
        // The 8-bit forms accept both "sub b" and "sub a,b"; with two operands, the first must be
        // a.
        const Operand* src = nullptr;
        if (m_count == 2 && isReg8(op(0), kA))
            src = &op(1);
        else if (m_count == 1)
            src = &op(0);
        if (src == nullptr)
            return false;
        // CP 5 gives 0xC6 + 7 * 8 = 0xFE, then 05.
        if (is(*src, OperandKind::Immediate)) {
            emitByte(static_cast<std::uint8_t>(0xC6 + index * 8));
            byte(*src);
            return true;
        }
        return register8Column(static_cast<std::uint8_t>(0x80 + index * 8), *src, 0);
    }

    bool incDec(bool dec)
    {
        if (m_count != 1)
            return false;
        const Operand& first = op(0);
        // INC IX gives DD 23; DEC SP gives 0x0B + 3 * 16 = 0x3B.
        if (is(first, OperandKind::Reg16)) {
            prefix(first);
            emitByte(static_cast<std::uint8_t>((dec ? 0x0B : 0x03) + first.code * 16));
            return true;
        }
        // INC (HL) gives 0x04 + 6 * 8 = 0x34.
        return register8Column(dec ? 0x05 : 0x04, first, 3);
    }

    // Rotations and shifts (base 0x00) and bit operations (base 0x40, 0x80, 0xC0 plus the bit number).
    bool cbGroup(std::uint8_t base, const Operand& target, const Operand* copyTo)
    {
        // Indexed CB instructions place the displacement before the final opcode: prefix, CB, d,
        // op. copyTo selects the undocumented form that also stores the result in a register, as
        // in RLC (IX+1),B, which gives DD CB 01 00. Without copyTo, slot 6 gives the plain memory
        // form.
        if (is(target, OperandKind::IndIndex)) {
            std::uint8_t reg = 6;
            if (copyTo != nullptr) {
                if (!is(*copyTo, OperandKind::Reg8))
                    return false;
                reg = copyTo->code;
            }
            emitByte(target.prefix);
            emitByte(0xCB);
            displacement(target);
            emitByte(static_cast<std::uint8_t>(base + reg));
            return true;
        }
        // The register-copy form exists only with an indexed operand.
        if (copyTo != nullptr)
            return false;
        // Only Reg8 and (hl) are taken here, so the index halves have no CB form in this encoder.
        if (is(target, OperandKind::Reg8) || is(target, OperandKind::IndHL)) {
            emitByte(0xCB);
            emitByte(static_cast<std::uint8_t>(base + code8(target)));
            return true;
        }
        return false;
    }

    // index is the operation in bits 3-5: rlc rrc rl rr sla sra sll srl = 0..7.
    bool rotate(int index)
    {
        if (m_count < 1 || m_count > 2)
            return false;
        return cbGroup(static_cast<std::uint8_t>(index * 8), op(0), m_count == 2 ? &op(1) : nullptr);
    }

    // The bit number goes into bits 3-5 of the base: SET 3,(HL) gives CB with 0xC0 + 3 * 8 + 6 =
    // 0xDE.
    bool bitOp(std::uint8_t base)
    {
        if (m_count < 2 || m_count > 3 || !is(op(0), OperandKind::Immediate))
            return false;
        // BIT only reads, so its form with a register copy does not exist.
        if (m_count == 3 && base == 0x40)
            return false;
        // An out-of-range number is still encoded as value & 7, so the size stays valid beside the
        // error: BIT 9 is written as bit 1.
        if (!op(0).unresolved && (op(0).value < 0 || op(0).value > 7))
            fail("bit number " + std::to_string(op(0).value) + " is out of range 0..7");
        return cbGroup(static_cast<std::uint8_t>(base + (op(0).value & 7) * 8), op(1), m_count == 3 ? &op(2) : nullptr);
    }

    // maxCondition is 3 for JR (nz z nc c) and 7 for JP and CALL. The conditional opcode is
    // conditional + cc * 8, so JP Z,nn gives 0xC2 + 8 = 0xCA.
    bool jumpLike(std::uint8_t plain, std::uint8_t conditional, int maxCondition, bool isRelative)
    {
        const Operand* target = nullptr;
        int cc = -1;
        if (m_count == 1) {
            target = &op(0);
        } else if (m_count == 2) {
            cc = condition(op(0));
            if (cc < 0 || cc > maxCondition)
                return false;
            target = &op(1);
        } else {
            return false;
        }
        // The target must be a bare value; a memory operand such as (nn) is rejected.
        if (!is(*target, OperandKind::Immediate))
            return false;
        emitByte(cc < 0 ? plain : static_cast<std::uint8_t>(conditional + cc * 8));
        if (isRelative)
            relative(*target);
        else
            word(*target);
        return true;
    }

    // The accumulator forms come first, because LD A,I, LD A,(BC) and LD A,(nn) have opcodes of
    // their own that the general column would not produce.
    bool load()
    {
        if (m_count != 2)
            return false;
        const Operand& d = op(0);
        const Operand& s = op(1);
        using K = OperandKind;
        // Special registers and the accumulator's memory forms.
        if (isReg8(d, kA)) {
            if (is(s, K::RegI) || is(s, K::RegR)) {
                emitByte(0xED);
                emitByte(is(s, K::RegI) ? 0x57 : 0x5F);
                return true;
            }
            if (is(s, K::IndBC) || is(s, K::IndDE)) {
                emitByte(is(s, K::IndBC) ? 0x0A : 0x1A);
                return true;
            }
            if (is(s, K::Memory)) {
                emitByte(0x3A);
                word(s);
                return true;
            }
        }
        if (isReg8(s, kA)) {
            if (is(d, K::RegI) || is(d, K::RegR)) {
                emitByte(0xED);
                emitByte(is(d, K::RegI) ? 0x47 : 0x4F);
                return true;
            }
            if (is(d, K::IndBC) || is(d, K::IndDE)) {
                emitByte(is(d, K::IndBC) ? 0x02 : 0x12);
                return true;
            }
            if (is(d, K::Memory)) {
                emitByte(0x32);
                word(d);
                return true;
            }
        }
        // 8-bit register to register, with (hl), (ix+d) and the index halves.
        if (is(d, K::IndIndex)) {
            if (is(s, K::Reg8)) {
                emitByte(d.prefix);
                emitByte(static_cast<std::uint8_t>(0x70 + s.code));
                displacement(d);
                return true;
            }
            if (is(s, K::Immediate)) {
                emitByte(d.prefix);
                emitByte(0x36);
                displacement(d);
                byte(s);
                return true;
            }
            return false;
        }
        // Only a plain Reg8 can be loaded from (ix+d), so the index halves are refused as the
        // destination.
        if (is(s, K::IndIndex)) {
            if (!is(d, K::Reg8))
                return false;
            emitByte(s.prefix);
            emitByte(static_cast<std::uint8_t>(0x46 + d.code * 8));
            displacement(s);
            return true;
        }
        // LD r,n is 0x06 + r * 8; LD IXH,n gives DD 26 n through the index half's prefix.
        if (isRegister8(d) && is(s, K::Immediate)) {
            prefix(d);
            emitByte(static_cast<std::uint8_t>(0x06 + code8(d) * 8));
            byte(s);
            return true;
        }
        // The general column is 0x40 + d * 8 + s. The pair (hl),(hl) would fall on 0x76, which is
        // HALT, so it is refused.
        if (isRegister8(d) && isRegister8(s)) {
            if (is(d, K::IndHL) && is(s, K::IndHL))
                return false;
            const bool dIndex = is(d, K::IndexHalf);
            const bool sIndex = is(s, K::IndexHalf);
            if (dIndex || sIndex) {
                // With an index prefix, h and l in the other operand would mean the index halves too.
                if (is(d, K::IndHL) || is(s, K::IndHL))
                    return false;
                if (dIndex && sIndex && d.prefix != s.prefix)
                    return false;
                // Plain h and l (codes 4 and 5) are refused beside an index half, because under
                // the prefix they would read as the halves. LD A,IXL gives DD 7D.
                if ((!dIndex && (d.code == 4 || d.code == 5)) || (!sIndex && (s.code == 4 || s.code == 5)))
                    return false;
                emitByte(dIndex ? d.prefix : s.prefix);
            }
            emitByte(static_cast<std::uint8_t>(0x40 + code8(d) * 8 + code8(s)));
            return true;
        }
        // 16-bit loads.
        if (is(d, K::Reg16)) {
            // LD SP,nn gives 0x01 + 3 * 16 = 0x31.
            if (is(s, K::Immediate)) {
                prefix(d);
                emitByte(static_cast<std::uint8_t>(0x01 + d.code * 16));
                word(s);
                return true;
            }
            // hl, ix and iy use the short opcode 0x2A. The other pairs use ED 4B + code * 16, so
            // LD DE,(nn) gives ED 5B.
            if (is(s, K::Memory)) {
                if (d.code == kHL) {
                    prefix(d);
                    emitByte(0x2A);
                } else {
                    emitByte(0xED);
                    emitByte(static_cast<std::uint8_t>(0x4B + d.code * 16));
                }
                word(s);
                return true;
            }
            // LD SP,HL, LD SP,IX and LD SP,IY all use F9, differing only in the prefix taken from
            // the source.
            if (d.code == kSP && d.prefix == 0 && is(s, K::Reg16) && s.code == kHL) {
                prefix(s);
                emitByte(0xF9);
                return true;
            }
            return false;
        }
        // The mirror of the LD rp,(nn) forms: 0x22 for hl, ix and iy, else ED 43 + code * 16.
        if (is(d, K::Memory) && is(s, K::Reg16)) {
            if (s.code == kHL) {
                prefix(s);
                emitByte(0x22);
            } else {
                emitByte(0xED);
                emitByte(static_cast<std::uint8_t>(0x43 + s.code * 16));
            }
            word(d);
            return true;
        }
        return false;
    }

    bool exchange()
    {
        if (m_count != 2)
            return false;
        const Operand& a = op(0);
        const Operand& b = op(1);
        // The alternate af may be written either way, so both "ex af,af'" and "ex af,af" give 08.
        if (is(a, OperandKind::RegAF) && (is(b, OperandKind::RegAFAlt) || is(b, OperandKind::RegAF))) {
            emitByte(0x08);
            return true;
        }
        if (isPlain16(a, kDE) && isPlain16(b, kHL)) {
            emitByte(0xEB);
            return true;
        }
        // EX (SP),HL, EX (SP),IX and EX (SP),IY all use E3 with the source's prefix.
        if (is(a, OperandKind::IndSP) && is(b, OperandKind::Reg16) && b.code == kHL) {
            prefix(b);
            emitByte(0xE3);
            return true;
        }
        return false;
    }

    bool in()
    {
        // "in (c)" and "in f,(c)" give the same ED 70 form, which only sets the flags.
        if (m_count == 1 && is(op(0), OperandKind::IndC)) {
            emitByte(0xED);
            emitByte(0x70);
            return true;
        }
        if (m_count != 2)
            return false;
        // The port of IN A,(n) arrives as a Memory operand but is checked and written as a single
        // byte.
        if (isReg8(op(0), kA) && is(op(1), OperandKind::Memory)) {
            emitByte(0xDB);
            byte(op(1));
            return true;
        }
        if (!is(op(1), OperandKind::IndC))
            return false;
        if (is(op(0), OperandKind::RegF)) {
            emitByte(0xED);
            emitByte(0x70);
            return true;
        }
        if (!is(op(0), OperandKind::Reg8))
            return false;
        emitByte(0xED);
        // IN r,(C) is ED 40 + r * 8: IN A,(C) gives ED 78.
        emitByte(static_cast<std::uint8_t>(0x40 + op(0).code * 8));
        return true;
    }

    bool out()
    {
        if (m_count != 2)
            return false;
        if (is(op(0), OperandKind::Memory) && isReg8(op(1), kA)) {
            emitByte(0xD3);
            byte(op(0));
            return true;
        }
        if (!is(op(0), OperandKind::IndC))
            return false;
        if (is(op(1), OperandKind::Reg8)) {
            emitByte(0xED);
            emitByte(static_cast<std::uint8_t>(0x41 + op(1).code * 8));
            return true;
        }
        // OUT (C),0 gives ED 71 only when the value is already known to be 0; an unresolved value
        // does not match.
        if (is(op(1), OperandKind::Immediate) && !op(1).unresolved && op(1).value == 0) {
            emitByte(0xED);
            emitByte(0x71);
            return true;
        }
        return false;
    }

    // af takes the slot that sp has in other pair columns, so sp itself is refused: PUSH BC gives
    // C5, PUSH AF gives F5, and POP IX gives DD E1.
    bool pushPop(std::uint8_t base)
    {
        if (m_count != 1)
            return false;
        const Operand& first = op(0);
        if (is(first, OperandKind::RegAF)) {
            emitByte(static_cast<std::uint8_t>(base + 0x30));
            return true;
        }
        if (!is(first, OperandKind::Reg16) || first.code == kSP)
            return false;
        prefix(first);
        emitByte(static_cast<std::uint8_t>(base + first.code * 16));
        return true;
    }

    // These forms accept only a bare mnemonic; any operand makes them fail.
    bool plain(std::uint8_t opcode)
    {
        if (m_count != 0)
            return false;
        emitByte(opcode);
        return true;
    }
    bool plainED(std::uint8_t opcode)
    {
        if (m_count != 0)
            return false;
        emitByte(0xED);
        emitByte(opcode);
        return true;
    }

    bool encode()
    {
        using M = Mnemonic;
        switch (m_mnemonic) {
        case M::Nop: return plain(0x00);
        case M::Halt: return plain(0x76);
        case M::Di: return plain(0xF3);
        case M::Ei: return plain(0xFB);
        case M::Exx: return plain(0xD9);
        case M::Daa: return plain(0x27);
        case M::Cpl: return plain(0x2F);
        case M::Scf: return plain(0x37);
        case M::Ccf: return plain(0x3F);
        case M::Rlca: return plain(0x07);
        case M::Rrca: return plain(0x0F);
        case M::Rla: return plain(0x17);
        case M::Rra: return plain(0x1F);
        case M::Neg: return plainED(0x44);
        case M::Retn: return plainED(0x45);
        case M::Reti: return plainED(0x4D);
        case M::Rrd: return plainED(0x67);
        case M::Rld: return plainED(0x6F);
        case M::Ldi: return plainED(0xA0);
        case M::Cpi: return plainED(0xA1);
        case M::Ini: return plainED(0xA2);
        case M::Outi: return plainED(0xA3);
        case M::Ldd: return plainED(0xA8);
        case M::Cpd: return plainED(0xA9);
        case M::Ind: return plainED(0xAA);
        case M::Outd: return plainED(0xAB);
        case M::Ldir: return plainED(0xB0);
        case M::Cpir: return plainED(0xB1);
        case M::Inir: return plainED(0xB2);
        case M::Otir: return plainED(0xB3);
        case M::Lddr: return plainED(0xB8);
        case M::Cpdr: return plainED(0xB9);
        case M::Indr: return plainED(0xBA);
        case M::Otdr: return plainED(0xBB);
        case M::Add: return alu(0);
        case M::Adc: return alu(1);
        case M::Sub: return alu(2);
        case M::Sbc: return alu(3);
        case M::And: return alu(4);
        case M::Xor: return alu(5);
        case M::Or: return alu(6);
        case M::Cp: return alu(7);
        case M::Inc: return incDec(false);
        case M::Dec: return incDec(true);
        case M::Rlc: return rotate(0);
        case M::Rrc: return rotate(1);
        case M::Rl: return rotate(2);
        case M::Rr: return rotate(3);
        case M::Sla: return rotate(4);
        case M::Sra: return rotate(5);
        case M::Sll: return rotate(6);
        case M::Srl: return rotate(7);
        case M::Bit: return bitOp(0x40);
        case M::Res: return bitOp(0x80);
        case M::Set: return bitOp(0xC0);
        // JP (HL), and JP (IX) or JP (IY), which arrive as an indexed operand with displacement 0,
        // give E9 with any prefix. Other forms fall through to jumpLike, which refuses a
        // non-immediate target.
        case M::Jp:
            if (m_count == 1 &&
                (is(op(0), OperandKind::IndHL) ||
                 (is(op(0), OperandKind::IndIndex) && !op(0).unresolved && op(0).value == 0))) {
                prefix(op(0));
                emitByte(0xE9);
                return true;
            }
            return jumpLike(0xC3, 0xC2, 7, false);
        case M::Jr: return jumpLike(0x18, 0x20, 3, true);
        case M::Djnz:
            if (m_count != 1 || !is(op(0), OperandKind::Immediate))
                return false;
            emitByte(0x10);
            relative(op(0));
            return true;
        case M::Call: return jumpLike(0xCD, 0xC4, 7, false);
        // RET cc is 0xC0 + cc * 8: RET Z gives C8. Unlike JP, no upper bound is applied to the
        // condition beyond its presence.
        case M::Ret:
            if (m_count == 0)
                return plain(0xC9);
            if (m_count != 1 || condition(op(0)) < 0)
                return false;
            emitByte(static_cast<std::uint8_t>(0xC0 + condition(op(0)) * 8));
            return true;
        // RST takes a multiple of 8 up to 0x38, and its opcode is 0xC7 + vector: RST #38 gives FF.
        // Masking with 0x38 keeps a one-byte encoding beside the error for a bad vector.
        case M::Rst: {
            if (m_count != 1 || !is(op(0), OperandKind::Immediate))
                return false;
            const std::int32_t v = op(0).value;
            if (!op(0).unresolved && (v < 0 || v > 0x38 || v % 8 != 0))
                fail("RST takes 0, 8, #10, #18, #20, #28, #30 or #38, not " + std::to_string(v));
            emitByte(static_cast<std::uint8_t>(0xC7 + (v & 0x38)));
            return true;
        }
        case M::Push: return pushPop(0xC5);
        case M::Pop: return pushPop(0xC1);
        case M::Ex: return exchange();
        case M::Im: {
            if (m_count != 1 || !is(op(0), OperandKind::Immediate))
                return false;
            // Modes 0, 1 and 2 map to ED 46, ED 56 and ED 5E. A bad mode is written as mode 0
            // beside its error.
            static constexpr std::uint8_t kModes[] = {0x46, 0x56, 0x5E};
            const std::int32_t v = op(0).value;
            if (!op(0).unresolved && (v < 0 || v > 2))
                fail("interrupt mode " + std::to_string(v) + " does not exist");
            emitByte(0xED);
            emitByte(kModes[(v >= 0 && v <= 2) ? v : 0]);
            return true;
        }
        case M::In: return in();
        case M::Out: return out();
        case M::Ld: return load();
        }
        // Reached only by a Mnemonic value outside the enumerators that the switch covers.
        return false;
    }

    // Borrowed from the caller, never owned; it may be null when m_count is 0.
    const Operand* m_ops;
    int m_count;
    // Used only by relative(), to measure jumps from the instruction's own address.
    std::int32_t m_address;
    Mnemonic m_mnemonic;
    Encoding m_result;
};

} // namespace

// The table is built once, on the first call. Index i of kNames becomes Mnemonic i, and "sli" is
// added as a second name for sll.
std::optional<Mnemonic> findMnemonic(std::string_view word)
{
    static const std::unordered_map<std::string_view, Mnemonic> kTable = [] {
        std::unordered_map<std::string_view, Mnemonic> t;
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            t.emplace(kNames[i], static_cast<Mnemonic>(i));
        t.emplace("sli", Mnemonic::Sll);
        return t;
    }();
    return findIgnoringCase<4>(kTable, word);
}

// Gives the lower-case name, valid only for values that index kNames.
std::string_view mnemonicName(Mnemonic mnemonic) { return kNames[static_cast<std::size_t>(mnemonic)]; }

// Probes the encoder with no operands. It is safe to pass null, because every helper checks the
// count before it reads an operand.
bool hasFormWithoutOperands(Mnemonic mnemonic) { return encodeInstruction(mnemonic, nullptr, 0, 0).size > 0; }

// Tries "m 0" and "m 0,a" at address 0. A resolved 0 is in range for every value check, so a size
// above 0 means that a form with a leading value exists: CP 0 and BIT 0,A match, LD does not.
bool takesValueFirst(Mnemonic mnemonic)
{
    Operand operands[2]; // a value, then the accumulator
    operands[0].kind = OperandKind::Immediate;
    operands[1].kind = OperandKind::Reg8;
    operands[1].code = 7;
    return encodeInstruction(mnemonic, operands, 1, 0).size > 0 || encodeInstruction(mnemonic, operands, 2, 0).size > 0;
}

// A fresh Encoder is used for each call, so no state carries over between instructions.
Encoding encodeInstruction(Mnemonic mnemonic, const Operand* operands, int count, std::int32_t address)
{
    return Encoder(operands, count, address, mnemonic).run();
}

} // namespace kavro::assembler
