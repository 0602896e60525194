// The shell's output, in the locale's character set, turned into the program's CP1251 text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavro::toolchain {

// A stream converter: the output arrives in chunks of arbitrary size, so a character whose bytes are
// split between two chunks is held back and completed by the next chunk.
class OutputDecoder {
public:
    // charset: an iconv name such as "UTF-8" or "KOI8-R"; an empty name takes the locale's (LC_CTYPE).
    explicit OutputDecoder(std::string charset = std::string());
    ~OutputDecoder();
    OutputDecoder(const OutputDecoder&) = delete;
    OutputDecoder& operator=(const OutputDecoder&) = delete;

    // The CP1251 text of the chunk's complete characters. A byte sequence that is no character, and a
    // character CP1251 cannot hold, each become '?'.
    std::string decode(std::string_view chunk);

    // The charset actually used.
    const std::string& charset() const { return m_charset; }

private:
    std::string m_charset;
    void* m_converter = nullptr; // iconv_t
    std::string m_pending;       // the first bytes of a character split by a chunk boundary
};

} // namespace kavro::toolchain
