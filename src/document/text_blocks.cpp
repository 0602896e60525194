// The text blocks of a document.
#include "document/text_blocks.h"

#include <cstring>

namespace kavro::document {

std::string_view TextBlocks::adopt(std::string&& text)
{
    // The string object lives on the heap, so its characters stay where they are while the block
    // list grows.
    m_blocks.push_back(std::make_unique<std::string>(std::move(text)));
    m_used += m_blocks.back()->size();
    return *m_blocks.back();
}

std::string_view TextBlocks::store(std::string_view text)
{
    if (text.empty())
        return {};
    m_used += text.size();
    if (text.size() > kSharedLimit) {
        m_blocks.push_back(std::make_unique<std::string>(text));
        return *m_blocks.back();
    }
    if (m_room < text.size()) {
        auto block = std::make_unique<std::string>(kBlockSize, '\0');
        m_free = block->data();
        m_room = block->size();
        m_blocks.push_back(std::move(block));
    }
    char* place = m_free;
    std::memcpy(place, text.data(), text.size());
    m_free += text.size();
    m_room -= text.size();
    return {place, text.size()};
}

void TextBlocks::clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_free = nullptr;
    m_room = 0;
    m_used = 0;
}

} // namespace kavro::document
