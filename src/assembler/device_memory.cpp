// Page and slot bookkeeping of the device memory.
#include "device_memory.h"

#include <algorithm>

namespace kavro::assembler {

void DeviceMemory::reset(Device device)
{
    m_device = device;
    // The 128K device keeps the ROM in a ninth page of its own, so that bytes placed there never reach a RAM page.
    m_pageCount = device == Device::Spectrum128 ? 8 : 4;
    const int allocated = device == Device::Spectrum128 ? 9 : 4;
    m_bytes.assign(static_cast<std::size_t>(allocated) * kPageSize, 0);
    m_written.assign(static_cast<std::size_t>(allocated) * kPageSize, 0);
    if (device == Device::Spectrum128)
        m_slots = {8, 5, 2, 0};
    else
        m_slots = {0, 1, 2, 3};
}

bool DeviceMemory::mapPage(int slot, int page)
{
    if (!hasPages() || slot < 0 || slot > 3 || page < 0 || page >= m_pageCount)
        return false;
    if (m_device == Device::Spectrum128 && slot == 0)
        return false;
    m_slots[slot] = page;
    return true;
}

} // namespace kavro::assembler
