// TR-DOS disk images (.trd) and Hobeta files (.$C and the like): their file names, catalogue and data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::assembler {

// A TR-DOS file name: eight characters padded with spaces, and a one-letter type ('C' for code).
struct TrdosName {
    std::array<std::uint8_t, 8> name{};
    std::uint8_t type = 'C';
    bool operator==(const TrdosName&) const = default;
};

// "name.C" as a TR-DOS name ("name" alone is of type C); nothing, with the reason in error, when it does not fit.
std::optional<TrdosName> parseTrdosName(std::string_view text, std::string& error);

// A file as a TR-DOS catalogue describes it: the start field holds the address of CODE (for BASIC, 'B', the
// length of program and variables), the length field its length.
struct TrdosFile {
    TrdosName name;
    std::uint16_t start = 0;
    std::uint16_t length = 0;
    std::vector<std::uint8_t> data; // the bytes of the file, without the rest of its last sector
};

// A double-sided disk of 80 tracks of 16 sectors of 256 bytes: the catalogue of 128 entries in sectors 0-7
// of track 0, the disk's own information in sector 8, the files in whole sectors from track 1 on.
class TrdosImage {
public:
    static constexpr std::size_t kSize = 80 * 2 * 16 * 256;

    // A freshly formatted disk with the label (at most 8 characters, padded with spaces).
    static TrdosImage empty(std::string_view label);
    // Why bytes are not a disk of this format; an empty text when they are.
    static std::string check(std::span<const std::uint8_t> bytes);
    // The disk in bytes; nothing, with the reason in error, when they are not a disk of this format.
    static std::optional<TrdosImage> read(std::vector<std::uint8_t> bytes, std::string& error);

    // Adds a file after the last one; a file of the same name and type is deleted first (its room is given back
    // when it was the last file). Returns the reason when the disk has no room, else an empty text.
    std::string addFile(const TrdosFile& file);
    // The file of that name and type; nothing when the disk has none.
    std::optional<TrdosFile> findFile(const TrdosName& name) const { return findFile(m_bytes, name); }
    // The same in the bytes of a disk that check() finds whole, without taking a copy of them.
    static std::optional<TrdosFile> findFile(std::span<const std::uint8_t> bytes, const TrdosName& name);

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t> takeBytes() && { return std::move(m_bytes); }

private:
    explicit TrdosImage(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) { }

    std::vector<std::uint8_t> m_bytes;
};

// A Hobeta file: a TR-DOS catalogue entry with its sector count and a checksum as a 17-byte header, then the
// data in whole sectors.
std::vector<std::uint8_t> makeHobeta(const TrdosFile& file);
// The file in a Hobeta file's bytes; nothing, with the reason in error, when the header does not hold.
std::optional<TrdosFile> readHobeta(std::span<const std::uint8_t> bytes, std::string& error);

} // namespace kavro::assembler
