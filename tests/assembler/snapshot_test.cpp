// Snapshot and binary outputs: header fields of 48K and 128K snapshots, the stack, SAVEBIN, the default snapshot.
#include <gtest/gtest.h>

#include "memory_files.h"

namespace kavro::assembler::test {
namespace {

// Returns -1 past the end of the file, so a short or missing output fails the comparison with a
// wrong value instead of reading outside the vector.
int byte(const std::vector<std::uint8_t>& bytes, std::size_t at) { return at < bytes.size() ? bytes[at] : -1; }
int word(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // Little-endian, low byte first: the bytes #FE, #FF at offset 23 give #FFFE.
    return byte(bytes, at) | (byte(bytes, at + 1) << 8);
}
// The byte at a CPU address of the 48K image (#4000-#FFFF after the header).
int at(const std::vector<std::uint8_t>& bytes, int address) { return byte(bytes, 27 + address - 0x4000); }

// Each output is checked field by field against fixed values, so a change to the start state or
// the header layout names the field it breaks.
TEST(Snapshot, HeaderFields)
{
    const Build small48 =
        assemble("  device zxspectrum48\n  org #8000\nstart jr start\n  savesna \"a.sna\",start\n", {}, false);
    // PAGE 4 selects the page at #C000 before SAVESNA, so the 128K paging byte must carry 4 in its
    // low three bits. That is #14, which is #10 | 4.
    const Build small128 = assemble("  device zxspectrum128\n  org #8000\nstart jr start\n  page 4\n"
                                    "  savesna \"b.sna\",start\n",
                                    {}, false);
    // No DEVICE and no SAVESNA: the build still writes main.sna and takes its entry from END. NOP
    // at #9000 is one byte, so start is #9001.
    const Build plain = assemble("  org #9000\n  nop\nstart jr start\n  end start\n", {}, false);
    // at() throws when the file was not written, so a missing output stops the test rather than
    // comparing against an empty vector.
    const std::vector<std::uint8_t>& a = small48.written.at("a.sna");
    const std::vector<std::uint8_t>& b = small128.written.at("b.sna");
    const std::vector<std::uint8_t>& m = plain.written.at("main.sna");
    // The field name travels with each pair so the loop's failure message says which header byte
    // or memory cell differs.
    const struct {
        const char* field;
        int actual;
        int expected;
    } fields[] = {
        {"48K size", static_cast<int>(a.size()), 27 + 49152},
        {"48K I", byte(a, 0), 0x3F},
        {"48K HL'", word(a, 1), 0x2758},
        {"48K IY", word(a, 15), 0x5C3A},
        {"48K IFF2", byte(a, 19), 0x04},
        {"48K AF", word(a, 21), 0},
        {"48K SP", word(a, 23), 0xFFFE},
        {"48K IM", byte(a, 25), 1},
        {"48K border", byte(a, 26), 7},
        {"48K entry on the stack", at(a, 0xFFFE) | (at(a, 0xFFFF) << 8), 0x8000},
        {"48K program", at(a, 0x8000), 0x18},
        {"128K size", static_cast<int>(b.size()), 27 + 49152 + 4 + 5 * 16384},
        {"128K IFF2", byte(b, 19), 0x04},
        {"128K IM", byte(b, 25), 1},
        {"128K border", byte(b, 26), 7},
        {"128K SP", word(b, 23), 0x0000},
        {"128K PC", word(b, 27 + 49152), 0x8000},
        {"128K paging byte", byte(b, 27 + 49152 + 2), 0x14},
        {"128K TR-DOS", byte(b, 27 + 49152 + 3), 0},
        {"128K BANKM, as the paging byte", at(b, 0x5B5C), 0x14},
        {"128K CHANS", at(b, 0x5C4F) | (at(b, 0x5C50) << 8), 0x5CB6},
        {"48K CHANS", at(a, 0x5C4F) | (at(a, 0x5C50) << 8), 0x5CB6},
        {"48K channel S output, PRINT-OUT", at(a, 0x5CBB) | (at(a, 0x5CBC) << 8), 0x09F4},
        {"48K attributes: ATTR_P, white paper and black ink", at(a, 0x5800), 56},
        {"48K last attribute", at(a, 0x5AFF), 56},
        {"48K printer buffer left empty", at(a, 0x5B5C), 0},
        {"plain source: entry is the END address", at(m, 0xFFFE) | (at(m, 0xFFFF) << 8), 0x9001},
        {"plain source: border", byte(m, 26), 7},
    };
    // EXPECT rather than ASSERT, so every wrong field is reported in one run.
    for (const auto& f : fields)
        EXPECT_EQ(f.actual, f.expected) << f.field;
    EXPECT_EQ(small48.result.summary, "kavroplus: 0 errors, 0 warnings; wrote a.sna");
    EXPECT_EQ(plain.result.summary, "kavroplus: 0 errors, 0 warnings; wrote main.sna");
}

// Bytes the program assembles into the screen, the system variables or the channel table replace
// the start state only at those addresses.
TEST(Snapshot, ProgramBytesWinOverTheStartState)
{
    // A screen attribute, ATTR_P and the first byte of the channel table, each written by the program.
    const Build build = assemble("  org #5800\n  db #47\n  org #5C8D\n  db #0F\n  org #5CB6\n  db 0\n"
                                 "  org #8000\nstart jr start\n  end start\n",
                                 {}, false);
    // Stops here on any diagnostic, since a failed build writes nothing and the at() below would
    // throw.
    ASSERT_EQ(build.text(), "");
    const std::vector<std::uint8_t>& s = build.written.at("main.sna");
    EXPECT_EQ(at(s, 0x5800), 0x47);
    // The program wrote only #5800, so its neighbour keeps the start state's 56.
    EXPECT_EQ(at(s, 0x5801), 56) << "the other cells keep the colours the ROM's CLS gave them";
    EXPECT_EQ(at(s, 0x5C8D), 0x0F);
    EXPECT_EQ(at(s, 0x5CB6), 0);
    // Only the byte at #5CB6 was overwritten; the one after it keeps its start-state value.
    EXPECT_EQ(at(s, 0x5CB7), 0x09) << "the rest of the channel table stays";
}

// The stack goes just below the lowest program byte at the top of memory, and the build fails when
// no room is left.
TEST(Snapshot, StackStaysClearOfTheProgram)
{
    // Bytes at the top of memory push the stack below them, with room under the pushed address.
    const Build top = assemble("  org #FF00\n  ds 256,1\n  org #8000\nstart jr start\n  end start\n", {}, false);
    const std::vector<std::uint8_t>& s = top.written.at("main.sna");
    // The program fills #FF00-#FFFF, so SP lands two bytes lower at #FEFE, where the entry address
    // is pushed.
    EXPECT_EQ(word(s, 23), 0xFEFE);
    EXPECT_EQ(at(s, 0xFEFE) | (at(s, 0xFEFF) << 8), 0x8000);
    // JR takes #5D00-#5D01 and DS runs to #FF37, leaving 200 free bytes above it. The build still
    // reports no room and writes nothing.
    const Build full = assemble("  org #5D00\nstart jr start\n  ds #FFFF - $ + 1 - 200\n", {}, false);
    EXPECT_EQ(full.text(), "main.asm: error: no room for the stack: the program fills memory above #5D00\n");
    EXPECT_TRUE(full.written.empty());
}

TEST(Snapshot, EntryDefaultsToTheFirstOrgAndRomBytesAreWarnedAbout)
{
    // No END and no SAVESNA: the entry is the first ORG, #7000, not the last one. The NOP at #3000
    // lies in ROM and only draws a warning.
    const Build build = assemble("  org #7000\n  nop\n  org #8000\n  nop\n  org #3000\n  nop\n", {}, false);
    EXPECT_EQ(build.text(), "main.asm: warning: bytes at #0000-#3FFF are in ROM and not in the snapshot\n");
    const std::vector<std::uint8_t>& s = build.written.at("main.sna");
    // Reads SP from the header, then the word stored at that address, which is where the 48K
    // format keeps the program counter.
    EXPECT_EQ(at(s, word(s, 23)) | (at(s, word(s, 23) + 1) << 8), 0x7000);
    EXPECT_EQ(build.result.summary, "kavroplus: 0 errors, 1 warning; wrote main.sna");
}

TEST(Snapshot, OutputsOnlyWithoutErrors)
{
    // LD A,999 does not fit a byte, and that single error suppresses both the SAVESNA and the
    // SAVEBIN output.
    const Build build = assemble("  device zxspectrum48\n  org #8000\n  nop\n  savesna \"a.sna\",#8000\n"
                                 "  savebin \"b.bin\",#8000,1\n  ld a,999\n",
                                 {}, false);
    EXPECT_TRUE(build.written.empty());
    EXPECT_EQ(build.result.summary, "kavroplus: 1 error, 0 warnings; nothing written");
    // A source with no bytes writes no default snapshot either.
    const Build empty = assemble("; nothing to assemble\n", {}, false);
    EXPECT_TRUE(empty.written.empty());
}

TEST(Snapshot, SaveBinAndPagesOf128K)
{
    // Page 1 and page 3 both get a byte at #C000 through slot 3. Each SAVEBIN reads whichever page
    // is in the slot at that moment, and PAGE 0 before SAVESNA leaves page 0 in the 48K part.
    const Build build = assemble("  device zxspectrum128\n"
                                 "  org #8000\n  db 1,2,3\n"
                                 "  slot 3\n  page 1\n  org #C000\n  db #11\n"
                                 "  page 3\n  org #C000\n  db #33\n"
                                 "  savebin \"p3.bin\",#C000,1\n"
                                 "  page 1\n  savebin \"p1.bin\",#C000,1\n"
                                 "  savebin \"code.bin\",#8000,3\n"
                                 "  page 0\n  savesna \"m.sna\",#8000\n",
                                 {}, false);
    EXPECT_EQ(build.text(), "");
    EXPECT_EQ(hexText(build.written.at("p3.bin")), "33");
    EXPECT_EQ(hexText(build.written.at("p1.bin")), "11");
    EXPECT_EQ(hexText(build.written.at("code.bin")), "01 02 03");
    const std::vector<std::uint8_t>& s = build.written.at("m.sna");
    // After the first 48K and the four extra bytes come pages 1, 3, 4, 6, 7.
    const std::size_t pages = 27 + 49152 + 4;
    // The first extra page is page 1, holding #11; the next, 16384 bytes on, is page 3, holding
    // #33.
    EXPECT_EQ(byte(s, pages), 0x11);
    EXPECT_EQ(byte(s, pages + 16384), 0x33);
    // The files are listed in the order of their directives.
    EXPECT_EQ(build.result.summary, "kavroplus: 0 errors, 0 warnings; wrote p3.bin, p1.bin, code.bin, m.sna");
}

// Each case pairs a source with its exact diagnostics, line number included, and the loop prints
// the source when they differ.
TEST(Snapshot, DeviceRules)
{
    const struct {
        const char* source;
        const char* diagnostics;
    } cases[] = {
        {"  device zxspectrum128\n  org #8000\n  nop\n  slot 2\n  page 0\n  savesna \"a.sna\",#8000\n",
         "main.asm(6): error: a 128K snapshot needs page 5 at #4000 and page 2 at #8000\n"},
        {"  org #8000\n  nop\n  device zxspectrum48\n",
         "main.asm(3): error: DEVICE must come before the first byte of the program\n"},
        {"  device zxspectrum48\n  slot 4\n", "main.asm(2): error: slot 4 does not exist (0..3)\n"},
        {"  device zxspectrum48\n  savebin \"a\",#FFFF,2\n", "main.asm(2): error: length 2 reaches past #FFFF\n"},
    };
    // The first case maps page 0 at #8000 through slot 2, which breaks the fixed 5/2 layout the
    // 128K snapshot requires.
    for (const auto& c : cases)
        EXPECT_EQ(assemble(c.source, {}, false).text(), c.diagnostics) << c.source;
}

} // namespace
} // namespace kavro::assembler::test
