// Labels, symbols, macros, repetition, conditions, modules, data and file directives: small sources -> bytes.
#include <gtest/gtest.h>

#include "memory_files.h"

namespace kavro::assembler::test {
namespace {

// One case: a name shown on failure, a source, and its output bytes as space-separated uppercase
// hex, the form hexText produces.
struct SourceCase {
    const char* name;
    const char* source;
    const char* bytes;
};

TEST(Language, SourcesToBytes)
{
    // Traces: a1 is 0 and b1 is 3, so each .l lies one byte after its global label, a1.l is 1 and
    // the final .l is 4; ALIGN 8 after six bytes pads two zeros, then ALIGN 4 after nine pads
    // three #AA; DC sets bit 7 of each string's last byte (62 becomes E2); after ENT, l2 takes the
    // real address #8003; in the last row later - first settles at 4, so first is 4 and later is
    // 8.
    const SourceCase cases[] = {
        {"local labels belong to the last global label", "a1 nop\n.l jr .l\nb1 nop\n.l jr .l\n  jp a1.l\n  jp .l\n",
         "00 18 FE 00 18 FE C3 01 00 C3 04 00"},
        {"forward references", "  jp fwd\n  nop\nfwd ret\n", "C3 04 00 00 C9"},
        {"the editor's section markers in front of lines are no part of them",
         "{<+}start nop\n{<-}  jr start\n{>>}  nop\n{>>}\n  db \"{<+}\"\n", "00 18 FD 00 7B 3C 2B 7D"},
        {"labels with colons, indented labels, case", "Lab: nop\nlab nop\n  here: jp Lab\n  jp here\n",
         "00 00 C3 00 00 C3 02 00"},
        {"EQU, DEFL and =", "x equ 5\n  db x\ny = 1\n  db y\ny = y+1\n  db y\nz defl 7\nz defl z*2\n  db z\n",
         "05 01 02 0E"},
        {"DEFINE and IFDEF",
         "  define COUNT 3\n  db COUNT\n  ifdef COUNT\n  db 1\n  endif\n  ifndef NOPE\n  db 2\n  endif\n", "03 01 02"},
        {"IFDEF sees labels defined so far", "a nop\n  ifdef a\n  db 1\n  endif\n  ifdef b\n  db 2\n  endif\nb nop\n",
         "00 01 00"},
        {"modules prefix their labels", "  module m\nx nop\n  jp x\n  endmodule\n  jp m.x\n", "00 C3 00 00 C3 00 00"},
        {"nested modules, ENDMOD and @ for a global name",
         "x nop\n  module a\n  module b\ny jp x\nx jp x\n  jp @x\n  endmod\n  endmodule\n  jp a.b.y\n",
         "00 C3 04 00 C3 04 00 C3 00 00 C3 01 00"},
        {"macro with parameters", "ldx macro r,v\n  ld r,v\n  endm\n  ldx a,1\n  ldx b,2\n", "3E 01 06 02"},
        {"macro local labels are one set per expansion", "w macro\n.l djnz .l\n  endm\nstart w\n  w\n  jr .x\n.x\n",
         "10 FE 10 FE 18 00"},
        {"MACRO name form, an argument in angle brackets, a macro calling a macro",
         "  macro one v\n  db v\n  endm\n  macro two a,b\n  one a\n  one b\n  endm\n  two 1,<2+3>\n", "01 05"},
        {"nested REPT", "  rept 2\n  rept 3\n  db 1\n  endr\n  db 2\n  endr\n", "01 01 01 02 01 01 01 02"},
        {"DUP and EDUP with a counter", "n = 0\n  dup 3\n  db n\nn = n + 1\n  edup\n", "00 01 02"},
        {"REPT 0 assembles nothing", "  rept 0\n  nop\n  endr\n  halt\n", "76"},
        {"nested IF, ELSE, IFN",
         "  if 1\n  if 0\n  db 1\n  else\n  db 2\n  endif\n  else\n  db 3\n  endif\n  ifn 0\n  db 4\n  endif\n",
         "02 04"},
        {"IF on a forward symbol", "  if later > 2\n  db 1\n  else\n  db 2\n  endif\nlater equ 5\n", "01"},
        {"strings, characters and expressions in DB", "  db 'ab',\"c\",1,'a'+1\n  defb \"\\x\"\n  dm \"q\"\n",
         "61 62 63 01 62 78 71"},
        {"DW, DD, D24", "  dw 1,#1234\n  defw -1\n  dword #12345678\n  d24 #123456\n",
         "01 00 34 12 FF FF 78 56 34 12 56 34 12"},
        {"DZ, DC, ABYTE, ABYTEC, ABYTEZ",
         "  dz \"ab\"\n  dc \"ab\",\"c\"\n  abyte 1 \"ab\"\n  abytec 1 \"ab\"\n  abytez 1, \"ab\"\n",
         "61 62 00 61 E2 E3 62 63 62 E3 62 63 00"},
        {"DS, DEFS, BLOCK, ALIGN", "  ds 3,#ff\n  defs 1\n  block 2,7\n  align 8\n  db 1\n  align 4,#AA\n",
         "FF FF FF 00 07 07 00 00 01 AA AA AA"},
        {"DISP/PHASE and ENT/DEPHASE/UNPHASE",
         "  org #8000\n  disp #c000\nl1 jp l1\n  ent\nl2 jp l2\n  phase 0\n  jp $\n  dephase\n  phase 1\n  unphase\n",
         "C3 00 C0 C3 03 80 C3 00 00"},
        {"ORG moves the code", "  org #10\n  db 1\n  org #12\n  db 2\n", "01 00 02"},
        {"END stops the source", "  nop\n  end\n  halt\n", "00"},
        {"comments of three kinds", "  ld a,1 ; c\n  /* x\n  y */ nop\n  ld b,2 // c\n  ld c,';'\n",
         "3E 01 00 06 02 0E 3B"},
        {"line ends CR LF, CR and LF", "  nop\r\n  halt\r  ret\n  di", "00 76 C9 F3"},
        {"directives in the first column", "org 5\nif 1\n db 1\nendif\n", "01"},
        {"a first-column label named like a directive", "size equ 4\n  db size\n", "04"},
        {"indented names before EQU, = and MACRO", "  x equ 5\n  y = 6\n  m macro\n  db x,y\n  endm\n  m\n", "05 06"},
        {"DEFINE text in an instruction, CP1251 bytes in a string", "  define REG b\n  ld REG,1\n  db \"\xC0\xFF\"\n",
         "06 01 C0 FF"},
        {"ex af,af' and a quote after it", "  ex af,af'\n  ld a,'x'\n", "08 3E 78"},
        {"predefined version symbols", "  db _version, _release\n", "01 00"},
        {"labels that move in a later pass settle", "  ds later - first\nfirst nop\n  jp later\nlater nop\n",
         "00 00 00 00 00 C3 08 00 00"},
    };
    for (const SourceCase& c : cases) {
        // The one-argument call takes the default files and flag of assemble.
        const Build build = assemble(c.source);
        // Every case must assemble with no output text and exactly the listed bytes.
        EXPECT_EQ(build.text(), "") << c.name;
        EXPECT_EQ(hexText(build.bytes), c.bytes) << c.name;
    }
}

TEST(Language, IncludesAreFoundBesideTheIncludingFileThenBesideTheMainFile)
{
    const std::map<std::string, std::string> files = {
        {"src/main.asm", "  include \"sub/a.asm\"\n  include \"sub/c2.asm\"\n"},
        {"src/sub/a.asm", "  include \"b.asm\"\n"},
        {"src/sub/b.asm", "  db 1\n"},
        {"src/b.asm", "  db 2\n"},
        {"src/sub/c2.asm", "  include \"c.asm\"\n  incbin \"data.bin\",1,3\n  incbin <data.bin>,4\n"},
        {"src/c.asm", "  db 3\n"},
        {"src/data.bin", "ABCDEF"},
    };
    MemoryFiles memory;
    memory.files = files;
    // The output name out.bin is given to the assembler, and the written bytes are read back from
    // memory under that key.
    Assembler assembler(memory, {"out.bin"});
    const Assembly result = assembler.run("src/main.asm");
    // result.lines holds the diagnostics, so front() is only reached when a line exists.
    EXPECT_TRUE(result.lines.empty()) << result.lines.front();
    EXPECT_EQ(hexText(memory.written["out.bin"]), "01 03 42 43 44 45 46");
}

TEST(Language, DisplayShowsTextAndNumbersAsAsked)
{
    const Build build = assemble("x equ 31\n  display \"x=\",x,\" \",/d,x,\" \",/a,x\n  display \"big \",/h,#12345\n");
    // Numbers show as hex with at least four digits by default, /d gives decimal and /a gives
    // both; #12345 needs more than 16 bits, so it prints eight digits. Each DISPLAY line starts
    // with "> ".
    EXPECT_EQ(build.text(), "> x=0x001F 31 0x001F, 31\n> big 0x00012345\n");
}

TEST(Language, OutputWritesWhatFollowsBesideTheSource)
{
    MemoryFiles memory;
    // The NOP before OUTPUT stays out of o.bin, and ORG #9000 adds no padding: DB 3 follows 1,2
    // directly.
    memory.files["dir/p.asm"] = "  org #8000\n  nop\n  output \"o.bin\"\n  db 1,2\n  org #9000\n  db 3\n";
    Assembler assembler(memory);
    const Assembly result = assembler.run("dir/p.asm");
    EXPECT_EQ(result.status, ExitStatus::Success);
    // The output file is placed in the source's folder, dir, not the working folder.
    EXPECT_EQ(hexText(memory.written["dir/o.bin"]), "01 02 03");
    EXPECT_EQ(memory.written.size(), 1u) << "no snapshot when the source names its output";
    // The summary names the written file without its folder.
    EXPECT_EQ(result.summary, "kavroplus: 0 errors, 0 warnings; wrote o.bin");
}

} // namespace
} // namespace kavro::assembler::test
