// Snapshot and binary outputs: header fields of 48K and 128K snapshots, the stack, SAVEBIN, the default snapshot.
#include <gtest/gtest.h>

#include "memory_files.h"

namespace kavroasm::test {
namespace {

int Byte(const std::vector<std::uint8_t>& bytes, std::size_t at) { return at < bytes.size() ? bytes[at] : -1; }
int Word(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return Byte(bytes, at) | (Byte(bytes, at + 1) << 8);
}
// The byte at a CPU address of the 48K image (#4000-#FFFF after the header).
int At(const std::vector<std::uint8_t>& bytes, int address) { return Byte(bytes, 27 + address - 0x4000); }

TEST(Snapshot, HeaderFields)
{
    const TBuild small48 =
        Build("  device zxspectrum48\n  org #8000\nstart jr start\n  savesna \"a.sna\",start\n", {}, false);
    const TBuild small128 = Build("  device zxspectrum128\n  org #8000\nstart jr start\n  page 4\n"
                                  "  savesna \"b.sna\",start\n",
                                  {}, false);
    const TBuild plain = Build("  org #9000\n  nop\nstart jr start\n  end start\n", {}, false);
    const std::vector<std::uint8_t>& a = small48.Written.at("a.sna");
    const std::vector<std::uint8_t>& b = small128.Written.at("b.sna");
    const std::vector<std::uint8_t>& m = plain.Written.at("main.sna");
    const struct {
        const char* Field;
        int Actual;
        int Expected;
    } fields[] = {
        {"48K size", static_cast<int>(a.size()), 27 + 49152},
        {"48K I", Byte(a, 0), 0x3F},
        {"48K HL'", Word(a, 1), 0x2758},
        {"48K IY", Word(a, 15), 0x5C3A},
        {"48K IFF2", Byte(a, 19), 0x04},
        {"48K AF", Word(a, 21), 0},
        {"48K SP", Word(a, 23), 0xFFFE},
        {"48K IM", Byte(a, 25), 1},
        {"48K border", Byte(a, 26), 7},
        {"48K entry on the stack", At(a, 0xFFFE) | (At(a, 0xFFFF) << 8), 0x8000},
        {"48K program", At(a, 0x8000), 0x18},
        {"128K size", static_cast<int>(b.size()), 27 + 49152 + 4 + 5 * 16384},
        {"128K IFF2", Byte(b, 19), 0x04},
        {"128K IM", Byte(b, 25), 1},
        {"128K border", Byte(b, 26), 7},
        {"128K SP", Word(b, 23), 0x0000},
        {"128K PC", Word(b, 27 + 49152), 0x8000},
        {"128K paging byte", Byte(b, 27 + 49152 + 2), 0x14},
        {"128K TR-DOS", Byte(b, 27 + 49152 + 3), 0},
        {"plain source: entry is the END address", At(m, 0xFFFE) | (At(m, 0xFFFF) << 8), 0x9001},
        {"plain source: border", Byte(m, 26), 7},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.Actual, f.Expected) << f.Field;
    EXPECT_EQ(small48.Result.Summary, "kavroplus: 0 errors, 0 warnings; wrote a.sna");
    EXPECT_EQ(plain.Result.Summary, "kavroplus: 0 errors, 0 warnings; wrote main.sna");
}

TEST(Snapshot, StackStaysClearOfTheProgram)
{
    // Bytes at the top of memory push the stack below them, with room under the pushed address.
    const TBuild top = Build("  org #FF00\n  ds 256,1\n  org #8000\nstart jr start\n  end start\n", {}, false);
    const std::vector<std::uint8_t>& s = top.Written.at("main.sna");
    EXPECT_EQ(Word(s, 23), 0xFEFE);
    EXPECT_EQ(At(s, 0xFEFE) | (At(s, 0xFEFF) << 8), 0x8000);
    const TBuild full = Build("  org #5D00\nstart jr start\n  ds #FFFF - $ + 1 - 200\n", {}, false);
    EXPECT_EQ(full.Text(), "main.asm: error: no room for the stack: the program fills memory above #5D00\n");
    EXPECT_TRUE(full.Written.empty());
}

TEST(Snapshot, EntryDefaultsToTheFirstOrgAndRomBytesAreWarnedAbout)
{
    const TBuild build = Build("  org #7000\n  nop\n  org #8000\n  nop\n  org #3000\n  nop\n", {}, false);
    EXPECT_EQ(build.Text(), "main.asm: warning: bytes at #0000-#3FFF are in ROM and not in the snapshot\n");
    const std::vector<std::uint8_t>& s = build.Written.at("main.sna");
    EXPECT_EQ(At(s, Word(s, 23)) | (At(s, Word(s, 23) + 1) << 8), 0x7000);
    EXPECT_EQ(build.Result.Summary, "kavroplus: 0 errors, 1 warning; wrote main.sna");
}

TEST(Snapshot, OutputsOnlyWithoutErrors)
{
    const TBuild build = Build("  device zxspectrum48\n  org #8000\n  nop\n  savesna \"a.sna\",#8000\n"
                               "  savebin \"b.bin\",#8000,1\n  ld a,999\n",
                               {}, false);
    EXPECT_TRUE(build.Written.empty());
    EXPECT_EQ(build.Result.Summary, "kavroplus: 1 error, 0 warnings; nothing written");
    const TBuild empty = Build("; nothing to assemble\n", {}, false);
    EXPECT_TRUE(empty.Written.empty());
}

TEST(Snapshot, SaveBinAndPagesOf128K)
{
    const TBuild build = Build("  device zxspectrum128\n"
                               "  org #8000\n  db 1,2,3\n"
                               "  slot 3\n  page 1\n  org #C000\n  db #11\n"
                               "  page 3\n  org #C000\n  db #33\n"
                               "  savebin \"p3.bin\",#C000,1\n"
                               "  page 1\n  savebin \"p1.bin\",#C000,1\n"
                               "  savebin \"code.bin\",#8000,3\n"
                               "  page 0\n  savesna \"m.sna\",#8000\n",
                               {}, false);
    EXPECT_EQ(build.Text(), "");
    EXPECT_EQ(HexText(build.Written.at("p3.bin")), "33");
    EXPECT_EQ(HexText(build.Written.at("p1.bin")), "11");
    EXPECT_EQ(HexText(build.Written.at("code.bin")), "01 02 03");
    const std::vector<std::uint8_t>& s = build.Written.at("m.sna");
    // After the first 48K and the four extra bytes come pages 1, 3, 4, 6, 7.
    const std::size_t pages = 27 + 49152 + 4;
    EXPECT_EQ(Byte(s, pages), 0x11);
    EXPECT_EQ(Byte(s, pages + 16384), 0x33);
    EXPECT_EQ(build.Result.Summary, "kavroplus: 0 errors, 0 warnings; wrote p3.bin, p1.bin, code.bin, m.sna");
}

TEST(Snapshot, DeviceRules)
{
    const struct {
        const char* Source;
        const char* Diagnostics;
    } cases[] = {
        {"  device zxspectrum128\n  org #8000\n  nop\n  slot 2\n  page 0\n  savesna \"a.sna\",#8000\n",
         "main.asm(6): error: a 128K snapshot needs page 5 at #4000 and page 2 at #8000\n"},
        {"  org #8000\n  nop\n  device zxspectrum48\n",
         "main.asm(3): error: DEVICE must come before the first byte of the program\n"},
        {"  device zxspectrum48\n  slot 4\n", "main.asm(2): error: slot 4 does not exist (0..3)\n"},
        {"  device zxspectrum48\n  savebin \"a\",#FFFF,2\n", "main.asm(2): error: length 2 reaches past #FFFF\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Build(c.Source, {}, false).Text(), c.Diagnostics) << c.Source;
}

} // namespace
} // namespace kavroasm::test
