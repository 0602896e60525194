// The TR-DOS catalogue and disk information sector, file placement, and the Hobeta header with its checksum.
#include "trdos_image.h"

#include <algorithm>

namespace kavro::assembler {

namespace {

// Catalogue entries are 16 bytes each at the start of track 0, laid out as name (0-7), type (8),
// start word (9), length word (11), sector count (13), first sector (14) and first track (15).
constexpr std::size_t kSectorSize = 256;
constexpr int kSectorsPerTrack = 16;
constexpr std::size_t kEntrySize = 16;
constexpr int kMaxFiles = 128;
constexpr int kMaxFileSectors = 255; // the sector count of a catalogue entry is one byte

// The disk information sector (track 0, sector 8) and its fields.
constexpr std::size_t kInfo = 8 * kSectorSize;
// addFile writes the next file's data here and moves these two bytes to just past that file's
// sectors, so its files lie one after another.
constexpr std::size_t kFirstFreeSector = kInfo + 0xE1;
constexpr std::size_t kFirstFreeTrack = kInfo + 0xE2;
constexpr std::size_t kDiskType = kInfo + 0xE3;
constexpr std::size_t kFileCount = kInfo + 0xE4;
// A little-endian word, read and written through word and putWord.
constexpr std::size_t kFreeSectors = kInfo + 0xE5;
constexpr std::size_t kTrdosId = kInfo + 0xE7;
constexpr std::size_t kReserved = kInfo + 0xEA; // nine spaces after formatting
// Entries marked deleted keep their catalogue slot and their sectors; only this count records
// them.
constexpr std::size_t kDeletedCount = kInfo + 0xF4;
constexpr std::size_t kLabel = kInfo + 0xF5;

constexpr std::uint8_t kDoubleSided80 = 0x16;
constexpr std::uint8_t kTrdosMark = 0x10;
constexpr std::uint8_t kDeleted = 0x01; // the first byte of a deleted file's name
// Every sector but those of track 0, which holds the catalogue.
constexpr int kFormattedFree = static_cast<int>(TrdosImage::kSize / kSectorSize) - kSectorsPerTrack;

// A Hobeta header: name, type, start, length (the fields of a catalogue entry), the sector count in the high
// byte of a word, then the checksum of those 15 bytes.
constexpr std::size_t kHobetaHeader = 17;

// Little-endian 16-bit read with no bounds check: at + 1 must lie inside bytes.
int word(std::span<const std::uint8_t> bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

void putWord(std::vector<std::uint8_t>& bytes, std::size_t at, int value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Rounds up to whole sectors: 0 bytes gives 0, 1 or 256 give 1, 257 gives 2.
int sectorsOf(std::size_t length) { return static_cast<int>((length + kSectorSize - 1) / kSectorSize); }

// For type 'B' the entry's start field gives the byte count of the data; for every other type its
// length field does.
std::size_t dataLength(const TrdosName& name, int start, int length)
{
    return static_cast<std::size_t>(name.type == 'B' ? start : length);
}

// Reads header[0..14], so it must be called after those bytes are filled; 15 zero bytes give 105,
// and the sum is cut to 16 bits.
std::uint16_t hobetaChecksum(std::span<const std::uint8_t> header)
{
    // Each of the first 15 bytes counts 257 times, and each position once (0 + 1 + ... + 14 = 105).
    unsigned sum = 0;
    for (std::size_t i = 0; i < 15; ++i)
        sum += header[i] * 257u + static_cast<unsigned>(i);
    return static_cast<std::uint16_t>(sum);
}

} // namespace

// "name.C" gives name "name" and type 'C'; the last dot splits, so "a.b.C" keeps "a.b" as the
// name, and "name." fails on its empty type. Text without a dot keeps TrdosName's default type.
std::optional<TrdosName> parseTrdosName(std::string_view text, std::string& error)
{
    TrdosName result;
    std::string_view base = text;
    const std::size_t dot = text.rfind('.');
    if (dot != std::string_view::npos) {
        base = text.substr(0, dot);
        const std::string_view type = text.substr(dot + 1);
        if (type.size() != 1) {
            error = "the type of TR-DOS file '" + std::string(text) + "' must be one letter, as in \"name.C\"";
            return std::nullopt;
        }
        result.type = static_cast<std::uint8_t>(type.front());
    }
    if (base.empty() || base.size() > result.name.size()) {
        error = "the TR-DOS file name '" + std::string(text) + "' must have 1 to 8 characters before its type";
        return std::nullopt;
    }
    // The name is padded with spaces to its full width, as catalogue entries compare all its
    // bytes.
    result.name.fill(' ');
    std::copy(base.begin(), base.end(), result.name.begin());
    return result;
}

// Track 0 holds the catalogue, so the first free place is sector 0 of track 1; a label longer than
// 8 characters is cut, a shorter one padded with spaces.
TrdosImage TrdosImage::empty(std::string_view label)
{
    std::vector<std::uint8_t> bytes(kSize, 0);
    bytes[kFirstFreeSector] = 0;
    bytes[kFirstFreeTrack] = 1;
    bytes[kDiskType] = kDoubleSided80;
    bytes[kFileCount] = 0;
    putWord(bytes, kFreeSectors, kFormattedFree);
    bytes[kTrdosId] = kTrdosMark;
    std::fill_n(bytes.begin() + kReserved, 9, ' ');
    for (std::size_t i = 0; i < 8; ++i)
        bytes[kLabel + i] = static_cast<std::uint8_t>(i < label.size() ? label[i] : ' ');
    return TrdosImage(std::move(bytes));
}

// Empty when the image passes; only the size and the information sector are checked, never the
// entries themselves.
std::string TrdosImage::check(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != kSize)
        return "it has " + std::to_string(bytes.size()) + " bytes, not the " + std::to_string(kSize) +
            " of a TR-DOS disk of 80 tracks on two sides";
    if (bytes[kTrdosId] != kTrdosMark || bytes[kDiskType] != kDoubleSided80)
        return "its disk information sector is not that of a TR-DOS disk of 80 tracks on two sides";
    if (bytes[kFileCount] > kMaxFiles || bytes[kFirstFreeSector] >= kSectorsPerTrack)
        return "its catalogue is damaged";
    return {};
}

std::optional<TrdosImage> TrdosImage::read(std::vector<std::uint8_t> bytes, std::string& error)
{
    error = check(bytes);
    if (!error.empty())
        return std::nullopt;
    return TrdosImage(std::move(bytes));
}

// A file of the same name and type is replaced: when it is the last entry its sectors are
// reclaimed and its slot reused; otherwise its entry is only marked deleted and the new copy is
// added at the end.
std::string TrdosImage::addFile(const TrdosFile& file)
{
    // 255 sectors of 256 bytes: at most 65280 bytes.
    if (file.data.size() > static_cast<std::size_t>(kMaxFileSectors) * kSectorSize)
        return "a TR-DOS file holds at most " + std::to_string(kMaxFileSectors * kSectorSize) + " bytes";
    int count = m_bytes[kFileCount];
    for (int i = 0; i < count; ++i) {
        const std::size_t entry = static_cast<std::size_t>(i) * kEntrySize;
        if (!std::equal(file.name.name.begin(), file.name.name.end(), m_bytes.begin() + entry) ||
            m_bytes[entry + 8] != file.name.type)
            continue;
        if (i + 1 == count) {
            // The last file: its sectors become free again, and its entry the next one.
            m_bytes[kFirstFreeSector] = m_bytes[entry + 14];
            m_bytes[kFirstFreeTrack] = m_bytes[entry + 15];
            putWord(m_bytes, kFreeSectors, word(m_bytes, kFreeSectors) + m_bytes[entry + 13]);
            std::fill_n(m_bytes.begin() + entry, kEntrySize, 0);
            m_bytes[kFileCount] = static_cast<std::uint8_t>(--count);
        } else {
            m_bytes[entry] = kDeleted;
            ++m_bytes[kDeletedCount];
        }
        break;
    }
    // These checks run after the old copy was removed or marked deleted, so when one fails the
    // image stays without that copy.
    const int sectors = sectorsOf(file.data.size());
    if (count >= kMaxFiles)
        return "the catalogue of the disk is full (" + std::to_string(kMaxFiles) + " files)";
    if (sectors > word(m_bytes, kFreeSectors))
        return "the disk has room for " + std::to_string(word(m_bytes, kFreeSectors) * kSectorSize) +
            " more bytes, not " + std::to_string(file.data.size());
    const int sector = m_bytes[kFirstFreeSector];
    const int track = m_bytes[kFirstFreeTrack];
    const std::size_t entry = static_cast<std::size_t>(count) * kEntrySize;
    std::copy(file.name.name.begin(), file.name.name.end(), m_bytes.begin() + entry);
    m_bytes[entry + 8] = file.name.type;
    putWord(m_bytes, entry + 9, file.start);
    putWord(m_bytes, entry + 11, file.length);
    m_bytes[entry + 13] = static_cast<std::uint8_t>(sectors);
    m_bytes[entry + 14] = static_cast<std::uint8_t>(sector);
    m_bytes[entry + 15] = static_cast<std::uint8_t>(track);
    // Byte offset of the first free sector: track 1, sector 0 gives (1 * 16 + 0) * 256 = 4096.
    const std::size_t at = (static_cast<std::size_t>(track) * kSectorsPerTrack + sector) * kSectorSize;
    std::copy(file.data.begin(), file.data.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(at));
    // Linear sector number past the file, split back into sector and track: from track 1, sector
    // 0, a file of 20 sectors gives 36, that is sector 4 of track 2.
    const int next = track * kSectorsPerTrack + sector + sectors;
    m_bytes[kFirstFreeSector] = static_cast<std::uint8_t>(next % kSectorsPerTrack);
    m_bytes[kFirstFreeTrack] = static_cast<std::uint8_t>(next / kSectorsPerTrack);
    putWord(m_bytes, kFreeSectors, word(m_bytes, kFreeSectors) - sectors);
    m_bytes[kFileCount] = static_cast<std::uint8_t>(count + 1);
    return {};
}

// Returns the first entry whose name and type match; a deleted entry's changed first byte keeps it
// from matching other names.
std::optional<TrdosFile> TrdosImage::findFile(std::span<const std::uint8_t> bytes, const TrdosName& name)
{
    const int count = bytes[kFileCount];
    for (int i = 0; i < count; ++i) {
        const std::size_t entry = static_cast<std::size_t>(i) * kEntrySize;
        if (!std::equal(name.name.begin(), name.name.end(), bytes.begin() + entry) || bytes[entry + 8] != name.type)
            continue;
        TrdosFile file;
        file.name = name;
        file.start = static_cast<std::uint16_t>(word(bytes, entry + 9));
        file.length = static_cast<std::uint16_t>(word(bytes, entry + 11));
        const std::size_t at =
            (static_cast<std::size_t>(bytes[entry + 15]) * kSectorsPerTrack + bytes[entry + 14]) * kSectorSize;
        // The data is cut to the sectors the entry claims, and none is returned when those sectors
        // run past the end of the image.
        const std::size_t size = std::min(dataLength(name, file.start, file.length),
                                          static_cast<std::size_t>(bytes[entry + 13]) * kSectorSize);
        if (at + size > bytes.size())
            return std::nullopt;
        file.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        return file;
    }
    return std::nullopt;
}

// The header is followed by the data padded with zeros to whole sectors; byte 13 is zero so that
// the word at 13 holds the sector count in its high byte.
std::vector<std::uint8_t> makeHobeta(const TrdosFile& file)
{
    const int sectors = sectorsOf(file.data.size());
    std::vector<std::uint8_t> bytes(kHobetaHeader + static_cast<std::size_t>(sectors) * kSectorSize, 0);
    std::copy(file.name.name.begin(), file.name.name.end(), bytes.begin());
    bytes[8] = file.name.type;
    putWord(bytes, 9, file.start);
    putWord(bytes, 11, file.length);
    bytes[13] = 0;
    bytes[14] = static_cast<std::uint8_t>(sectors);
    // The checksum is taken only after bytes 0-14 are set, since it covers them.
    putWord(bytes, 15, hobetaChecksum(bytes));
    std::copy(file.data.begin(), file.data.end(), bytes.begin() + kHobetaHeader);
    return bytes;
}

std::optional<TrdosFile> readHobeta(std::span<const std::uint8_t> bytes, std::string& error)
{
    if (bytes.size() < kHobetaHeader) {
        error = "it is shorter than the 17 bytes of a Hobeta header";
        return std::nullopt;
    }
    // The stored checksum is the little-endian word at bytes 15-16.
    if ((bytes[15] | (bytes[16] << 8)) != hobetaChecksum(bytes)) {
        error = "the checksum of its Hobeta header does not match";
        return std::nullopt;
    }
    TrdosFile file;
    std::copy_n(bytes.begin(), 8, file.name.name.begin());
    file.name.type = bytes[8];
    file.start = static_cast<std::uint16_t>(bytes[9] | (bytes[10] << 8));
    file.length = static_cast<std::uint16_t>(bytes[11] | (bytes[12] << 8));
    // Only the bytes dataLength names are kept, so the zero padding up to a whole sector is
    // dropped.
    const std::size_t size = dataLength(file.name, file.start, file.length);
    if (kHobetaHeader + size > bytes.size()) {
        error = "its header announces " + std::to_string(size) + " bytes, but it holds " +
            std::to_string(bytes.size() - kHobetaHeader);
        return std::nullopt;
    }
    file.data.assign(bytes.begin() + kHobetaHeader, bytes.begin() + static_cast<std::ptrdiff_t>(kHobetaHeader + size));
    return file;
}

} // namespace kavro::assembler
