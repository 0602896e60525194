// Tape blocks, headers, and the tokens of the BASIC loader line.
#include "tape.h"

#include <string>

namespace kavro::assembler {

namespace {

constexpr std::uint8_t kHeaderFlag = 0x00;
constexpr std::uint8_t kDataFlag = 0xFF;
constexpr std::uint8_t kProgramType = 0;
constexpr std::uint8_t kCodeType = 3;
// A header's second parameter for CODE; for a program, the autostart line has it in the first.
constexpr std::uint16_t kCodeParameter = 32768;
constexpr std::uint16_t kLoaderLine = 10;

// The BASIC tokens and marks of the loader line.
constexpr std::uint8_t kClear = 0xFD;
constexpr std::uint8_t kLoad = 0xEF;
constexpr std::uint8_t kCode = 0xAF;
constexpr std::uint8_t kRandomize = 0xF9;
constexpr std::uint8_t kUsr = 0xC0;
constexpr std::uint8_t kNumberMark = 0x0E; // the five bytes of the number's value follow its digits
constexpr std::uint8_t kEnter = 0x0D;

void putWord(std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void appendHeader(std::vector<std::uint8_t>& tape, std::uint8_t type, std::string_view name, std::uint16_t length,
                  std::uint16_t first, std::uint16_t second)
{
    std::vector<std::uint8_t> header;
    header.push_back(type);
    for (std::size_t i = 0; i < kTapeNameLength; ++i)
        header.push_back(static_cast<std::uint8_t>(i < name.size() ? name[i] : ' '));
    putWord(header, length);
    putWord(header, first);
    putWord(header, second);
    appendTapeBlock(tape, kHeaderFlag, header);
}

// A number as the ROM stores it in a program line: its digits, then the mark and the small-integer form.
void putNumber(std::vector<std::uint8_t>& line, std::uint16_t value)
{
    for (const char digit : std::to_string(value))
        line.push_back(static_cast<std::uint8_t>(digit));
    line.push_back(kNumberMark);
    line.push_back(0); // exponent 0: an integer
    line.push_back(0); // positive
    putWord(line, value);
    line.push_back(0);
}

} // namespace

void appendTapeBlock(std::vector<std::uint8_t>& tape, std::uint8_t flag, std::span<const std::uint8_t> data)
{
    putWord(tape, static_cast<std::uint16_t>(data.size() + 2));
    tape.push_back(flag);
    std::uint8_t checksum = flag;
    for (const std::uint8_t b : data) {
        tape.push_back(b);
        checksum ^= b;
    }
    tape.push_back(checksum);
}

void appendCodeFile(std::vector<std::uint8_t>& tape, std::string_view name, std::uint16_t address,
                    std::span<const std::uint8_t> data)
{
    appendHeader(tape, kCodeType, name, static_cast<std::uint16_t>(data.size()), address, kCodeParameter);
    appendTapeBlock(tape, kDataFlag, data);
}

void appendLoader(std::vector<std::uint8_t>& tape, std::string_view name, std::uint16_t clear, std::uint16_t start)
{
    std::vector<std::uint8_t> text;
    text.push_back(kClear);
    putNumber(text, clear);
    text.push_back(':');
    text.push_back(kLoad);
    text.push_back('"');
    text.push_back('"');
    text.push_back(kCode);
    text.push_back(':');
    text.push_back(kRandomize);
    text.push_back(kUsr);
    putNumber(text, start);
    text.push_back(kEnter);
    // A line: its number high byte first, then the length of its text low byte first, then the text.
    std::vector<std::uint8_t> program;
    program.push_back(static_cast<std::uint8_t>(kLoaderLine >> 8));
    program.push_back(static_cast<std::uint8_t>(kLoaderLine & 0xFF));
    putWord(program, static_cast<std::uint16_t>(text.size()));
    program.insert(program.end(), text.begin(), text.end());
    const auto length = static_cast<std::uint16_t>(program.size());
    // The program has no variables, so the offset of its variables is its length.
    appendHeader(tape, kProgramType, name, length, kLoaderLine, length);
    appendTapeBlock(tape, kDataFlag, program);
}

bool isTape(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (at + 2 > bytes.size())
            return false;
        const std::size_t length = bytes[at] | (bytes[at + 1] << 8);
        at += 2 + length;
    }
    return at == bytes.size();
}

} // namespace kavro::assembler
