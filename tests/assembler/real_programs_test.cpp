// Faults that public Z80 programs brought out: code lost in the first column, symbols left over from an earlier
// pass, sizes that overflow, expressions nested without end and work without end. Each case is the repro of the
// fault with the bytes or the diagnostics that the source must give.
#include <gtest/gtest.h>

#include <algorithm>

#include "memory_files.h"

namespace kavro::assembler::test {
namespace {

struct BytesCase {
    const char* name;
    const char* source;
    const char* bytes;
};

struct ErrorCase {
    const char* source;
    const char* diagnostics;
};

void expectBytes(const BytesCase& c)
{
    const Build build = assemble(c.source);
    EXPECT_EQ(build.text(), "") << c.name;
    EXPECT_EQ(hexText(build.bytes), c.bytes) << c.name;
}

void expectErrors(const ErrorCase& c)
{
    const Build build = assemble(c.source, {{"d.bin", "abcd"}}, false);
    EXPECT_EQ(build.text(), c.diagnostics) << c.source;
    EXPECT_EQ(build.result.status, ExitStatus::Errors) << c.source;
    EXPECT_TRUE(build.written.empty()) << c.source;
}

// A mnemonic or a data directive in the first column is that instruction when the word after it can start its
// operand; before a mnemonic, or where the instruction cannot take a value, it stays a label.
TEST(RealPrograms, FirstColumnInstructionWhoseOperandIsADirectiveWord)
{
    const BytesCase cases[] = {
        {"CALL of a label named like DISPLAY", "  org #8000\ncall display\n  nop\ndisplay: ret\n", "CD 04 80 00 C9"},
        {"JP to a label named like END", "  org #8000\njp end\n  nop\nend: ret\n", "C3 04 80 00 C9"},
        {"DW of a label named like ABYTE", "  org #8000\ndw abyte+0,L2\nabyte: nop\nL2: ret\n", "04 80 05 80 00 C9"},
        {"DB and DS of such labels", "db output,page\nds size-output\noutput: nop\npage: nop\nsize:\n",
         "04 05 00 00 00 00"},
        {"a condition operand stays one", "  org #8000\njp nz,end\nend: ret\n", "C2 03 80 C9"},
        // Before an instruction, or where a directive word cannot be the operand, the word is the label it always was.
        {"labels named like instructions before an instruction", "halt nop\n  jp halt\n", "00 C3 00 00"},
        {"labels named like instructions before a mnemonic", "block ldir\ncp halt\njp nop\n  dw block,cp,jp\n",
         "ED B0 76 00 00 00 02 00 03 00"},
        {"a label named like LD before an instruction", "ld ld a,1\n  jp ld\n", "3E 01 C3 00 00"},
        {"labels named like instructions whose first operand is no value",
         "ld block 1\ninc block 1\nret dw 7\n  dw ld,inc,ret\n", "00 00 07 00 00 00 01 00 02 00"},
        {"a label named like DB before DB", "db db 1\n  dw db\n", "01 00 00"},
        {"a label named like DS before BLOCK", "ds block 2,7\n  db ds\n", "07 07 00"},
        {"names given by EQU, = and MACRO", "nop equ 3\nld = 4\n  db nop,ld\n", "03 04"},
        {"instructions alone in the first column", "halt\nret\nnop\n", "76 C9 00"},
    };
    for (const BytesCase& c : cases)
        expectBytes(c);
}

TEST(RealPrograms, FirstColumnLabelNamedLikeAnInstructionNeedsItsColon)
{
    const ErrorCase cases[] = {
        {"jp end\n", "main.asm(1): error: undefined symbol 'end' (a label named 'jp' needs a colon)\n"},
        {"db output\n", "main.asm(1): error: undefined symbol 'output' (a label named 'db' needs a colon)\n"},
        {"ld\n", "main.asm(1): error: LD needs operands (a label named 'ld' needs a colon)\n"},
        {"display\n", "main.asm(1): error: DISPLAY needs operands (a label named 'display' needs a colon)\n"},
        {"  nop\noutput ; the output routine\n",
         "main.asm(2): error: OUTPUT needs operands (a label named 'output' needs a colon)\n"},
    };
    for (const ErrorCase& c : cases)
        expectErrors(c);
}

// The final pass sees only the symbols and macros that it defined itself.
TEST(RealPrograms, SymbolsOfAnEarlierPassOnlyAreUndefined)
{
    const ErrorCase cases[] = {
        {"  if later > 2\n  nop\n  else\nstale: halt\n  endif\n  jp stale\nlater equ 5\n",
         "main.asm(6): error: undefined symbol 'stale'\n"},
        {"  if later > 2\n  nop\n  else\nstale equ 7\n  endif\n  ld a,stale\nlater equ 5\n",
         "main.asm(6): error: undefined symbol 'stale'\n"},
        {"  if later > 2\n  nop\n  else\nstale = 7\n  endif\n  ld a,stale\nlater equ 5\n",
         "main.asm(6): error: undefined symbol 'stale'\n"},
        {"  if later > 2\n  nop\n  else\nmm macro\n  halt\n  endm\n  endif\n  mm\nlater equ 5\n",
         "main.asm(8): error: unknown instruction 'mm'\n"},
        {"  module m\n  if later > 2\n  nop\n  else\nstale: halt\n  endif\n  jp stale\n  endmodule\nlater equ 5\n",
         "main.asm(7): error: undefined symbol 'stale'\n"},
        {"  if x = 0\nx equ 1\n  endif\n  db x\n",
         "main.asm(1): error: undefined symbol 'x'\nmain.asm(4): error: undefined symbol 'x'\n"},
        {"  org 100\n  end start\nstart: nop\n", "main.asm(2): error: undefined symbol 'start'\n"},
    };
    for (const ErrorCase& c : cases)
        expectErrors(c);
    // A symbol of the dead branch that nothing uses is no error, and a forward reference still settles.
    expectBytes(
        {"unused symbol of a dead branch", "  if later > 2\n  nop\n  else\nstale: halt\n  endif\nlater equ 5\n", "00"});
    expectBytes({"forward symbols in the live branch",
                 "  if later > 2\n  jp live\nlive: nop\n  else\n  halt\n  endif\nlater equ 5\n", "C3 03 00 00"});
    expectBytes({"a macro used before its definition", "  mm\nmm macro\n  halt\n  endm\n", "76"});
}

// Every size, length and offset is checked without overflow (the sanitizer build traps one).
TEST(RealPrograms, SizesLengthsAndOffsetsDoNotOverflow)
{
    const ErrorCase cases[] = {
        {"  savebin \"o.bin\",1,2147483647\n", "main.asm(1): error: length 2147483647 reaches past #FFFF\n"},
        {"  savebin \"o.bin\",-2147483648\n",
         "main.asm(1): error: start address -2147483648 is out of range 0..#FFFF\n"},
        {"  savebin \"o.bin\",#FFFF,-2147483648\n", "main.asm(1): error: length -2147483648 reaches past #FFFF\n"},
        {"  org 1\n  ds 2147483647\n", "main.asm(2): error: space of 2147483647 bytes runs past #FFFF\n"},
        {"  org #FFFF\n  ds 2147483647,1\n", "main.asm(2): error: space of 2147483647 bytes runs past #FFFF\n"},
        {"  abyte 2147483647 \"a\"\n", "main.asm(1): error: value 2147483744 does not fit in a byte\n"},
        {"  abyte 1000 \"a\"\n", "main.asm(1): error: value 1097 does not fit in a byte\n"},
        {"  abyte 1000 1\n", "main.asm(1): error: value 1001 does not fit in a byte\n"},
        {"  abyte 2147483647 1\n", "main.asm(1): error: value 2147483648 does not fit in a byte\n"},
        {"  abytec -2147483648, -1\n", "main.asm(1): error: value -2147483649 does not fit in a byte\n"},
        {"  abytez -400 \"a\"\n", "main.asm(1): error: value -303 does not fit in a byte\n"},
        {"  incbin \"d.bin\",1,2147483647\n",
         "main.asm(1): error: length 2147483647 from offset 1 reaches past the end of 'd.bin' (4 bytes)\n"},
        {"  incbin \"d.bin\",2147483647,2147483647\n",
         "main.asm(1): error: offset 2147483647 lies outside 'd.bin' (4 bytes)\n"},
    };
    for (const ErrorCase& c : cases)
        expectErrors(c);
    expectBytes({"ABYTE within range", "  abyte -32 \"ab\"\n  abyte 200 \"7\"\n  abytec -1 1,2\n", "41 42 FF 00 81"});
    expectBytes({"DS up to the end of memory", "  org #FFFE\n  ds 2,9\n", "09 09"});
}

// Nesting in one expression is limited, as INCLUDE is, instead of overflowing the stack.
TEST(RealPrograms, DeepExpressionsAreAnError)
{
    const std::string open(40000, '(');
    const std::string close(40000, ')');
    const std::string minus(40000, '-');
    const std::string square(40000, '[');
    for (const std::string& line :
         {"  dd " + open + "1" + close, "  ld a," + open + "1" + close, "  ld a,(ix+" + open + "1" + close + ")",
          "  dd " + minus + "1", "  dd " + square + "1", "  db " + std::string(40000, '~') + "1",
          "  if " + open + "1" + close + "\n  endif"}) {
        const Build build = assemble(line + "\n");
        EXPECT_EQ(build.text(), "main.asm(1): error: expression nested too deeply\n") << line.substr(0, 20);
    }
    // Nesting that real sources use is well within the limit.
    const Build build = assemble("  dd " + std::string(100, '(') + "1" + std::string(100, ')') + "\n  db " +
                                 std::string(100, '-') + "1\n");
    EXPECT_EQ(build.text(), "");
    EXPECT_EQ(hexText(build.bytes), "01 00 00 00 01");
}

// One budget on the lines a pass works through and one on the bytes it puts out end work without end,
// with an error at the line where the budget ran out, and nothing written.
const std::string kLinesBudget = "error: more than 5000000 source lines in one pass (a REPT, a macro or an INCLUDE "
                                 "that repeats without end?)\n";
const std::string kBytesBudget =
    "error: more than 16777216 bytes of output in one pass (a REPT that repeats without end?)\n";

void expectBudgetError(const std::string& source, const std::string& diagnostics,
                       std::map<std::string, std::string> files = {})
{
    const Build build = assemble(source, std::move(files));
    EXPECT_EQ(build.text(), diagnostics);
    EXPECT_EQ(build.result.status, ExitStatus::Errors);
    EXPECT_EQ(build.result.errors, static_cast<int>(std::count(diagnostics.begin(), diagnostics.end(), '\n')));
    EXPECT_TRUE(build.written.empty());
    EXPECT_TRUE(build.bytes.empty());
}

TEST(RealPrograms, BudgetEndsAMacroThatCallsItselfTwice)
{
    expectBudgetError("m macro\n  m\n  m\n  endm\n  m\n",
                      "main.asm(5): error: macros nest too deeply\nmain.asm(5): " + kLinesBudget);
}

TEST(RealPrograms, BudgetEndsTwoNestedRepts)
{
    expectBudgetError("  rept 1000000\n  rept 1000000\n  nop\n  endr\n  endr\n",
                      "main.asm(3): error: code runs past #FFFF\nmain.asm(3): " + kLinesBudget);
}

TEST(RealPrograms, BudgetEndsAFileThatIncludesItselfTwice)
{
    expectBudgetError("  include \"main.asm\"\n  include \"main.asm\"\n",
                      "main.asm(1): error: INCLUDE nests too deeply\nmain.asm(2): error: INCLUDE nests too deeply\n"
                      "main.asm(2): " +
                          kLinesBudget);
}

TEST(RealPrograms, BudgetEndsAnErrorRepeatedWithoutEnd)
{
    const std::string failures =
        "error: more than 100000 failing lines in one pass (a REPT or a macro that repeats an error?)\n";
    expectBudgetError("  rept 1000000\n  rept 100\n  db 1 2\n  endr\n  endr\n",
                      "main.asm(3): error: unexpected '2' in the data\nmain.asm(3): " + failures);
    // An unknown word costs no more than a line: the lines run out.
    expectBudgetError("  rept 1000000\n  rept 100\n  foo\n  endr\n  endr\n",
                      "main.asm(3): error: unknown instruction 'foo'\nmain.asm(3): " + kLinesBudget);
    expectBudgetError("  rept 1000000\n  rept -1\n  endr\n  endr\n",
                      "main.asm(2): error: repeat count -1 is negative\nmain.asm(2): " + failures);
}

TEST(RealPrograms, BudgetEndsOutputThatGrowsWithoutEnd)
{
    expectBudgetError("  output \"o.bin\"\n  rept 1000000\n  org 0\n  ds 65535\n  endr\n",
                      "main.asm(4): " + kBytesBudget);
    expectBudgetError("  rept 1000000\n  savebin \"o.bin\",0,65536\n  endr\n", "main.asm(2): " + kBytesBudget);
    expectBudgetError("  rept 1000000\n  org 0\n  incbin \"64k.bin\"\n  endr\n", "main.asm(3): " + kBytesBudget,
                      {{"64k.bin", std::string(65536, 'x')}});
}

TEST(RealPrograms, LargeProgramsStayFarBelowTheBudgets)
{
    // A 64K DS, a 64K INCBIN, 256 routines repeated and 100,000 lines of an included file assemble as before.
    std::string big;
    for (int i = 0; i < 100000; ++i)
        big += i % 20000 == 0 ? "  org 0\n" : "  ld a,(ix+5) ; a line of a long program\n";
    const Build build = assemble("  output \"o.bin\"\n  org 0\n  ds 65536,1\n  org 0\n  incbin \"64k.bin\"\n  org 0\n"
                                 "  rept 256\n  rept 256\n  db 1\n  endr\n  endr\n  org 0\n  include \"big.asm\"\n",
                                 {{"64k.bin", std::string(65536, 'x')}, {"big.asm", big}});
    EXPECT_EQ(build.text(), "");
    EXPECT_EQ(build.written.at("o.bin").size(), 65536u * 3 + (100000u - 5) * 3);
}

TEST(RealPrograms, ManyBlocksInALongSourceStayBelowTheBudget)
{
    // Each block is looked through once per pass, not the rest of the source: 4,000 pasmo REPT blocks and 4,000
    // macros in a 40,000-line source are 40,000 lines of search, not 160 million.
    std::string source;
    for (int i = 0; i < 4000; ++i) {
        source += "  org 0\n  rept 2\n  nop\n  endm\n";
        source += "m" + std::to_string(i) + " macro\n  nop\n  endm\n  m" + std::to_string(i) + "\n";
    }
    const Build build = assemble(source);
    EXPECT_EQ(build.text(), "");
    EXPECT_EQ(hexText(build.bytes), "00 00 00");
}

// The argument count reads in the singular for one.
TEST(RealPrograms, ArgumentCountInTheSingular)
{
    expectErrors({"mm macro a\n  nop\n  endm\n  mm 1,2\n", "main.asm(4): error: macro 'mm' takes 1 argument, not 2\n"});
    expectErrors(
        {"mm macro a,b\n  nop\n  endm\n  mm 1,2,3\n", "main.asm(4): error: macro 'mm' takes 2 arguments, not 3\n"});
}

} // namespace
} // namespace kavro::assembler::test
