// Expressions and numbers: a table of expressions -> values, and of bad expressions -> messages.
#include <gtest/gtest.h>

#include "memory_files.h"

namespace kavro::assembler::test {
namespace {

// One table row: an expression placed after DD and the signed 32-bit value its four emitted bytes
// must hold.
struct ExpressionCase {
    const char* expression;
    std::int32_t value;
};

// Rebuilds the DD value from little-endian bytes, walking from byte 3 down to byte 0 and shifting
// each in, so 78 56 34 12 gives #12345678.
std::int32_t valueOf(const Build& build)
{
    // Output that is not exactly four bytes, for example when an error left nothing, gives
    // -999999, a value no case expects.
    if (build.bytes.size() != 4)
        return -999999;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | build.bytes[static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(v);
}

TEST(Expressions, Values)
{
    // Rows worth tracing: 0bh is hex 0B (11), not binary; 2147483647+1 wraps to the lowest int32;
    // -7/2 truncates toward zero; -16>>2 keeps the sign; 1+2<<1 is 6 because + binds tighter; 6 &
    // 3 == 3 is 6 & 1 = 0 because == binds tighter than &.
    const ExpressionCase cases[] = {
        // Numbers in every notation.
        {"#1F", 31},
        {"$1F", 31},
        {"0x1F", 31},
        {"1Fh", 31},
        {"0FFH", 255},
        {"%1010", 10},
        {"0b1010", 10},
        {"1010b", 10},
        {"0bh", 11},
        {"17q", 15},
        {"17o", 15},
        {"123", 123},
        {"'a'", 97},
        {"\"a\"", 97},
        {"'ab'", 0x6162},
        {"\"\\n\"", 10},
        {"0FFFFFFFFh", -1},
        {"2147483647+1", -2147483647 - 1},
        // Precedence as in C, with the word forms of older sources.
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"[1+2]*3", 9},
        {"10-2-3", 5},
        {"7/2", 3},
        {"-7/2", -3},
        {"7%3", 1},
        {"7 mod 3", 1},
        {"1<<4", 16},
        {"1 shl 4", 16},
        {"256>>4", 16},
        {"256 SHR 4", 16},
        {"-16>>2", -4},
        {"1+2<<1", 6},
        {"5&3", 1},
        {"5 and 3", 1},
        {"5|3", 7},
        {"5 or 3", 7},
        {"5^3", 6},
        {"5 xor 3", 6},
        {"1|2&3", 3},
        {"6 & 3 == 3", 0},
        {"1 + 2 == 3", 1},
        {"~0", -1},
        {"not 0", -1},
        {"!0", 1},
        {"!5", 0},
        {"-(-5)", 5},
        {"+5", 5},
        {"- - 5", 5},
        // Comparisons and logic give 1 or 0.
        {"3<5", 1},
        {"3<=3", 1},
        {"3>5", 0},
        {"3>=4", 0},
        {"3=3", 1},
        {"3==3", 1},
        {"3!=3", 0},
        {"3<>4", 1},
        {"1 && 0", 0},
        {"1 || 0", 1},
        {"2 && 3", 1},
        {"0 || 0", 0},
        // Bytes of a word, the current address, symbols before and after.
        {"low #1234", 0x34},
        {"high #1234", 0x12},
        {"LOW(#1234)+1", 0x35},
        {"high($)", 0x80},
        {"$", 0x8000},
        {"$+2", 0x8002},
        {"early*2", 20},
        {"later-early", 0x8004 - 10},
        {"_version", 1},
    };
    for (const ExpressionCase& c : cases) {
        // early is defined before ORG; $ is #8000, the address of the DD itself, so high($) is
        // #80; later follows the four DD bytes at #8004, giving later-early = #8004 - 10.
        const Build build = assemble(std::string("early equ 10\n  org #8000\n  dd ") + c.expression + "\nlater\n");
        // The diagnostics are streamed on failure so a broken case shows why it failed.
        EXPECT_EQ(build.result.errors, 0) << c.expression << "\n" << build.text();
        EXPECT_EQ(valueOf(build), c.value) << c.expression;
    }
}

TEST(Expressions, BadExpressionsReportTheirFault)
{
    const struct {
        const char* expression;
        const char* message;
    } cases[] = {
        {"1+", "missing operand in expression"},
        {"(1+2", "missing ')' in expression"},
        {"[1+2", "missing ']' in expression"},
        {"1/0", "division by zero"},
        {"1 mod 0", "division by zero"},
        {"12G", "malformed number '12G'"},
        {"%102", "malformed number '%102'"},
        {"0x", "malformed number '0x'"},
        {"#", "missing digits after '#'"},
        {"0x1FFFFFFFF", "number '0x1FFFFFFFF' does not fit in 32 bits"},
        {"'abcde'", "a character constant holds one to four characters"},
        {"''", "a character constant holds one to four characters"},
        {"'ab", "unterminated string"},
        {"nolabel+1", "undefined symbol 'nolabel'"},
        {"1 2", "unexpected '2' in the data"},
        {"*", "unexpected '*' in expression"},
    };
    for (const auto& c : cases) {
        const Build build = assemble(std::string("  dd ") + c.expression + "\n");
        EXPECT_EQ(build.text(), std::string("main.asm(1): error: ") + c.message + "\n") << c.expression;
        EXPECT_EQ(build.result.status, ExitStatus::Errors);
    }
}

// Limits apply per use: DB takes -256..255, so both signed and unsigned bytes pass; DW takes up to
// 65535; DD takes #FFFFFFFF; an index displacement must stay in -128..127.
TEST(Expressions, RangeIsCheckedWhereTheValueIsUsed)
{
    const struct {
        const char* line;
        const char* message; // empty: accepted
    } cases[] = {
        {"db 255", ""},
        {"db -256", ""},
        {"db 256", "value 256 does not fit in a byte"},
        {"db -257", "value -257 does not fit in a byte"},
        {"dw 65535", ""},
        {"dw 65536", "value 65536 does not fit in a word"},
        {"d24 #1000000", "value 16777216 does not fit in 24 bits"},
        {"dd #FFFFFFFF", ""},
        {"ld a,256", "value 256 does not fit in a byte"},
        {"ld bc,#10000", "value 65536 does not fit in a word"},
        {"ld a,(ix+127)", ""},
        {"ld a,(ix-129)", "index displacement -129 is out of range -128..127"},
        {"bit 8,a", "bit number 8 is out of range 0..7"},
        {"out (256),a", "value 256 does not fit in a byte"},
    };
    for (const auto& c : cases) {
        const Build build = assemble(std::string("  ") + c.line + "\n");
        // An empty message means the line must print nothing at all.
        const std::string expected = *c.message ? std::string("main.asm(1): error: ") + c.message + "\n" : "";
        EXPECT_EQ(build.text(), expected) << c.line;
    }
}

} // namespace
} // namespace kavro::assembler::test
