// The text blocks of a document.
#include "editor/model/text_blocks.h"

#include <cstring>

std::string_view TLXTextBlocks::Adopt(std::string&& text)
{
    // The string object lives on the heap, so its characters stay where they are while the block
    // list grows.
    FBlocks.push_back(std::make_unique<std::string>(std::move(text)));
    FUsed += FBlocks.back()->size();
    return *FBlocks.back();
}

std::string_view TLXTextBlocks::Store(std::string_view text)
{
    if (text.empty())
        return {};
    FUsed += text.size();
    if (text.size() > kSharedLimit) {
        FBlocks.push_back(std::make_unique<std::string>(text));
        return *FBlocks.back();
    }
    if (FRoom < text.size()) {
        auto block = std::make_unique<std::string>(kBlockSize, '\0');
        FFree = block->data();
        FRoom = block->size();
        FBlocks.push_back(std::move(block));
    }
    char* place = FFree;
    std::memcpy(place, text.data(), text.size());
    FFree += text.size();
    FRoom -= text.size();
    return {place, text.size()};
}

void TLXTextBlocks::Clear()
{
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FFree = nullptr;
    FRoom = 0;
    FUsed = 0;
}
