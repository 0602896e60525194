// The memory that assembled bytes land in: a flat 64K, or the 16K pages and slots of a Spectrum device.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kavroasm {

enum class TDevice : std::uint8_t {
    Flat,        // no DEVICE directive: 64K with every address writable
    None,        // DEVICE NONE: the same memory, but no snapshot can be made of it
    Spectrum48,  // pages 0..3 in slots 0..3; page 0 stands where the ROM is
    Spectrum128, // pages 0..7; the ROM in slot 0, page 5 at #4000, page 2 at #8000, the paged slot at #C000
};

class TDeviceMemory {
public:
    static constexpr int kPageSize = 0x4000;

    TDeviceMemory() { Reset(TDevice::Flat); }

    void Reset(TDevice device);
    TDevice Device() const { return FDevice; }
    int PageCount() const { return FPageCount; }
    int SlotPage(int slot) const { return FSlots[slot]; }
    // Maps page into slot; false when either does not exist on the device.
    bool MapPage(int slot, int page);
    bool HasPages() const { return FDevice == TDevice::Spectrum48 || FDevice == TDevice::Spectrum128; }

    void Write(std::uint16_t address, std::uint8_t value)
    {
        const std::size_t at = Offset(address);
        FBytes[at] = value;
        FWritten[at] = 1;
    }
    std::uint8_t Read(std::uint16_t address) const { return FBytes[Offset(address)]; }
    bool IsWritten(std::uint16_t address) const { return FWritten[Offset(address)] != 0; }

    const std::uint8_t* Page(int page) const { return FBytes.data() + static_cast<std::size_t>(page) * kPageSize; }
    bool PageWritten(int page, int offset) const
    {
        return FWritten[static_cast<std::size_t>(page) * kPageSize + offset] != 0;
    }

private:
    std::size_t Offset(std::uint16_t address) const
    {
        return static_cast<std::size_t>(FSlots[address >> 14]) * kPageSize + (address & (kPageSize - 1));
    }

    TDevice FDevice = TDevice::Flat;
    int FPageCount = 4;
    std::array<int, 4> FSlots{0, 1, 2, 3};
    std::vector<std::uint8_t> FBytes;
    std::vector<std::uint8_t> FWritten;
};

} // namespace kavroasm
