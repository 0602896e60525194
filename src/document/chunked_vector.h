// An array kept in chunks of a few thousand elements: inserting or erasing anywhere moves at most one
// chunk and a list of chunk starts, while indexing stays a lookup away from a plain array.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace kavro::document {

// A million lines are some 250 chunks, so an edit in the middle of a large document moves a few
// kilobytes instead of megabytes. The chunk that the last index fell in is remembered, so a walk over
// neighbouring elements finds each in constant time.
template <class T>
class ChunkedVector {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    std::size_t size() const { return m_size; }
    T& operator[](std::size_t index)
    {
        const std::size_t c = find(index);
        return m_chunks[c][index - m_starts[c]];
    }
    const T& operator[](std::size_t index) const
    {
        const std::size_t c = find(index);
        return m_chunks[c][index - m_starts[c]];
    }

    // Appends at the end, filling the last chunk up to its size first; how a new array is filled.
    void pushBack(const T& value)
    {
        if (m_chunks.empty() || m_chunks.back().size() >= kChunk) {
            m_chunks.emplace_back().reserve(kChunk);
            m_starts.push_back(m_size);
        }
        m_chunks.back().push_back(value);
        ++m_size;
    }

    void insert(std::size_t at, std::size_t count, const T& value)
    {
        if (count == 0)
            return;
        if (m_chunks.empty()) {
            m_chunks.emplace_back();
            m_starts.push_back(0);
        }
        const std::size_t c = at == m_size ? m_chunks.size() - 1 : find(at);
        std::vector<T>& chunk = m_chunks[c];
        chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(at - m_starts[c]), count, value);
        m_size += count;
        for (std::size_t k = c + 1; k < m_starts.size(); ++k)
            m_starts[k] += count;
        if (chunk.size() > 2 * kChunk)
            split(c);
    }

    void erase(std::size_t at, std::size_t count)
    {
        while (count > 0) {
            const std::size_t c = find(at);
            std::vector<T>& chunk = m_chunks[c];
            const std::size_t from = at - m_starts[c];
            const std::size_t n = std::min(count, chunk.size() - from);
            chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(from),
                        chunk.begin() + static_cast<std::ptrdiff_t>(from + n));
            m_size -= n;
            count -= n;
            for (std::size_t k = c + 1; k < m_starts.size(); ++k)
                m_starts[k] -= n;
            if (chunk.empty()) {
                m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(c));
                m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(c));
                m_last = 0;
            }
        }
    }

    void clear()
    {
        std::vector<std::vector<T>>().swap(m_chunks);
        std::vector<std::size_t>().swap(m_starts);
        m_size = 0;
        m_last = 0;
    }

private:
    static constexpr std::size_t kChunk = 4096;

    std::size_t find(std::size_t index) const
    {
        if (m_last < m_chunks.size() && index >= m_starts[m_last] && index - m_starts[m_last] < m_chunks[m_last].size())
            return m_last;
        m_last =
            static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), index) - m_starts.begin()) - 1;
        return m_last;
    }

    // Cuts an overfull chunk into chunks of kChunk elements.
    void split(std::size_t c)
    {
        std::vector<T> whole;
        whole.swap(m_chunks[c]);
        const std::size_t start = m_starts[c];
        std::vector<std::vector<T>> pieces;
        std::vector<std::size_t> starts;
        for (std::size_t from = 0; from < whole.size(); from += kChunk) {
            const std::size_t to = std::min(whole.size(), from + kChunk);
            pieces.emplace_back(whole.begin() + static_cast<std::ptrdiff_t>(from),
                                whole.begin() + static_cast<std::ptrdiff_t>(to));
            starts.push_back(start + from);
        }
        m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(c));
        m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(c));
        m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(c), std::make_move_iterator(pieces.begin()),
                        std::make_move_iterator(pieces.end()));
        m_starts.insert(m_starts.begin() + static_cast<std::ptrdiff_t>(c), starts.begin(), starts.end());
        m_last = 0;
    }

    std::vector<std::vector<T>> m_chunks;
    // m_starts[k] is the index of the first element of chunk k.
    std::vector<std::size_t> m_starts;
    std::size_t m_size = 0;
    mutable std::size_t m_last = 0;
};

} // namespace kavro::document
