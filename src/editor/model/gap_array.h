// An array with a movable gap: inserting and erasing where the last change was costs nothing per
// element, while indexing stays one comparison away from a plain array.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

// Edits cluster where the user types, so the gap follows the edits and a million elements are moved
// only when the next edit lands far away from the last one. Elements are plain values moved by bytes.
template <class T>
class TLXGapArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    std::size_t Size() const { return FItems.size() - (FGapEnd - FGapStart); }
    T& operator[](std::size_t index) { return FItems[Physical(index)]; }
    const T& operator[](std::size_t index) const { return FItems[Physical(index)]; }

    void PushBack(const T& value) { Insert(Size(), 1, value); }

    // Replaces the whole content, taking over the vector's storage.
    void Assign(std::vector<T>&& items)
    {
        FItems = std::move(items);
        FGapStart = FGapEnd = FItems.size();
    }

    void Insert(std::size_t at, std::size_t count, const T& value)
    {
        if (count == 0)
            return;
        if (FGapEnd - FGapStart < count)
            WidenGap(count + std::max<std::size_t>(Size() / 16, 1024));
        MoveGap(at);
        std::fill(FItems.begin() + static_cast<std::ptrdiff_t>(FGapStart),
                  FItems.begin() + static_cast<std::ptrdiff_t>(FGapStart + count), value);
        FGapStart += count;
    }

    void Erase(std::size_t at, std::size_t count)
    {
        if (count == 0)
            return;
        MoveGap(at);
        FGapEnd += count;
    }

    void Clear()
    {
        std::vector<T>().swap(FItems);
        FGapStart = FGapEnd = 0;
    }

private:
    std::size_t Physical(std::size_t index) const { return index < FGapStart ? index : index + (FGapEnd - FGapStart); }

    void MoveGap(std::size_t at)
    {
        if (at < FGapStart) {
            const std::size_t moved = FGapStart - at;
            std::memmove(FItems.data() + FGapEnd - moved, FItems.data() + at, moved * sizeof(T));
            FGapStart -= moved;
            FGapEnd -= moved;
        } else if (at > FGapStart) {
            const std::size_t moved = at - FGapStart;
            std::memmove(FItems.data() + FGapStart, FItems.data() + FGapEnd, moved * sizeof(T));
            FGapStart += moved;
            FGapEnd += moved;
        }
    }

    // Widens the gap by `extra` elements where it is. The vector grows in place while its capacity
    // lasts (a loaded document leaves room that costs address space only), else it doubles.
    void WidenGap(std::size_t extra)
    {
        const std::size_t oldSize = FItems.size();
        FItems.resize(oldSize + extra);
        std::memmove(FItems.data() + FGapEnd + extra, FItems.data() + FGapEnd, (oldSize - FGapEnd) * sizeof(T));
        FGapEnd += extra;
    }

    std::vector<T> FItems;
    // The gap is FItems[FGapStart, FGapEnd).
    std::size_t FGapStart = 0;
    std::size_t FGapEnd = 0;
};
