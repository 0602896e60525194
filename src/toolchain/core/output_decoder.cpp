// The shell's output, in the locale's character set, turned into the program's CP1251 text.
#include "toolchain/core/output_decoder.h"

#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <langinfo.h>

#include "platform/cp1251.h"
#include "platform/errors.h"

namespace kavro::toolchain {

namespace {

const auto kNoConverter = reinterpret_cast<iconv_t>(-1); // iconv_open's failure

std::string localeCharset()
{
    // The C locale claims plain ASCII; output from tools that write UTF-8 would then lose every other
    // character, and UTF-8 reads ASCII unchanged.
    const std::string name = ::nl_langinfo(CODESET);
    if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII")
        return "UTF-8";
    return name;
}

} // namespace

OutputDecoder::OutputDecoder(std::string charset) : m_charset(charset.empty() ? localeCharset() : std::move(charset))
{
    iconv_t converter = ::iconv_open("UTF-32LE", m_charset.c_str());
    if (converter == kNoConverter) {
        m_charset = "UTF-8";
        converter = ::iconv_open("UTF-32LE", m_charset.c_str());
    }
    if (converter == kNoConverter)
        throw platform::Error("No converter from " + m_charset);
    m_converter = converter;
}

OutputDecoder::~OutputDecoder() { ::iconv_close(static_cast<iconv_t>(m_converter)); }

std::string OutputDecoder::decode(std::string_view chunk)
{
    std::string input = m_pending;
    input.append(chunk);
    m_pending.clear();

    std::string result;
    result.reserve(input.size());
    char units[1024];
    char* in = input.data();
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = units;
        std::size_t outLeft = sizeof units;
        const std::size_t done = ::iconv(static_cast<iconv_t>(m_converter), &in, &inLeft, &out, &outLeft);
        const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
        const auto* unit = reinterpret_cast<const unsigned char*>(units);
        for (; unit + 4 <= reinterpret_cast<const unsigned char*>(out); unit += 4) {
            const char32_t codePoint = static_cast<char32_t>(unit[0]) | static_cast<char32_t>(unit[1]) << 8 |
                static_cast<char32_t>(unit[2]) << 16 | static_cast<char32_t>(unit[3]) << 24;
            const int byte = platform::cp1251::fromUnicode(codePoint);
            result += byte >= 0 ? static_cast<char>(byte) : '?';
        }
        if (error == EINVAL) {
            // An incomplete character at the end: the next chunk completes it. The converter may have
            // kept a part of it in its own state; the bytes kept here are the only copy that counts.
            m_pending.assign(in, inLeft);
            ::iconv(static_cast<iconv_t>(m_converter), nullptr, nullptr, nullptr, nullptr);
            break;
        }
        if (error == EILSEQ) {
            result += '?';
            ++in;
            --inLeft;
        }
    }
    return result;
}

} // namespace kavro::toolchain
