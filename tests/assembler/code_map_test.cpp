// What the assembler tells about the source besides its outputs: the definitions with their places and
// values, every line's address and bytes, and the listing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "assembler/listing.h"
#include "memory_files.h"
#include "temp_folder.h"

namespace kavro::assembler::test {
namespace {

// Assembles source as main.asm over in-memory files with collectCode set, so result.code is
// filled; other files, such as includes, are passed by name, and main.asm is assigned after the
// move so it overrides any entry of the same name.
Assembly assembleWithCode(const std::string& source, std::map<std::string, std::string> files = {})
{
    MemoryFiles memory;
    memory.files = std::move(files);
    memory.files["main.asm"] = source;
    AssemblerOptions options;
    options.collectCode = true;
    Assembler assembler(memory, options);
    return assembler.run("main.asm");
}

// Linear search over the collected definitions; returns the first one with exactly that name, or
// nullptr.
const Definition* findDefinition(const Assembly& result, const std::string& name)
{
    for (const Definition& d : result.code.definitions) {
        if (d.name == name)
            return &d;
    }
    return nullptr;
}

// Hex of the bytes a source line produced, taken from the shared bytes buffer at the line's offset
// and size; "none" when no LineCode exists for that source index and 1-based line, and an empty
// string for a line without bytes.
std::string lineBytes(const Assembly& result, std::int32_t source, std::int32_t line)
{
    const LineCode* code = result.code.find(source, line);
    if (code == nullptr)
        return "none";
    const auto first = result.code.bytes.begin() + code->offset;
    return hexText(std::vector<std::uint8_t>(first, first + code->size));
}

TEST(CodeMap, DefinitionsWithTheirNamesPlacesAndValues)
{
    const Assembly result = assembleWithCode("size    equ 4\n"          // 1
                                             "count   defl 1\n"         // 2
                                             "count   defl 2\n"         // 3
                                             "        define WIDE 32\n" // 4
                                             "twice   macro x\n"        // 5
                                             "        ld a,x\n"         // 6
                                             ".in     add a,a\n"        // 7
                                             "        endm\n"           // 8
                                             "        org #8000\n"      // 9
                                             "main:   twice 3\n"        // 10
                                             ".loop   djnz .loop\n"     // 11
                                             "        module snd\n"     // 12
                                             "play    ret\n"            // 13
                                             ".tail   nop\n"            // 14
                                             "        endmodule\n"      // 15
                                             "        include \"lib.asm\"\n",
                                             {{"lib.asm", "\n\nhelper  jp snd.play\n"}});
    // On failure, the first output line shows the error.
    ASSERT_EQ(result.errors, 0) << result.lines.front();
    // Source 0 is main.asm and source 1 the included lib.asm.
    ASSERT_EQ(result.sources.size(), 2u);
    struct Expected {
        const char* name;
        DefinitionKind kind;
        std::int32_t source;
        std::int32_t line;
        std::int32_t value;
    };
    // Worked addresses: the macro call at #8000 expands to ld a,3 (2 bytes) and add a,a (1 byte),
    // so .loop is at #8003. djnz takes 2 bytes, so play is at #8005. ret takes 1, giving .tail
    // #8006, and nop adds 1 more, giving helper #8007 on lib.asm's third line after two blank
    // ones. Local labels join the last global label, and module labels take the snd. prefix.
    const Expected table[] = {
        {"size", DefinitionKind::Equ, 0, 1, 4},
        {"count", DefinitionKind::Defl, 0, 3, 2}, // the last assignment
        {"WIDE", DefinitionKind::Define, 0, 4, 0},
        {"twice", DefinitionKind::Macro, 0, 5, 0},
        {"main", DefinitionKind::Label, 0, 10, 0x8000},
        {"main.loop", DefinitionKind::Label, 0, 11, 0x8003},
        {"snd.play", DefinitionKind::Label, 0, 13, 0x8005},
        {"snd.play.tail", DefinitionKind::Label, 0, 14, 0x8006},
        {"helper", DefinitionKind::Label, 1, 3, 0x8007},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        const Definition* d = findDefinition(result, e.name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->kind, e.kind);
        EXPECT_EQ(d->source, e.source);
        EXPECT_EQ(d->line, e.line);
        EXPECT_EQ(d->value, e.value);
    }
    // A define's value field stays 0, and its replacement text is kept as text.
    EXPECT_EQ(findDefinition(result, "WIDE")->text, "32");
    // The local label of the macro's expansion is nothing the source can name.
    for (const Definition& d : result.code.definitions)
        EXPECT_EQ(d.name.find('>'), std::string::npos) << d.name;
    // Exactly the nine expected names are collected, nothing else.
    EXPECT_EQ(result.code.definitions.size(), std::size(table));
    ASSERT_EQ(result.code.modules.size(), 1u);
    EXPECT_EQ(result.code.modules[0].prefix, "snd.");
    // The module's range runs from its module line through endmodule.
    EXPECT_EQ(result.code.modules[0].firstLine, 12);
    EXPECT_EQ(result.code.modules[0].lastLine, 15);
}

TEST(CodeMap, EveryLineHasItsAddressAndBytes)
{
    const Assembly result = assembleWithCode("        org #6000\n"            // 1
                                             "start:  ld a,5\n"               // 2
                                             "  if 0\n"                       // 3
                                             "        nop\n"                  // 4
                                             "  endif\n"                      // 5
                                             "        rept 2\n"               // 6
                                             "        inc a\n"                // 7
                                             "        endr\n"                 // 8
                                             "        include \"part.asm\"\n" // 9
                                             "        disp #8000\n"           // 10
                                             "moved   db 1,2\n"               // 11
                                             "        ent\n"                  // 12
                                             "        jr start\n",            // 13
                                             {{"part.asm", "  ld bc,1234\n"}});
    ASSERT_EQ(result.errors, 0) << result.lines.front();
    struct Expected {
        std::int32_t source;
        std::int32_t line;
        std::int32_t address;
        const char* bytes;
    };
    // Traced: ld a,5 fills #6000 to #6001 and the two inc a runs take #6002 and #6003. ld bc,1234
    // (04D2, little-endian) takes #6004 to #6006. db 1,2 is listed at #8000 under DISP but
    // occupies #6007 to #6008. So jr start sits at #6009, with offset #6000-(#6009+2) = -11, byte
    // F5.
    const Expected table[] = {
        {0, 1, 0x6000, ""},         // ORG stands at the address it sets
        {0, 2, 0x6000, "3E 05"},    //
        {0, 4, -1, ""},             // skipped by IF
        {0, 7, 0x6002, "3C"},       // REPT: the first of its runs
        {1, 1, 0x6004, "01 D2 04"}, // the included file's line
        {0, 11, 0x8000, "01 02"},   // DISP: the address the code runs at
        {0, 13, 0x6009, "18 F5"},   // after ENT, the address where the bytes are
        {0, 14, 0, "none"},         // no such line
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.line);
        EXPECT_EQ(lineBytes(result, e.source, e.line), e.bytes);
        // A missing line has no LineCode, so only its byte text is checked.
        if (const LineCode* code = result.code.find(e.source, e.line)) {
            EXPECT_EQ(code->address, e.address);
        }
    }
    // The second run of the REPT's line comes after the first.
    std::vector<std::int32_t> addresses;
    // A REPT body line yields one LineCode per run, in assembly order.
    for (const LineCode& code : result.code.lines) {
        if (code.source == 0 && code.line == 7)
            addresses.push_back(code.address);
    }
    EXPECT_EQ(addresses, (std::vector<std::int32_t>{0x6002, 0x6003}));
}

TEST(CodeMap, NothingIsCollectedUnlessAsked)
{
    // Built through assemble rather than assembleWithCode; the empty lists show that code is
    // collected only when asked.
    const Build build = assemble("  org #8000\nstart: nop\n");
    EXPECT_TRUE(build.result.code.lines.empty());
    EXPECT_TRUE(build.result.code.definitions.empty());
}

TEST(CodeMap, AMacroCallLineHoldsItsExpansionAndItsTStates)
{
    const Assembly result = assembleWithCode("two macro\n"
                                             "  ld a,1\n"
                                             "  ret z\n"
                                             "  endm\n"
                                             "  org #8000\n"
                                             "  two\n"
                                             "  db 1\n");
    ASSERT_EQ(result.errors, 0);
    // The call line carries the bytes of its whole expansion.
    EXPECT_EQ(lineBytes(result, 0, 6), "3E 01 C8");
    // T-states add up across the expansion: ld a,n takes 7, and ret z takes 11 when taken or 5
    // when not, giving 18/12.
    EXPECT_EQ(tStatesText(*result.code.find(0, 6), result.code), "18/12");
    EXPECT_EQ(tStatesText(*result.code.find(0, 7), result.code), ""); // data
}

// Reads the whole file as bytes into a string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The listing of a ten-line program, written by the command-line program, against its golden file.
TEST(Listing, TenLineProgramMatchesItsGoldenFile)
{
    TempFolder folder;
    // The golden source is copied into a fresh temporary folder so that the program's outputs land
    // there.
    folder.write("ten_lines.asm", readFile(std::string(KAVRO_GOLDEN_DIR) + "/ten_lines.asm"));
    // The program path is single-quoted so that a path with spaces stays one word on the command
    // line.
    const CommandResult result =
        runIn(folder.path(), "'" + std::string(KAVROPLUS_PATH) + "' --lst=ten_lines.lst ten_lines.asm");
    // The summary names both outputs: the default snapshot and the requested listing.
    EXPECT_EQ(result.output, "kavroplus: 0 errors, 0 warnings; wrote ten_lines.sna, ten_lines.lst\n");
    EXPECT_EQ(folder.read("ten_lines.lst"), readFile(std::string(KAVRO_GOLDEN_DIR) + "/ten_lines.lst"));
}

TEST(Listing, IncludedLinesFollowTheirIncludeAndUnreachedLinesStayListed)
{
    MemoryFiles memory;
    memory.files["main.asm"] = "  org #8000\r\n  include \"b.asm\"\r\n  nop\r\n  end\r\nafter\r\n";
    memory.files["b.asm"] = "  ret\n";
    AssemblerOptions options;
    options.listing = "main.lst";
    Assembler assembler(memory, options);
    const Assembly result = assembler.run("main.asm");
    ASSERT_EQ(result.errors, 0);
    const std::vector<std::uint8_t>& bytes = memory.written.at("main.lst");
    // Columns are line number, address, bytes, T-states and text. The included file's line keeps
    // its own number 1 and comes right after its include, CRLF line ends come out as \n, and the
    // line after end is still listed, with no address.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "    1  8000                                    org #8000\n"
              "    2  8000                                    include \"b.asm\"\n"
              "    1  8000  C9                       10       ret\n"
              "    3  8001  00                       4        nop\n"
              "    4  8002                                    end\n"
              "    5                                        after\n");
}

TEST(Listing, NothingIsWrittenWhenTheSourceHasErrorsOrTheListingWouldReplaceASource)
{
    struct Case {
        const char* listing;
        const char* source;
        const char* error;
    };
    // The first case is a source error; the second and third give a listing path that resolves to
    // main.asm itself or to the included inc.asm.
    const Case cases[] = {
        {"main.lst", "  ld a,300\n", "main.asm(1): error: value 300 does not fit in a byte"},
        {"./main.asm", "  org #8000\n  nop\n",
         "main.asm: error: the listing './main.asm' would overwrite the source of the same name"},
        {"sub/../inc.asm", "  org #8000\n  include \"inc.asm\"\n",
         "main.asm: error: the listing 'sub/../inc.asm' would overwrite the source of the same name"},
    };
    for (const Case& c : cases) {
        MemoryFiles memory;
        memory.files["main.asm"] = c.source;
        // inc.asm exists in every case, but only the third source includes it.
        memory.files["inc.asm"] = "  nop\n";
        AssemblerOptions options;
        options.listing = c.listing;
        Assembler assembler(memory, options);
        const Assembly result = assembler.run("main.asm");
        ASSERT_EQ(result.errors, 1) << c.listing;
        EXPECT_EQ(result.lines.front(), c.error);
        // With the error, no listing or other output may be written.
        EXPECT_TRUE(memory.written.empty()) << c.listing;
    }
}

} // namespace
} // namespace kavro::assembler::test
