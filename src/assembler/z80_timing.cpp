// Instruction timings by opcode: the unprefixed table, then the CB, ED, DD/FD and DDCB/FDCB groups.
#include "z80_timing.h"

#include <algorithm>

namespace kavro::assembler {

namespace {

// Measures Z80 machine code by decoding its opcode bytes into lengths and T-state counts.
// instructionTiming chooses a group by the first byte, and by the second after a DD or FD prefix;
// each group splits the opcode into x/y/z/p/q fields and builds its result with make(). Any
// function returns nothing when the bytes end before the instruction does. codeTiming walks a
// block one instruction at a time and sums the taken and not-taken times, their least and most,
// and a contention bound from worstContention, which charges kMaxContention for each fetch or
// absolute data access in 0x4000..0x7FFF.
constexpr int kMaxContention = 6;

// Masks to 16 bits, so an address that runs past 0xFFFF wraps: 0x14000 counts as contended.
bool contended(int address) { return (address & 0xFFFF) >= 0x4000 && (address & 0xFFFF) < 0x8000; }

// Little-endian; the caller must have checked that bytes at and at + 1 exist.
std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// A notTaken below 0 means unconditional, so both times are equal. Every byte counts as a fetch:
// make(3, 10) gives length 3, fetches 3, 10/10 T.
InstructionTiming make(int length, int t, int notTaken = -1)
{
    InstructionTiming timing;
    timing.length = length;
    timing.tStates = t;
    timing.tStatesNotTaken = notTaken < 0 ? t : notTaken;
    timing.fetches = length;
    return timing;
}

// The instructions without a prefix; with an index prefix, HL becomes IX or IY and (HL) becomes
// (IX+d), which changes lengths and times as the index variants do. prefix is 0, 0xDD or 0xFD.
std::optional<InstructionTiming> mainTiming(std::span<const std::uint8_t> bytes, int prefix)
{
    const std::size_t at = prefix != 0 ? 1 : 0;
    if (bytes.size() <= at)
        return std::nullopt;
    const int op = bytes[at];
    // x is bits 7-6, y is bits 5-3, and z is bits 2-0, with p = y >> 1 and q = y & 1. For 0x3A: x
    // 0, y 7, z 2, p 3, q 1, which gives LD A,(nn) at 13 T.
    const int x = op >> 6;
    const int y = (op >> 3) & 7;
    const int z = op & 7;
    const int p = y >> 1;
    const int q = y & 1;
    const bool indexed = prefix != 0;
    // Extra length and time of the prefix on an instruction that does not use HL: the prefix is fetched
    // and run as a four T-state step of its own.
    const int pre = indexed ? 1 : 0;
    const int preT = indexed ? 4 : 0;
    // Operand bytes after the opcode.
    const auto need = [&](std::size_t operands) { return bytes.size() >= at + 1 + operands; };
    const auto plain = [&](int t) { return make(pre + 1, preT + t); };
    const auto withOperands = [&](std::size_t operands, int t, int notTaken = -1) -> std::optional<InstructionTiming> {
        if (!need(operands))
            return std::nullopt;
        return make(pre + 1 + static_cast<int>(operands), preT + t, notTaken < 0 ? -1 : preT + notTaken);
    };
    // (HL) operand: (IX+d) with an index prefix, one displacement byte more and 8 T-states more (12 for
    // LD (IX+d),n, whose displacement and data fetches overlap).
    const auto memoryHl = [&](int t, int indexedT) -> std::optional<InstructionTiming> {
        if (!indexed)
            return make(1, t);
        if (!need(1))
            return std::nullopt;
        return make(3, indexedT);
    };
    switch (x) {
    case 0:
        switch (z) {
        case 0:
            // y 0 and 1 have no operand; y 3 is the unconditional relative jump, and y 4..7 are
            // the conditional ones at 12 T taken or 7 T not.
            if (y == 0 || y == 1)
                return plain(4);
            if (y == 2)
                return withOperands(1, 13, 8); // DJNZ: B not yet zero / zero
            if (y == 3)
                return withOperands(1, 12);
            return withOperands(1, 12, 7);
        case 1:
            if (q == 0)
                return withOperands(2, 10); // LD rp,nn
            return plain(11);               // ADD HL,rp
        // p 0 and 1 go through bc or de at 7 T. p 2 moves a pair through (nn) in two accesses at
        // 16 T, and p 3 moves a through (nn) in one access at 13 T. absoluteAddress lets
        // worstContention count that data access.
        case 2: {
            if (p < 2)
                return plain(7);
            std::optional<InstructionTiming> timing = withOperands(2, p == 2 ? 16 : 13);
            if (timing) {
                timing->absoluteAddress = wordAt(bytes, at + 1);
                timing->absoluteAccesses = p == 2 ? 2 : 1;
            }
            return timing;
        }
        case 3: return plain(6);
        case 4:
        case 5:
            if (y == 6)
                return memoryHl(11, 23);
            return plain(4);
        case 6:
            // LD (HL),n has a data byte after the displacement, so the indexed form is 4 bytes at
            // 19 T instead of going through memoryHl.
            if (y == 6) {
                if (!indexed)
                    return need(1) ? std::optional(make(2, 10)) : std::nullopt;
                return need(2) ? std::optional(make(4, 19)) : std::nullopt;
            }
            return withOperands(1, 7);
        default: return plain(4);
        }
    case 1:
        // HALT is tested first because both its y and z are 6, which would otherwise read as a
        // (hl) load.
        if (op == 0x76)
            return plain(4); // HALT
        if (y == 6 || z == 6)
            return memoryHl(7, 19);
        return plain(4);
    case 2:
        if (z == 6)
            return memoryHl(7, 19);
        return plain(4);
    default:
        switch (z) {
        case 0: return make(pre + 1, preT + 11, preT + 5); // RET cc
        case 1:
            if (q == 0)
                return plain(10); // POP
            if (p == 0)
                return plain(10); // RET
            if (p == 1)
                return plain(4); // EXX
            if (p == 2)
                return plain(4); // JP (HL)
            return plain(6);     // LD SP,HL
        case 2: return withOperands(2, 10);
        // y 0 is JP nn; y 2 and 3 are OUT (n),A and IN A,(n) at 11 T; y 4 is EX (SP),HL at 19 T.
        case 3:
            if (y == 0)
                return withOperands(2, 10);
            if (y == 2 || y == 3)
                return withOperands(1, 11);
            if (y == 4)
                return plain(19);
            return plain(4);
        // CALL cc,nn takes 17 T taken and 10 T not.
        case 4: return withOperands(2, 17, 10);
        case 5:
            if (q == 0)
                return plain(11); // PUSH
            return withOperands(2, 17);
        case 6: return withOperands(1, 7);
        default: return plain(11);
        }
    }
}

// Register forms take 8 T; on (hl), BIT takes 12 T and the others take 15 T.
std::optional<InstructionTiming> cbTiming(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const int op = bytes[1];
    const int x = op >> 6;
    const int z = op & 7;
    if (z != 6)
        return make(2, 8);
    return make(2, x == 1 ? 12 : 15);
}

// The opcode is the fourth byte, after DD/FD, CB and the displacement; BIT takes 20 T, the rest 23
// T, whatever the register field.
std::optional<InstructionTiming> indexCbTiming(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const int x = bytes[3] >> 6;
    return make(4, x == 1 ? 20 : 23);
}

std::optional<InstructionTiming> edTiming(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const int op = bytes[1];
    const int x = op >> 6;
    const int y = (op >> 3) & 7;
    const int z = op & 7;
    if (x == 1) {
        switch (z) {
        case 0:
        case 1: return make(2, 12);
        case 2: return make(2, 15);
        // LD (nn),rp and LD rp,(nn) make two data accesses at nn.
        case 3: {
            if (bytes.size() < 4)
                return std::nullopt;
            InstructionTiming timing = make(4, 20);
            timing.absoluteAddress = wordAt(bytes, 2);
            timing.absoluteAccesses = 2;
            return timing;
        }
        case 4: return make(2, 8);
        case 5: return make(2, 14);
        case 6: return make(2, 8);
        default: return make(2, y < 4 ? 9 : y < 6 ? 18 : 8);
        }
    }
    // The block group: y 4 and 5 run once at 16 T; y 6 and 7 repeat at 21 T per step, or 16 T on
    // the last step.
    if (x == 2 && z <= 3 && y >= 4)
        return y >= 6 ? make(2, 21, 16) : make(2, 16);
    return make(2, 8); // no instruction: two fetches
}

} // namespace

std::optional<InstructionTiming> instructionTiming(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    const int first = bytes[0];
    if (first == 0xCB)
        return cbTiming(bytes);
    if (first == 0xED)
        return edTiming(bytes);
    if (first != 0xDD && first != 0xFD)
        return mainTiming(bytes, 0);
    if (bytes.size() < 2)
        return std::nullopt;
    const int second = bytes[1];
    if (second == 0xCB)
        return indexCbTiming(bytes);
    // A prefix followed by another prefix or by ED is counted as a 4 T step of its own, and the
    // rest is measured by recursion: DD DD 21 nn nn gives 14 + 4 = 18 T over 5 bytes.
    if (second == 0xDD || second == 0xFD || second == 0xED) {
        // The prefix is dropped: a four T-state step, then the instruction that follows.
        std::optional<InstructionTiming> rest = instructionTiming(bytes.subspan(1));
        if (!rest)
            return std::nullopt;
        InstructionTiming timing = *rest;
        timing.length += 1;
        timing.fetches += 1;
        timing.tStates += 4;
        timing.tStatesNotTaken += 4;
        return timing;
    }
    return mainTiming(bytes, first);
}

// A 3-byte instruction at 0x7FFF fetches from 0x7FFF, 0x8000 and 0x8001; only the first is
// contended, so the bound is 6.
int worstContention(const InstructionTiming& timing, std::uint16_t address)
{
    int accesses = 0;
    for (int i = 0; i < timing.fetches; ++i)
        accesses += contended(address + i) ? 1 : 0;
    for (int i = 0; i < timing.absoluteAccesses; ++i)
        accesses += contended(timing.absoluteAddress + i) ? 1 : 0;
    return accesses * kMaxContention;
}

std::optional<CodeTiming> codeTiming(std::span<const std::uint8_t> bytes, std::uint16_t address)
{
    CodeTiming sum;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::optional<InstructionTiming> timing = instructionTiming(bytes.subspan(at));
        // The whole block must decode; a block that ends inside an instruction gives nothing.
        if (!timing || static_cast<std::size_t>(timing->length) > bytes.size() - at)
            return std::nullopt;
        ++sum.instructions;
        sum.conditionals += timing->conditional() ? 1 : 0;
        sum.taken += timing->tStates;
        sum.notTaken += timing->tStatesNotTaken;
        sum.least += std::min(timing->tStates, timing->tStatesNotTaken);
        sum.most += std::max(timing->tStates, timing->tStatesNotTaken);
        // address + at is truncated to 16 bits, so a block that crosses 0xFFFF continues from 0.
        sum.contention += worstContention(*timing, static_cast<std::uint16_t>(address + at));
        at += static_cast<std::size_t>(timing->length);
    }
    return sum;
}

} // namespace kavro::assembler
