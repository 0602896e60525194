// The directives: symbols, data, space, files, conditions, modules, devices and outputs.
#include <cstdio>

#include "asm_error.h"
#include "assembler.h"
#include "directive_words.h"
#include "snapshot.h"

namespace kavroasm {

namespace {

constexpr int kMaxIncludeDepth = 32;

std::string UpperCase(std::string_view text)
{
    std::string u(text);
    for (char& c : u)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return u;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string Hex(std::int32_t value)
{
    char text[16];
    const auto u = static_cast<std::uint32_t>(value);
    std::snprintf(text, sizeof text, u > 0xFFFF ? "0x%08X" : "0x%04X", u);
    return text;
}

} // namespace

void TAssembler::ExpectLineEnd(TCursor& cursor)
{
    if (!cursor.AtLineEnd())
        throw TAsmError(std::string("unexpected '") + cursor.Peek() + "'");
}

bool TAssembler::AssembleDirective(std::string_view word, std::string_view label, TCursor& c, std::int32_t file,
                                   const TSourceLine* lines, std::size_t count, std::size_t& index)
{
    const std::optional<TDirective> directive = FindDirective(word);
    if (!directive)
        return false;
    using D = TDirective;
    const D d = *directive;
    const bool namesSymbol = d == D::Equ || d == D::Defl || d == D::Macro;
    if (!label.empty() && !namesSymbol)
        DefineLabel(label, FAddress, TSymbolKind::Label);

    switch (d) {
    case D::Equ:
    case D::Defl: {
        if (label.empty())
            throw TAsmError(UpperCase(word) + " needs a name before it");
        const TValue value = Evaluate(c);
        ExpectLineEnd(c);
        DefineLabel(label, value.Value, d == D::Equ ? TSymbolKind::Equ : TSymbolKind::Defl);
        return true;
    }
    case D::Define: {
        c.SkipBlanks();
        if (!IsNameStart(c.Peek()))
            throw TAsmError("DEFINE needs a name");
        const std::string name(c.Name());
        c.SkipBlanks();
        std::string_view value = c.Rest();
        // The value ends where a comment starts.
        TCursor scan = c;
        while (!scan.AtEnd() && !(scan.Peek() == ';' || (scan.Peek() == '/' && scan.Peek(1) == '/')))
            ++scan.P;
        value = value.substr(0, static_cast<std::size_t>(scan.P - c.P));
        while (!value.empty() && IsBlank(value.back()))
            value.remove_suffix(1);
        if (FDefines.find(name) != FDefines.end())
            throw TAsmError("'" + name + "' is already defined");
        FDefines.emplace(name, std::string(value));
        return true;
    }
    case D::Org: {
        const std::int32_t address = Evaluate(c).Value;
        ExpectLineEnd(c);
        if (address < 0 || address > 0xFFFF)
            throw TAsmError("address " + std::to_string(address) + " is out of range 0..#FFFF");
        if (!FFirstOrg)
            FFirstOrg = address;
        // Inside DISP the new address is the displaced one; the bytes keep landing where they did.
        if (!FDisplaced)
            FOut = address;
        FAddress = address;
        FPastEndReported = false;
        return true;
    }
    case D::Disp: {
        const std::int32_t address = Evaluate(c).Value;
        ExpectLineEnd(c);
        if (address < 0 || address > 0xFFFF)
            throw TAsmError("address " + std::to_string(address) + " is out of range 0..#FFFF");
        FDisplaced = true;
        FAddress = address;
        return true;
    }
    case D::Ent:
        ExpectLineEnd(c);
        if (!FDisplaced)
            throw TAsmError(UpperCase(word) + " without DISP");
        FDisplaced = false;
        FAddress = FOut;
        return true;
    case D::Db: DataBytes(c, 1, false, false, 0); return true;
    case D::Dw: DataBytes(c, 2, false, false, 0); return true;
    case D::D24: DataBytes(c, 3, false, false, 0); return true;
    case D::Dd: DataBytes(c, 4, false, false, 0); return true;
    case D::Dz: DataBytes(c, 1, true, false, 0); return true;
    case D::Dc: DataBytes(c, 1, false, true, 0); return true;
    case D::Abyte:
    case D::Abytec:
    case D::Abytez: {
        const std::int32_t offset = Evaluate(c).Value;
        if (c.Peek() == ',')
            ++c.P;
        DataBytes(c, 1, d == D::Abytez, d == D::Abytec, offset);
        return true;
    }
    case D::Ds: Space(c); return true;
    case D::Align: Align(c); return true;
    case D::Include: Include(c, file); return true;
    case D::Incbin: IncludeBinary(c, file); return true;
    case D::If:
    case D::Ifn:
    case D::Ifdef:
    case D::Ifndef: {
        bool value = false;
        if (d == D::Ifdef || d == D::Ifndef) {
            c.SkipBlanks();
            if (!IsNameStart(c.Peek()))
                throw TAsmError(UpperCase(word) + " needs a name");
            value = IsDefined(c.Name()) == (d == D::Ifdef);
        } else {
            TValue v;
            try {
                v = Evaluate(c);
            } catch (const TAsmError&) {
                // The block still opens, so that its ELSE and ENDIF pair up; the error is reported as usual.
                FConditions.push_back({true, false, true, false, FAt.File, FAt.Line});
                throw;
            }
            value = (v.Value != 0) == (d == D::If);
        }
        FConditions.push_back({true, value, value, false, FAt.File, FAt.Line});
        ExpectLineEnd(c);
        return true;
    }
    case D::Else: {
        if (FConditions.empty())
            throw TAsmError("ELSE without IF");
        TCondition& top = FConditions.back();
        if (top.SeenElse)
            throw TAsmError("ELSE after ELSE");
        top.SeenElse = true;
        top.Active = top.ParentActive && !top.Taken;
        top.Taken = true;
        return true;
    }
    case D::Endif:
        if (FConditions.empty())
            throw TAsmError("ENDIF without IF");
        FConditions.pop_back();
        return true;
    case D::Macro: {
        std::string_view name = label;
        if (name.empty()) {
            c.SkipBlanks();
            if (!IsNameStart(c.Peek()))
                throw TAsmError("MACRO needs a name");
            name = c.Name();
        }
        index = DefineMacro(name, c, lines, count, index);
        return true;
    }
    case D::Endm: throw TAsmError("ENDM without MACRO");
    case D::Rept: index = Repeat(c, file, lines, count, index); return true;
    case D::Endr: throw TAsmError(UpperCase(word) + " without REPT");
    case D::Module: {
        c.SkipBlanks();
        if (!IsNameStart(c.Peek()))
            throw TAsmError("MODULE needs a name");
        const std::string_view name = c.Name();
        ExpectLineEnd(c);
        std::string prefix = FModules.empty() ? std::string() : FModules.back();
        prefix += name;
        prefix += '.';
        FModules.push_back(std::move(prefix));
        return true;
    }
    case D::Endmodule:
        ExpectLineEnd(c);
        if (FModules.empty())
            throw TAsmError(UpperCase(word) + " without MODULE");
        FModules.pop_back();
        return true;
    case D::Display: Display(c); return true;
    case D::Assert: {
        const TValue v = Evaluate(c);
        ExpectLineEnd(c);
        if (!v.Unresolved && v.Value == 0)
            throw TAsmError("assertion failed");
        return true;
    }
    case D::End:
        if (!c.AtLineEnd()) {
            const TValue v = Evaluate(c);
            ExpectLineEnd(c);
            if (v.Value < 0 || v.Value > 0xFFFF)
                throw TAsmError("entry address " + std::to_string(v.Value) + " is out of range 0..#FFFF");
            FEntry = v.Value;
        }
        FEnded = true;
        return true;
    case D::Output: StartOutput(c, file); return true;
    case D::Device: SetDevice(c); return true;
    case D::Slot: {
        const std::int32_t slot = Evaluate(c).Value;
        ExpectLineEnd(c);
        if (!FMemory.HasPages())
            throw TAsmError("SLOT needs the device ZXSPECTRUM48 or ZXSPECTRUM128");
        if (slot < 0 || slot > 3)
            throw TAsmError("slot " + std::to_string(slot) + " does not exist (0..3)");
        FSlot = slot;
        return true;
    }
    case D::Page: {
        const std::int32_t page = Evaluate(c).Value;
        ExpectLineEnd(c);
        if (!FMemory.HasPages())
            throw TAsmError("PAGE needs the device ZXSPECTRUM48 or ZXSPECTRUM128");
        if (!FMemory.MapPage(FSlot, page))
            throw TAsmError("page " + std::to_string(page) + " cannot be placed in slot " + std::to_string(FSlot));
        return true;
    }
    case D::Savesna: SaveSnapshot(c, file); return true;
    case D::Savebin: SaveBinary(c, file); return true;
    case D::Unsupported: {
        // A LUA block would report each of its lines; the one error names the block and the rest is passed over.
        if (EqualsLower(word, "lua")) {
            std::size_t end = index + 1;
            while (end < count && !EqualsLower(HeadWord(lines[end].Text), "endlua"))
                ++end;
            index = end < count ? end : count - 1;
        }
        Error("directive " + UpperCase(word) + " is not supported");
        return true;
    }
    }
    return false;
}

void TAssembler::DataBytes(TCursor& c, int width, bool terminateStrings, bool markLast, std::int32_t offset)
{
    std::string text;
    if (c.AtLineEnd())
        throw TAsmError("data expected");
    for (;;) {
        c.SkipBlanks();
        const char q = c.Peek();
        bool isString = false;
        if (width == 1 && (q == '"' || q == '\'')) {
            // A quoted text followed by the end of the item is a string; "a"+1 is an expression.
            TCursor probe = c;
            text.clear();
            ReadStringLiteral(probe, text);
            if (probe.AtLineEnd() || probe.Peek() == ',') {
                isString = true;
                c = probe;
                for (std::size_t i = 0; i < text.size(); ++i) {
                    std::uint8_t b = static_cast<std::uint8_t>(text[i] + offset);
                    if (markLast && i + 1 == text.size())
                        b |= 0x80;
                    EmitByte(b);
                }
            }
        }
        if (!isString) {
            const TValue v = Evaluate(c);
            std::int32_t value = v.Value;
            if (width == 1) {
                value += offset;
                if (!v.Unresolved && (value < -256 || value > 255))
                    Error("value " + std::to_string(value) + " does not fit in a byte");
                EmitByte(static_cast<std::uint8_t>(markLast && c.AtLineEnd() ? (value | 0x80) : value));
            } else {
                if (!v.Unresolved && width == 2 && (value < -65536 || value > 65535))
                    Error("value " + std::to_string(value) + " does not fit in a word");
                if (!v.Unresolved && width == 3 && (value < -(1 << 24) || value > 0xFFFFFF))
                    Error("value " + std::to_string(value) + " does not fit in 24 bits");
                for (int i = 0; i < width; ++i)
                    EmitByte(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
            }
        }
        if (c.AtLineEnd())
            break;
        if (c.Peek() != ',')
            throw TAsmError(std::string("unexpected '") + c.Peek() + "' in the data");
        ++c.P;
    }
    if (terminateStrings)
        EmitByte(0);
}

void TAssembler::Space(TCursor& c)
{
    const std::int32_t size = Evaluate(c).Value;
    std::int32_t fill = 0;
    if (c.Peek() == ',') {
        ++c.P;
        const TValue v = Evaluate(c);
        fill = v.Value;
        if (!v.Unresolved && (fill < -256 || fill > 255))
            Error("value " + std::to_string(fill) + " does not fit in a byte");
    }
    ExpectLineEnd(c);
    if (size < 0)
        throw TAsmError("space size " + std::to_string(size) + " is negative");
    if (FOut + size > 0x10000)
        throw TAsmError("space of " + std::to_string(size) + " bytes runs past #FFFF");
    for (std::int32_t i = 0; i < size; ++i)
        EmitByte(static_cast<std::uint8_t>(fill));
}

void TAssembler::Align(TCursor& c)
{
    const std::int32_t boundary = Evaluate(c).Value;
    std::int32_t fill = 0;
    if (c.Peek() == ',') {
        ++c.P;
        fill = Evaluate(c).Value;
    }
    ExpectLineEnd(c);
    if (boundary < 1 || boundary > 0x10000 || (boundary & (boundary - 1)) != 0)
        throw TAsmError("ALIGN needs a power of two from 1 to 65536, not " + std::to_string(boundary));
    while ((FAddress & (boundary - 1)) != 0)
        EmitByte(static_cast<std::uint8_t>(fill));
}

std::string TAssembler::ReadFileName(TCursor& c)
{
    c.SkipBlanks();
    std::string name;
    if (c.Peek() == '"' || c.Peek() == '\'') {
        ReadStringLiteral(c, name);
    } else if (c.Peek() == '<') {
        ++c.P;
        while (!c.AtEnd() && *c.P != '>')
            name += *c.P++;
        if (c.AtEnd())
            throw TAsmError("missing '>' after the file name");
        ++c.P;
    } else {
        while (!c.AtEnd() && !IsBlank(*c.P) && *c.P != ',' && *c.P != ';')
            name += *c.P++;
    }
    if (name.empty())
        throw TAsmError("a file name is expected");
    c.SkipBlanks();
    return name;
}

std::optional<std::string> TAssembler::FindFile(const std::string& name, std::int32_t file)
{
    if (IsAbsolute(name))
        return name;
    // Beside the including file first, then beside the main file.
    const std::string beside = FSources[file].Folder + name;
    if (FSourceByPath.find(beside) != FSourceByPath.end() || FBinaryByPath.find(beside) != FBinaryByPath.end())
        return beside;
    if (FFiles.Read(beside))
        return beside;
    const std::string besideMain = FSources[FMainFile].Folder + name;
    if (besideMain != beside && FFiles.Read(besideMain))
        return besideMain;
    return std::nullopt;
}

void TAssembler::Include(TCursor& c, std::int32_t file)
{
    const std::string name = ReadFileName(c);
    ExpectLineEnd(c);
    if (FIncludeDepth >= kMaxIncludeDepth)
        throw TAsmError("INCLUDE nests too deeply");
    const std::optional<std::string> path = FindFile(name, file);
    const std::int32_t index = path ? LoadSource(*path, name) : -1;
    if (index < 0)
        throw TAsmError("cannot read the include file '" + name + "'");
    const TLocation at = FAt;
    ++FIncludeDepth;
    const TSourceFile& source = FSources[index];
    AssembleLines(index, source.Lines.data(), source.Lines.size());
    --FIncludeDepth;
    FAt = at;
}

void TAssembler::IncludeBinary(TCursor& c, std::int32_t file)
{
    const std::string name = ReadFileName(c);
    std::int32_t offset = 0;
    std::optional<std::int32_t> length;
    if (c.Peek() == ',') {
        ++c.P;
        offset = Evaluate(c).Value;
        if (c.Peek() == ',') {
            ++c.P;
            length = Evaluate(c).Value;
        }
    }
    ExpectLineEnd(c);
    const std::optional<std::string> path = FindFile(name, file);
    if (!path)
        throw TAsmError("cannot read the binary file '" + name + "'");
    auto it = FBinaryByPath.find(*path);
    if (it == FBinaryByPath.end()) {
        std::optional<std::string> bytes = FFiles.Read(*path);
        if (!bytes)
            throw TAsmError("cannot read the binary file '" + name + "'");
        it = FBinaryByPath.emplace(*path, std::move(*bytes)).first;
    }
    const std::string& bytes = it->second;
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (offset < 0 || offset > size)
        throw TAsmError("offset " + std::to_string(offset) + " lies outside '" + name + "' (" + std::to_string(size) +
                        " bytes)");
    const std::int64_t take = length ? *length : size - offset;
    if (take < 0 || offset + take > size)
        throw TAsmError("length " + std::to_string(take) + " from offset " + std::to_string(offset) +
                        " reaches past the end of '" + name + "' (" + std::to_string(size) + " bytes)");
    for (std::int64_t i = 0; i < take; ++i)
        EmitByte(static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(offset + i)]));
}

void TAssembler::Display(TCursor& c)
{
    enum class TFormat {
        Hex,
        Decimal,
        Both
    };
    TFormat format = TFormat::Hex;
    std::string text;
    std::string piece;
    while (!c.AtLineEnd()) {
        const char q = c.Peek();
        if (q == '/' && IsAlpha(c.Peek(1)) && !IsNameChar(c.Peek(2))) {
            const char f = ToLower(c.Peek(1));
            if (f == 'd')
                format = TFormat::Decimal;
            else if (f == 'h')
                format = TFormat::Hex;
            else if (f == 'a')
                format = TFormat::Both;
            else
                throw TAsmError(std::string("unknown DISPLAY format /") + c.Peek(1));
            c.P += 2;
        } else {
            bool isString = false;
            if (q == '"' || q == '\'') {
                TCursor probe = c;
                piece.clear();
                ReadStringLiteral(probe, piece);
                if (probe.AtLineEnd() || probe.Peek() == ',') {
                    isString = true;
                    c = probe;
                    text += piece;
                }
            }
            if (!isString) {
                const std::int32_t v = Evaluate(c).Value;
                if (format == TFormat::Hex)
                    text += Hex(v);
                else if (format == TFormat::Decimal)
                    text += std::to_string(v);
                else
                    text += Hex(v) + ", " + std::to_string(v);
            }
        }
        if (c.AtLineEnd())
            break;
        if (c.Peek() != ',')
            throw TAsmError(std::string("unexpected '") + c.Peek() + "' in DISPLAY");
        ++c.P;
    }
    FLines.push_back("> " + text);
}

void TAssembler::SetDevice(TCursor& c)
{
    c.SkipBlanks();
    if (!IsNameStart(c.Peek()))
        throw TAsmError("DEVICE needs a device name");
    const std::string_view name = c.Name();
    ExpectLineEnd(c);
    TDevice device;
    if (EqualsLower(name, "none"))
        device = TDevice::None;
    else if (EqualsLower(name, "zxspectrum48"))
        device = TDevice::Spectrum48;
    else if (EqualsLower(name, "zxspectrum128"))
        device = TDevice::Spectrum128;
    else if (EqualsLower(name, "scorpion256") || EqualsLower(name, "atmturbo512"))
        throw TAsmError("device " + UpperCase(name) + " is not supported");
    else
        throw TAsmError("unknown device '" + std::string(name) + "'");
    if (FDeviceChosen && device == FMemory.Device())
        return;
    if (FHighest >= 0)
        throw TAsmError("DEVICE must come before the first byte of the program");
    FDeviceChosen = true;
    FMemory.Reset(device);
    FSlot = 3;
}

void TAssembler::StartOutput(TCursor& c, std::int32_t file)
{
    const std::string name = ReadFileName(c);
    ExpectLineEnd(c);
    FSaveAsked = true;
    FOutputs.push_back({name, IsAbsolute(name) ? name : FSources[file].Folder + name, {}});
    FOutput = &FOutputs.back();
}

void TAssembler::SaveSnapshot(TCursor& c, std::int32_t file)
{
    const std::string name = ReadFileName(c);
    std::int32_t entry = FFirstOrg.value_or(0);
    if (c.Peek() == ',') {
        ++c.P;
        entry = Evaluate(c).Value;
    }
    ExpectLineEnd(c);
    FSaveAsked = true;
    if (FMemory.Device() == TDevice::None)
        throw TAsmError("SAVESNA needs the device ZXSPECTRUM48 or ZXSPECTRUM128");
    if (entry < 0 || entry > 0xFFFF)
        throw TAsmError("entry address " + std::to_string(entry) + " is out of range 0..#FFFF");
    TSnapshot snapshot = BuildSnapshot(FMemory, static_cast<std::uint16_t>(entry));
    if (!snapshot.Error.empty())
        throw TAsmError(snapshot.Error);
    if (!snapshot.Warning.empty())
        Warning(snapshot.Warning);
    TPendingOutput* const current = FOutput;
    FOutputs.push_back({name, IsAbsolute(name) ? name : FSources[file].Folder + name, std::move(snapshot.Bytes)});
    FOutput = current;
}

void TAssembler::SaveBinary(TCursor& c, std::int32_t file)
{
    const std::string name = ReadFileName(c);
    if (c.Peek() != ',')
        throw TAsmError("SAVEBIN needs a start address");
    ++c.P;
    const std::int32_t start = Evaluate(c).Value;
    std::int32_t length = 0x10000 - start;
    if (c.Peek() == ',') {
        ++c.P;
        length = Evaluate(c).Value;
    }
    ExpectLineEnd(c);
    FSaveAsked = true;
    if (start < 0 || start > 0xFFFF)
        throw TAsmError("start address " + std::to_string(start) + " is out of range 0..#FFFF");
    if (length < 0 || start + length > 0x10000)
        throw TAsmError("length " + std::to_string(length) + " reaches past #FFFF");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    for (std::int32_t i = 0; i < length; ++i)
        bytes[static_cast<std::size_t>(i)] = FMemory.Read(static_cast<std::uint16_t>(start + i));
    TPendingOutput* const current = FOutput;
    FOutputs.push_back({name, IsAbsolute(name) ? name : FSources[file].Folder + name, std::move(bytes)});
    FOutput = current;
}

void TAssembler::FinishOutputs()
{
    // A plain program (no device, no save, no output) gets a 48K snapshot named like the source.
    const bool plain = !FDeviceChosen && !FSaveAsked && FOptions.RawOutput.empty();
    if (plain && FHighest >= 0) {
        const std::string& mainName = FSources[FMainFile].Name;
        const std::size_t slash = mainName.find_last_of('/');
        const std::size_t dot = mainName.find_last_of('.');
        const std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            ? mainName.substr(0, dot)
            : mainName;
        const std::int32_t entry = FEntry.value_or(FFirstOrg.value_or(0));
        FAt = {FMainFile, 0};
        TSnapshot snapshot = BuildSnapshot(FMemory, static_cast<std::uint16_t>(entry));
        if (!snapshot.Error.empty()) {
            Error(snapshot.Error);
            return;
        }
        if (!snapshot.Warning.empty())
            Warning(snapshot.Warning);
        FOutputs.push_back({stem + ".sna", stem + ".sna", std::move(snapshot.Bytes)});
    }
    if (!FOptions.RawOutput.empty()) {
        std::vector<std::uint8_t> bytes;
        for (std::int32_t a = FLowest; a <= FHighest; ++a)
            bytes.push_back(FMemory.Read(static_cast<std::uint16_t>(a)));
        FOutputs.push_back({FOptions.RawOutput, FOptions.RawOutput, std::move(bytes)});
    }
    std::vector<TOutputFile> files;
    files.reserve(FOutputs.size());
    for (TPendingOutput& output : FOutputs)
        files.push_back({output.Path, std::move(output.Bytes)});
    if (const std::optional<std::size_t> failed = FFiles.WriteAll(files)) {
        FAt = {FMainFile, 0};
        Error("cannot write '" + FOutputs[*failed].Name + "'; no file was written");
    }
}

} // namespace kavroasm
