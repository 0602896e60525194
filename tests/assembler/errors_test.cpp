// Broken sources -> the exact diagnostic lines and the exit status.
#include <gtest/gtest.h>

#include "memory_files.h"

namespace kavro::assembler::test {
namespace {

// One table row: a source assembled as main.asm and the exact diagnostic text it must print; an
// empty diagnostics string means the source must assemble cleanly, as the plain SAVESNA row does.
struct ErrorCase {
    const char* source;
    const char* diagnostics;
};

TEST(Errors, DiagnosticLines)
{
    // Each row holds a single fault, so each expected text is exactly one line. Offsets trace from
    // the address after the jump: in the second row the two-byte JR sits at 0, DS fills 2..201 and
    // far lands at 202, so 202 - 2 = 200; in the DJNZ row back is 0 and the two-byte DJNZ sits at
    // 127, so 0 - 129 = -129. Unclosed IF and MACRO are reported at their opening line, but MODULE
    // at the last line (2).
    const ErrorCase cases[] = {
        {"  ld a,300\n", "main.asm(1): error: value 300 does not fit in a byte\n"},
        {"  jr far\n  ds 200\nfar nop\n", "main.asm(1): error: relative jump out of range (offset 200)\n"},
        {"back nop\n  ds 126\n  djnz back\n", "main.asm(3): error: relative jump out of range (offset -129)\n"},
        {"  ld a,(ix+128)\n", "main.asm(1): error: index displacement 128 is out of range -128..127\n"},
        {"  ld sp,bc\n", "main.asm(1): error: invalid operands for LD\n"},
        {"  foo a\n", "main.asm(1): error: unknown instruction 'foo'\n"},
        {"x nop\nx nop\n", "main.asm(2): error: label 'x' is already defined at line 1\n"},
        {"x equ 1\nx = 2\n", "main.asm(2): error: label 'x' is already defined at line 1\n"},
        {"  ld a,nowhere\n", "main.asm(1): error: undefined symbol 'nowhere'\n"},
        {"  lua\n  print(1)\n  endlua\n  nop\n", "main.asm(1): error: directive LUA is not supported\n"},
        {"  shellexec \"ls\"\n", "main.asm(1): error: directive SHELLEXEC is not supported\n"},
        {"  labelslist \"l.txt\"\n", "main.asm(1): error: directive LABELSLIST is not supported\n"},
        {"  export x\n", "main.asm(1): error: directive EXPORT is not supported\n"},
        {"  encoding \"dos\"\n", "main.asm(1): error: directive ENCODING is not supported\n"},
        {"  device scorpion256\n", "main.asm(1): error: device SCORPION256 is not supported\n"},
        {"  device atmturbo512\n", "main.asm(1): error: device ATMTURBO512 is not supported\n"},
        {"  device zx81\n", "main.asm(1): error: unknown device 'zx81'\n"},
        {"  nop\n  if 1\n  nop\n", "main.asm(2): error: IF without ENDIF\n"},
        {"  endif\n", "main.asm(1): error: ENDIF without IF\n"},
        {"  else\n", "main.asm(1): error: ELSE without IF\n"},
        {"  if 1\n  else\n  else\n  endif\n", "main.asm(3): error: ELSE after ELSE\n"},
        {"  assert 1 > 2\n", "main.asm(1): error: assertion failed\n"},
        {"  rst 7\n", "main.asm(1): error: RST takes 0, 8, #10, #18, #20, #28, #30 or #38, not 7\n"},
        {"  im 3\n", "main.asm(1): error: interrupt mode 3 does not exist\n"},
        {"  include \"none.asm\"\n", "main.asm(1): error: cannot read the include file 'none.asm'\n"},
        {"  incbin \"none.bin\"\n", "main.asm(1): error: cannot read the binary file 'none.bin'\n"},
        {"  macro m\n  nop\n", "main.asm(1): error: MACRO without ENDM\n"},
        {"  rept 2\n  nop\n", "main.asm(1): error: REPT without ENDR\n"},
        {"  endm\n", "main.asm(1): error: ENDM without MACRO\n"},
        {"  edup\n", "main.asm(1): error: EDUP without REPT\n"},
        {"  module m\n  nop\n", "main.asm(2): error: MODULE without ENDMODULE\n"},
        {"  endmodule\n", "main.asm(1): error: ENDMODULE without MODULE\n"},
        {"  ent\n", "main.asm(1): error: ENT without DISP\n"},
        {"  ds -1\n", "main.asm(1): error: space size -1 is negative\n"},
        {"  org #FF00\n  rept 1000\n  ds #8000\n  endr\n",
         "main.asm(3): error: space of 32768 bytes runs past #FFFF\n"},
        {"  align 3\n", "main.asm(1): error: ALIGN needs a power of two from 1 to 65536, not 3\n"},
        {"  org #10000\n", "main.asm(1): error: address 65536 is out of range 0..#FFFF\n"},
        {"  org #FFFF\n  ld hl,0\n", "main.asm(2): error: code runs past #FFFF\n"},
        {"  db 1,,2\n", "main.asm(1): error: missing operand in expression\n"},
        {"  rept -1\n  nop\n  endr\n", "main.asm(1): error: repeat count -1 is negative\n"},
        {"m macro a\n  nop\n  endm\n  m 1,2\n", "main.asm(4): error: macro 'm' takes 1 argument, not 2\n"},
        {"  ld a,1 c\n", "main.asm(1): error: unexpected 'c' after an operand\n"},
        {"  ld a,1,2,3\n", "main.asm(1): error: too many operands\n"},
        {"  db \"abc\n", "main.asm(1): error: unterminated string\n"},
        {"  savesna \"a.sna\"\n", ""},
        {"  device none\n  savesna \"a.sna\",0\n",
         "main.asm(2): error: SAVESNA needs the device ZXSPECTRUM48 or ZXSPECTRUM128\n"},
        {"  page 1\n", "main.asm(1): error: PAGE needs the device ZXSPECTRUM48 or ZXSPECTRUM128\n"},
        {"  device zxspectrum128\n  slot 0\n  page 1\n", "main.asm(3): error: page 1 cannot be placed in slot 0\n"},
        {"  device zxspectrum128\n  page 8\n", "main.asm(2): error: page 8 cannot be placed in slot 3\n"},
        {"  incbin \"d.bin\",2,5\n",
         "main.asm(1): error: length 5 from offset 2 reaches past the end of 'd.bin' (4 bytes)\n"},
    };
    for (const ErrorCase& c : cases) {
        // Every row gets the same extra file d.bin holding the four bytes "abcd"; only the last
        // row reads it, where offset 2 plus length 5 needs 7 bytes.
        const Build build = assemble(c.source, {{"d.bin", "abcd"}}, false);
        EXPECT_EQ(build.text(), c.diagnostics) << c.source;
        // A row expects failure exactly when its diagnostics text is non-empty.
        const bool failed = *c.diagnostics != '\0';
        EXPECT_EQ(build.result.status, failed ? ExitStatus::Errors : ExitStatus::Success) << c.source;
        if (failed) {
            // Any error must leave no output file at all, not even the bytes assembled before the
            // fault.
            EXPECT_TRUE(build.written.empty()) << c.source;
        }
    }
}

TEST(Errors, EveryErrorInSourceOrderWithItsFileName)
{
    const Build build = assemble("  ld a,300\n"
                                 "  nop\n"
                                 "  include \"inc.asm\"\n"
                                 "  foo\n"
                                 "  jp nowhere\n",
                                 {{"inc.asm", "  nop\n  ld b,1000 ; too big\n  ld c,1\n  ld d,-999\n"}});
    EXPECT_EQ(build.text(),
              "main.asm(1): error: value 300 does not fit in a byte\n"
              "inc.asm(2): error: value 1000 does not fit in a byte\n"
              "inc.asm(4): error: value -999 does not fit in a byte\n"
              "main.asm(4): error: unknown instruction 'foo'\n"
              "main.asm(5): error: undefined symbol 'nowhere'\n");
    // The error count equals the number of diagnostic lines, and the summary repeats it with no
    // files written.
    EXPECT_EQ(build.result.errors, 5);
    EXPECT_EQ(build.result.status, ExitStatus::Errors);
    EXPECT_EQ(build.result.summary, "kavroplus: 5 errors, 0 warnings; nothing written");
}

TEST(Errors, OneMessagePerFaultyLine)
{
    // A repeated line and a macro body report once, at the line the user wrote (the call for a macro).
    const Build build = assemble("m macro v\n"
                                 "  ld a,v\n"
                                 "  ld b,v\n"
                                 "  endm\n"
                                 "  m 1\n"
                                 "  m 300\n"
                                 "  rept 3\n"
                                 "  ld c,400\n"
                                 "  endr\n"
                                 "  ld a,(ix+200) ; two faults, one message\n");
    EXPECT_EQ(build.text(),
              "main.asm(6): error: value 300 does not fit in a byte\n"
              "main.asm(8): error: value 400 does not fit in a byte\n"
              "main.asm(10): error: index displacement 200 is out of range -128..127\n");
}

TEST(Errors, DuplicateLabelNamesTheOtherFile)
{
    const Build build = assemble("  include \"a.asm\"\nstart nop\n", {{"a.asm", "\n\nstart nop\n"}});
    // When the first definition lies in another file, the message adds "of" and that file's name.
    EXPECT_EQ(build.text(), "main.asm(2): error: label 'start' is already defined at line 3 of a.asm\n");
}

TEST(Errors, PredefinedErrorAndWarningCounts)
{
    // DD 0 emits four zero bytes; the source has no errors, so _errors is 0, the IF holds and DB 7
    // follows.
    const Build counted = assemble("  dd 0\n  if _errors == 0\n  db 7\n  endif\n");
    EXPECT_EQ(hexText(counted.bytes), "00 00 00 00 07");
}

} // namespace
} // namespace kavro::assembler::test
