// The timing table against the Z80 emulator library: every opcode, documented or not, with its
// condition holding and failing.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>
#include <z80ex/z80ex.h>

#include "assembler/z80_timing.h"

namespace kavro::assembler {

namespace {

// A flat 64K machine that counts the memory accesses of one instruction.
struct Machine {
    std::array<Z80EX_BYTE, 65536> memory{};
    std::set<int> fetched; // addresses read within the instruction's first eight bytes
    Z80EX_CONTEXT* cpu = nullptr;

    Machine()
    {
        cpu = z80ex_create(
            [](Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self) {
                auto* m = static_cast<Machine*>(self);
                if (address >= 0x8000 && address < 0x8008)
                    m->fetched.insert(address);
                return m->memory[address];
            },
            this,
            [](Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self) {
                static_cast<Machine*>(self)->memory[address] = value;
            },
            this, [](Z80EX_CONTEXT*, Z80EX_WORD, void*) -> Z80EX_BYTE { return 0xFF; }, nullptr,
            [](Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}, nullptr,
            [](Z80EX_CONTEXT*, void*) -> Z80EX_BYTE { return 0xFF; }, nullptr);
    }
    ~Machine() { z80ex_destroy(cpu); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Runs the instruction at #8000 with the flags and BC given; returns its T-states.
    int run(const std::vector<std::uint8_t>& bytes, int flags, int bc)
    {
        memory.fill(0xFF);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            memory[0x8000 + i] = bytes[i];
        z80ex_reset(cpu);
        z80ex_set_reg(cpu, regPC, 0x8000);
        z80ex_set_reg(cpu, regSP, 0xC000);
        z80ex_set_reg(cpu, regAF, static_cast<Z80EX_WORD>(0x0000 | flags));
        z80ex_set_reg(cpu, regBC, static_cast<Z80EX_WORD>(bc));
        z80ex_set_reg(cpu, regHL, 0xA000);
        z80ex_set_reg(cpu, regDE, 0xB000);
        z80ex_set_reg(cpu, regIX, 0xA100);
        z80ex_set_reg(cpu, regIY, 0xA200);
        fetched.clear();
        int t = 0;
        do
            t += z80ex_step(cpu);
        while (z80ex_last_op_type(cpu) != 0);
        return t;
    }
};

// Operand bytes after every opcode: a displacement, data and an address #9000 that no test depends on.
std::vector<std::uint8_t> withOperands(std::vector<std::uint8_t> opcode)
{
    for (const std::uint8_t b : {0x00, 0x90, 0x05, 0x00})
        opcode.push_back(b);
    return opcode;
}

} // namespace

TEST(Z80Timing, EveryOpcodeTakesTheTStatesOfTheEmulator)
{
    std::vector<std::vector<std::uint8_t>> instructions;
    for (int op = 0; op < 256; ++op) {
        if (op != 0xCB && op != 0xDD && op != 0xED && op != 0xFD)
            instructions.push_back({static_cast<std::uint8_t>(op)});
        instructions.push_back({0xCB, static_cast<std::uint8_t>(op)});
        instructions.push_back({0xED, static_cast<std::uint8_t>(op)});
        for (const std::uint8_t index : {0xDD, 0xFD}) {
            if (op != 0xCB)
                instructions.push_back({index, static_cast<std::uint8_t>(op)});
            instructions.push_back({index, 0xCB, 0x05, static_cast<std::uint8_t>(op)});
        }
    }
    Machine machine;
    int checked = 0;
    for (const std::vector<std::uint8_t>& opcode : instructions) {
        const std::vector<std::uint8_t> bytes = withOperands(opcode);
        const std::optional<InstructionTiming> timing = instructionTiming(bytes);
        std::string name;
        for (const std::uint8_t b : opcode)
            name += (name.empty() ? "" : " ") + std::to_string(b);
        ASSERT_TRUE(timing) << name;
        // The condition both ways: every flag clear and set; BC and B about to end (DJNZ, LDIR, INIR...)
        // and not.
        std::set<int> seen;
        for (const int flags : {0x00, 0xFF})
            for (const int bc : {0x0001, 0x0101, 0x0505})
                seen.insert(machine.run(bytes, flags, bc));
        const std::set<int> expected{timing->tStates, timing->tStatesNotTaken};
        EXPECT_EQ(seen, expected) << name;
        // The instruction's bytes are those fetched from its addresses.
        machine.run(bytes, 0x00, 0x0505);
        EXPECT_EQ(static_cast<int>(machine.fetched.size()), timing->length) << name;
        ++checked;
    }
    EXPECT_EQ(checked, 252 + 256 * 2 + 255 * 2 + 256 * 2);
}

TEST(Z80Timing, ContentionCountsFetchesAndNamedAddressesInTheLowerRam)
{
    // Worst cases of five instructions by hand: 6 T-states for each access in #4000-#7FFF.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::uint16_t address;
        int worst;
    } cases[] = {
        {{0x00}, 0x6000, 6},                    // NOP: one fetch
        {{0x3A, 0x00, 0x58}, 0x6000, 24},       // LD A,(#5800): three fetches, one read
        {{0x22, 0x00, 0x90}, 0x6000, 18},       // LD (#9000),HL: fetches only
        {{0xDD, 0x7E, 0x05}, 0x7FFE, 12},       // LD A,(IX+5) across #8000: two of three fetches
        {{0xED, 0x43, 0x00, 0x40}, 0x8000, 12}, // LD (#4000),BC from uncontended code: two writes
    };
    for (const auto& c : cases) {
        const std::optional<InstructionTiming> timing = instructionTiming(c.bytes);
        ASSERT_TRUE(timing);
        EXPECT_EQ(worstContention(*timing, c.address), c.worst);
    }
}

} // namespace kavro::assembler
