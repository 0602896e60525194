// Habits of pasmo sources that a user moving to this assembler brings: one table per habit, sources -> bytes or
// diagnostics. Each is an addition: what the dialect accepted before assembles as it did (the other tests).
#include <gtest/gtest.h>

#include "memory_files.h"

namespace kavro::assembler::test {
namespace {

struct HabitCase {
    const char* source;
    const char* bytes;       // when the source assembles
    const char* diagnostics; // when it does not: the exact lines
};

template <std::size_t N>
void check(const HabitCase (&cases)[N])
{
    for (const HabitCase& c : cases) {
        const Build build = assemble(c.source);
        EXPECT_EQ(build.text(), c.diagnostics) << c.source;
        EXPECT_EQ(hexText(build.bytes), c.bytes) << c.source;
    }
}

// 6. pasmo closes REPT with ENDM.
TEST(PasmoHabits, ReptClosedByEndm)
{
    const HabitCase cases[] = {
        {"  rept 3\n  nop\n  endm\n  halt\n", "00 00 00 76", ""},
        {"\tREPT 2\n\tNOP\n\tENDM\n", "00 00", ""},
        {"  rept 2\n  rept 2\n  db 1\n  endm\n  db 2\n  endm\n", "01 01 02 01 01 02", ""},
        {"m macro\n  rept 2\n  nop\n  endm\n  endm\n  m\n  halt\n", "00 00 76", ""},
        {"  rept 2\n  db 1\n  endm\n  rept 1\n  db 2\n  endr\n", "01 01 02", ""},
        {"  rept 2\nm macro v\n  db v\n  endm\n  endm\n", "", "main.asm(2): error: macro 'm' is already defined\n"},
        {"  rept 2\n  nop\n", "", "main.asm(1): error: REPT without ENDR\n"},
    };
    check(cases);
}

// 7. '&' as a hexadecimal prefix, also as '&H'.
TEST(PasmoHabits, AmpersandHexadecimal)
{
    const HabitCase cases[] = {
        {"  db &FF, &H12, &h34, &0A, &B0, &HA\n", "FF 12 34 0A B0 0A", ""},
        {"  ld hl,&H1234\n  ld de,&c000\n", "21 34 12 11 00 C0", ""},
        {"  db 5 & 3, 5&&3, 5 & &F\n", "01 01 05", ""},
        {"  db &\n", "", "main.asm(1): error: missing digits after '&'\n"},
        {"  db &G\n", "", "main.asm(1): error: malformed number '&G'\n"},
        {"  db &H\n", "", "main.asm(1): error: malformed number '&H'\n"},
    };
    check(cases);
}

// 8. An indented word that is no mnemonic, directive or macro, followed by an instruction, is a label.
TEST(PasmoHabits, IndentedLabelsWithoutColon)
{
    const HabitCase cases[] = {
        {"\t\twait\tld b,255\n\t\tdjnz wait\n", "06 FF 10 FC", ""},
        {"  msg db 1,2\n  dw msg\n", "01 02 00 00", ""},
        {"glob: nop\n  .l nop\n  jr .l\n  jp glob.l\n", "00 00 18 FD C3 01 00", ""},
        {"mm macro i\n  i\n  endm\n  mm nop\n", "00", ""},
        {"  foo bar\n", "", "main.asm(1): error: unknown instruction 'foo'\n"},
        {"  foo\n", "", "main.asm(1): error: unknown instruction 'foo'\n"},
        {"x nop\n  x nop\n", "", "main.asm(2): error: label 'x' is already defined at line 1\n"},
    };
    check(cases);
}

// 9. '' inside a single-quoted string; \xNN, octal \NNN and \a in a double-quoted one.
TEST(PasmoHabits, QuotesAndEscapes)
{
    const HabitCase cases[] = {
        {"  db 'it''s'\n", "69 74 27 73", ""},
        {"  ld a,''''\n", "3E 27", ""},
        {"  db 'it''s' ; it's\n  db '''a', ''\n", "69 74 27 73 27 61", ""},
        {"  db \"\\x41\\101\\a\"\n", "41 41 07", ""},
        {"  db \"\\x4\", \"\\x414\", \"\\xfF\"\n", "04 41 34 FF", ""},
        {"  db \"\\12\\7\\377\\1234\"\n", "0A 07 FF 53 34", ""},
        {"  db \"\\0\\012\"\n", "00 00 31 32", ""},
        {"  db 'a\\n'\n", "61 5C 6E", ""},
        {"  display 'it''s'\n", "", "> it's\n"},
        {"mm macro s\n  db s\n  endm\n  mm 'a''b'\n", "61 27 62", ""},
        {"  db \"\\x\", \"\\xg\"\n", "78 78 67", ""},
        {"  db \"\\400\"\n", "", "main.asm(1): error: '\\400' does not fit in a byte\n"},
    };
    check(cases);
}

// 10. An operand wholly in parentheses is an immediate where the instruction has no memory form.
TEST(PasmoHabits, ParenthesesAroundAnImmediate)
{
    const HabitCase cases[] = {
        {"  cp (5)\n", "FE 05", ""},
        {"x equ 3\n  add a,(x+1)\n", "C6 04", ""},
        {"n equ 7\n  ld b,(n)\n  ld a,(n)\n", "06 07 3A 07 00", ""},
        {"  ld hl,(7)\n  in a,(5)\n  out (5),a\n", "2A 07 00 DB 05 D3 05", ""},
        {"  call (6)\n  jr (5)\n  rst (8)\n  im (1)\n  bit (1),a\n", "CD 06 00 18 00 CF ED 56 CB 4F", ""},
        {"  sub [2]\n  ld (ix+1),(5)\n", "D6 02 DD 36 01 05", ""},
        {"  jp (5)\n", "", "main.asm(1): error: invalid operands for JP\n"},
        {"  ld (5),7\n", "", "main.asm(1): error: invalid operands for LD\n"},
        {"  in b,(5)\n", "", "main.asm(1): error: invalid operands for IN\n"},
        {"  ld b,(300)\n", "", "main.asm(1): error: value 300 does not fit in a byte\n"},
    };
    check(cases);
}

// 11. MACRO name, p1, p2, and calls with fewer arguments than parameters.
TEST(PasmoHabits, MacroForms)
{
    const HabitCase cases[] = {
        {" macro mq, x1, x2\n db x1,x2\n endm\n mq 1,2\n", "01 02", ""},
        {"  MACRO mq,x\n  db x\n  ENDM\n  mq 5\n", "05", ""},
        {"mq macro x1,x2\n  db x1\n  db x2+0\n  endm\n  mq 1\n", "01 00", ""},
        {"mq macro x\n  db 7\n  endm\n  mq\n", "07", ""},
        {"mq macro x\n  db 7\n  endm\n  mq 1,2\n", "", "main.asm(4): error: macro 'mq' takes 1 argument, not 2\n"},
        {"  macro ,x\n  endm\n", "",
         "main.asm(1): error: MACRO needs a name\nmain.asm(2): error: ENDM without MACRO\n"},
    };
    check(cases);
}

// 12. pasmo's words that the dialect does not have are refused by name; labels named like directives, alone on
// their line, need their colon.
TEST(PasmoHabits, RefusedWordsAndLabelsNamedLikeDirectives)
{
    const HabitCase cases[] = {
        {"  proc\n", "", "main.asm(1): error: directive PROC is not supported\n"},
        {"PROC\n  nop\nENDP\nPROC\n  nop\nENDP\n", "",
         "main.asm(1): error: directive PROC is not supported\nmain.asm(3): error: directive ENDP is not supported\n"
         "main.asm(4): error: directive PROC is not supported\nmain.asm(6): error: directive ENDP is not supported\n"},
        {"  local a,b\n", "", "main.asm(1): error: directive LOCAL is not supported\n"},
        {"  irp x,1,2\n  db x\n  endm\n  nop\n", "", "main.asm(1): error: directive IRP is not supported\n"},
        {"  exitm\n", "", "main.asm(1): error: directive EXITM is not supported\n"},
        {"  .shift\n", "", "main.asm(1): error: directive .SHIFT is not supported\n"},
        {"  .error \"no\"\n", "", "main.asm(1): error: directive .ERROR is not supported\n"},
        {".warning \"no\"\n", "", "main.asm(1): error: directive .WARNING is not supported\n"},
        {"  public x\n", "", "main.asm(1): error: directive PUBLIC is not supported\n"},
        {"  defined x\n", "", "main.asm(1): error: directive DEFINED is not supported\n"},
        {"  if defined x\n  nop\n  endif\n", "", "main.asm(1): error: directive DEFINED is not supported\n"},
        {"display\n", "", "main.asm(1): error: DISPLAY needs operands (a label named 'display' needs a colon)\n"},
        {"output\n", "", "main.asm(1): error: OUTPUT needs operands (a label named 'output' needs a colon)\n"},
        {"size\n", "", "main.asm(1): error: directive SIZE is not supported (a label named 'size' needs a colon)\n"},
        {"page ; the page\n", "", "main.asm(1): error: PAGE needs operands (a label named 'page' needs a colon)\n"},
        {"block\n", "", "main.asm(1): error: BLOCK needs operands (a label named 'block' needs a colon)\n"},
        {"if\n  endif\n", "", "main.asm(1): error: missing operand in expression (a label named 'if' needs a colon)\n"},
        {"rept\n  nop\n  endr\n", "",
         "main.asm(1): error: missing operand in expression (a label named 'rept' needs a colon)\n"},
        // With their colon they are labels; these words stay usable as labels and macro names.
        {"display: nop\noutput: nop\n  jp display\n  jp output\n", "00 00 C3 00 00 C3 01 00", ""},
        {"defined: nop\n  jp defined\n", "00 C3 00 00", ""},
        {".error\n  nop\n  jr .error\n", "00 18 FD", ""},
        {"local macro\n  nop\n  endm\n  local\n", "00", ""},
        {"  display\n", "", "> \n"},
    };
    check(cases);
}

} // namespace
} // namespace kavro::assembler::test
