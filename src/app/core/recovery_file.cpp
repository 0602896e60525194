// The recovery file format: header lines, a blank line, the text; length and checksum guard the text.
#include "app/core/recovery_file.h"

#include <charconv>
#include <cstdio>
#include <sys/stat.h>

namespace kavro::app {

namespace {

// The version number is part of the magic, and decoding needs it to be followed exactly by '\n'.
constexpr std::string_view kMagic = "KAVRO-RECOVERY 1";

// FNV-1a over the text: not a defence against tampering, only against a file cut short or overwritten.
std::uint64_t checksumOf(std::string_view text)
{
    // The FNV-1a 64-bit offset basis and prime.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // Each char is widened as unsigned, so bytes of 0x80 and above hash the same whether char
        // is signed or not.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string_view lineEndName(LineEnd end)
{
    // Lf, and any other value, are written as "LF".
    switch (end) {
    case LineEnd::CrLf: return "CRLF";
    case LineEnd::Cr: return "CR";
    case LineEnd::Lf: break;
    }
    return "LF";
}

template <typename T>
bool parseNumber(std::string_view text, T& value)
{
    // The whole text must be a number: "12x", an empty text, a leading space or a sign that T
    // cannot hold all fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// A value may not hold a line break; file names with one are written with the break escaped.
std::string escaped(std::string_view value)
{
    // Example: a\b followed by a line break becomes a\\b\n written out as characters, and
    // unescaped() turns it back into the original.
    std::string out;
    for (const char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string unescaped(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end is kept as it is; any other escaped character stands for
        // itself, so "\\" gives one backslash.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

} // namespace

std::optional<DiskStamp> stampOf(const std::string& fileName)
{
    struct stat st { };
    if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0)
        return std::nullopt;
    // Size and modification time in nanoseconds. Example: 5 seconds and 7 ns give 5000000007.
    return DiskStamp{static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

DiskChange diskChangeOf(const RecoveryRecord& record)
{
    // A page without a path is Untitled, a path that cannot be stat'ed is Missing, and a stamp
    // that differs in size or time is Changed.
    if (record.documentPath.empty())
        return DiskChange::Untitled;
    const std::optional<DiskStamp> now = stampOf(record.documentPath);
    if (!now)
        return DiskChange::Missing;
    // A page whose file did not exist when it was recorded counts any file found now as a change.
    return record.disk && *record.disk == *now ? DiskChange::Unchanged : DiskChange::Changed;
}

std::string encodeRecovery(const RecoveryRecord& record)
{
    std::string out(kMagic);
    out += '\n';
    // A path wins over the untitled name; only one of the two is written.
    if (!record.documentPath.empty())
        out += "path=" + escaped(record.documentPath) + '\n';
    else
        out += "untitled=" + escaped(record.untitledName) + '\n';
    out += "lineEnd=" + std::string(lineEndName(record.lineEnd)) + '\n';
    out += "written=" + std::to_string(record.writtenAt) + '\n';
    // The markers and disk lines are written only when set, and decoding leaves the record's
    // defaults when they are absent.
    if (record.fileKeepsMarkers)
        out += "markers=1\n";
    if (record.disk) {
        out += "diskSize=" + std::to_string(record.disk->size) + '\n';
        out += "diskTime=" + std::to_string(record.disk->modifiedNs) + '\n';
    }
    // length counts the bytes of the text. After the blank line the text follows as it is, so it
    // may hold any bytes, line breaks included.
    out += "length=" + std::to_string(record.text.size()) + '\n';
    out += "checksum=" + std::to_string(checksumOf(record.text)) + '\n';
    out += '\n';
    out += record.text;
    return out;
}

std::optional<RecoveryRecord> decodeRecovery(std::string_view bytes, std::string* problem)
{
    const auto fail = [problem](const char* what) -> std::optional<RecoveryRecord> {
        if (problem != nullptr)
            *problem = what;
        return std::nullopt;
    };
    // The first line must be exactly the magic followed by '\n'.
    if (bytes.substr(0, kMagic.size()) != kMagic || bytes.size() <= kMagic.size() || bytes[kMagic.size()] != '\n')
        return fail("not a recovery file");
    RecoveryRecord record;
    std::optional<std::size_t> length;
    std::optional<std::uint64_t> checksum;
    std::optional<std::int64_t> diskSize;
    std::optional<std::int64_t> diskTime;
    bool named = false;
    std::size_t pos = kMagic.size() + 1;
    for (;;) {
        const std::size_t end = bytes.find('\n', pos);
        // Every header line needs its '\n', so even an empty text needs the blank line that ends
        // the header.
        if (end == std::string_view::npos)
            return fail("the header is cut short");
        const std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty())
            break;
        // Only the first '=' splits the line, so a value may itself hold '='.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return fail("a header line has no value");
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        // A repeated key overwrites the earlier value, and a file may set both path and untitled.
        if (key == "path") {
            record.documentPath = unescaped(value);
            named = true;
        } else if (key == "untitled") {
            record.untitledName = unescaped(value);
            named = true;
        } else if (key == "lineEnd") {
            if (value == "LF")
                record.lineEnd = LineEnd::Lf;
            else if (value == "CRLF")
                record.lineEnd = LineEnd::CrLf;
            else if (value == "CR")
                record.lineEnd = LineEnd::Cr;
            else
                return fail("the line end is unknown");
        } else if (key == "written") {
            if (!parseNumber(value, record.writtenAt))
                return fail("the time is not a number");
        } else if (key == "diskSize" || key == "diskTime") {
            std::int64_t n = 0;
            if (!parseNumber(value, n))
                return fail("the file stamp is not a number");
            (key == "diskSize" ? diskSize : diskTime) = n;
        } else if (key == "markers") {
            // Any value other than "1" means the file keeps no markers.
            record.fileKeepsMarkers = value == "1";
        } else if (key == "length") {
            std::size_t n = 0;
            if (!parseNumber(value, n))
                return fail("the length is not a number");
            length = n;
        } else if (key == "checksum") {
            std::uint64_t n = 0;
            if (!parseNumber(value, n))
                return fail("the checksum is not a number");
            checksum = n;
        }
        // Other keys are left for later versions to add.
    }
    // A name, a length and a checksum are required; the time, the line end and the stamp are not.
    if (!named || !length || !checksum)
        return fail("the header is incomplete");
    // pos never passes the end, since it stops just after a '\n' that was found. Example: length=2
    // needs exactly 2 bytes after the blank line.
    if (bytes.size() - pos != *length)
        return fail("the text is cut short or too long");
    record.text.assign(bytes.substr(pos));
    if (checksumOf(record.text) != *checksum)
        return fail("the text is damaged");
    // A stamp is only made from both values; one of them alone is ignored.
    if (diskSize && diskTime)
        record.disk = DiskStamp{*diskSize, *diskTime};
    return record;
}

} // namespace kavro::app
