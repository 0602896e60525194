// The memory that assembled bytes land in: a flat 64K, or the 16K pages and slots of a Spectrum device.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kavro::assembler {

enum class Device : std::uint8_t {
    Flat,        // no DEVICE directive: 64K with every address writable
    None,        // DEVICE NONE: the same memory, but no snapshot can be made of it
    Spectrum48,  // pages 0..3 in slots 0..3; page 0 stands where the ROM is
    Spectrum128, // pages 0..7; the ROM in slot 0, page 5 at #4000, page 2 at #8000, the paged slot at #C000
};

class DeviceMemory {
public:
    static constexpr int kPageSize = 0x4000;

    DeviceMemory() { reset(Device::Flat); }

    void reset(Device device);
    Device device() const { return m_device; }
    int pageCount() const { return m_pageCount; }
    int slotPage(int slot) const { return m_slots[slot]; }
    // Maps page into slot; false when either does not exist on the device.
    bool mapPage(int slot, int page);
    bool hasPages() const { return m_device == Device::Spectrum48 || m_device == Device::Spectrum128; }

    void write(std::uint16_t address, std::uint8_t value)
    {
        const std::size_t at = offset(address);
        m_bytes[at] = value;
        m_written[at] = 1;
    }
    std::uint8_t read(std::uint16_t address) const { return m_bytes[offset(address)]; }
    bool isWritten(std::uint16_t address) const { return m_written[offset(address)] != 0; }

    const std::uint8_t* page(int page) const { return m_bytes.data() + static_cast<std::size_t>(page) * kPageSize; }
    bool pageWritten(int page, int offset) const
    {
        return m_written[static_cast<std::size_t>(page) * kPageSize + offset] != 0;
    }

private:
    std::size_t offset(std::uint16_t address) const
    {
        return static_cast<std::size_t>(m_slots[address >> 14]) * kPageSize + (address & (kPageSize - 1));
    }

    Device m_device = Device::Flat;
    int m_pageCount = 4;
    std::array<int, 4> m_slots{0, 1, 2, 3};
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint8_t> m_written;
};

} // namespace kavro::assembler
