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
class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) { }

    bool Empty() const { return FPos >= FSize; }
    std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    bool Bool() { return (Byte() & 1) != 0; }
    // 0..count-1; 0 when count is not positive.
    int Below(int count) { return count > 0 ? static_cast<int>(Word() % static_cast<unsigned>(count)) : 0; }
    // Up to maxLength bytes taken as they stand.
    std::string Text(int maxLength)
    {
        const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(Below(maxLength + 1)), FSize - FPos);
        std::string text(reinterpret_cast<const char*>(FData + FPos), length);
        FPos += length;
        return text;
    }
    std::string Rest()
    {
        std::string text(reinterpret_cast<const char*>(FData + FPos), FSize - FPos);
        FPos = FSize;
        return text;
    }

private:
    unsigned Word() { return static_cast<unsigned>(Byte()) | static_cast<unsigned>(Byte()) << 8; }

    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

// A fault found: the message goes to the error output and the run stops as a crash, which both the fuzzer
// and the corpus runner report with the input that caused it.
inline void FuzzCheck(bool ok, std::string_view what, std::string_view detail = {})
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz check failed: %.*s %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}
