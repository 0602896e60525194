// A snapshot that loads whatever tape the emulator has in: BASIC with LOAD "" typed and Enter pressed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "start_state.h"

namespace kavro::assembler {

// The machine as a run of the ROM leaves it with LOAD "" typed (tape_loader_table.cpp): the registers in the
// order of a .sna header, and the RAM above the screen that is not zero.
std::span<const std::uint8_t, 27> tapeLoaderRegisters();
std::span<const RamBlock> tapeLoaderBlocks();

// The 48K .sna of that machine with Enter pressed: the key waits in LAST_K for the ROM's editor, which
// then runs the line. The screen is clear in the permanent colours.
std::vector<std::uint8_t> tapeLoaderSnapshot();

} // namespace kavro::assembler
