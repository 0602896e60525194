// Cross-check: programs in the syntax both assemblers understand give the same bytes as Debian's pasmo.
#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "memory_files.h"
#include "opcode_table.h"
#include "temp_folder.h"

namespace kavro::assembler::test {
namespace {

bool pasmoInstalled() { return runIn("/", "command -v pasmo >/dev/null 2>&1").status == 0; }

bool isUndocumented(std::string_view text)
{
    for (const std::string_view mark : {"ixh", "ixl", "iyh", "iyl", "sll", "in f", "(c),0"}) {
        if (text.find(mark) != std::string_view::npos)
            return true;
    }
    // The DDCB and FDCB forms that copy the result into a register.
    const auto index = text.find("+5),");
    return index != std::string_view::npos && text.find("(i") != std::string_view::npos && text.find("ld") != 0 &&
        index + 4 < text.size() && text[index + 4] >= 'a' && text[index + 4] <= 'z';
}

std::string documentedInstructions()
{
    // The undocumented forms are this assembler's own extension; the other one has no text for them.
    std::string source = "  org #8000\n";
    for (const EncodingCase& c : kOpcodes) {
        if (!isUndocumented(c.text))
            source += std::string("  ") + c.text + "\n";
    }
    return source;
}

// The documented instructions again, with random values in place of the table's #12, #1234, +5 and $+#14:
// bytes of both signs, words and label sums, displacements and jumps at either end of their reach.
std::string randomOperands(unsigned seed, int count)
{
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    };
    std::vector<std::string> documented;
    for (const EncodingCase& c : kOpcodes) {
        if (!isUndocumented(c.text))
            documented.emplace_back(c.text);
    }
    std::string source = "  org #7000\nlab:\n";
    for (int i = 0; i < count; ++i) {
        std::string text = documented[static_cast<std::size_t>(pick(0, static_cast<int>(documented.size()) - 1))];
        replace(text, "#1234",
                pick(0, 1) ? std::to_string(pick(-65535, 65535)) : "lab+" + std::to_string(pick(0, 200)));
        const int offset = pick(-126, 129);
        replace(text, "$+#14", std::string("$") + (offset < 0 ? "" : "+") + std::to_string(offset));
        const int displacement = pick(-128, 127);
        replace(text, "+5)", std::string(displacement < 0 ? "" : "+") + std::to_string(displacement) + ")");
        if (text.rfind("rst", 0) != 0)
            replace(text, "#12", std::to_string(pick(-128, 255)));
        source += "  " + text + "\n";
    }
    return source;
}

const char* const kPrograms[] = {
    // Numbers, operators, labels before and after, data and space, conditions, a macro, two ORGs.
    "; numbers and expressions\n"
    "size equ 10\n"
    "base equ #4000\n"
    "        org 32768\n"
    "start:  ld hl,base + size * 2\n"
    "        ld de,1+(base+256)/2\n"
    "        ld bc,$1F + 0x10 + 1Fh + %1010 + 1010b + 17q + 17o\n"
    "        ld a,high start\n"
    "        ld a,low start\n"
    "        ld a,10 mod 3\n"
    "        ld a,1 shl 4\n"
    "        ld a,256 shr 4\n"
    "        ld a,5 and 3\n"
    "        ld a,5 or 3\n"
    "        ld a,5 xor 3\n"
    "        ld a,'A'\n"
    "        ld a,2*(7+1)-3\n"
    "        ld a,-1\n"
    "        ld a,not 0 and 0FFh\n"
    "loop:   djnz loop\n"
    "        jr nc,forward\n"
    "        jp z,forward\n"
    "        call sub1\n"
    "        db 1,2,\"text\",'x'\n"
    "        dw start,forward,$\n"
    "        ds 4\n"
    "        defb 3\n"
    "        defw 4\n"
    "        defs 2,#ff\n"
    "forward:\n"
    "        ld (ix+size),a\n"
    "        ld (iy-2),size\n"
    "        if size > 5\n"
    "        nop\n"
    "        else\n"
    "        halt\n"
    "        endif\n"
    "sub1:   ret\n"
    "mac     macro reg,val\n"
    "        ld reg,val\n"
    "        endm\n"
    "        mac b,1\n"
    "        mac c,forward and 0FFh\n"
    "        org 40000\n"
    "        db 9\n"
    "        end start\n",
    // Relative jumps at both ends of their reach, and a screen fill loop.
    "        org #6000\n"
    "back:   ds 126\n"
    "        jr back\n"
    "        jr ahead\n"
    "        ds 127\n"
    "ahead:  djnz ahead\n"
    "fill:   ld hl,#4000\n"
    "        ld de,#4001\n"
    "        ld bc,6143\n"
    "        ld (hl),#AA\n"
    "        ldir\n"
    "        ld a,2\n"
    "        out (#FE),a\n"
    "wait:   halt\n"
    "        jr wait\n",
    // The habits of pasmo sources: REPT closed by ENDM, '&' numbers, an indented label without a colon, '' and
    // escapes in strings, values in parentheses, MACRO name, parameters, and a call that leaves one out.
    "        org #8000\n"
    "        rept 3\n"
    "        nop\n"
    "        endm\n"
    "        db &FF, &H12, &h34, &0A\n"
    "        ld hl,&H1234\n"
    "\t\twait\tld b,255\n"
    "        djnz wait\n"
    "  msg   db 'it''s', \"\\x41\\101\\a\\n\"\n"
    "        ld a,''''\n"
    "        cp (5)\n"
    "        add a,(count+1)\n"
    "        ld b,(count)\n"
    "        ld a,(count)\n"
    "        call (wait)\n"
    "        jr (wait)\n"
    "        macro pair, first, second\n"
    "        db first\n"
    "        db second+0\n"
    "        endm\n"
    "        pair 1, 2\n"
    "        pair 3\n"
    "count   equ 7\n"
    "        halt\n",
    // Instructions in the first column whose operand is a word that this dialect has as a directive.
    "        org #8000\n"
    "call display\n"
    "jp output\n"
    "dw abyte+0,size\n"
    "ld a,(page)\n"
    "display: nop\n"
    "output: nop\n"
    "abyte: nop\n"
    "size: nop\n"
    "page: db 0\n",
};

TEST(PasmoCrossCheck, SameBytes)
{
    if (!pasmoInstalled())
        GTEST_SKIP() << "pasmo is not installed";
    std::vector<std::string> programs(std::begin(kPrograms), std::end(kPrograms));
    programs.push_back(documentedInstructions());
    programs.push_back(randomOperands(7, 3000));
    TempFolder folder;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const std::string name = "p" + std::to_string(i);
        folder.write(name + ".asm", programs[i]);
        const CommandResult pasmo = runIn(folder.path(), "pasmo " + name + ".asm " + name + ".bin 2>&1");
        ASSERT_EQ(pasmo.status, 0) << pasmo.output << programs[i]; // it warns of "cp (5)" and the like
        const std::string expected = folder.read(name + ".bin");
        const Build build = assemble(programs[i]);
        EXPECT_EQ(build.text(), "") << name;
        EXPECT_EQ(hexText(build.bytes), hexText(std::vector<std::uint8_t>(expected.begin(), expected.end())))
            << programs[i];
    }
}

} // namespace
} // namespace kavro::assembler::test
