// Reading fuzzer input as a stream of small decisions, and the one way a fuzz target reports a fault.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Decisions are taken from the front of the input; an exhausted input answers zeros and empty texts,
// so that every input is a valid run.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) { }

    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    bool flag() { return (byte() & 1) != 0; }
    // 0..count-1; 0 when count is not positive.
    int below(int count) { return count > 0 ? static_cast<int>(word() % static_cast<unsigned>(count)) : 0; }
    // Up to maxLength bytes taken as they stand.
    std::string text(int maxLength)
    {
        const std::size_t length =
            std::min<std::size_t>(static_cast<std::size_t>(below(maxLength + 1)), m_size - m_pos);
        std::string text(reinterpret_cast<const char*>(m_data + m_pos), length);
        m_pos += length;
        return text;
    }
    std::string rest()
    {
        std::string text(reinterpret_cast<const char*>(m_data + m_pos), m_size - m_pos);
        m_pos = m_size;
        return text;
    }

private:
    unsigned word() { return static_cast<unsigned>(byte()) | static_cast<unsigned>(byte()) << 8; }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// A fault found: the message goes to the error output and the run stops as a crash, which both the fuzzer
// and the corpus runner report with the input that caused it.
inline void fuzzCheck(bool ok, std::string_view what, std::string_view detail = {})
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz check failed: %.*s %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}
