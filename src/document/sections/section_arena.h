// The memory of one tree of sections: section records and lists of children carved from large
// blocks, freed all at once with the tree.
#pragma once

#include <cstddef>
#include <vector>

namespace kavro::document {

class SectionArena {
public:
    SectionArena() = default;
    ~SectionArena();
    SectionArena(const SectionArena&) = delete;
    SectionArena& operator=(const SectionArena&) = delete;

    // Room for bytes, aligned for pointers; what is given back is used again for the same size.
    void* take(std::size_t bytes);
    void give(void* p, std::size_t bytes) noexcept;

private:
    // Sizes up to this go into slots of power-of-two sizes from the blocks; larger ones are taken from
    // the heap one by one and kept on a list until given back or the arena goes.
    static constexpr std::size_t kLargestSlot = 4096;
    static constexpr int kClasses = 10; // 8 .. 4096 bytes

    struct Free {
        Free* next;
    };
    struct Large {
        Large* prev;
        Large* next;
    };
    struct Block {
        std::byte* bytes;
        std::size_t size;
    };
    // Fresh room of one slot size.
    struct Fresh {
        std::byte* next = nullptr;
        std::byte* end = nullptr;
        std::size_t lastBlock = 0;
    };

    static int classOf(std::size_t bytes);
    void* takeFresh(int c);

    std::vector<Block> m_blocks;
    Fresh m_fresh[kClasses];
    Free* m_free[kClasses] = {};
    Large* m_large = nullptr;
};

} // namespace kavro::document
