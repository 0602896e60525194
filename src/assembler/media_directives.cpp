// The directives of tapes and disks: SAVETAP, EMPTYTAP, SAVETRD, EMPTYTRD, SAVEHOB, INCTRD and INCHOB.
#include <cstdio>

#include "asm_error.h"
#include "assembler.h"
#include "tape.h"
#include "trdos_image.h"

namespace kavro::assembler {

namespace {

// Keeps the low 16 bits as '#' and four uppercase hex digits, so -1 gives "#FFFF" and 0x12345
// gives "#2345". The buffer of 8 holds those five characters and the terminator.
std::string hex(std::int32_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%04X", static_cast<unsigned>(value) & 0xFFFF);
    return text;
}

std::vector<std::uint8_t> toBytes(const std::string& text) { return {text.begin(), text.end()}; }

// Throws what as the error unless the cursor stands on a comma, and then steps past it.
void expectComma(Cursor& c, const char* what)
{
    if (c.atLineEnd() || c.peek() != ',')
        throw AsmError(what);
    ++c.p;
}

// The name that a tape header gives a file saved under path: its name without folder and extension.
std::string tapeName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "out/game.bin" gives "game", and "a.b.c" gives "a.b". A name whose only dot is its first
    // character, such as ".tap", keeps that dot because a dot at position 0 is not cut off.
    if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    if (name.size() > kTapeNameLength)
        name.resize(kTapeNameLength);
    return name;
}

// Throws parseTrdosName's own message as the error when the text is refused.
TrdosName trdosName(const std::string& text)
{
    std::string error;
    const std::optional<TrdosName> name = parseTrdosName(text, error);
    if (!name)
        throw AsmError(error);
    return *name;
}

} // namespace

std::string Assembler::outputPath(const std::string& name, std::int32_t file) const
{
    // A name starting with '/' is used as it stands. Any other name is joined directly to the
    // folder string of source file number file, with no separator added here.
    return !name.empty() && name.front() == '/' ? name : m_sources[file].folder + name;
}

Assembler::PendingOutput* Assembler::findPendingOutput(const std::string& path)
{
    // Searches by the full path; addOutput never adds a second entry with a path already present,
    // so there is at most one match.
    for (PendingOutput& output : m_outputs) {
        if (output.path == path)
            return &output;
    }
    return nullptr;
}

Assembler::PendingOutput& Assembler::addOutput(const std::string& name, std::int32_t file,
                                               std::vector<std::uint8_t> bytes)
{
    // Every save sets m_saveAsked. A path asked for again replaces only the bytes of its earlier
    // entry, which keeps its name and the place first recorded by here().
    m_saveAsked = true;
    const std::string path = outputPath(name, file);
    if (PendingOutput* output = findPendingOutput(path)) {
        output->bytes = std::move(bytes);
        return *output;
    }
    // OUTPUT keeps a pointer to its own entry; a deque does not move the others when one is added.
    m_outputs.push_back({name, path, std::move(bytes), here()});
    return m_outputs.back();
}

std::vector<std::uint8_t> Assembler::memoryBytes(std::int32_t address, std::int32_t length) const
{
    // Both limits are checked before any byte is read. For example, address #FFF0 with length 32
    // reaches #10010, which is past #10000, and the message names the allowed lengths as 1..16.
    if (address < 0 || address > 0xFFFF)
        throw AsmError("address " + std::to_string(address) + " is out of range 0..#FFFF");
    if (length < 1 || address + length > 0x10000)
        throw AsmError("length " + std::to_string(length) + " from " + hex(address) + " is not 1.." +
                       std::to_string(0x10000 - address));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    for (std::int32_t i = 0; i < length; ++i)
        bytes[static_cast<std::size_t>(i)] = m_memory.read(static_cast<std::uint16_t>(address + i));
    return bytes;
}

const std::string& Assembler::readBinary(const std::string& name, std::int32_t file)
{
    // The name is looked up relative to source file number file. Each resolved path is read from
    // disk once and its text is kept in m_binaryByPath. The returned reference points into that
    // cache, so repeated INCTRD or INCHOB lines on one image read it only once.
    const std::optional<std::string> path = findFile(name, file);
    if (!path)
        throw AsmError("cannot read '" + name + "'");
    auto it = m_binaryByPath.find(*path);
    if (it == m_binaryByPath.end()) {
        std::optional<std::string> bytes = m_files.read(*path);
        if (!bytes)
            throw AsmError("cannot read '" + name + "'");
        it = m_binaryByPath.emplace(*path, std::move(*bytes)).first;
    }
    return it->second;
}

void Assembler::saveTape(Cursor& c, std::int32_t file)
{
    const std::string name = readFileName(c);
    // With nothing after the name, the entry is the first ORG's address, or 0 without any ORG.
    // Otherwise the whole used range m_lowest..m_highest is saved as a BASIC loader followed by
    // one CODE block.
    std::int32_t start = m_firstOrg.value_or(0);
    if (!c.atLineEnd()) {
        expectComma(c, "SAVETAP needs a start address or CODE after the file name");
        // "CODE," appends one CODE file; a symbol that happens to be called code is a start address.
        Cursor probe = c;
        probe.skipBlanks();
        const std::string_view word = probe.name();
        probe.skipBlanks();
        // The probe reads one name ahead without moving c. The word is taken as the CODE keyword
        // only when a comma follows it, so a lone symbol named code still evaluates as the start
        // address.
        if (!word.empty() && probe.peek() == ',') {
            if (!equalsLower(word, "code"))
                throw AsmError("SAVETAP saves CODE files, not '" + std::string(word) + "'");
            ++probe.p;
            saveTapeCode(name, probe, file);
            return;
        }
        start = evaluate(c).value;
    }
    expectLineEnd(c);
    if (start < 0 || start > 0xFFFF)
        throw AsmError("start address " + std::to_string(start) + " is out of range 0..#FFFF");
    // m_highest below zero means no byte has been emitted yet.
    if (m_highest < 0)
        throw AsmError("SAVETAP has no bytes of the program to save");
    if (m_lowest < kLowestTapeCode)
        throw AsmError("the program's bytes start at " + hex(m_lowest) +
                       ", but the BASIC loader of a tape needs them at " + hex(kLowestTapeCode) +
                       " or above (SAVETAP \"" + name + "\",CODE,\"name\",address,length saves a part)");
    // The length covers both ends of the range, so bytes from #8000 to #80FF give 256 bytes.
    const std::vector<std::uint8_t> data = memoryBytes(m_lowest, m_highest - m_lowest + 1);
    // After EMPTYTAP the program goes on the tape begun; otherwise it makes the whole tape.
    PendingOutput* tape = findPendingOutput(outputPath(name, file));
    if (tape == nullptr)
        tape = &addOutput(name, file, {});
    const std::string headerName = tapeName(name);
    // The loader is given the address one below the first byte together with the start; bytes from
    // #8000 pass #7FFF.
    appendLoader(tape->bytes, headerName, static_cast<std::uint16_t>(m_lowest - 1), static_cast<std::uint16_t>(start));
    appendCodeFile(tape->bytes, headerName, static_cast<std::uint16_t>(m_lowest), data);
}

// name is the tape file on disk, and blockName is the name in the block's header. The header name
// is checked against kTapeNameLength only after all operands have been read.
void Assembler::saveTapeCode(const std::string& name, Cursor& c, std::int32_t file)
{
    const std::string blockName = readFileName(c);
    expectComma(c, "SAVETAP CODE needs the file name on the tape, an address and a length");
    const std::int32_t address = evaluate(c).value;
    expectComma(c, "SAVETAP CODE needs a length after the address");
    const std::int32_t length = evaluate(c).value;
    expectLineEnd(c);
    if (blockName.size() > kTapeNameLength)
        throw AsmError("the tape file name '" + blockName + "' is longer than " + std::to_string(kTapeNameLength) +
                       " characters");
    const std::vector<std::uint8_t> data = memoryBytes(address, length);
    // A tape begun by this source grows; otherwise the blocks go after those of the tape on disk.
    const std::string path = outputPath(name, file);
    PendingOutput* tape = findPendingOutput(path);
    if (tape == nullptr) {
        std::vector<std::uint8_t> existing;
        if (std::optional<std::string> old = m_files.read(path))
            existing = toBytes(*old);
        if (!isTape(existing)) {
            // Later lines add to an empty tape instead of repeating the error.
            addOutput(name, file, {});
            throw AsmError("'" + name + "' is not a tape file; EMPTYTAP starts a new one");
        }
        // The existing tape's bytes become the pending output, so the new block goes after them
        // and the whole file is written out again.
        tape = &addOutput(name, file, std::move(existing));
    }
    appendCodeFile(tape->bytes, blockName, static_cast<std::uint16_t>(address), data);
}

void Assembler::emptyTape(Cursor& c, std::int32_t file)
{
    const std::string name = readFileName(c);
    expectLineEnd(c);
    // The empty output replaces any bytes pending at that path, and later SAVETAP lines then find
    // it and append to it.
    addOutput(name, file, {});
}

void Assembler::emptyTrdos(Cursor& c, std::int32_t file)
{
    const std::string name = readFileName(c);
    std::string label;
    if (!c.atLineEnd()) {
        expectComma(c, "EMPTYTRD takes a disk label after the file name");
        // The label is optional, and without it an empty label goes to TrdosImage::empty. The
        // 8-character limit is checked here, before the line end.
        label = readFileName(c);
        if (label.size() > 8)
            throw AsmError("the disk label '" + label + "' is longer than 8 characters");
    }
    expectLineEnd(c);
    addOutput(name, file, TrdosImage::empty(label).takeBytes());
}

void Assembler::saveTrdos(Cursor& c, std::int32_t file)
{
    const std::string name = readFileName(c);
    expectComma(c, "SAVETRD needs the file name on the disk, an address and a length");
    const TrdosName fileName = trdosName(readFileName(c));
    expectComma(c, "SAVETRD needs the address of the bytes after the file name on the disk");
    const std::int32_t address = evaluate(c).value;
    expectComma(c, "SAVETRD needs a length after the address");
    const std::int32_t length = evaluate(c).value;
    expectLineEnd(c);
    // Operands are the image path, the name on the disk, the address and the length. memoryBytes
    // throws on an out-of-range address or length before the file is used.
    TrdosFile trdosFile{fileName, static_cast<std::uint16_t>(address), static_cast<std::uint16_t>(length),
                        memoryBytes(address, length)};
    // A disk begun by this source takes the file; otherwise the image in the file, or a new one without a file.
    PendingOutput* pending = findPendingOutput(outputPath(name, file));
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (pending != nullptr) {
        error = TrdosImage::check(pending->bytes);
        // When the pending bytes fail the check, they stay where they are, and the check's message
        // is thrown below.
        bytes = error.empty() ? std::move(pending->bytes) : std::vector<std::uint8_t>();
    } else if (std::optional<std::string> old = m_files.read(outputPath(name, file))) {
        bytes = toBytes(*old);
    } else {
        bytes = TrdosImage::empty({}).takeBytes();
    }
    // The image is parsed only when no check has failed so far; either failure is reported through
    // error.
    std::optional<TrdosImage> image = error.empty() ? TrdosImage::read(std::move(bytes), error) : std::nullopt;
    if (!image)
        throw AsmError("'" + name + "' is not a TR-DOS image: " + error);
    error = image->addFile(trdosFile);
    // The disk goes back to its output even when the file did not fit, so that later lines see it whole.
    if (pending != nullptr)
        pending->bytes = std::move(*image).takeBytes();
    else
        addOutput(name, file, std::move(*image).takeBytes());
    if (!error.empty())
        throw AsmError("cannot add the file to '" + name + "': " + error);
}

void Assembler::saveHobeta(Cursor& c, std::int32_t file)
{
    // The Hobeta file always becomes the whole output at its path, replacing anything pending
    // there.
    const std::string name = readFileName(c);
    expectComma(c, "SAVEHOB needs the TR-DOS file name, an address and a length");
    const TrdosName fileName = trdosName(readFileName(c));
    expectComma(c, "SAVEHOB needs the address of the bytes after the TR-DOS file name");
    const std::int32_t address = evaluate(c).value;
    expectComma(c, "SAVEHOB needs a length after the address");
    const std::int32_t length = evaluate(c).value;
    expectLineEnd(c);
    // The sector count of the header is one byte.
    if (length > 255 * 256)
        throw AsmError("a TR-DOS file holds at most " + std::to_string(255 * 256) + " bytes");
    const TrdosFile hobetaFile{fileName, static_cast<std::uint16_t>(address), static_cast<std::uint16_t>(length),
                               memoryBytes(address, length)};
    addOutput(name, file, makeHobeta(hobetaFile));
}

namespace {

// The part of a file's data that INCTRD and INCHOB take: from offset, length bytes or all that follow.
void checkPart(const std::string& what, std::size_t size, std::int32_t offset, std::optional<std::int32_t> length)
{
    // The offset may equal size, which takes zero bytes when no length is given. take is computed
    // in 64 bits so that offset plus length cannot overflow. For example, size 100, offset 90 and
    // length 20 reach 110 and are refused.
    if (offset < 0 || static_cast<std::size_t>(offset) > size)
        throw AsmError("offset " + std::to_string(offset) + " lies outside " + what + " (" + std::to_string(size) +
                       " bytes)");
    const std::int64_t take = length ? *length : static_cast<std::int64_t>(size) - offset;
    if (take < 0 || offset + take > static_cast<std::int64_t>(size))
        throw AsmError("length " + std::to_string(take) + " from offset " + std::to_string(offset) +
                       " reaches past the end of " + what + " (" + std::to_string(size) + " bytes)");
}

} // namespace

void Assembler::includeTrdos(Cursor& c, std::int32_t file)
{
    // The operands are the image, the file's name on the disk, and then an optional offset
    // followed by an optional length. The image is checked before its catalogue is searched.
    const std::string name = readFileName(c);
    expectComma(c, "INCTRD needs the name of the file on the disk");
    const std::string fileText = readFileName(c);
    const TrdosName fileName = trdosName(fileText);
    std::int32_t offset = 0;
    std::optional<std::int32_t> length;
    if (!c.atLineEnd()) {
        expectComma(c, "unexpected text after the file name on the disk");
        offset = evaluate(c).value;
        if (!c.atLineEnd()) {
            expectComma(c, "unexpected text after the offset");
            length = evaluate(c).value;
        }
    }
    expectLineEnd(c);
    const std::string& image = readBinary(name, file);
    // This is a view of the cached text's bytes, not a copy.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
    if (const std::string error = TrdosImage::check(bytes); !error.empty())
        throw AsmError("'" + name + "' is not a TR-DOS image: " + error);
    const std::optional<TrdosFile> found = TrdosImage::findFile(bytes, fileName);
    if (!found)
        throw AsmError("'" + name + "' holds no file '" + fileText + "'");
    const std::string what = "'" + fileText + "' of '" + name + "'";
    checkPart(what, found->data.size(), offset, length);
    // end is offset plus length, or the end of the file's data; checkPart has already kept it
    // within the data. Each byte is emitted at the current address.
    const std::size_t end = length ? static_cast<std::size_t>(offset + *length) : found->data.size();
    for (std::size_t i = static_cast<std::size_t>(offset); i < end; ++i)
        emitByte(found->data[i]);
}

void Assembler::includeHobeta(Cursor& c, std::int32_t file)
{
    // This works like INCTRD, but the whole file is a Hobeta file whose header readHobeta parses.
    // The file name, offset and length are read in the same order.
    const std::string name = readFileName(c);
    std::int32_t offset = 0;
    std::optional<std::int32_t> length;
    if (!c.atLineEnd()) {
        expectComma(c, "unexpected text after the file name");
        offset = evaluate(c).value;
        if (!c.atLineEnd()) {
            expectComma(c, "unexpected text after the offset");
            length = evaluate(c).value;
        }
    }
    expectLineEnd(c);
    const std::string& bytes = readBinary(name, file);
    std::string error;
    const std::optional<TrdosFile> found =
        readHobeta({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
    if (!found)
        throw AsmError("'" + name + "' is not a Hobeta file: " + error);
    checkPart("'" + name + "'", found->data.size(), offset, length);
    const std::size_t end = length ? static_cast<std::size_t>(offset + *length) : found->data.size();
    for (std::size_t i = static_cast<std::size_t>(offset); i < end; ++i)
        emitByte(found->data[i]);
}

} // namespace kavro::assembler
