// Every opcode of the main, CB, ED, DD, FD, DDCB and FDCB tables: instruction text -> bytes.
#include <gtest/gtest.h>

#include "memory_files.h"
#include "opcode_table.h"

namespace kavro::assembler::test {
namespace {

TEST(Encoding, EveryOpcode)
{
    // kOpcodes pairs each instruction text with its expected hex bytes. Each one is assembled
    // alone after org #8000, and the build text is printed when errors appear.
    for (const EncodingCase& c : kOpcodes) {
        const Build build = assemble(std::string("  org #8000\n  ") + c.text + "\n");
        EXPECT_EQ(build.result.errors, 0) << c.text << "\n" << build.text();
        EXPECT_EQ(hexText(build.bytes), c.bytes) << c.text;
    }
}

TEST(Encoding, AliasesCaseAndBracketForms)
{
    // Spelling variants: mixed case, half-register names such as xh, hx, yl and ly, and square
    // brackets for memory. Also covered are ix with no offset as 00, negative values as two's
    // complement, and (5)+1 as an expression giving 6 rather than a memory operand.
    const EncodingCase cases[] = {
        {"LD A,(IX+5)", "DD 7E 05"},
        {"Ld Hl,(#1234)", "2A 34 12"},
        {"sli b", "CB 30"},
        {"ld xh,a", "DD 67"},
        {"ld a,hx", "DD 7C"},
        {"ld yl,5", "FD 2E 05"},
        {"ld ly,b", "FD 68"},
        {"in (c)", "ED 70"},
        {"ld a,[#1234]", "3A 34 12"},
        {"ld (ix-128),a", "DD 77 80"},
        {"ld (iy+127),a", "FD 77 7F"},
        {"ld (ix),a", "DD 77 00"},
        {"ld a,(ix+2*3)", "DD 7E 06"},
        {"jp (iy)", "FD E9"},
        {"ex af,af", "08"},
        {"ld a,(5)+1", "3E 06"},
        {"and a,b", "A0"},
        {"add b", "80"},
        {"rst #38", "FF"},
        {"ld a,'A'", "3E 41"},
        {"ld hl,-1", "21 FF FF"},
        {"ld a,-128", "3E 80"},
        {"out (c),0", "ED 71"},
        {"res 7,(iy-1),a", "FD CB FF BF"},
    };
    for (const EncodingCase& c : cases) {
        const Build build = assemble(std::string("  org #8000\n  ") + c.text + "\n");
        EXPECT_EQ(build.result.errors, 0) << c.text << "\n" << build.text();
        EXPECT_EQ(hexText(build.bytes), c.bytes) << c.text;
    }
}

TEST(Encoding, FormsThatDoNotExist)
{
    // Each is an operand combination the Z80 has no encoding for, or an instruction with a wrong
    // operand count.
    const char* const cases[] = {
        "ld (hl),(hl)",   "ld h,ixl",       "ld ixh,iyl",  "ld (ix+1),(hl)", "ld sp,bc",
        "push sp",        "pop ix,iy",      "jr po,$",     "add hl,ix",      "add ix,iy",
        "adc ix,bc",      "ex hl,de",       "ld a,(hl+1)", "jp (bc)",        "im",
        "in b,(#12)",     "out (#12),b",    "out (c),1",   "bit 1,ixh",      "ld i,b",
        "ld ixh,(ix+1)",  "inc af",         "ld (bc),b",   "ld a,(sp)",      "ret nz,z",
        "rlc (ix+1),ixh", "bit 1,(ix+1),b", "djnz nz,$",
    };
    for (const char* text : cases) {
        const Build build = assemble(std::string("  ") + text + "\n");
        EXPECT_EQ(build.result.errors, 1) << text << "\n" << build.text();
        ASSERT_EQ(build.result.lines.size(), 1u) << text;
        EXPECT_NE(build.result.lines[0].find("main.asm(1): error: "), std::string::npos) << build.result.lines[0];
    }
}

} // namespace
} // namespace kavro::assembler::test
