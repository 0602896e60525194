// The RAM of a Spectrum as its ROM leaves it after start-up, which snapshots hold under the program's bytes.
#pragma once

#include <cstdint>
#include <span>

namespace kavro::assembler {

// A run of bytes at a fixed address of the 48K machine.
struct RamBlock {
    std::uint16_t address;
    std::span<const std::uint8_t> bytes;
};

// The bytes that start-up leaves other than zero or the screen: the system variables with the channel table,
// the empty program and edit line (#5C00 up to WORKSP), and the error-return frames between ERR_SP and RAMTOP.
// Generated from a run of the ROM (start_state_table.cpp); the screen is left to startByte48.
std::span<const RamBlock> startStateBlocks();

// The byte at address (#4000-#FFFF) of a 48K machine that has started and waits for a BASIC command, with
// the screen cleared: pixels off, attributes ATTR_P (white paper, black ink).
std::uint8_t startByte48(std::uint16_t address);

// The 128K machine in 48K BASIC keeps the last value written to port #7FFD here, for programs that page.
constexpr std::uint16_t kBankmAddress = 0x5B5C;

} // namespace kavro::assembler
