// The directives: symbols, data, space, files, conditions, modules, devices and outputs.
#include <cstdio>
#include <filesystem>

#include "asm_error.h"
#include "assembler.h"
#include "directive_words.h"
#include "listing.h"
#include "snapshot.h"

namespace kavro::assembler {

namespace {

// Bounds how deep INCLUDE may nest: include() refuses once m_includeDepth has reached this, so a
// file that includes itself stops after 32 levels instead of recursing without end.
constexpr int kMaxIncludeDepth = 32;

// Only a leading '/' makes a path absolute, and an empty name is not absolute. Absolute names are
// used as written; the others are joined to a source folder.
bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// Formats a value for DISPLAY in hex, with four digits while it fits in 16 bits and eight
// otherwise. Negative values go through uint32_t, so -1 prints as 0xFFFFFFFF and 255 as 0x00FF.
// The longest text, 10 characters plus the terminator, fits the 16-byte buffer.
std::string hex(std::int32_t value)
{
    char text[16];
    const auto u = static_cast<std::uint32_t>(value);
    std::snprintf(text, sizeof text, u > 0xFFFF ? "0x%08X" : "0x%04X", u);
    return text;
}

} // namespace

// Throws naming the first character left on the line, so extra text after an operand is an error
// rather than being dropped.
void Assembler::expectLineEnd(Cursor& cursor)
{
    if (!cursor.atLineEnd())
        throw AsmError(std::string("unexpected '") + cursor.peek() + "'");
}

// Returns false when word names no directive, and also when it is a refused word that a macro of
// the same name takes over, so the caller can treat it another way. Returns true once the
// directive is handled. Block directives (MACRO, REPT, LUA, IRP) set index to the last line they
// consumed.
bool Assembler::assembleDirective(std::string_view word, std::string_view label, Cursor& c, std::int32_t file,
                                  const SourceLine* lines, std::size_t count, std::size_t& index)
{
    const std::optional<Directive> directive = findDirective(word);
    if (!directive)
        return false;
    using D = Directive;
    const D d = *directive;
    // A macro named like a refused word is called.
    if (d == D::Unsupported && m_macros.find(word) != m_macros.end())
        return false;
    // EQU, DEFL and MACRO use the label as the name they define; any other directive gives the
    // label the current address.
    const bool namesSymbol = d == D::Equ || d == D::Defl || d == D::Macro;
    // This runs before the directive acts, so the label gets the address as it was. In "x ORG
    // #8000", x holds the old address, and in "s DB 1", s holds the address of that byte.
    if (!label.empty() && !namesSymbol)
        defineLabel(label, m_address, SymbolKind::Label);

    switch (d) {
    case D::Equ:
    case D::Defl: {
        if (label.empty())
            throw AsmError(upperCase(word) + " needs a name before it");
        const Value value = evaluate(c);
        expectLineEnd(c);
        // EQU passes SymbolKind::Equ and DEFL passes SymbolKind::Defl; what each kind allows on
        // redefinition is left to defineLabel.
        defineLabel(label, value.value, d == D::Equ ? SymbolKind::Equ : SymbolKind::Defl);
        return true;
    }
    case D::Define: {
        c.skipBlanks();
        if (!isNameStart(c.peek()))
            throw AsmError("DEFINE needs a name");
        // DEFINE stores text, not a value: nothing after the name is evaluated here.
        const std::string name(c.name());
        c.skipBlanks();
        // The value starts as the whole rest of the line and is cut back below.
        std::string_view value = c.rest();
        // The value ends where a comment starts.
        Cursor scan = c;
        // Scans a copy of the cursor, so c itself does not move. scan.p stops at the end of the
        // line, at a ';', or at the first '/' of '//'.
        while (!scan.atEnd() && !(scan.peek() == ';' || (scan.peek() == '/' && scan.peek(1) == '/')))
            ++scan.p;
        // For "X 1+2 ; note" the value becomes "1+2 ", and the trim below leaves "1+2".
        value = value.substr(0, static_cast<std::size_t>(scan.p - c.p));
        while (!value.empty() && isBlank(value.back()))
            value.remove_suffix(1);
        // A name that is already defined is an error; DEFINE never replaces an earlier text.
        if (m_defines.find(name) != m_defines.end())
            throw AsmError("'" + name + "' is already defined");
        m_defines.emplace(name, DefineText{std::string(value), here()});
        return true;
    }
    case D::Org: {
        const std::int32_t address = evaluate(c).value;
        expectLineEnd(c);
        if (address < 0 || address > 0xFFFF)
            throw AsmError("address " + std::to_string(address) + " is out of range 0..#FFFF");
        // Only the first ORG is kept in m_firstOrg. SAVESNA and the plain snapshot use it as the
        // entry address when none is given.
        if (!m_firstOrg)
            m_firstOrg = address;
        // Inside DISP the new address is the displaced one; the bytes keep landing where they did.
        if (!m_displaced)
            m_out = address;
        m_address = address;
        m_pastEndReported = false;
        return true;
    }
    // DISP moves only m_address, the address that labels and expressions see; m_out is left as it
    // was. A second DISP before ENT just replaces m_address, and a single ENT ends both, since
    // m_displaced is one flag.
    case D::Disp: {
        const std::int32_t address = evaluate(c).value;
        expectLineEnd(c);
        if (address < 0 || address > 0xFFFF)
            throw AsmError("address " + std::to_string(address) + " is out of range 0..#FFFF");
        m_displaced = true;
        m_address = address;
        return true;
    }
    case D::Ent:
        expectLineEnd(c);
        if (!m_displaced)
            throw AsmError(upperCase(word) + " without DISP");
        m_displaced = false;
        // m_address goes back to m_out, so the address the code sees is once more the one its
        // bytes are placed at.
        m_address = m_out;
        return true;
    // The arguments of dataBytes are the width of each item in bytes, whether a 0 follows the
    // whole list (DZ), whether bit 7 marks the last byte (DC), and an offset added to each byte
    // (ABYTE).
    case D::Db: dataBytes(c, 1, false, false, 0); return true;
    case D::Dw: dataBytes(c, 2, false, false, 0); return true;
    case D::D24: dataBytes(c, 3, false, false, 0); return true;
    case D::Dd: dataBytes(c, 4, false, false, 0); return true;
    case D::Dz: dataBytes(c, 1, true, false, 0); return true;
    case D::Dc: dataBytes(c, 1, false, true, 0); return true;
    case D::Abyte:
    case D::Abytec:
    case D::Abytez: {
        // The first operand of ABYTE is the offset added to every later byte, and the comma after
        // it is skipped when present. ABYTE 1,"AB" places #42 and #43.
        const std::int32_t offset = evaluate(c).value;
        if (c.peek() == ',')
            ++c.p;
        dataBytes(c, 1, d == D::Abytez, d == D::Abytec, offset);
        return true;
    }
    case D::Ds: space(c); return true;
    case D::Align: align(c); return true;
    case D::Include: include(c, file); return true;
    case D::Incbin: includeBinary(c, file); return true;
    case D::If:
    case D::Ifn:
    case D::Ifdef:
    case D::Ifndef: {
        bool value = false;
        // IFDEF and IFNDEF test a name, not an expression.
        if (d == D::Ifdef || d == D::Ifndef) {
            c.skipBlanks();
            if (!isNameStart(c.peek()))
                throw AsmError(upperCase(word) + " needs a name");
            // Comparing with (d == D::Ifdef) turns one test into both: IFDEF is true when the name
            // is defined, and IFNDEF when it is not.
            value = isDefined(c.name()) == (d == D::Ifdef);
        } else {
            Value v;
            try {
                v = evaluate(c);
            } catch (const AsmError&) {
                // The block still opens, so that its ELSE and ENDIF pair up; the error is reported as usual.
                m_conditions.push_back({true, false, true, false, m_at.file, m_at.line});
                throw;
            }
            // IF is true for any non-zero value, and IFN only for zero.
            value = (v.value != 0) == (d == D::If);
        }
        // The block is pushed before the line end is checked, so trailing text still leaves it
        // open and its ENDIF still pairs up.
        m_conditions.push_back({true, value, value, false, m_at.file, m_at.line});
        expectLineEnd(c);
        return true;
    }
    case D::Else: {
        if (m_conditions.empty())
            throw AsmError("ELSE without IF");
        Condition& top = m_conditions.back();
        // A second ELSE in one block is an error.
        if (top.seenElse)
            throw AsmError("ELSE after ELSE");
        top.seenElse = true;
        // The ELSE branch runs only when the enclosing code runs and no earlier branch was taken.
        // taken is then set, so the block counts as taken from here on.
        top.active = top.parentActive && !top.taken;
        top.taken = true;
        return true;
    }
    case D::Endif:
        if (m_conditions.empty())
            throw AsmError("ENDIF without IF");
        // ENDIF drops the innermost block, whatever state it is in.
        m_conditions.pop_back();
        return true;
    case D::Macro: {
        std::string_view name = label;
        // Two forms are accepted: "name MACRO p1,p2" with the name as the label, and "MACRO name
        // p1" or pasmo's "MACRO name, p1, p2".
        if (name.empty()) {
            c.skipBlanks();
            if (!isNameStart(c.peek()))
                throw AsmError("MACRO needs a name");
            name = c.name();
            // pasmo's form: MACRO name, p1, p2.
            c.skipBlanks();
            if (c.peek() == ',')
                ++c.p;
        }
        // defineMacro reads the body from lines and returns the line index to continue from, which
        // is written back to index.
        index = defineMacro(name, c, lines, count, index);
        return true;
    }
    // ENDM only reaches this point outside a macro definition, so it is always an error here.
    case D::Endm: throw AsmError("ENDM without MACRO");
    case D::Rept: index = repeat(c, file, lines, count, index); return true;
    case D::Endr: throw AsmError(upperCase(word) + " without REPT");
    case D::Module: {
        c.skipBlanks();
        if (!isNameStart(c.peek()))
            throw AsmError("MODULE needs a name");
        const std::string_view name = c.name();
        expectLineEnd(c);
        // Module prefixes nest: MODULE b inside module "a." gives "a.b.", and ENDMODULE pops back
        // to "a.".
        std::string prefix = m_modules.empty() ? std::string() : m_modules.back();
        prefix += name;
        prefix += '.';
        // Spans are recorded only while m_collecting is set and no macro call is being expanded
        // through m_callSite. Each span starts with lastLine equal to its first line.
        if (m_collecting && !m_callSite) {
            // m_openModuleSpans keeps the index of each open span in m_code.modules, so ENDMODULE
            // can close it.
            m_openModuleSpans.push_back(m_code.modules.size());
            m_code.modules.push_back({prefix, m_at.file, m_at.line, m_at.line});
        }
        m_modules.push_back(std::move(prefix));
        return true;
    }
    case D::Endmodule:
        expectLineEnd(c);
        if (m_modules.empty())
            throw AsmError(upperCase(word) + " without MODULE");
        m_modules.pop_back();
        // The prefix is popped in every case; the innermost open span, if any, gets this line as
        // its last.
        if (m_collecting && !m_callSite && !m_openModuleSpans.empty()) {
            m_code.modules[m_openModuleSpans.back()].lastLine = m_at.line;
            m_openModuleSpans.pop_back();
        }
        return true;
    case D::Display: display(c); return true;
    case D::Assert: {
        const Value v = evaluate(c);
        expectLineEnd(c);
        // An unresolved expression never fails the assertion, so a forward reference does not trip
        // it before its value is known; only a resolved zero fails.
        if (!v.unresolved && v.value == 0)
            throw AsmError("assertion failed");
        return true;
    }
    case D::End:
        // The source ends here even when the entry address is at fault: the lines after END never count, so no
        // pass defines what they hold.
        m_ended = true;
        // The entry address is optional; without one, m_entry keeps any earlier value.
        if (!c.atLineEnd()) {
            const Value v = evaluate(c);
            expectLineEnd(c);
            if (v.value < 0 || v.value > 0xFFFF)
                throw AsmError("entry address " + std::to_string(v.value) + " is out of range 0..#FFFF");
            // In finishOutputs, m_entry comes before the first ORG as the entry of the plain
            // snapshot.
            m_entry = v.value;
        }
        return true;
    case D::Output: startOutput(c, file); return true;
    case D::Device: setDevice(c); return true;
    case D::Slot: {
        const std::int32_t slot = evaluate(c).value;
        expectLineEnd(c);
        // The value is evaluated before the device is checked, so errors in the expression are
        // reported even without a paged device.
        if (!m_memory.hasPages())
            throw AsmError("SLOT needs the device ZXSPECTRUM48 or ZXSPECTRUM128");
        if (slot < 0 || slot > 3)
            throw AsmError("slot " + std::to_string(slot) + " does not exist (0..3)");
        // m_slot is the slot the next PAGE maps into; setDevice sets it to 3.
        m_slot = slot;
        return true;
    }
    case D::Page: {
        const std::int32_t page = evaluate(c).value;
        expectLineEnd(c);
        if (!m_memory.hasPages())
            throw AsmError("PAGE needs the device ZXSPECTRUM48 or ZXSPECTRUM128");
        // mapPage refuses a page outside the device's range and, on the 128K device, slot 0, which
        // holds the ROM. PAGE 7 works in slot 3 there, but PAGE 4 on the 48K device fails, since
        // its pages are 0..3.
        if (!m_memory.mapPage(m_slot, page))
            throw AsmError("page " + std::to_string(page) + " cannot be placed in slot " + std::to_string(m_slot));
        return true;
    }
    case D::Savesna: saveSnapshot(c, file); return true;
    case D::Savebin: saveBinary(c, file); return true;
    case D::Savetap: saveTape(c, file); return true;
    case D::Emptytap: emptyTape(c, file); return true;
    case D::Savetrd: saveTrdos(c, file); return true;
    case D::Emptytrd: emptyTrdos(c, file); return true;
    case D::Savehob: saveHobeta(c, file); return true;
    case D::Inctrd: includeTrdos(c, file); return true;
    case D::Inchob: includeHobeta(c, file); return true;
    case D::Unsupported: {
        // A LUA block would report each of its lines; the one error names the block and the rest is passed over.
        if (equalsLower(word, "lua")) {
            // Scans from the line after LUA to the first line whose head word is ENDLUA.
            std::size_t end = index + 1;
            while (end < count && !equalsLower(headWord(lines[end].text), "endlua"))
                ++end;
            chargeLines(static_cast<std::int64_t>(end - index));
            // Resumes at the ENDLUA line, or at the last line when no ENDLUA follows, so the rest
            // of the file is passed over.
            index = end < count ? end : count - 1;
        }
        // So is pasmo's IRP block, which ENDM closes.
        if (equalsLower(word, "irp")) {
            // IRP is skipped only when findBlockEnd finds its end; otherwise index stays and the
            // lines after IRP are read as usual.
            const std::size_t end = findBlockEnd(lines, count, index, BlockKind::Macro);
            if (end < count)
                index = end;
        }
        // error() reports without throwing, so assembly goes on and the directive counts as
        // handled.
        error("directive " + upperCase(word) + " is not supported");
        return true;
    }
    }
    // Reached only for a value that has no case above.
    return false;
}

// Places a comma-separated list of items. Each item is either a quoted string (width 1 only) or an
// expression stored as width bytes, low byte first. Range errors go through error() and assembly
// goes on, while a bad separator throws.
void Assembler::dataBytes(Cursor& c, int width, bool terminateStrings, bool markLast, std::int32_t offset)
{
    std::string text;
    if (c.atLineEnd())
        throw AsmError("data expected");
    for (;;) {
        c.skipBlanks();
        const char q = c.peek();
        bool isString = false;
        // Quotes start a string only for byte data; in DW "ab" the quoted text goes to evaluate.
        if (width == 1 && (q == '"' || q == '\'')) {
            // A quoted text followed by the end of the item is a string; "a"+1 is an expression.
            Cursor probe = c;
            text.clear();
            readStringLiteral(probe, text);
            // DB "a",1 takes "a" as a string, but in DB "a"+1 the probe is dropped and the whole
            // item is evaluated.
            if (probe.atLineEnd() || probe.peek() == ',') {
                isString = true;
                // The probe is kept, so c moves past the string.
                c = probe;
                for (std::size_t i = 0; i < text.size(); ++i) {
                    // ABYTE's offset can take a character out of the byte, as it can a number.
                    const std::int64_t value = static_cast<std::int64_t>(static_cast<unsigned char>(text[i])) + offset;
                    // The range -256..255 lets a byte hold a negative value too: -1 is placed as
                    // #FF.
                    if (value < -256 || value > 255)
                        error("value " + std::to_string(value) + " does not fit in a byte");
                    std::uint8_t b = static_cast<std::uint8_t>(value);
                    // With DC, the last character of each string gets bit 7: DC "AB","CD" sets it
                    // on B and on D.
                    if (markLast && i + 1 == text.size())
                        b |= 0x80;
                    emitByte(b);
                }
            }
        }
        if (!isString) {
            const Value v = evaluate(c);
            const std::int32_t value = v.value;
            if (width == 1) {
                // Added in 64 bits, so a value plus an offset cannot overflow.
                const std::int64_t placed = static_cast<std::int64_t>(value) + offset;
                // Unresolved values are not range-checked, so a forward reference gives no error
                // before its value is known.
                if (!v.unresolved && (placed < -256 || placed > 255))
                    error("value " + std::to_string(placed) + " does not fit in a byte");
                const auto b = static_cast<std::uint8_t>(placed);
                // For an expression, DC marks only the last item on the line.
                emitByte(markLast && c.atLineEnd() ? static_cast<std::uint8_t>(b | 0x80) : b);
            } else {
                // The word range is -65536..65535 and the 24-bit range is -(1<<24)..#FFFFFF;
                // 4-byte items are not checked.
                if (!v.unresolved && width == 2 && (value < -65536 || value > 65535))
                    error("value " + std::to_string(value) + " does not fit in a word");
                if (!v.unresolved && width == 3 && (value < -(1 << 24) || value > 0xFFFFFF))
                    error("value " + std::to_string(value) + " does not fit in 24 bits");
                // Low byte first: DW #1234 places #34 then #12, and D24 #123456 places #56, #34,
                // #12.
                for (int i = 0; i < width; ++i)
                    emitByte(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
            }
        }
        if (c.atLineEnd())
            break;
        if (c.peek() != ',')
            throw AsmError(std::string("unexpected '") + c.peek() + "' in the data");
        ++c.p;
    }
    // DZ ends the whole list with one 0, not each string: DZ "ab","c" places 'a', 'b', 'c', 0.
    if (terminateStrings)
        emitByte(0);
}

// DS size[,fill] places size copies of fill, a byte range being checked like DB's.
void Assembler::space(Cursor& c)
{
    const std::int32_t size = evaluate(c).value;
    std::int32_t fill = 0;
    if (c.peek() == ',') {
        ++c.p;
        const Value v = evaluate(c);
        fill = v.value;
        if (!v.unresolved && (fill < -256 || fill > 255))
            error("value " + std::to_string(fill) + " does not fit in a byte");
    }
    expectLineEnd(c);
    // A negative size throws, and so does a size that would carry m_out past #FFFF. Both are
    // checked before any byte is placed.
    if (size < 0)
        throw AsmError("space size " + std::to_string(size) + " is negative");
    // The limit uses m_out, where the bytes land, not the DISP address. At m_out #FFF0, DS 16 fits
    // exactly and DS 17 throws.
    if (static_cast<std::int64_t>(m_out) + size > 0x10000)
        throw AsmError("space of " + std::to_string(size) + " bytes runs past #FFFF");
    for (std::int32_t i = 0; i < size; ++i)
        emitByte(static_cast<std::uint8_t>(fill));
}

// ALIGN boundary[,fill] pads with fill up to the next multiple of boundary.
void Assembler::align(Cursor& c)
{
    const std::int32_t boundary = evaluate(c).value;
    std::int32_t fill = 0;
    if (c.peek() == ',') {
        ++c.p;
        fill = evaluate(c).value;
    }
    expectLineEnd(c);
    // b & (b-1) is zero only for powers of two: 8 passes, while 12 fails because 12 & 11 is 8.
    if (boundary < 1 || boundary > 0x10000 || (boundary & (boundary - 1)) != 0)
        throw AsmError("ALIGN needs a power of two from 1 to 65536, not " + std::to_string(boundary));
    // Pads on m_address, so under DISP the displaced address is the one aligned. fill is not
    // range-checked; the cast keeps its low byte, so #1FF fills with #FF.
    while ((m_address & (boundary - 1)) != 0)
        emitByte(static_cast<std::uint8_t>(fill));
}

// Three forms are read: quoted, by readStringLiteral's rules; in angle brackets, up to '>'; and
// bare, up to a blank, ',' or ';'.
std::string Assembler::readFileName(Cursor& c)
{
    c.skipBlanks();
    std::string name;
    if (c.peek() == '"' || c.peek() == '\'') {
        readStringLiteral(c, name);
    } else if (c.peek() == '<') {
        ++c.p;
        while (!c.atEnd() && *c.p != '>')
            name += *c.p++;
        if (c.atEnd())
            throw AsmError("missing '>' after the file name");
        ++c.p;
    } else {
        while (!c.atEnd() && !isBlank(*c.p) && *c.p != ',' && *c.p != ';')
            name += *c.p++;
    }
    if (name.empty())
        throw AsmError("a file name is expected");
    // Blanks after the name are skipped, so callers can test for ',' straight away.
    c.skipBlanks();
    return name;
}

// Returns the path to use for name, or nullopt when it is found in neither folder.
std::optional<std::string> Assembler::findFile(const std::string& name, std::int32_t file)
{
    // Absolute names are returned without checking that they exist; the read that follows reports
    // a missing file.
    if (isAbsolute(name))
        return name;
    // Beside the including file first, then beside the main file.
    const std::string beside = m_sources[file].folder + name;
    // A path already loaded as a source or a binary is accepted without reading it again.
    if (m_sourceByPath.find(beside) != m_sourceByPath.end() || m_binaryByPath.find(beside) != m_binaryByPath.end())
        return beside;
    if (m_files.read(beside))
        return beside;
    // The main file's folder is tried only when it differs from the including file's folder.
    const std::string besideMain = m_sources[m_mainFile].folder + name;
    if (besideMain != beside && m_files.read(besideMain))
        return besideMain;
    return std::nullopt;
}

void Assembler::include(Cursor& c, std::int32_t file)
{
    const std::string name = readFileName(c);
    expectLineEnd(c);
    if (m_includeDepth >= kMaxIncludeDepth) {
        // Reported without an exception: a file that includes itself twice reaches this at every leaf.
        error("INCLUDE nests too deeply");
        return;
    }
    const std::optional<std::string> path = findFile(name, file);
    // loadSource gives -1 when it fails, which is then handled like a path that was not found.
    const std::int32_t index = path ? loadSource(*path, name) : -1;
    if (index < 0)
        throw AsmError("cannot read the include file '" + name + "'");
    // m_at is saved and put back, so after the included lines, errors are again reported at the
    // including file's line.
    const Location at = m_at;
    ++m_includeDepth;
    const SourceFile& source = m_sources[index];
    // The included lines are assembled at once, inside the INCLUDE, with m_includeDepth one
    // higher.
    assembleLines(index, source.lines.data(), source.lines.size());
    --m_includeDepth;
    m_at = at;
}

// INCBIN name[,offset[,length]] places the bytes of a file; the length defaults to the rest of the
// file.
void Assembler::includeBinary(Cursor& c, std::int32_t file)
{
    const std::string name = readFileName(c);
    std::int32_t offset = 0;
    std::optional<std::int32_t> length;
    if (c.peek() == ',') {
        ++c.p;
        offset = evaluate(c).value;
        if (c.peek() == ',') {
            ++c.p;
            length = evaluate(c).value;
        }
    }
    expectLineEnd(c);
    const std::optional<std::string> path = findFile(name, file);
    if (!path)
        throw AsmError("cannot read the binary file '" + name + "'");
    // Each file's bytes are read once and kept in m_binaryByPath under their path for later
    // INCBINs.
    auto it = m_binaryByPath.find(*path);
    if (it == m_binaryByPath.end()) {
        std::optional<std::string> bytes = m_files.read(*path);
        if (!bytes)
            throw AsmError("cannot read the binary file '" + name + "'");
        it = m_binaryByPath.emplace(*path, std::move(*bytes)).first;
    }
    const std::string& bytes = it->second;
    const auto size = static_cast<std::int64_t>(bytes.size());
    // offset may equal the size, which with no length places nothing.
    if (offset < 0 || offset > size)
        throw AsmError("offset " + std::to_string(offset) + " lies outside '" + name + "' (" + std::to_string(size) +
                       " bytes)");
    // For a 100-byte file, offset 90 with no length takes 10 bytes, while offset 90 with length 20
    // throws, since 110 > 100.
    const std::int64_t take = length ? *length : size - offset;
    if (take < 0 || offset + take > size)
        throw AsmError("length " + std::to_string(take) + " from offset " + std::to_string(offset) +
                       " reaches past the end of '" + name + "' (" + std::to_string(size) + " bytes)");
    for (std::int64_t i = 0; i < take; ++i)
        emitByte(static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(offset + i)]));
}

// Builds one line from comma-separated items and adds it to m_lines with "> " in front.
void Assembler::display(Cursor& c)
{
    enum class Format {
        Hex,
        Decimal,
        Both
    };
    Format format = Format::Hex;
    std::string text;
    std::string piece;
    while (!c.atLineEnd()) {
        const char q = c.peek();
        // A '/' followed by a single letter sets the format for the items after it, and the format
        // stays until the next switch. DISPLAY "n=",/d,10 gives "> n=10"; with /a, the 10 becomes
        // "0x000A, 10".
        if (q == '/' && isAlpha(c.peek(1)) && !isNameChar(c.peek(2))) {
            const char f = toLower(c.peek(1));
            if (f == 'd')
                format = Format::Decimal;
            else if (f == 'h')
                format = Format::Hex;
            else if (f == 'a')
                format = Format::Both;
            else
                throw AsmError(std::string("unknown DISPLAY format /") + c.peek(1));
            c.p += 2;
        } else {
            bool isString = false;
            if (q == '"' || q == '\'') {
                Cursor probe = c;
                piece.clear();
                readStringLiteral(probe, piece);
                if (probe.atLineEnd() || probe.peek() == ',') {
                    isString = true;
                    c = probe;
                    // Strings are added as they are, with no separator placed between items.
                    text += piece;
                }
            }
            if (!isString) {
                const std::int32_t v = evaluate(c).value;
                if (format == Format::Hex)
                    text += hex(v);
                else if (format == Format::Decimal)
                    text += std::to_string(v);
                else
                    text += hex(v) + ", " + std::to_string(v);
            }
        }
        if (c.atLineEnd())
            break;
        if (c.peek() != ',')
            throw AsmError(std::string("unexpected '") + c.peek() + "' in DISPLAY");
        ++c.p;
    }
    // The 2 counts the "> " prefix.
    chargeBytes(static_cast<std::int64_t>(text.size()) + 2);
    m_lines.push_back("> " + text);
}

// DEVICE name: the names are compared through equalsLower, and the two known but refused devices
// get an error of their own.
void Assembler::setDevice(Cursor& c)
{
    c.skipBlanks();
    if (!isNameStart(c.peek()))
        throw AsmError("DEVICE needs a device name");
    const std::string_view name = c.name();
    expectLineEnd(c);
    Device device;
    if (equalsLower(name, "none"))
        device = Device::None;
    else if (equalsLower(name, "zxspectrum48"))
        device = Device::Spectrum48;
    else if (equalsLower(name, "zxspectrum128"))
        device = Device::Spectrum128;
    else if (equalsLower(name, "scorpion256") || equalsLower(name, "atmturbo512"))
        throw AsmError("device " + upperCase(name) + " is not supported");
    else
        throw AsmError("unknown device '" + std::string(name) + "'");
    // Naming the device already chosen is allowed at any point, even after bytes have been placed.
    if (m_deviceChosen && device == m_memory.device())
        return;
    // Any other change must come before the first byte, because reset clears the memory and its
    // written marks.
    if (m_highest >= 0)
        throw AsmError("DEVICE must come before the first byte of the program");
    m_deviceChosen = true;
    m_memory.reset(device);
    // After DEVICE, SLOT starts at 3, the slot at #C000.
    m_slot = 3;
}

// OUTPUT opens a new output with no bytes yet and makes it the current one through m_output.
void Assembler::startOutput(Cursor& c, std::int32_t file)
{
    const std::string name = readFileName(c);
    expectLineEnd(c);
    // Setting m_saveAsked keeps finishOutputs from adding the plain snapshot.
    m_saveAsked = true;
    // A relative name is joined to the including file's folder.
    m_outputs.push_back({name, isAbsolute(name) ? name : m_sources[file].folder + name, {}, here()});
    m_output = &m_outputs.back();
}

// SAVESNA name[,entry] builds a snapshot from m_memory as it is now and queues it as an output of
// its own.
void Assembler::saveSnapshot(Cursor& c, std::int32_t file)
{
    const std::string name = readFileName(c);
    // The entry defaults to the first ORG, or to 0 when there was none.
    std::int32_t entry = m_firstOrg.value_or(0);
    if (c.peek() == ',') {
        ++c.p;
        entry = evaluate(c).value;
    }
    expectLineEnd(c);
    // Set before the checks, so a failing SAVESNA still counts as asking to save.
    m_saveAsked = true;
    // Only Device::None is refused here; buildSnapshot reports anything further through
    // snapshot.error and snapshot.warning.
    if (m_memory.device() == Device::None)
        throw AsmError("SAVESNA needs the device ZXSPECTRUM48 or ZXSPECTRUM128");
    if (entry < 0 || entry > 0xFFFF)
        throw AsmError("entry address " + std::to_string(entry) + " is out of range 0..#FFFF");
    Snapshot snapshot = buildSnapshot(m_memory, static_cast<std::uint16_t>(entry));
    if (!snapshot.error.empty())
        throw AsmError(snapshot.error);
    if (!snapshot.warning.empty())
        warning(snapshot.warning);
    chargeBytes(static_cast<std::int64_t>(snapshot.bytes.size()));
    // The snapshot is not made current: m_output is set back to whichever output was current
    // before.
    PendingOutput* const current = m_output;
    m_outputs.push_back(
        {name, isAbsolute(name) ? name : m_sources[file].folder + name, std::move(snapshot.bytes), here()});
    m_output = current;
}

// SAVEBIN name,start[,length] copies memory into a new output through the current slot mapping.
void Assembler::saveBinary(Cursor& c, std::int32_t file)
{
    const std::string name = readFileName(c);
    if (c.peek() != ',')
        throw AsmError("SAVEBIN needs a start address");
    ++c.p;
    const std::int32_t start = evaluate(c).value;
    // Without a length, it takes the rest of memory: start #8000 gives #8000 bytes.
    std::int64_t length = 0x10000 - static_cast<std::int64_t>(start);
    if (c.peek() == ',') {
        ++c.p;
        length = evaluate(c).value;
    }
    expectLineEnd(c);
    m_saveAsked = true;
    if (start < 0 || start > 0xFFFF)
        throw AsmError("start address " + std::to_string(start) + " is out of range 0..#FFFF");
    // Start #C000 with length #4001 throws, as the range would end at #10001.
    if (length < 0 || start + length > 0x10000)
        throw AsmError("length " + std::to_string(length) + " reaches past #FFFF");
    chargeBytes(length);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    for (std::int64_t i = 0; i < length; ++i)
        bytes[static_cast<std::size_t>(i)] = m_memory.read(static_cast<std::uint16_t>(start + i));
    PendingOutput* const current = m_output;
    m_outputs.push_back({name, isAbsolute(name) ? name : m_sources[file].folder + name, std::move(bytes), here()});
    m_output = current;
}

// Queues the outputs made at the end (the plain snapshot, the raw binary and the listing), then
// writes every queued output through m_files.writeAll. An error in the plain snapshot or in the
// listing's name returns before anything is written.
void Assembler::finishOutputs()
{
    // A plain program (no device, no save, no output) gets a 48K snapshot named like the source.
    const bool plain = !m_deviceChosen && !m_saveAsked && m_options.rawOutput.empty();
    // m_highest >= 0 is the test for a placed byte, as in setDevice.
    if (plain && m_highest >= 0) {
        const std::string& mainName = m_sources[m_mainFile].name;
        const std::size_t slash = mainName.find_last_of('/');
        const std::size_t dot = mainName.find_last_of('.');
        // The extension is dropped only when the last '.' comes after the last '/': "src/prog.asm"
        // gives "src/prog", but "v1.0/prog" stays whole.
        const std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            ? mainName.substr(0, dot)
            : mainName;
        // END's entry comes first, then the first ORG, then 0.
        const std::int32_t entry = m_entry.value_or(m_firstOrg.value_or(0));
        m_at = {m_mainFile, 0};
        Snapshot snapshot = buildSnapshot(m_memory, static_cast<std::uint16_t>(entry));
        if (!snapshot.error.empty()) {
            error(snapshot.error);
            return;
        }
        if (!snapshot.warning.empty())
            warning(snapshot.warning);
        m_outputs.push_back({stem + ".sna", stem + ".sna", std::move(snapshot.bytes), {m_mainFile, 0}});
    }
    if (!m_options.rawOutput.empty()) {
        std::vector<std::uint8_t> bytes;
        // The raw output runs from m_lowest to m_highest inclusive, read through the current slot
        // mapping.
        for (std::int32_t a = m_lowest; a <= m_highest; ++a)
            bytes.push_back(m_memory.read(static_cast<std::uint16_t>(a)));
        m_outputs.push_back({m_options.rawOutput, m_options.rawOutput, std::move(bytes), {m_mainFile, 0}});
    }
    if (!m_options.listing.empty()) {
        // A listing named like a source would put the listing in its place.
        const std::filesystem::path listing = std::filesystem::path(m_options.listing).lexically_normal();
        for (const SourceFile& source : m_sources) {
            if (std::filesystem::path(source.path).lexically_normal() == listing) {
                m_at = {m_mainFile, 0};
                error("the listing '" + m_options.listing + "' would overwrite the source of the same name");
                return;
            }
        }
        const std::string text = formatListing(m_code, m_originalTexts);
        m_outputs.push_back({m_options.listing,
                             m_options.listing,
                             std::vector<std::uint8_t>(text.begin(), text.end()),
                             {m_mainFile, 0}});
    }
    std::vector<OutputFile> files;
    files.reserve(m_outputs.size());
    for (PendingOutput& output : m_outputs)
        files.push_back({output.path, std::move(output.bytes)});
    // writeAll returns the index of the output it could not write, and the error is placed at the
    // location stored with that output.
    if (const std::optional<std::size_t> failed = m_files.writeAll(files)) {
        m_at = m_outputs[*failed].at;
        error("cannot write '" + m_outputs[*failed].name + "'; no file was written");
    }
}

} // namespace kavro::assembler
