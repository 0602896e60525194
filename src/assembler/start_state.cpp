// The start-up RAM of a 48K Spectrum: the generated blocks, and the cleared screen in the colours of ATTR_P.
#include "start_state.h"

namespace kavro::assembler {

namespace {

constexpr std::uint16_t kAttributes = 0x5800;
constexpr std::uint16_t kAttributesEnd = 0x5B00;
// ATTR_P: the permanent colours, which CLS gives every attribute cell.
constexpr std::uint16_t kAttrP = 0x5C8D;

std::uint8_t blockByte(std::uint16_t address)
{
    for (const RamBlock& block : startStateBlocks()) {
        if (address >= block.address && static_cast<std::size_t>(address - block.address) < block.bytes.size())
            return block.bytes[address - block.address];
    }
    return 0;
}

} // namespace

std::uint8_t startByte48(std::uint16_t address)
{
    if (address >= kAttributes && address < kAttributesEnd)
        return blockByte(kAttrP);
    return blockByte(address);
}

} // namespace kavro::assembler
