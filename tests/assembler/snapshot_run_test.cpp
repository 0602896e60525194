// Snapshots run in a Z80 emulator: a 48K program with HALT and interrupts, and a 128K program that pages memory.
#include <gtest/gtest.h>

#include <array>
#include <z80ex/z80ex.h>

#include "memory_files.h"

namespace kavroasm::test {
namespace {

constexpr int kFrameStates = 69888;

// A Spectrum reduced to what the snapshots need: RAM, the 128K paging port, the border, and a stand-in ROM
// whose interrupt routine at #0038 counts frames in FRAMES (#5C78) as the real one does.
class TSpectrum {
public:
    explicit TSpectrum(const std::vector<std::uint8_t>& snapshot)
    {
        static constexpr std::uint8_t kInterrupt[] = {0xE5, 0x2A, 0x78, 0x5C, 0x23, 0x22, 0x78, 0x5C, 0xE1, 0xFB, 0xC9};
        std::copy(std::begin(kInterrupt), std::end(kInterrupt), FRom.begin() + 0x38);
        F128 = snapshot.size() > 27 + 49152;
        FPaging = F128 ? snapshot[27 + 49152 + 2] : 0;
        const int banks[3] = {5, 2, F128 ? (FPaging & 7) : 0};
        for (int i = 0; i < 3; ++i)
            std::copy_n(snapshot.begin() + 27 + i * 16384, 16384, FRam[banks[i]].begin());
        if (F128) {
            std::size_t at = 27 + 49152 + 4;
            for (int bank = 0; bank < 8; ++bank) {
                if (bank == 5 || bank == 2 || bank == (FPaging & 7))
                    continue;
                std::copy_n(snapshot.begin() + static_cast<std::ptrdiff_t>(at), 16384, FRam[bank].begin());
                at += 16384;
            }
        }
        FCpu = z80ex_create(Read, this, Write, this, In, this, Out, this, Vector, this);
        auto word = [&](std::size_t at) { return static_cast<Z80EX_WORD>(snapshot[at] | (snapshot[at + 1] << 8)); };
        z80ex_set_reg(FCpu, regI, snapshot[0]);
        z80ex_set_reg(FCpu, regHL_, word(1));
        z80ex_set_reg(FCpu, regDE_, word(3));
        z80ex_set_reg(FCpu, regBC_, word(5));
        z80ex_set_reg(FCpu, regAF_, word(7));
        z80ex_set_reg(FCpu, regHL, word(9));
        z80ex_set_reg(FCpu, regDE, word(11));
        z80ex_set_reg(FCpu, regBC, word(13));
        z80ex_set_reg(FCpu, regIY, word(15));
        z80ex_set_reg(FCpu, regIX, word(17));
        const int iff = (snapshot[19] >> 2) & 1;
        z80ex_set_reg(FCpu, regIFF1, iff);
        z80ex_set_reg(FCpu, regIFF2, iff);
        z80ex_set_reg(FCpu, regR, snapshot[20]);
        z80ex_set_reg(FCpu, regAF, word(21));
        z80ex_set_reg(FCpu, regIM, snapshot[25]);
        FBorder = snapshot[26] & 7;
        Z80EX_WORD sp = word(23);
        if (F128) {
            z80ex_set_reg(FCpu, regPC, word(27 + 49152));
        } else {
            // As a loader does: the program counter comes off the stack.
            z80ex_set_reg(FCpu, regPC,
                          static_cast<Z80EX_WORD>(Peek(sp) | (Peek(static_cast<Z80EX_WORD>(sp + 1)) << 8)));
            sp = static_cast<Z80EX_WORD>(sp + 2);
        }
        z80ex_set_reg(FCpu, regSP, sp);
    }
    ~TSpectrum() { z80ex_destroy(FCpu); }
    TSpectrum(const TSpectrum&) = delete;
    TSpectrum& operator=(const TSpectrum&) = delete;

    void RunFrames(int frames)
    {
        for (int f = 0; f < frames; ++f) {
            int states = z80ex_int(FCpu);
            while (states < kFrameStates) {
                const int step = z80ex_step(FCpu);
                states += step > 0 ? step : 4;
            }
        }
    }

    std::uint8_t Peek(Z80EX_WORD address) const
    {
        if (address < 0x4000)
            return FRom[address];
        return FRam[Bank(address)][address & 0x3FFF];
    }
    int PeekWord(Z80EX_WORD address) const { return Peek(address) | (Peek(static_cast<Z80EX_WORD>(address + 1)) << 8); }
    int Register(Z80_REG_T reg) const { return z80ex_get_reg(FCpu, reg); }
    int Border() const { return FBorder; }
    int Paging() const { return FPaging; }
    bool Halted() const { return z80ex_doing_halt(FCpu) != 0; }

private:
    int Bank(Z80EX_WORD address) const
    {
        switch (address >> 14) {
        case 1: return 5;
        case 2: return 2;
        default: return F128 ? (FPaging & 7) : 0;
        }
    }
    static Z80EX_BYTE Read(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self)
    {
        return static_cast<TSpectrum*>(self)->Peek(address);
    }
    static void Write(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self)
    {
        auto* machine = static_cast<TSpectrum*>(self);
        if (address >= 0x4000)
            machine->FRam[machine->Bank(address)][address & 0x3FFF] = value;
    }
    static Z80EX_BYTE In(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
    static void Out(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* self)
    {
        auto* machine = static_cast<TSpectrum*>(self);
        if ((port & 1) == 0)
            machine->FBorder = value & 7;
        if (machine->F128 && (port & 0x8002) == 0 && (machine->FPaging & 0x20) == 0)
            machine->FPaging = value;
    }
    static Z80EX_BYTE Vector(Z80EX_CONTEXT*, void*) { return 0xFF; }

    Z80EX_CONTEXT* FCpu = nullptr;
    std::array<std::uint8_t, 16384> FRom{};
    std::array<std::array<std::uint8_t, 16384>, 8> FRam{};
    bool F128 = false;
    int FPaging = 0;
    int FBorder = 0;
};

TEST(SnapshotRun, HaltLoopWithInterruptsOn48K)
{
    // A plain source (no DEVICE): the default snapshot starts it at its END address.
    const TBuild build = Build("  org #8000\n"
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
    ASSERT_EQ(build.Text(), "");
    TSpectrum machine(build.Written.at("main.sna"));
    EXPECT_EQ(machine.Border(), 7);
    machine.RunFrames(20);
    EXPECT_EQ(machine.PeekWord(0x8000), 10) << "ten HALTs woken by ten interrupts";
    EXPECT_EQ(machine.Peek(0x4000), 0xAA);
    EXPECT_EQ(machine.Border(), 2);
    EXPECT_EQ(machine.Register(regDE), 10);
    EXPECT_EQ(machine.Register(regIM), 1);
    EXPECT_EQ(machine.Register(regIFF1), 1);
    EXPECT_EQ(machine.Register(regSP), 0x0000) << "the stack is back where the start left it";
    EXPECT_GE(machine.PeekWord(0x5C78), 19) << "the interrupt routine ran every frame";
    EXPECT_TRUE(machine.Halted());
}

TEST(SnapshotRun, PagingOn128K)
{
    const TBuild build = Build("  device zxspectrum128\n"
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
    ASSERT_EQ(build.Text(), "");
    TSpectrum machine(build.Written.at("paging.sna"));
    EXPECT_EQ(machine.Paging(), 0x10);
    machine.RunFrames(3);
    EXPECT_EQ(machine.Peek(0x9000), 0x11) << "page 1 seen at #C000";
    EXPECT_EQ(machine.Peek(0x9001), 0x33) << "page 3 seen at #C000";
    EXPECT_EQ(machine.Paging(), 0x13);
    EXPECT_EQ(machine.Peek(0xC001), 0xC3) << "written into page 3";
    EXPECT_EQ(machine.Register(regIFF1), 1);
    EXPECT_TRUE(machine.Halted());
}

} // namespace
} // namespace kavroasm::test
