// Writes src/assembler/start_state_table.cpp from a run of a 48K ROM (OpenSE BASIC by default) from power-on.
//
//   cmake --build BUILD --target start_state_tool
//   BUILD/tests/start_state_tool [ROM] > src/assembler/start_state_table.cpp
//
// The table holds the system variables up to WORKSP and the error-return frames from ERR_SP up to RAMTOP, as
// startBasic() leaves them; the start-up test runs the ROM the same way and compares.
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

} // namespace

int main(int argc, char** argv)
{
    const std::string romPath = argc > 1 ? argv[1] : kavro::assembler::test::kOpenSeRom;
    std::vector<std::uint8_t> rom = kavro::assembler::test::readRom(romPath);
    if (rom.empty()) {
        std::fprintf(stderr, "start_state_tool: cannot read a 16K ROM from '%s'\n", romPath.c_str());
        return 2;
    }
    Spectrum machine(std::move(rom));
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
