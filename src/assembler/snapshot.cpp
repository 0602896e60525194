// Snapshot headers, the stack that carries the entry address, and the 128K page order.
#include "snapshot.h"

#include "start_state.h"

namespace kavro::assembler {

namespace {

// The screen and the system variables that the ROM's interrupt routine writes end here; the stack stays above.
constexpr std::uint32_t kLowestStack = 0x5D00;
// The system variables' base, which the ROM's interrupt routine expects in IY.
constexpr std::uint16_t kSystemVariables = 0x5C3A;

void putWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The start-up byte of a 128K RAM page: the 48K BASIC ROM ran with page 5 at #4000, 2 at #8000, 0 at #C000.
std::uint8_t startPageByte(int page, int offset)
{
    switch (page) {
    case 5: return startByte48(static_cast<std::uint16_t>(0x4000 + offset));
    case 2: return startByte48(static_cast<std::uint16_t>(0x8000 + offset));
    case 0: return startByte48(static_cast<std::uint16_t>(0xC000 + offset));
    default: return 0;
    }
}

} // namespace

bool findStackTop(const DeviceMemory& memory, std::uint32_t& top)
{
    // Walk down from the top of memory; a window is free when the pushed address and the room below it
    // hold no byte of the program.
    const std::uint32_t window = kStackRoom + 2;
    std::uint32_t candidate = 0x10000;
    while (candidate >= kLowestStack + window) {
        std::uint32_t a = candidate;
        bool free = true;
        while (a > candidate - window) {
            --a;
            if (memory.isWritten(static_cast<std::uint16_t>(a))) {
                free = false;
                break;
            }
        }
        if (free) {
            top = candidate;
            return true;
        }
        candidate = a; // the next window ends below the byte that was in the way
    }
    return false;
}

Snapshot buildSnapshot(const DeviceMemory& memory, std::uint16_t entry)
{
    Snapshot result;
    const bool is128 = memory.device() == Device::Spectrum128;
    if (is128 && (memory.slotPage(1) != 5 || memory.slotPage(2) != 2)) {
        result.error = "a 128K snapshot needs page 5 at #4000 and page 2 at #8000";
        return result;
    }
    std::uint32_t top = 0;
    if (!findStackTop(memory, top)) {
        result.error = "no room for the stack: the program fills memory above #5D00";
        return result;
    }
    for (std::uint32_t a = 0; a < 0x4000; ++a) {
        if (memory.isWritten(static_cast<std::uint16_t>(a))) {
            result.warning = "bytes at #0000-#3FFF are in ROM and not in the snapshot";
            break;
        }
    }

    std::vector<std::uint8_t>& bytes = result.bytes;
    bytes.assign(27 + 0xC000, 0);
    bytes[0] = 0x3F;           // I, as the ROM leaves it
    putWord(bytes, 1, 0x2758); // HL', which the ROM's calculator expects
    putWord(bytes, 15, kSystemVariables);
    bytes[19] = 0x04; // IFF2 set: interrupts enabled when the snapshot starts
    bytes[25] = 1;    // interrupt mode 1
    bytes[26] = 7;    // white border
    if (!is128) {
        // The machine as its ROM leaves it, with the program's bytes over it.
        for (std::uint32_t a = 0x4000; a < 0x10000; ++a) {
            const auto address = static_cast<std::uint16_t>(a);
            bytes[27 + a - 0x4000] = memory.isWritten(address) ? memory.read(address) : startByte48(address);
        }
        // The loader pops the program counter from the stack, so the entry address waits there.
        const std::uint32_t sp = top - 2;
        putWord(bytes, 23, static_cast<std::uint16_t>(sp));
        bytes[27 + sp - 0x4000] = static_cast<std::uint8_t>(entry);
        bytes[27 + sp + 1 - 0x4000] = static_cast<std::uint8_t>(entry >> 8);
        return result;
    }
    // The 128K form carries the program counter itself; the stack starts empty at the same place.
    putWord(bytes, 23, static_cast<std::uint16_t>(top));
    const int paged = memory.slotPage(3);
    const auto port7ffd = static_cast<std::uint8_t>(0x10 | paged); // the 48K BASIC ROM, normal screen
    // The machine as the 48K BASIC ROM leaves it, with BANKM telling programs the paging of the snapshot;
    // the program's bytes over it.
    auto pageBytes = [&](int page, std::uint8_t* out) {
        const std::uint8_t* data = memory.page(page);
        for (int offset = 0; offset < DeviceMemory::kPageSize; ++offset) {
            std::uint8_t value = 0;
            if (memory.pageWritten(page, offset))
                value = data[offset];
            else if (page == 5 && offset == kBankmAddress - 0x4000)
                value = port7ffd;
            else
                value = startPageByte(page, offset);
            out[offset] = value;
        }
    };
    pageBytes(5, bytes.data() + 27);
    pageBytes(2, bytes.data() + 27 + DeviceMemory::kPageSize);
    pageBytes(paged, bytes.data() + 27 + 2 * DeviceMemory::kPageSize);
    bytes.push_back(static_cast<std::uint8_t>(entry));
    bytes.push_back(static_cast<std::uint8_t>(entry >> 8));
    bytes.push_back(port7ffd);
    bytes.push_back(0); // TR-DOS not paged in
    for (int page = 0; page < 8; ++page) {
        if (page == 5 || page == 2 || page == paged)
            continue;
        const std::size_t at = bytes.size();
        bytes.resize(at + DeviceMemory::kPageSize);
        pageBytes(page, bytes.data() + at);
    }
    return result;
}

} // namespace kavro::assembler
