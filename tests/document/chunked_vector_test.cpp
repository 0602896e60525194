// The chunked array of line records against a plain vector, with edits that split chunks and erases
// that span and empty them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "document/chunked_vector.h"

namespace kavro::document {

namespace {

TEST(ChunkArray, RandomEditsAgreeWithAVector)
{
    std::mt19937 rng(5);
    ChunkedVector<int> chunks;
    std::vector<int> plain;
    for (int i = 0; i < 20'000; ++i) {
        chunks.pushBack(i);
        plain.push_back(i);
    }
    int next = 100'000;
    for (int step = 0; step < 400; ++step) {
        const std::size_t at = rng() % (plain.size() + 1);
        if (rng() % 2 == 0 || plain.size() < 100) {
            // Some inserts are large enough to split a chunk into several.
            const std::size_t count = rng() % 5 == 0 ? 1 + rng() % 12'000 : 1 + rng() % 3;
            chunks.insert(at, count, next);
            plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(at), count, next);
            ++next;
        } else if (at < plain.size()) {
            // Some erases span several chunks and leave some empty.
            const std::size_t count = std::min(plain.size() - at, rng() % 5 == 0 ? 1 + rng() % 15'000 : 1 + rng() % 3);
            chunks.erase(at, count);
            plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(at),
                        plain.begin() + static_cast<std::ptrdiff_t>(at + count));
        }
        ASSERT_EQ(chunks.size(), plain.size()) << "step " << step;
        // Neighbours read in turn and single elements read anywhere.
        for (std::size_t i = 0; i < plain.size(); i += 1 + rng() % 50) {
            ASSERT_EQ(chunks[i], plain[i]) << "step " << step << " index " << i;
        }
        if (!plain.empty()) {
            ASSERT_EQ(chunks[plain.size() - 1], plain.back()) << "step " << step;
        }
    }
    for (std::size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(chunks[i], plain[i]) << "index " << i;
    }
    chunks.erase(0, chunks.size());
    EXPECT_EQ(chunks.size(), 0u);
    chunks.insert(0, 2, 7);
    EXPECT_EQ(chunks[1], 7);
}

} // namespace

} // namespace kavro::document
