// The memory of one tree of sections: section records and lists of children carved from large
// blocks, freed all at once with the tree.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class TLXSectionArena {
public:
    TLXSectionArena() = default;
    ~TLXSectionArena();
    TLXSectionArena(const TLXSectionArena&) = delete;
    TLXSectionArena& operator=(const TLXSectionArena&) = delete;

    // Room for bytes, aligned for pointers; what is given back is used again for the same size.
    void* Take(std::size_t bytes);
    void Give(void* p, std::size_t bytes) noexcept;

private:
    // Sizes up to this go into slots of power-of-two sizes from the blocks; larger ones are taken from
    // the heap one by one and kept on a list until given back or the arena goes.
    static constexpr std::size_t kLargestSlot = 4096;
    static constexpr std::size_t kBlockSize = 64 * 1024;
    static constexpr int kClasses = 10; // 8 .. 4096 bytes

    struct TFree {
        TFree* Next;
    };
    struct TLarge {
        TLarge* Prev;
        TLarge* Next;
    };

    static int ClassOf(std::size_t bytes);

    std::vector<std::unique_ptr<std::byte[]>> FBlocks;
    std::byte* FFresh = nullptr;
    std::byte* FFreshEnd = nullptr;
    TFree* FFree[kClasses] = {};
    TLarge* FLarge = nullptr;
};
