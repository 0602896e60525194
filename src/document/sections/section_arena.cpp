// The memory of one tree of sections.
#include "document/sections/section_arena.h"

#include <algorithm>
#include <bit>
#include <new>

#include "document/sections/section_tree.h"

namespace kavro::document {

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KAVRO_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KAVRO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KAVRO_POISON(p, n) ((void)(p), (void)(n))
#define KAVRO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// A large piece carries its list links in front of it, keeping the piece aligned as the heap's own.
constexpr std::size_t kLargeHeader = 2 * alignof(std::max_align_t);

// Blocks start small and double up to this size, so that a small tree takes little room. They are
// aligned to cache lines, and each holds slots of one size only: the section records, which are a
// cache line each, then lie one to a line and in the order they were made, as a walk of the tree
// reads them.
constexpr std::size_t kFullBlock = 64 * 1024;
constexpr std::size_t kFirstBlock = 1024;
constexpr std::align_val_t kBlockAlign{64};

// Full blocks of arenas that went, kept for the next arena up to a limit: a copy of a tree made after
// another was freed then writes to memory already mapped, as a pool would.
constexpr std::size_t kSpareLimit = 128;

std::vector<std::byte*>& spareBlocks()
{
    // Never destroyed: arenas of documents that outlive static destruction may still go.
    static auto* spares = [] {
        auto* blocks = new std::vector<std::byte*>;
        blocks->reserve(kSpareLimit);
        return blocks;
    }();
    return *spares;
}

} // namespace

SectionArena::~SectionArena()
{
    while (m_large != nullptr) {
        Large* next = m_large->next;
        ::operator delete(m_large);
        m_large = next;
    }
    // The blocks go whole: full ones to the spares while there is room, the rest back to the heap.
    std::vector<std::byte*>& spares = spareBlocks();
    for (const Block& block : m_blocks) {
        KAVRO_UNPOISON(block.bytes, block.size);
        if (block.size == kFullBlock && spares.size() < kSpareLimit)
            spares.push_back(block.bytes);
        else
            ::operator delete(block.bytes, kBlockAlign);
    }
}

int SectionArena::classOf(std::size_t bytes)
{
    // Slots of 8 << c bytes: the smallest c with bytes <= 8 << c.
    return bytes <= 8 ? 0 : static_cast<int>(std::bit_width((bytes - 1) >> 3));
}

void* SectionArena::takeFresh(int c)
{
    const std::size_t size = std::size_t{8} << c;
    Fresh& fresh = m_fresh[c];
    if (static_cast<std::size_t>(fresh.end - fresh.next) < size) {
        const std::size_t blockSize = std::min(kFullBlock, std::max({kFirstBlock, size, 2 * fresh.lastBlock}));
        m_blocks.reserve(m_blocks.size() + 1);
        std::vector<std::byte*>& spares = spareBlocks();
        std::byte* bytes = nullptr;
        if (blockSize == kFullBlock && !spares.empty()) {
            bytes = spares.back();
            spares.pop_back();
        } else {
            bytes = static_cast<std::byte*>(::operator new(blockSize, kBlockAlign));
        }
        m_blocks.push_back(Block{bytes, blockSize});
        fresh.next = bytes;
        fresh.end = bytes + blockSize;
        fresh.lastBlock = blockSize;
        // Room not yet handed out stays poisoned, so that a write past a list's end is caught.
        KAVRO_POISON(bytes, blockSize);
    }
    void* p = fresh.next;
    fresh.next += size;
    KAVRO_UNPOISON(p, size);
    return p;
}

void* SectionArena::take(std::size_t bytes)
{
    if (bytes > kLargestSlot) {
        static_assert(sizeof(Large) <= kLargeHeader);
        auto* large = static_cast<Large*>(::operator new(kLargeHeader + bytes));
        large->prev = nullptr;
        large->next = m_large;
        if (m_large != nullptr)
            m_large->prev = large;
        m_large = large;
        return reinterpret_cast<std::byte*>(large) + kLargeHeader;
    }
    const int c = classOf(bytes);
    if (Free* slot = m_free[c]; slot != nullptr) {
        KAVRO_UNPOISON(slot, std::size_t{8} << c);
        m_free[c] = slot->next;
        return slot;
    }
    return takeFresh(c);
}

void SectionArena::give(void* p, std::size_t bytes) noexcept
{
    if (p == nullptr)
        return;
    if (bytes > kLargestSlot) {
        auto* large = reinterpret_cast<Large*>(static_cast<std::byte*>(p) - kLargeHeader);
        if (large->prev != nullptr)
            large->prev->next = large->next;
        else
            m_large = large->next;
        if (large->next != nullptr)
            large->next->prev = large->prev;
        ::operator delete(large);
        return;
    }
    const int c = classOf(bytes);
    auto* slot = static_cast<Free*>(p);
    slot->next = m_free[c];
    m_free[c] = slot;
    KAVRO_POISON(slot, std::size_t{8} << c);
}

void* sectionArenaTake(SectionArena* arena, std::size_t bytes)
{
    return arena != nullptr ? arena->take(bytes) : ::operator new(bytes);
}

void sectionArenaGive(SectionArena* arena, void* p, std::size_t bytes) noexcept
{
    if (arena != nullptr)
        arena->give(p, bytes);
    else
        ::operator delete(p);
}

} // namespace kavro::document
