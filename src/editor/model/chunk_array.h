// An array kept in chunks of a few thousand elements: inserting or erasing anywhere moves at most one
// chunk and a list of chunk starts, while indexing stays a lookup away from a plain array.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

// A million lines are some 250 chunks, so an edit in the middle of a large document moves a few
// kilobytes instead of megabytes. The chunk that the last index fell in is remembered, so a walk over
// neighbouring elements finds each in constant time.
template <class T>
class TLXChunkArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    std::size_t Size() const { return FSize; }
    T& operator[](std::size_t index)
    {
        const std::size_t c = Find(index);
        return FChunks[c][index - FStarts[c]];
    }
    const T& operator[](std::size_t index) const
    {
        const std::size_t c = Find(index);
        return FChunks[c][index - FStarts[c]];
    }

    // Appends at the end, filling the last chunk up to its size first; how a new array is filled.
    void PushBack(const T& value)
    {
        if (FChunks.empty() || FChunks.back().size() >= kChunk) {
            FChunks.emplace_back().reserve(kChunk);
            FStarts.push_back(FSize);
        }
        FChunks.back().push_back(value);
        ++FSize;
    }

    void Insert(std::size_t at, std::size_t count, const T& value)
    {
        if (count == 0)
            return;
        if (FChunks.empty()) {
            FChunks.emplace_back();
            FStarts.push_back(0);
        }
        const std::size_t c = at == FSize ? FChunks.size() - 1 : Find(at);
        std::vector<T>& chunk = FChunks[c];
        chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(at - FStarts[c]), count, value);
        FSize += count;
        for (std::size_t k = c + 1; k < FStarts.size(); ++k)
            FStarts[k] += count;
        if (chunk.size() > 2 * kChunk)
            Split(c);
    }

    void Erase(std::size_t at, std::size_t count)
    {
        while (count > 0) {
            const std::size_t c = Find(at);
            std::vector<T>& chunk = FChunks[c];
            const std::size_t from = at - FStarts[c];
            const std::size_t n = std::min(count, chunk.size() - from);
            chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(from),
                        chunk.begin() + static_cast<std::ptrdiff_t>(from + n));
            FSize -= n;
            count -= n;
            for (std::size_t k = c + 1; k < FStarts.size(); ++k)
                FStarts[k] -= n;
            if (chunk.empty()) {
                FChunks.erase(FChunks.begin() + static_cast<std::ptrdiff_t>(c));
                FStarts.erase(FStarts.begin() + static_cast<std::ptrdiff_t>(c));
                FLast = 0;
            }
        }
    }

    void Clear()
    {
        std::vector<std::vector<T>>().swap(FChunks);
        std::vector<std::size_t>().swap(FStarts);
        FSize = 0;
        FLast = 0;
    }

private:
    static constexpr std::size_t kChunk = 4096;

    std::size_t Find(std::size_t index) const
    {
        if (FLast < FChunks.size() && index >= FStarts[FLast] && index - FStarts[FLast] < FChunks[FLast].size())
            return FLast;
        FLast = static_cast<std::size_t>(std::upper_bound(FStarts.begin(), FStarts.end(), index) - FStarts.begin()) - 1;
        return FLast;
    }

    // Cuts an overfull chunk into chunks of kChunk elements.
    void Split(std::size_t c)
    {
        std::vector<T> whole;
        whole.swap(FChunks[c]);
        const std::size_t start = FStarts[c];
        std::vector<std::vector<T>> pieces;
        std::vector<std::size_t> starts;
        for (std::size_t from = 0; from < whole.size(); from += kChunk) {
            const std::size_t to = std::min(whole.size(), from + kChunk);
            pieces.emplace_back(whole.begin() + static_cast<std::ptrdiff_t>(from),
                                whole.begin() + static_cast<std::ptrdiff_t>(to));
            starts.push_back(start + from);
        }
        FChunks.erase(FChunks.begin() + static_cast<std::ptrdiff_t>(c));
        FStarts.erase(FStarts.begin() + static_cast<std::ptrdiff_t>(c));
        FChunks.insert(FChunks.begin() + static_cast<std::ptrdiff_t>(c), std::make_move_iterator(pieces.begin()),
                       std::make_move_iterator(pieces.end()));
        FStarts.insert(FStarts.begin() + static_cast<std::ptrdiff_t>(c), starts.begin(), starts.end());
        FLast = 0;
    }

    std::vector<std::vector<T>> FChunks;
    // FStarts[k] is the index of the first element of chunk k.
    std::vector<std::size_t> FStarts;
    std::size_t FSize = 0;
    mutable std::size_t FLast = 0;
};
