// The storage of a document's line texts: a few large blocks instead of one allocation per line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::document {

// Texts are appended to blocks and never move while they are kept, so a line can hold a plain view
// of its text. A changed line takes new room and leaves its old text behind as dead bytes; the owner
// compacts (copies the live texts into new blocks) when the dead bytes outweigh the live ones.
class TextBlocks {
public:
    TextBlocks() = default;
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;
    TextBlocks(TextBlocks&&) = default;
    TextBlocks& operator=(TextBlocks&&) = default;

    // Keeps a whole text (a file just read) as a block of its own, without copying it.
    std::string_view adopt(std::string&& text);
    // Copies a text into the blocks and returns where it now lies; an empty text needs no room.
    std::string_view store(std::string_view text);
    // Bytes handed out so far, live or dead.
    std::size_t usedBytes() const { return m_used; }
    // Gives every block back; every view handed out is void afterwards.
    void clear();

private:
    // Texts up to this size share blocks of kBlockSize; longer ones get a block of their own.
    static constexpr std::size_t kBlockSize = 64 * 1024;
    static constexpr std::size_t kSharedLimit = 16 * 1024;

    std::vector<std::unique_ptr<std::string>> m_blocks;
    // The block that shared texts go into, and its free room.
    char* m_free = nullptr;
    std::size_t m_room = 0;
    std::size_t m_used = 0;
};

} // namespace kavro::document
