// Programs on the free OpenSE BASIC ROM: the start-up RAM of snapshots against a run of the ROM, programs that
// print and draw through the ROM's routines, and a tape that the ROM loads.
#include <gtest/gtest.h>

#include <algorithm>

#include "assembler/tape_loader.h"
#include "memory_files.h"
#include "spectrum_machine.h"
#include "temp_folder.h"

namespace kavro::assembler::test {
namespace {

// The path of the kavroplus program, compiled in through the KAVROPLUS_PATH macro.
const std::string kProgram = KAVROPLUS_PATH;

// The snapshot that the kavroplus program writes for source, as a file would hold it; empty when it fails.
std::vector<std::uint8_t> buildWithKavroplus(const std::string& source, std::string& output)
{
    TempFolder folder;
    folder.write("prog.asm", source);
    // The program path is put in single quotes for the shell, and the program runs inside the
    // temporary folder, so prog.sna lands there.
    output = runIn(folder.path(), "'" + kProgram + "' prog.asm").output;
    const std::string bytes = folder.read("prog.sna");
    return {bytes.begin(), bytes.end()};
}

// The 8 pixel rows of the character cell at column, row of the screen, top row first.
std::vector<std::uint8_t> cell(const Spectrum& machine, int column, int row)
{
    std::vector<std::uint8_t> rows;
    for (int line = 0; line < 8; ++line) {
        const int address = 0x4000 + ((row & 0x18) << 8) + (line << 8) + ((row & 7) << 5) + column;
        rows.push_back(machine.peek(static_cast<std::uint16_t>(address)));
    }
    return rows;
}

// The glyph of character c in the ROM's font, which CHARS (#5C36) points 256 bytes below.
std::vector<std::uint8_t> glyph(const Spectrum& machine, char c)
{
    // 'H' (72) lies at CHARS + 576.
    const int at = machine.peekWord(0x5C36) + 8 * static_cast<unsigned char>(c);
    std::vector<std::uint8_t> rows;
    for (int line = 0; line < 8; ++line)
        rows.push_back(machine.peek(static_cast<std::uint16_t>(at + line)));
    return rows;
}

// Attribute bytes start at #5800, 32 to a character row.
int attribute(const Spectrum& machine, int column, int row)
{
    return machine.peek(static_cast<std::uint16_t>(0x5800 + row * 32 + column));
}

std::vector<std::uint8_t> snapshotRam(const std::vector<std::uint8_t>& snapshot)
{
    // Skips the 27-byte header of a 48K snapshot and takes the 49152 bytes of RAM from #4000, so
    // index a - #4000 is address a.
    return {snapshot.begin() + 27, snapshot.begin() + 27 + 49152};
}

TEST(OpenSeRun, SnapshotHoldsTheRamOfARunOfTheRom)
{
    std::vector<std::uint8_t> rom = readRom(kOpenSeRom);
    if (rom.empty())
        GTEST_SKIP() << "needs the OpenSE BASIC ROM (Debian package opense-basic)";
    Spectrum machine(std::move(rom));
    ASSERT_TRUE(startBasic(machine));
    // The RAM from #4000 after the ROM has started BASIC, the run the snapshot is compared with.
    const std::vector<std::uint8_t> run = machine.ram48();

    const Build build = assemble("  org #8000\nstart jr start\n  end start\n", {}, false);
    ASSERT_EQ(build.text(), "");
    const std::vector<std::uint8_t> snapshot = snapshotRam(build.written.at("main.sna"));
    // ERR_SP, the stack pointer word at #5C3D, which marks the top of the ROM stack excluded
    // below.
    const int errSp = machine.peekWord(0x5C3D);
    for (int a = 0x4000; a < 0x10000; ++a) {
        const bool program = a == 0x8000 || a == 0x8001;
        const bool printerBuffer = a >= 0x5B00 && a < 0x5C00; // OpenSE keeps its own data there
        const bool romStack = a >= errSp - 256 && a < errSp;  // the ROM's working stack, the program's now
        const bool udg = a >= 0xFF58;                         // copies of the ROM's font; the stack top
        if (program || printerBuffer || romStack || udg)
            continue;
        ASSERT_EQ(snapshot[a - 0x4000], run[a - 0x4000]) << "at #" << std::hex << a;
    }
}

// Channel 2 is opened through #1601, then each byte up to the 0 is printed with RST 16.
TEST(OpenSeRun, HelloPrintsThroughChannelTwoInBlackOnWhite)
{
    std::vector<std::uint8_t> rom = readRom(kOpenSeRom);
    if (rom.empty())
        GTEST_SKIP() << "needs the OpenSE BASIC ROM (Debian package opense-basic)";
    std::string output;
    const std::vector<std::uint8_t> snapshot = buildWithKavroplus("        org #8000\n"
                                                                  "start   ld a,2\n"
                                                                  "        call #1601\n"
                                                                  "        ld hl,text\n"
                                                                  "print   ld a,(hl)\n"
                                                                  "        or a\n"
                                                                  "        jr z,done\n"
                                                                  "        rst 16\n"
                                                                  "        inc hl\n"
                                                                  "        jr print\n"
                                                                  "done    jr done\n"
                                                                  "text    db \"HELLO\",0\n"
                                                                  "        end start\n",
                                                                  output);
    ASSERT_EQ(output, "kavroplus: 0 errors, 0 warnings; wrote prog.sna\n");
    Spectrum machine(std::move(rom));
    machine.loadSnapshot(snapshot);
    // Five frames give the program time to print before the screen is read.
    machine.runFrames(5);
    for (int column = 0; column < 5; ++column) {
        const char c = "HELLO"[column];
        EXPECT_EQ(cell(machine, column, 0), glyph(machine, c)) << c << " at column " << column;
        EXPECT_EQ(attribute(machine, column, 0), 56) << "black ink on white paper at column " << column;
    }
    EXPECT_EQ(cell(machine, 5, 0), std::vector<std::uint8_t>(8, 0)) << "nothing after the text";
    // A zero glyph would make blank cells match, so this keeps the cell check from passing on an
    // empty font.
    EXPECT_NE(glyph(machine, 'H'), std::vector<std::uint8_t>(8, 0));
}

TEST(OpenSeRun, PixelsWrittenStraightIntoTheScreenShow)
{
    std::vector<std::uint8_t> rom = readRom(kOpenSeRom);
    if (rom.empty())
        GTEST_SKIP() << "needs the OpenSE BASIC ROM (Debian package opense-basic)";
    // With the ROM's CLS first, and without it: the screen that the snapshot starts with is already clear.
    for (const char* cls : {"        call #0DAF\n", ""}) {
        const Build build = assemble(std::string("        org #8000\n") + cls +
                                         "        ld a,#FF\n"
                                         "        ld (#4000),a\n"
                                         "        ld (#50FF),a\n"
                                         "done    jr done\n"
                                         "        end #8000\n",
                                     {}, false);
        ASSERT_EQ(build.text(), "");
        Spectrum machine(rom);
        machine.loadSnapshot(build.written.at("main.sna"));
        machine.runFrames(5);
        // Both bytes set by the program must be unchanged after five frames.
        for (const int address : {0x4000, 0x50FF}) {
            EXPECT_EQ(machine.peek(static_cast<std::uint16_t>(address)), 0xFF) << cls;
        }
        // With ink equal to paper the set pixels would not show, so the first and last attribute
        // cells are checked.
        for (const int cellAddress : {0x5800, 0x5AFF}) {
            const int attr = machine.peek(static_cast<std::uint16_t>(cellAddress));
            EXPECT_NE(attr & 7, (attr >> 3) & 7) << "ink differs from paper at #" << std::hex << cellAddress << cls;
        }
    }
}

TEST(OpenSeRun, TapeLoadsWithItsLoaderAndRunsTheProgram)
{
    std::vector<std::uint8_t> rom = readRom(kOpenSeRom);
    if (rom.empty())
        GTEST_SKIP() << "needs the OpenSE BASIC ROM (Debian package opense-basic)";
    // The lowest address that SAVETAP accepts, and one high up.
    for (const int origin : {0x5E00, 0xC000}) {
        const Build build = assemble("        org " + std::to_string(origin) +
                                         "\n"
                                         "start   ld a,2\n"
                                         "        out (#FE),a\n"
                                         "        ld a,(value)\n"
                                         "        ld (#7000),a\n"
                                         "done    jr done\n"
                                         "        org start+#800\n"
                                         "value   db #A5\n"
                                         "        savetap \"prog.tap\",start\n",
                                     {}, false);
        ASSERT_EQ(build.text(), "");
        Spectrum machine(rom);
        // kStartFrames lets the ROM reach the BASIC prompt before keys are typed.
        machine.runFrames(kStartFrames);
        machine.insertTape(build.written.at("prog.tap"));
        // LOAD "" and Enter; OpenSE BASIC takes its words letter by letter.
        using namespace keys;
        // Each inner list is the keys held down together; Symbol Shift with P twice gives the two
        // quotes.
        machine.type({{letter('l')},
                      {letter('o')},
                      {letter('a')},
                      {letter('d')},
                      {kSymbolShift, letter('p')},
                      {kSymbolShift, letter('p')},
                      {kEnter}});
        machine.runFrames(50);
        EXPECT_EQ(machine.tapeBlocksLeft(), 0u) << "the loader and the code were both read, at " << origin;
        // RAMTOP is the word at #5CB2.
        EXPECT_EQ(machine.peekWord(0x5CB2), origin - 1) << "RAMTOP, set by the loader's CLEAR just below the code";
        EXPECT_EQ(machine.peek(0x7000), 0xA5) << "the program ran with the bytes after its gap, at " << origin;
        EXPECT_EQ(machine.border(), 2) << origin;
    }
}

// The snapshot that the default emulator loads tapes with is the machine with LOAD "" typed, and Enter pressed.
TEST(OpenSeRun, TapeLoaderSnapshotHoldsARunOfTheRomWithLoadTyped)
{
    std::vector<std::uint8_t> rom = readRom(kOpenSeRom);
    if (rom.empty())
        GTEST_SKIP() << "needs the OpenSE BASIC ROM (Debian package opense-basic)";
    Spectrum machine(std::move(rom));
    machine.runFrames(kStartFrames);
    using namespace keys;
    // The same keys as the tape test, without Enter; the snapshot stands for Enter pressed.
    machine.type({{letter('l')},
                  {letter('o')},
                  {letter('a')},
                  {letter('d')},
                  {kSymbolShift, letter('p')},
                  {kSymbolShift, letter('p')}});
    machine.runFrames(5);
    // settle must succeed before snapshot48 is taken, so the snapshot is not caught halfway.
    ASSERT_TRUE(machine.settle());
    const std::vector<std::uint8_t> run = machine.snapshot48();
    const std::vector<std::uint8_t> sna = tapeLoaderSnapshot();
    ASSERT_EQ(sna.size(), run.size());
    // The first 27 bytes of both are the snapshot header of registers, compared as a whole.
    EXPECT_TRUE(std::equal(sna.begin(), sna.begin() + 27, run.begin())) << "the registers";
    // Offsets in the snapshot of LAST_K (#5C08) and FLAGS (#5C3B): 27 + #1C08 = 7203 for LAST_K.
    constexpr std::size_t kLastK = 27 + 0x5C08 - 0x4000;
    constexpr std::size_t kFlags = 27 + 0x5C3B - 0x4000;
    EXPECT_EQ(sna[kLastK], 13) << "Enter waits in LAST_K";
    EXPECT_EQ(sna[kFlags], run[kFlags] | 0x20) << "and FLAGS says a new key waits";
    int differences = 0;
    // Counts differing bytes from #5B00 up, past the screen, leaving out the two that hold the
    // pending Enter.
    for (std::size_t at = 27 + 0x5B00 - 0x4000; at < sna.size(); ++at)
        differences += at != kLastK && at != kFlags && sna[at] != run[at] ? 1 : 0;
    EXPECT_EQ(differences, 0) << "the RAM above the screen";
}

TEST(OpenSeRun, TapeLoaderSnapshotLoadsTheTapeAndRunsIt)
{
    std::vector<std::uint8_t> rom = readRom(kOpenSeRom);
    if (rom.empty())
        GTEST_SKIP() << "needs the OpenSE BASIC ROM (Debian package opense-basic)";
    const Build build = assemble("        org #8000\n"
                                 "start   ld a,2\n"
                                 "        out (#FE),a\n"
                                 "        ld a,#A5\n"
                                 "        ld (#7000),a\n"
                                 "done    jr done\n"
                                 "        savetap \"prog.tap\",start\n",
                                 {}, false);
    ASSERT_EQ(build.text(), "");
    Spectrum machine(std::move(rom));
    // No keys are typed here: the snapshot already holds LOAD "" with Enter waiting.
    machine.loadSnapshot(tapeLoaderSnapshot());
    machine.insertTape(build.written.at("prog.tap"));
    machine.runFrames(50);
    EXPECT_EQ(machine.tapeBlocksLeft(), 0u) << "the loader and the code were both read";
    EXPECT_EQ(machine.peek(0x7000), 0xA5) << "the program ran";
    EXPECT_EQ(machine.border(), 2);
}

} // namespace
} // namespace kavro::assembler::test
