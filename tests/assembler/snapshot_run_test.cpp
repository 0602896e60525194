// Snapshots run in a Z80 emulator: a 48K program with HALT and interrupts, and a 128K program that pages memory.
#include <gtest/gtest.h>

#include "memory_files.h"
#include "spectrum_machine.h"

namespace kavro::assembler::test {
namespace {

// The loop counts interrupts. Each HALT waits for the next one, and HL is stored into data after
// every wake-up. After ten of them, L reaches 10 and the program falls through: it writes #AA to
// #4000 and copies HL into DE through a PUSH and a POP.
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
    // The checks below read main.sna from the written files, so the test stops here if the build
    // reported anything.
    ASSERT_EQ(build.text(), "");
    Spectrum machine;
    machine.loadSnapshot(build.written.at("main.sna"));
    // Border 7 is the state before the program runs. After its OUT (#FE) with A=2, the expected
    // border is 2.
    EXPECT_EQ(machine.border(), 7);
    // The word at #5C78 is read now and again after 20 frames. The difference counts how often the
    // interrupt routine ran: at least 19 of the 20 frames.
    const int framesBefore = machine.peekWord(0x5C78);
    machine.runFrames(20);
    // #8000 holds data, the first word assembled after ORG #8000, so it carries the final HL.
    EXPECT_EQ(machine.peekWord(0x8000), 10) << "ten HALTs woken by ten interrupts";
    EXPECT_EQ(machine.peek(0x4000), 0xAA);
    EXPECT_EQ(machine.border(), 2);
    EXPECT_EQ(machine.registerValue(regDE), 10);
    EXPECT_EQ(machine.registerValue(regIM), 1);
    EXPECT_EQ(machine.registerValue(regIFF1), 1);
    EXPECT_EQ(machine.registerValue(regSP), 0x0000) << "the stack is back where the start left it";
    EXPECT_GE(machine.peekWord(0x5C78) - framesBefore, 19) << "the interrupt routine ran every frame";
    EXPECT_TRUE(machine.halted());
}

// The program sends #11 and then #13 to port #7FFD. After each OUT it reads #C000 into #9000 and
// #9001. The expected #11 and #33 show that these values put page 1 and then page 3 at #C000.
TEST(SnapshotRun, PagingOn128K)
{
    // SLOT 3 with PAGE 1 and PAGE 3 assembles #11 and #33 at #C000 of those two pages.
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
    Spectrum machine;
    machine.loadSnapshot(build.written.at("paging.sna"));
    // 0x10 is the paging at load, before the first OUT. Afterwards 0x13, the last value sent, is
    // expected.
    EXPECT_EQ(machine.paging(), 0x10);
    machine.runFrames(3);
    EXPECT_EQ(machine.peek(0x9000), 0x11) << "page 1 seen at #C000";
    EXPECT_EQ(machine.peek(0x9001), 0x33) << "page 3 seen at #C000";
    EXPECT_EQ(machine.paging(), 0x13);
    // #C001 is written while page 3 is mapped, so the byte lands in that page.
    EXPECT_EQ(machine.peek(0xC001), 0xC3) << "written into page 3";
    EXPECT_EQ(machine.registerValue(regIFF1), 1);
    EXPECT_TRUE(machine.halted());
}

} // namespace
} // namespace kavro::assembler::test
