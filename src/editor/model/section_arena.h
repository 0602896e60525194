// The memory of one tree of sections: section records and lists of children carved from large
// blocks, freed all at once with the tree.
#pragma once

#include <cstddef>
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
    static constexpr int kClasses = 10; // 8 .. 4096 bytes

    struct TFree {
        TFree* Next;
    };
    struct TLarge {
        TLarge* Prev;
        TLarge* Next;
    };
    struct TBlock {
        std::byte* Bytes;
        std::size_t Size;
    };
    // Fresh room of one slot size.
    struct TFresh {
        std::byte* Next = nullptr;
        std::byte* End = nullptr;
        std::size_t LastBlock = 0;
    };

    static int ClassOf(std::size_t bytes);
    void* TakeFresh(int c);

    std::vector<TBlock> FBlocks;
    TFresh FFresh[kClasses];
    TFree* FFree[kClasses] = {};
    TLarge* FLarge = nullptr;
};
