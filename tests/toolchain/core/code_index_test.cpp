// Questions about the checked code: definitions across an INCLUDE, locals and modules, a page's names,
// hover texts and the T-states of lines with their contended estimate.
#include <gtest/gtest.h>

#include "toolchain/core/code_index.h"

namespace kavro::toolchain {

namespace {

const std::string kMain = "/nowhere/main.asm";
const std::string kLib = "/nowhere/lib.asm";

// Builds an index over main.asm and, when given, lib.asm, both from in-memory texts under made-up
// paths. Checking starts from kMain, so lib.asm enters only through an INCLUDE, and an empty lib
// adds no entry at all.
CodeIndex indexOf(const std::string& main, const std::string& lib = {})
{
    std::map<std::string, std::string> texts{{kMain, main}};
    if (!lib.empty())
        texts[kLib] = lib;
    return CodeIndex(std::make_shared<const CheckResult>(checkSource(kMain, texts)));
}

TEST(CodeIndex, NamesResolveWhereTheyAreWritten)
{
    const CodeIndex index = indexOf("        org #8000\n"           // 1
                                    "        include \"lib.asm\"\n" // 2
                                    "main:   call draw\n"           // 3
                                    ".loop   djnz .loop\n"          // 4
                                    ".skip   jr .loop\n"            // 5
                                    "other:  jr .loop\n"            // 6
                                    ".loop   ret\n"                 // 7
                                    "        module snd\n"          // 8
                                    "play    jp draw\n"             // 9
                                    "draw    jp @draw\n"            // 10
                                    "        endmodule\n"           // 11
                                    "        jp snd.draw\n",        // 12
                                    "size    equ 3\n"
                                    "draw:   ret\n");
    // A diagnostic would make every lookup below meaningless, so the first message is printed and
    // the test stops.
    ASSERT_TRUE(index.result().diagnostics.empty()) << index.result().diagnostics.front().message;
    struct Case {
        std::int32_t line;
        const char* word;
        const char* file;
        // Line numbers start at 1, so 0 is free to mark a word that must resolve to nothing.
        std::int32_t definedAt; // 0: nothing
    };
    const Case cases[] = {
        {3, "draw", kLib.c_str(), 2},                                       // across the INCLUDE
        {5, ".loop", kMain.c_str(), 4},                                     // under main, also below another local
        {6, ".loop", kMain.c_str(), 7},                                     // under other
        {9, "draw", kMain.c_str(), 10},                                     // the module's own name first
        {10, "@draw", kLib.c_str(), 2},                                     // the global one
        {12, "snd.draw", kMain.c_str(), 10}, {12, "draw", kLib.c_str(), 2}, // outside the module
        {3, "size", kLib.c_str(), 1},        {3, "nothing", "", 0},         {3, ".nothing", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " " + c.word);
        const assembler::Definition* d = index.definitionOf(kMain, c.line, c.word);
        if (c.definedAt == 0) {
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(index.fileOf(*d), c.file);
        EXPECT_EQ(d->line, c.definedAt);
    }
    // definitionsIn lists only lib.asm's own definitions, in the order they are written there.
    std::vector<std::string> names;
    for (const assembler::Definition* d : index.definitionsIn(kLib))
        names.push_back(d->name);
    EXPECT_EQ(names, (std::vector<std::string>{"size", "draw"}));
}

// A name shows its value in hex and decimal. An instruction shows its address, its bytes and its
// T-states, with taken/not-taken pairs such as 12/7 for jr nz. ld hl,#4000 at #8000 is 21 00 40.
// The jr at #8003 jumps back to #8000 from the next address #8005, so its offset is -5, written
// FB. A data line yields the empty string.
TEST(CodeIndex, HoverShowsValuesAndTheLinesCode)
{
    const CodeIndex index = indexOf("SCREEN  equ #4000\n"
                                    "        org #8000\n"
                                    "start:  ld hl,SCREEN\n"
                                    "        jr nz,start\n"
                                    "        db 1\n");
    EXPECT_EQ(index.hoverText(kMain, 3, "SCREEN"), "SCREEN = #4000 (16384)");
    EXPECT_EQ(index.hoverText(kMain, 4, "start"), "start: label, address #8000 (32768)");
    EXPECT_EQ(index.hoverText(kMain, 3, "ld"), "#8000: 21 00 40, 10 T-states");
    EXPECT_EQ(index.hoverText(kMain, 4, "jr"), "#8003: 20 FB, 12/7 T-states");
    EXPECT_EQ(index.hoverText(kMain, 5, "db"), ""); // data
}

// Five instructions at #6000, counted by hand: T-states from the instruction tables, and six T-states at
// most for every fetch and every access to an address the instruction names that falls in #4000-#7FFF.
TEST(CodeIndex, ContendedEstimateOfFiveInstructionsAtHex6000)
{
    const std::string program = "        org #6000\n"
                                "loop:   ld a,(#5800)\n" // 13 T; 3 fetches + (#5800): 4 x 6 = 24
                                "        ld hl,#8000\n"  // 10 T; 3 fetches: 18
                                "        ld (hl),a\n"    // 7 T; 1 fetch (HL is not known): 6
                                "        ld (#9000),a\n" // 13 T; 3 fetches, #9000 uncontended: 18
                                "        djnz loop\n";   // 13/8 T; 2 fetches: 12
    const CodeIndex index = indexOf(program);
    struct Line {
        std::int32_t line;
        const char* text;
    };
    const Line lines[] = {
        {2, "13 + up to 24"}, {3, "10 + up to 18"}, {4, "7 + up to 6"}, {5, "13 + up to 18"}, {6, "13/8 + up to 12"}};
    for (const Line& l : lines) {
        const std::optional<LinesTiming> timing = index.timing(kMain, l.line, l.line);
        ASSERT_TRUE(timing.has_value());
        EXPECT_EQ(timingText(*timing, false), l.text);
    }
    const std::optional<LinesTiming> all = index.timing(kMain, 1, 6);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->least, 51);
    EXPECT_EQ(all->most, 56);
    EXPECT_EQ(all->contention, 78);
    EXPECT_EQ(timingText(*all, true), "51-56, 12 bytes, 0.08% + up to 78");

    // The same loop at #A000: only the access to #5800 may wait.
    std::string high = program;
    // At #A000 every fetch lies outside #4000-#7FFF, so only the single access to #5800 can wait,
    // giving at most 6.
    high.replace(high.find("#6000"), 5, "#A000");
    const std::optional<LinesTiming> uncontended = indexOf(high).timing(kMain, 1, 6);
    ASSERT_TRUE(uncontended.has_value());
    EXPECT_EQ(timingText(*uncontended, true), "51-56, 12 bytes, 0.08% + up to 6");
    const std::optional<LinesTiming> store = indexOf(high).timing(kMain, 5, 5);
    ASSERT_TRUE(store.has_value());
    // With no contention the text has no "+ up to" part. With false, as on every single line here,
    // it carries only the T-states, with no bytes or share.
    EXPECT_EQ(timingText(*store, false), "13");
}

// A range with no code line has no timing at all. Data alone counts its bytes with 0 T-states, and
// a file the index does not hold yields nothing.
TEST(CodeIndex, LinesWithoutCodeHaveNoTiming)
{
    const CodeIndex index = indexOf("; nothing\nx equ 1\n  org #8000\n  db 1,2\n");
    EXPECT_FALSE(index.timing(kMain, 1, 3).has_value());
    const std::optional<LinesTiming> data = index.timing(kMain, 1, 4);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(timingText(*data, true), "0, 2 bytes, 0.00%");
    EXPECT_FALSE(index.timing("/nowhere/other.asm", 1, 4).has_value());
}

} // namespace

} // namespace kavro::toolchain

namespace kavro::toolchain {
namespace {

// Columns count from 0: column 9 is inside SCREEN in "  ld hl,SCREEN+2", and 14, on the plus sign
// just past it, still picks it. Leading dots, @ and module prefixes belong to the name. #4000 and
// plain numbers are no names. A column past the end picks the last name, and the dot ending
// "main." is dropped.
TEST(CodeIndex, NameAtAColumn)
{
    struct Case {
        const char* line;
        int column;
        const char* name;
    };
    const Case cases[] = {
        {"  ld hl,SCREEN+2", 9, "SCREEN"},
        {"  ld hl,SCREEN+2", 14, "SCREEN"}, // right after it
        {"  djnz .loop", 8, ".loop"},
        {"  jp snd.play", 5, "snd.play"},
        {"  jp @draw", 6, "@draw"},
        {"  ld a,#4000", 9, ""},
        {"  ld a,5", 7, ""},
        {"; see main.", 9, "main"},
        {"  nop", 0, ""},
        {"x", 40, "x"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameAt(c.line, c.column), c.name) << c.line << " at " << c.column;
}

} // namespace
} // namespace kavro::toolchain
