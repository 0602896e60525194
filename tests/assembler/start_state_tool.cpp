// Writes the tables that the assembler's snapshots are made from, from a run of a 48K ROM (OpenSE BASIC by
// default) from power-on.
//
//   cmake --build BUILD --target start_state_tool
//   BUILD/tests/start_state_tool [ROM] > src/assembler/start_state_table.cpp
//   BUILD/tests/start_state_tool --tape-loader [ROM] > src/assembler/tape_loader_table.cpp
//
// The start-up table holds the system variables up to WORKSP and the error-return frames from ERR_SP up to
// RAMTOP, as startBasic() leaves them; the start-up test runs the ROM the same way and compares. The tape
// loader's table is the whole machine (registers and RAM, the screen left out) once LOAD "" has been typed:
// a snapshot of it that presses Enter loads the tape in the emulator, whose own auto-load only knows the
// original ROM.
#include <cstdio>
#include <string>

#include "spectrum_machine.h"

namespace {

using kavro::assembler::test::Spectrum;

constexpr std::uint16_t kSystemVariables = 0x5C00;
constexpr std::uint16_t kErrSp = 0x5C3D;
constexpr std::uint16_t kWorksp = 0x5C61;
constexpr std::uint16_t kRamtop = 0x5CB2;

void printBytes(const Spectrum& machine, const char* name, int from, int to)
{
    std::printf("constexpr std::uint8_t %s[] = {", name);
    for (int a = from; a <= to; ++a) {
        if ((a - from) % 16 == 0)
            std::printf("\n   ");
        std::printf(" 0x%02X,", machine.peek(static_cast<std::uint16_t>(a)));
    }
    std::printf("\n};\n");
}

// The machine with LOAD "" typed, as tape_loader_table.cpp.
int printTapeLoader(Spectrum& machine)
{
    using namespace kavro::assembler::test::keys;
    machine.runFrames(kavro::assembler::test::kStartFrames);
    machine.type({{letter('l')},
                  {letter('o')},
                  {letter('a')},
                  {letter('d')},
                  {kSymbolShift, letter('p')},
                  {kSymbolShift, letter('p')}});
    machine.runFrames(5);
    if (!machine.settle()) {
        std::fprintf(stderr, "start_state_tool: the ROM does not wait for a key with interrupts on\n");
        return 1;
    }
    const std::vector<std::uint8_t> sna = machine.snapshot48();
    std::printf(
        "// A 48K Spectrum whose BASIC has LOAD \"\" typed and waits for Enter, from a run of OpenSE BASIC. Made by\n"
        "// tests/assembler/start_state_tool.cpp --tape-loader: run it again rather than edit this.\n"
        "#include \"tape_loader.h\"\n\n"
        "namespace kavro::assembler {\n\n"
        "namespace {\n\n"
        "// clang-format off\n"
        "// The registers, in the order of a .sna header; the program counter is on the stack.\n"
        "constexpr std::uint8_t kHeader[] = {");
    for (int i = 0; i < 27; ++i)
        std::printf("%s0x%02X,", i % 16 == 0 ? "\n    " : " ", sna[static_cast<std::size_t>(i)]);
    std::printf("\n};\n");
    // The RAM above the screen in runs of bytes other than zero; runs closer than 16 bytes join.
    constexpr int kFirst = 0x5B00;
    std::vector<std::pair<int, int>> runs;
    for (int a = kFirst; a <= 0xFFFF; ++a) {
        if (sna[static_cast<std::size_t>(27 + a - 0x4000)] == 0)
            continue;
        if (!runs.empty() && a - runs.back().second <= 16)
            runs.back().second = a;
        else
            runs.emplace_back(a, a);
    }
    std::string blocks;
    for (const auto& [from, to] : runs) {
        char name[32];
        std::snprintf(name, sizeof name, "kRam%04X", from);
        std::printf("constexpr std::uint8_t %s[] = {", name);
        for (int a = from; a <= to; ++a)
            std::printf("%s0x%02X,", (a - from) % 16 == 0 ? "\n    " : " ",
                        sna[static_cast<std::size_t>(27 + a - 0x4000)]);
        std::printf("\n};\n");
        char block[64];
        std::snprintf(block, sizeof block, "{0x%04X, %s}, ", from, name);
        blocks += block;
    }
    blocks.resize(blocks.size() - 2);
    std::printf("// clang-format on\n\nconstexpr RamBlock kBlocks[] = {%s};\n\n"
                "} // namespace\n\n"
                "std::span<const std::uint8_t, 27> tapeLoaderRegisters() { return std::span<const std::uint8_t, "
                "27>(kHeader); }\n\n"
                "std::span<const RamBlock> tapeLoaderBlocks() { return kBlocks; }\n\n"
                "} // namespace kavro::assembler\n",
                blocks.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool tapeLoader = argc > 1 && std::string(argv[1]) == "--tape-loader";
    if (tapeLoader) {
        --argc;
        ++argv;
    }
    const std::string romPath = argc > 1 ? argv[1] : kavro::assembler::test::kOpenSeRom;
    std::vector<std::uint8_t> rom = kavro::assembler::test::readRom(romPath);
    if (rom.empty()) {
        std::fprintf(stderr, "start_state_tool: cannot read a 16K ROM from '%s'\n", romPath.c_str());
        return 2;
    }
    Spectrum machine(std::move(rom));
    if (tapeLoader)
        return printTapeLoader(machine);
    if (!startBasic(machine)) {
        std::fprintf(stderr, "start_state_tool: the ROM did not reach BASIC\n");
        return 1;
    }
    const int worksp = machine.peekWord(kWorksp);
    const int errSp = machine.peekWord(kErrSp);
    const int ramtop = machine.peekWord(kRamtop);
    if (worksp <= kSystemVariables || worksp > 0x6000 || errSp > ramtop || ramtop - errSp > 64) {
        std::fprintf(stderr, "start_state_tool: WORKSP %04X, ERR_SP %04X, RAMTOP %04X look wrong\n", worksp, errSp,
                     ramtop);
        return 1;
    }
    std::printf("// The system variables and error-return frames of a 48K Spectrum after start-up, from a run of\n"
                "// OpenSE BASIC. Made by tests/assembler/start_state_tool.cpp: run it again rather than edit this.\n"
                "#include \"start_state.h\"\n\n"
                "namespace kavro::assembler {\n\n"
                "namespace {\n\n"
                "// clang-format off\n");
    std::printf("// #%04X-#%04X: the system variables, the channel table, the empty program and the empty edit line.\n",
                kSystemVariables, worksp - 1);
    printBytes(machine, "kSystemVariables", kSystemVariables, worksp - 1);
    std::printf("// #%04X-#%04X: the frames that ERR_SP leads through to the ROM's editor and main loop, then the\n"
                "// end marker of the GO SUB stack at RAMTOP.\n",
                errSp, ramtop);
    printBytes(machine, "kErrorFrames", errSp, ramtop);
    std::printf(
        "// clang-format on\n\nconstexpr RamBlock kBlocks[] = {{0x%04X, kSystemVariables}, {0x%04X, kErrorFrames}};\n\n"
        "} // namespace\n\n"
        "std::span<const RamBlock> startStateBlocks() { return kBlocks; }\n\n"
        "} // namespace kavro::assembler\n",
        kSystemVariables, errSp);
    return 0;
}
