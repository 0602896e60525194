// Page and slot bookkeeping of the device memory.
#include "device_memory.h"

#include <algorithm>

namespace kavroasm {

void TDeviceMemory::Reset(TDevice device)
{
    FDevice = device;
    // The 128K device keeps the ROM in a ninth page of its own, so that bytes placed there never reach a RAM page.
    FPageCount = device == TDevice::Spectrum128 ? 8 : 4;
    const int allocated = device == TDevice::Spectrum128 ? 9 : 4;
    FBytes.assign(static_cast<std::size_t>(allocated) * kPageSize, 0);
    FWritten.assign(static_cast<std::size_t>(allocated) * kPageSize, 0);
    if (device == TDevice::Spectrum128)
        FSlots = {8, 5, 2, 0};
    else
        FSlots = {0, 1, 2, 3};
}

bool TDeviceMemory::MapPage(int slot, int page)
{
    if (!HasPages() || slot < 0 || slot > 3 || page < 0 || page >= FPageCount)
        return false;
    if (FDevice == TDevice::Spectrum128 && slot == 0)
        return false;
    FSlots[slot] = page;
    return true;
}

} // namespace kavroasm
