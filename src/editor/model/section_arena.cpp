// The memory of one tree of sections.
#include "editor/model/section_arena.h"

#include <algorithm>
#include <bit>
#include <new>

#include "editor/model/sections.h"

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

std::vector<std::byte*>& SpareBlocks()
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

TLXSectionArena::~TLXSectionArena()
{
    while (FLarge != nullptr) {
        TLarge* next = FLarge->Next;
        ::operator delete(FLarge);
        FLarge = next;
    }
    // The blocks go whole: full ones to the spares while there is room, the rest back to the heap.
    std::vector<std::byte*>& spares = SpareBlocks();
    for (const TBlock& block : FBlocks) {
        KAVRO_UNPOISON(block.Bytes, block.Size);
        if (block.Size == kFullBlock && spares.size() < kSpareLimit)
            spares.push_back(block.Bytes);
        else
            ::operator delete(block.Bytes, kBlockAlign);
    }
}

int TLXSectionArena::ClassOf(std::size_t bytes)
{
    // Slots of 8 << c bytes: the smallest c with bytes <= 8 << c.
    return bytes <= 8 ? 0 : static_cast<int>(std::bit_width((bytes - 1) >> 3));
}

void* TLXSectionArena::TakeFresh(int c)
{
    const std::size_t size = std::size_t{8} << c;
    TFresh& fresh = FFresh[c];
    if (static_cast<std::size_t>(fresh.End - fresh.Next) < size) {
        const std::size_t blockSize = std::min(kFullBlock, std::max({kFirstBlock, size, 2 * fresh.LastBlock}));
        FBlocks.reserve(FBlocks.size() + 1);
        std::vector<std::byte*>& spares = SpareBlocks();
        std::byte* bytes = nullptr;
        if (blockSize == kFullBlock && !spares.empty()) {
            bytes = spares.back();
            spares.pop_back();
        } else {
            bytes = static_cast<std::byte*>(::operator new(blockSize, kBlockAlign));
        }
        FBlocks.push_back(TBlock{bytes, blockSize});
        fresh.Next = bytes;
        fresh.End = bytes + blockSize;
        fresh.LastBlock = blockSize;
        // Room not yet handed out stays poisoned, so that a write past a list's end is caught.
        KAVRO_POISON(bytes, blockSize);
    }
    void* p = fresh.Next;
    fresh.Next += size;
    KAVRO_UNPOISON(p, size);
    return p;
}

void* TLXSectionArena::Take(std::size_t bytes)
{
    if (bytes > kLargestSlot) {
        static_assert(sizeof(TLarge) <= kLargeHeader);
        auto* large = static_cast<TLarge*>(::operator new(kLargeHeader + bytes));
        large->Prev = nullptr;
        large->Next = FLarge;
        if (FLarge != nullptr)
            FLarge->Prev = large;
        FLarge = large;
        return reinterpret_cast<std::byte*>(large) + kLargeHeader;
    }
    const int c = ClassOf(bytes);
    if (TFree* slot = FFree[c]; slot != nullptr) {
        KAVRO_UNPOISON(slot, std::size_t{8} << c);
        FFree[c] = slot->Next;
        return slot;
    }
    return TakeFresh(c);
}

void TLXSectionArena::Give(void* p, std::size_t bytes) noexcept
{
    if (p == nullptr)
        return;
    if (bytes > kLargestSlot) {
        auto* large = reinterpret_cast<TLarge*>(static_cast<std::byte*>(p) - kLargeHeader);
        if (large->Prev != nullptr)
            large->Prev->Next = large->Next;
        else
            FLarge = large->Next;
        if (large->Next != nullptr)
            large->Next->Prev = large->Prev;
        ::operator delete(large);
        return;
    }
    const int c = ClassOf(bytes);
    auto* slot = static_cast<TFree*>(p);
    slot->Next = FFree[c];
    FFree[c] = slot;
    KAVRO_POISON(slot, std::size_t{8} << c);
}

void* SectionArenaTake(TLXSectionArena* arena, std::size_t bytes)
{
    return arena != nullptr ? arena->Take(bytes) : ::operator new(bytes);
}

void SectionArenaGive(TLXSectionArena* arena, void* p, std::size_t bytes) noexcept
{
    if (arena != nullptr)
        arena->Give(p, bytes);
    else
        ::operator delete(p);
}
