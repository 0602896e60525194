// Spectrum snapshots (.sna) of the device memory that start a program as a normal start would leave it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device_memory.h"

namespace kavro::assembler {

struct Snapshot {
    std::vector<std::uint8_t> bytes;
    std::string error;   // set when no snapshot can be made; Bytes is then empty
    std::string warning; // set when bytes of the program are not in the snapshot
};

// The 27-byte header and 48K of RAM (#4000-#FFFF as the slots map it). On a 128K device the header is
// followed by the program counter, the paging byte and the other five RAM pages.
Snapshot buildSnapshot(const DeviceMemory& memory, std::uint16_t entry);

// Where the snapshot's stack pointer stands before the entry address is pushed: the highest address below
// which kStackRoom bytes and the pushed address hold none of the program's bytes; nothing when there is none.
constexpr int kStackRoom = 256;
bool findStackTop(const DeviceMemory& memory, std::uint32_t& top);

} // namespace kavro::assembler
