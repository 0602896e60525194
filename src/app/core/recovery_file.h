// The recovery file of an unsaved page: what it holds and its bytes on disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavro::app {

// How a document ends its lines in its file.
enum class LineEnd : std::uint8_t {
    Lf,
    CrLf,
    Cr
};

// Size and modification time of a file on disk, to tell whether it changed since a recovery file was
// written.
struct DiskStamp {
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const DiskStamp&, const DiskStamp&) = default;
};

// The stamp of a file, or none when it does not exist or cannot be read.
std::optional<DiskStamp> stampOf(const std::string& fileName);

// One page's unsaved text. The text is the document as its file would hold it with section markers
// (so that folds come back), lines ending in CR LF, as the clipboard's private text is made.
struct RecoveryRecord {
    // The document's full file name; empty for an untitled page.
    std::string documentPath;
    // The page's caption while it is untitled ("new2.asm").
    std::string untitledName;
    LineEnd lineEnd = LineEnd::Lf;
    // Seconds since the epoch when the record was taken.
    std::int64_t writtenAt = 0;
    // The document's file as it was when the page last loaded or saved it, when it has one.
    std::optional<DiskStamp> disk;
    // The document writes its section markers into its file; the markers in text are there for the folds
    // either way.
    bool fileKeepsMarkers = false;
    std::string text;
};

// How the document's file on disk stands beside what a record says it was.
enum class DiskChange : std::uint8_t {
    Untitled,  // the page had no file
    Unchanged, // the file is as it was when the page last loaded or saved it
    Changed,   // the file was written since, by someone else
    Missing    // the file is gone or cannot be read
};
DiskChange diskChangeOf(const RecoveryRecord& record);

// The bytes of a recovery file: a header of "key=value" lines, a blank line, then the text. The header
// names the text's length and a checksum of it, so that a file cut short or damaged is recognised.
std::string encodeRecovery(const RecoveryRecord& record);

// The record a recovery file holds, or none when it is not a recovery file or is damaged; problem then
// says what is wrong.
std::optional<RecoveryRecord> decodeRecovery(std::string_view bytes, std::string* problem = nullptr);

} // namespace kavro::app
