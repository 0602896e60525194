// The tape loader snapshot, from the table of a run of the ROM.
#include "tape_loader.h"

#include <algorithm>

namespace kavro::assembler {

namespace {

constexpr std::size_t kHeaderSize = 27;
constexpr std::uint16_t kRamStart = 0x4000;
constexpr std::uint16_t kAttributes = 0x5800;
constexpr std::uint16_t kAttributesEnd = 0x5B00;
// LAST_K holds the last key pressed; bit 5 of FLAGS says that a new one waits.
constexpr std::uint16_t kLastK = 0x5C08;
constexpr std::uint16_t kFlags = 0x5C3B;
constexpr std::uint8_t kNewKey = 0x20;
constexpr std::uint8_t kEnterKey = 13;
constexpr std::uint16_t kAttrP = 0x5C8D;

} // namespace

std::vector<std::uint8_t> tapeLoaderSnapshot()
{
    std::vector<std::uint8_t> sna(kHeaderSize + 0xC000, 0);
    const std::span<const std::uint8_t, 27> header = tapeLoaderRegisters();
    std::copy(header.begin(), header.end(), sna.begin());
    auto at = [&](std::uint16_t address) -> std::uint8_t& { return sna[kHeaderSize + address - kRamStart]; };
    for (const RamBlock& block : tapeLoaderBlocks())
        std::copy(block.bytes.begin(), block.bytes.end(), &at(block.address));
    std::fill(&at(kAttributes), &at(kAttributesEnd), at(kAttrP));
    at(kLastK) = kEnterKey;
    at(kFlags) |= kNewKey;
    return sna;
}

} // namespace kavro::assembler
