// Snapshots run in a Z80 emulator: a 48K program with HALT and interrupts, and a 128K program that pages memory.
#include <gtest/gtest.h>

#include <array>
#include <z80ex/z80ex.h>

#include "memory_files.h"

namespace kavro::assembler::test {
namespace {

constexpr int kFrameStates = 69888;

// A Spectrum reduced to what the snapshots need: RAM, the 128K paging port, the border, and a stand-in ROM
// whose interrupt routine at #0038 counts frames in FRAMES (#5C78) as the real one does.
class Spectrum {
public:
    explicit Spectrum(const std::vector<std::uint8_t>& snapshot)
    {
        static constexpr std::uint8_t kInterrupt[] = {0xE5, 0x2A, 0x78, 0x5C, 0x23, 0x22, 0x78, 0x5C, 0xE1, 0xFB, 0xC9};
        std::copy(std::begin(kInterrupt), std::end(kInterrupt), m_rom.begin() + 0x38);
        m_f128 = snapshot.size() > 27 + 49152;
        m_paging = m_f128 ? snapshot[27 + 49152 + 2] : 0;
        const int banks[3] = {5, 2, m_f128 ? (m_paging & 7) : 0};
        for (int i = 0; i < 3; ++i)
            std::copy_n(snapshot.begin() + 27 + i * 16384, 16384, m_ram[banks[i]].begin());
        if (m_f128) {
            std::size_t at = 27 + 49152 + 4;
            for (int bank = 0; bank < 8; ++bank) {
                if (bank == 5 || bank == 2 || bank == (m_paging & 7))
                    continue;
                std::copy_n(snapshot.begin() + static_cast<std::ptrdiff_t>(at), 16384, m_ram[bank].begin());
                at += 16384;
            }
        }
        m_cpu = z80ex_create(read, this, write, this, in, this, out, this, vector, this);
        auto word = [&](std::size_t at) { return static_cast<Z80EX_WORD>(snapshot[at] | (snapshot[at + 1] << 8)); };
        z80ex_set_reg(m_cpu, regI, snapshot[0]);
        z80ex_set_reg(m_cpu, regHL_, word(1));
        z80ex_set_reg(m_cpu, regDE_, word(3));
        z80ex_set_reg(m_cpu, regBC_, word(5));
        z80ex_set_reg(m_cpu, regAF_, word(7));
        z80ex_set_reg(m_cpu, regHL, word(9));
        z80ex_set_reg(m_cpu, regDE, word(11));
        z80ex_set_reg(m_cpu, regBC, word(13));
        z80ex_set_reg(m_cpu, regIY, word(15));
        z80ex_set_reg(m_cpu, regIX, word(17));
        const int iff = (snapshot[19] >> 2) & 1;
        z80ex_set_reg(m_cpu, regIFF1, iff);
        z80ex_set_reg(m_cpu, regIFF2, iff);
        z80ex_set_reg(m_cpu, regR, snapshot[20]);
        z80ex_set_reg(m_cpu, regAF, word(21));
        z80ex_set_reg(m_cpu, regIM, snapshot[25]);
        m_border = snapshot[26] & 7;
        Z80EX_WORD sp = word(23);
        if (m_f128) {
            z80ex_set_reg(m_cpu, regPC, word(27 + 49152));
        } else {
            // As a loader does: the program counter comes off the stack.
            z80ex_set_reg(m_cpu, regPC,
                          static_cast<Z80EX_WORD>(peek(sp) | (peek(static_cast<Z80EX_WORD>(sp + 1)) << 8)));
            sp = static_cast<Z80EX_WORD>(sp + 2);
        }
        z80ex_set_reg(m_cpu, regSP, sp);
    }
    ~Spectrum() { z80ex_destroy(m_cpu); }
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    void runFrames(int frames)
    {
        for (int f = 0; f < frames; ++f) {
            int states = z80ex_int(m_cpu);
            while (states < kFrameStates) {
                const int step = z80ex_step(m_cpu);
                states += step > 0 ? step : 4;
            }
        }
    }

    std::uint8_t peek(Z80EX_WORD address) const
    {
        if (address < 0x4000)
            return m_rom[address];
        return m_ram[bank(address)][address & 0x3FFF];
    }
    int peekWord(Z80EX_WORD address) const { return peek(address) | (peek(static_cast<Z80EX_WORD>(address + 1)) << 8); }
    int registerValue(Z80_REG_T reg) const { return z80ex_get_reg(m_cpu, reg); }
    int border() const { return m_border; }
    int paging() const { return m_paging; }
    bool halted() const { return z80ex_doing_halt(m_cpu) != 0; }

private:
    int bank(Z80EX_WORD address) const
    {
        switch (address >> 14) {
        case 1: return 5;
        case 2: return 2;
        default: return m_f128 ? (m_paging & 7) : 0;
        }
    }
    static Z80EX_BYTE read(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self)
    {
        return static_cast<Spectrum*>(self)->peek(address);
    }
    static void write(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self)
    {
        auto* machine = static_cast<Spectrum*>(self);
        if (address >= 0x4000)
            machine->m_ram[machine->bank(address)][address & 0x3FFF] = value;
    }
    static Z80EX_BYTE in(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
    static void out(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* self)
    {
        auto* machine = static_cast<Spectrum*>(self);
        if ((port & 1) == 0)
            machine->m_border = value & 7;
        if (machine->m_f128 && (port & 0x8002) == 0 && (machine->m_paging & 0x20) == 0)
            machine->m_paging = value;
    }
    static Z80EX_BYTE vector(Z80EX_CONTEXT*, void*) { return 0xFF; }

    Z80EX_CONTEXT* m_cpu = nullptr;
    std::array<std::uint8_t, 16384> m_rom{};
    std::array<std::array<std::uint8_t, 16384>, 8> m_ram{};
    bool m_f128 = false;
    int m_paging = 0;
    int m_border = 0;
};

TEST(SnapshotRun, HaltLoopWithInterruptsOn48K)
{
    // A plain source (no DEVICE): the default snapshot starts it at its END address.
    const Build build = assemble("  org #8000\n"
                                 "data    dw 0\n"
                                 "start   ld a,2\n"
                                 "        out (#FE),a\n"
                                 "        ld hl,0\n"
                                 "loop    halt\n"
                                 "        inc hl\n"
                                 "        ld (data),hl\n"
                                 "        ld a,l\n"
                                 "        cp 10\n"
                                 "        jr nz,loop\n"
                                 "        ld a,#AA\n"
                                 "        ld (#4000),a\n"
                                 "        push hl\n"
                                 "        pop de\n"
                                 "done    halt\n"
                                 "        jr done\n"
                                 "        end start\n",
                                 {}, false);
    ASSERT_EQ(build.text(), "");
    Spectrum machine(build.written.at("main.sna"));
    EXPECT_EQ(machine.border(), 7);
    machine.runFrames(20);
    EXPECT_EQ(machine.peekWord(0x8000), 10) << "ten HALTs woken by ten interrupts";
    EXPECT_EQ(machine.peek(0x4000), 0xAA);
    EXPECT_EQ(machine.border(), 2);
    EXPECT_EQ(machine.registerValue(regDE), 10);
    EXPECT_EQ(machine.registerValue(regIM), 1);
    EXPECT_EQ(machine.registerValue(regIFF1), 1);
    EXPECT_EQ(machine.registerValue(regSP), 0x0000) << "the stack is back where the start left it";
    EXPECT_GE(machine.peekWord(0x5C78), 19) << "the interrupt routine ran every frame";
    EXPECT_TRUE(machine.halted());
}

TEST(SnapshotRun, PagingOn128K)
{
    const Build build = assemble("  device zxspectrum128\n"
                                 "  org #8000\n"
                                 "start   ld bc,#7FFD\n"
                                 "        ld a,#11\n"
                                 "        out (c),a\n"
                                 "        ld a,(#C000)\n"
                                 "        ld (seen),a\n"
                                 "        ld a,#13\n"
                                 "        out (c),a\n"
                                 "        ld a,(#C000)\n"
                                 "        ld (seen+1),a\n"
                                 "        ld a,#C3\n"
                                 "        ld (#C001),a\n"
                                 "done    halt\n"
                                 "        jr done\n"
                                 "seen    equ #9000\n"
                                 "  slot 3\n"
                                 "  page 1\n"
                                 "  org #C000\n"
                                 "  db #11\n"
                                 "  page 3\n"
                                 "  org #C000\n"
                                 "  db #33\n"
                                 "  page 0\n"
                                 "  savesna \"paging.sna\",start\n",
                                 {}, false);
    ASSERT_EQ(build.text(), "");
    Spectrum machine(build.written.at("paging.sna"));
    EXPECT_EQ(machine.paging(), 0x10);
    machine.runFrames(3);
    EXPECT_EQ(machine.peek(0x9000), 0x11) << "page 1 seen at #C000";
    EXPECT_EQ(machine.peek(0x9001), 0x33) << "page 3 seen at #C000";
    EXPECT_EQ(machine.paging(), 0x13);
    EXPECT_EQ(machine.peek(0xC001), 0xC3) << "written into page 3";
    EXPECT_EQ(machine.registerValue(regIFF1), 1);
    EXPECT_TRUE(machine.halted());
}

} // namespace
} // namespace kavro::assembler::test
