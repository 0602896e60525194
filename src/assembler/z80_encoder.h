// The Z80 instruction set: mnemonics, parsed operands and their encoding into bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavro::assembler {

enum class Mnemonic : std::uint8_t {
    Adc,
    Add,
    And,
    Bit,
    Call,
    Ccf,
    Cp,
    Cpd,
    Cpdr,
    Cpi,
    Cpir,
    Cpl,
    Daa,
    Dec,
    Di,
    Djnz,
    Ei,
    Ex,
    Exx,
    Halt,
    Im,
    In,
    Inc,
    Ind,
    Indr,
    Ini,
    Inir,
    Jp,
    Jr,
    Ld,
    Ldd,
    Lddr,
    Ldi,
    Ldir,
    Neg,
    Nop,
    Or,
    Otdr,
    Otir,
    Out,
    Outd,
    Outi,
    Pop,
    Push,
    Res,
    Ret,
    Reti,
    Retn,
    Rl,
    Rla,
    Rlc,
    Rlca,
    Rld,
    Rr,
    Rra,
    Rrc,
    Rrca,
    Rrd,
    Rst,
    Sbc,
    Scf,
    Set,
    Sla,
    Sll,
    Sra,
    Srl,
    Sub,
    Xor,
};

// The mnemonic named by word (any letter case); "sli" is another name of "sll".
std::optional<Mnemonic> findMnemonic(std::string_view word);
std::string_view mnemonicName(Mnemonic mnemonic);
// True when the instruction has a form without operands (NOP, RET, ...).
bool hasFormWithoutOperands(Mnemonic mnemonic);
// True when a value can be the instruction's first operand (JP nn, CP n, BIT b,r, ...), false for LD, RET, INC,
// NOP and the like.
bool takesValueFirst(Mnemonic mnemonic);

enum class OperandKind : std::uint8_t {
    Reg8,      // Code: b c d e h l - a = 0..5, 7
    IndexHalf, // Prefix DD/FD, Code 4 (high) or 5 (low)
    RegI,
    RegR,
    RegF,  // only in "in f,(c)"
    Reg16, // Code: bc de hl sp = 0..3; ix, iy as hl with Prefix
    RegAF,
    RegAFAlt,
    IndBC,
    IndDE,
    IndHL,
    IndSP,
    IndC,
    IndIndex,  // (ix+d), (iy+d): Prefix, Value is d
    Memory,    // (nn)
    Immediate, // nn
    Condition, // Code: nz z nc c po pe p m = 0..7
};

struct Operand {
    OperandKind kind = OperandKind::Immediate;
    std::uint8_t code = 0;
    std::uint8_t prefix = 0; // 0, 0xDD or 0xFD
    // The condition that the same word names ("c" is both a register and a condition); -1 when none.
    std::int8_t condition = -1;
    std::int32_t value = 0;
    // The value waits for a symbol of a later pass, so its range is not checked yet.
    bool unresolved = false;
};

struct Encoding {
    std::array<std::uint8_t, 4> bytes{};
    std::uint8_t size = 0;
    // Set when the operands have no encoding (Size 0) or a value does not fit (Size as if it fitted).
    std::string error;
};

// Encodes one instruction placed at address (which relative jumps need).
Encoding encodeInstruction(Mnemonic mnemonic, const Operand* operands, int count, std::int32_t address);

} // namespace kavro::assembler
