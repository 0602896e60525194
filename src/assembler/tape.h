// Spectrum tape files (.tap): blocks with their flag and checksum, CODE files and the BASIC loader of a program.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kavro::assembler {

// A tape header's file name has ten characters, padded with spaces.
constexpr std::size_t kTapeNameLength = 10;

// The lowest address at which the loader's CLEAR and LOAD ""CODE can put a program: below it the loader
// itself, its variables and the ROM's workspace and calculator stack would be overwritten.
constexpr std::uint16_t kLowestTapeCode = 0x5E00;

// Appends one block: its length, the flag byte, the data and the checksum (flag and data XORed together).
void appendTapeBlock(std::vector<std::uint8_t>& tape, std::uint8_t flag, std::span<const std::uint8_t> data);

// Appends a CODE file: a header of type 3 with the name, length and address, then the data block.
void appendCodeFile(std::vector<std::uint8_t>& tape, std::string_view name, std::uint16_t address,
                    std::span<const std::uint8_t> data);

// Appends a BASIC program that runs itself from its line 10: CLEAR clear : LOAD ""CODE : RANDOMIZE USR start.
void appendLoader(std::vector<std::uint8_t>& tape, std::string_view name, std::uint16_t clear, std::uint16_t start);

// Whether bytes are whole tape blocks, each with the length it claims (an empty file is a tape too).
bool isTape(std::span<const std::uint8_t> bytes);

} // namespace kavro::assembler
