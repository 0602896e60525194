// The test Spectrum: memory and ports over the Z80 emulator library, snapshot loading, keys and a tape trap.
#include "spectrum_machine.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kavro::assembler::test {

namespace {

// One frame of the 48K machine. runFrames() raises one interrupt per frame, and settle() gives up
// after this many T-states.
constexpr int kFrameStates = 69888;
// The ROM's LD-BYTES: A the flag byte, IX the address, DE the length, carry set to load rather than verify.
constexpr std::uint16_t kLdBytes = 0x0556;
// Where call() returns to: no ROM routine jumps here, and the stack slot it occupies is the test's own.
constexpr std::uint16_t kCallReturn = 0x0000;
// Routines such as CLS take some tens of thousands of instructions; a million means one never returns.
constexpr long kCallLimit = 1'000'000;
// The ROM's keyboard routine needs a key down for a frame or two and, to take the same key again, up for
// five frames (its KSTATE countdown).
constexpr int kKeyDownFrames = 3;
// Eight frames up leaves three frames of margin over the five-frame countdown.
constexpr int kKeyUpFrames = 8;

} // namespace

// An unreadable file yields zero bytes. Any size other than 16384 is cleared too, and the
// constructor takes empty as "no ROM".
std::vector<std::uint8_t> readRom(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (rom.size() != 16384)
        rom.clear();
    return rom;
}

Key keys::letter(char c)
{
    // Each string lists a half-row from bit 0 to bit 4; '#' fills the places of Caps Shift, Symbol
    // Shift and Enter. 'p', for example, is found in row 5 at bit 0.
    static const char* const kRows[8] = {"#zxcv", "asdfg", "qwert", "12345", "09876", "poiuy", "#lkjh", "##mnb"};
    for (int row = 0; row < 8; ++row) {
        for (int bit = 0; bit < 5; ++bit) {
            if (kRows[row][bit] == c)
                return {row, bit};
        }
    }
    // A character found in no row gives Space.
    return kSpace;
}

Spectrum::Spectrum(std::vector<std::uint8_t> rom, bool is128) : m_realRom(!rom.empty()), m_is128(is128)
{
    // With no ROM, m_rom stays zero except for the interrupt routine copied to #0038.
    if (m_realRom) {
        std::copy_n(rom.begin(), 16384, m_rom.begin());
    } else {
        static constexpr std::uint8_t kInterrupt[] = {0xE5, 0x2A, 0x78, 0x5C, 0x23, 0x22, 0x78, 0x5C, 0xE1, 0xFB, 0xC9};
        std::copy(std::begin(kInterrupt), std::end(kInterrupt), m_rom.begin() + 0x38);
    }
    // All keys read up before the CPU first scans the keyboard.
    release();
    // Every callback receives this machine as its last argument, which the static read, write, in
    // and out cast back.
    m_cpu = z80ex_create(read, this, write, this, in, this, out, this, vector, this);
}

Spectrum::~Spectrum() { z80ex_destroy(m_cpu); }

void Spectrum::loadSnapshot(const std::vector<std::uint8_t>& snapshot)
{
    // Any file longer than the 48K format is taken as 128K, and then the byte after the stored PC
    // is the paging byte.
    m_is128 = snapshot.size() > 27 + 49152;
    m_paging = m_is128 ? snapshot[27 + 49152 + 2] : 0;
    // The 48K part holds pages 5, 2 and the paged one, in that order. A 48K file keeps #C000 in
    // page 0, which is what bank() uses for a 48K machine.
    const int banks[3] = {5, 2, m_is128 ? (m_paging & 7) : 0};
    for (int i = 0; i < 3; ++i)
        std::copy_n(snapshot.begin() + 27 + i * 16384, 16384, m_ram[banks[i]].begin());
    if (m_is128) {
        std::size_t at = 27 + 49152 + 4;
        // The rest follow in ascending order, skipping the three already loaded. With paging #14,
        // page 4 is in the 48K part and pages 0, 1, 3, 6 and 7 come next.
        for (int page = 0; page < 8; ++page) {
            if (page == 5 || page == 2 || page == (m_paging & 7))
                continue;
            std::copy_n(snapshot.begin() + static_cast<std::ptrdiff_t>(at), 16384, m_ram[page].begin());
            at += 16384;
        }
    }
    auto word = [&](std::size_t at) { return static_cast<Z80EX_WORD>(snapshot[at] | (snapshot[at + 1] << 8)); };
    z80ex_set_reg(m_cpu, regI, snapshot[0]);
    z80ex_set_reg(m_cpu, regHL_, word(1));
    z80ex_set_reg(m_cpu, regDE_, word(3));
    z80ex_set_reg(m_cpu, regBC_, word(5));
    z80ex_set_reg(m_cpu, regAF_, word(7));
    z80ex_set_reg(m_cpu, regHL, word(9));
    z80ex_set_reg(m_cpu, regDE, word(11));
    z80ex_set_reg(m_cpu, regBC, word(13));
    z80ex_set_reg(m_cpu, regIY, word(15));
    z80ex_set_reg(m_cpu, regIX, word(17));
    // The format keeps only IFF2, in bit 2, so both flip-flops are set from it.
    const int iff = (snapshot[19] >> 2) & 1;
    z80ex_set_reg(m_cpu, regIFF1, iff);
    z80ex_set_reg(m_cpu, regIFF2, iff);
    z80ex_set_reg(m_cpu, regR, snapshot[20]);
    z80ex_set_reg(m_cpu, regAF, word(21));
    z80ex_set_reg(m_cpu, regIM, snapshot[25]);
    m_border = snapshot[26] & 7;
    // RAM must already be loaded here, because the 48K program counter is read from memory.
    Z80EX_WORD sp = word(23);
    if (m_is128) {
        z80ex_set_reg(m_cpu, regPC, word(27 + 49152));
    } else {
        // Pops the PC as a RET would. A header SP of #FFFE holding #8000 gives PC #8000 and SP
        // #0000, which wraps.
        z80ex_set_reg(m_cpu, regPC, static_cast<Z80EX_WORD>(peekWord(sp)));
        sp = static_cast<Z80EX_WORD>(sp + 2);
    }
    z80ex_set_reg(m_cpu, regSP, sp);
}

void Spectrum::step(int& states)
{
    // The trap runs only at an instruction boundary (op type 0) at LD-BYTES, with a real ROM and a
    // block still on the tape. It replaces the routine, whose RET loadFromTape() performs itself.
    if (m_realRom && !m_tape.empty() && z80ex_get_reg(m_cpu, regPC) == kLdBytes && !z80ex_last_op_type(m_cpu))
        loadFromTape();
    const int taken = z80ex_step(m_cpu);
    // A non-positive count is taken as 4, so the frame loops always advance.
    states += taken > 0 ? taken : 4;
}

void Spectrum::runFrames(int frames)
{
    for (int f = 0; f < frames; ++f) {
        // The frame's count starts with whatever T-states the interrupt took.
        int states = z80ex_int(m_cpu);
        while (states < kFrameStates)
            step(states);
    }
}

// Raises no interrupt while the routine runs, since it uses step() and never z80ex_int().
bool Spectrum::call(std::uint16_t address, std::uint8_t a)
{
    int states = 0;
    // The routine starts between two instructions, never after a prefix byte or inside a HALT.
    while (z80ex_last_op_type(m_cpu) != 0)
        step(states);
    // A halted CPU would not reach the routine without an interrupt, so the call fails at once.
    if (halted())
        return false;
    // Pushes kCallReturn as the return address, the way a CALL would, just below the current SP.
    const auto sp = static_cast<std::uint16_t>(z80ex_get_reg(m_cpu, regSP) - 2);
    poke(sp, kCallReturn & 0xFF);
    poke(static_cast<std::uint16_t>(sp + 1), kCallReturn >> 8);
    z80ex_set_reg(m_cpu, regSP, sp);
    z80ex_set_reg(m_cpu, regPC, address);
    // Only A changes; F keeps its value.
    z80ex_set_reg(m_cpu, regAF, static_cast<Z80EX_WORD>((a << 8) | (z80ex_get_reg(m_cpu, regAF) & 0xFF)));
    for (long n = 0; n < kCallLimit; ++n) {
        // Done only when the routine's RET has popped the pushed address. With SP #FF50, the
        // address goes to #FF4E and the check waits for PC #0000 with SP #FF50 again.
        if (z80ex_get_reg(m_cpu, regPC) == kCallReturn && z80ex_get_reg(m_cpu, regSP) == sp + 2)
            return true;
        step(states);
    }
    return false;
}

// Steps without raising an interrupt, for at most one frame's worth of T-states.
bool Spectrum::settle()
{
    int states = 0;
    while (states < kFrameStates) {
        // This is the state snapshot48() can store and loadSnapshot() restore: a full instruction
        // done, no HALT, and IFF1 set.
        if (z80ex_last_op_type(m_cpu) == 0 && !halted() && z80ex_get_reg(m_cpu, regIFF1) != 0)
            return true;
        step(states);
    }
    return false;
}

std::vector<std::uint8_t> Spectrum::snapshot48() const
{
    std::vector<std::uint8_t> sna(27);
    auto word = [&](std::size_t at, int value) {
        sna[at] = static_cast<std::uint8_t>(value & 0xFF);
        sna[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    sna[0] = static_cast<std::uint8_t>(z80ex_get_reg(m_cpu, regI));
    word(1, z80ex_get_reg(m_cpu, regHL_));
    word(3, z80ex_get_reg(m_cpu, regDE_));
    word(5, z80ex_get_reg(m_cpu, regBC_));
    word(7, z80ex_get_reg(m_cpu, regAF_));
    word(9, z80ex_get_reg(m_cpu, regHL));
    word(11, z80ex_get_reg(m_cpu, regDE));
    word(13, z80ex_get_reg(m_cpu, regBC));
    word(15, z80ex_get_reg(m_cpu, regIY));
    word(17, z80ex_get_reg(m_cpu, regIX));
    // The same bit 2 that loadSnapshot() reads back into both IFF1 and IFF2.
    sna[19] = static_cast<std::uint8_t>(z80ex_get_reg(m_cpu, regIFF2) != 0 ? 4 : 0);
    // The library keeps bit 7 of R apart, in R7, so the two are merged into one byte.
    sna[20] = static_cast<std::uint8_t>((z80ex_get_reg(m_cpu, regR) & 0x7F) | (z80ex_get_reg(m_cpu, regR7) & 0x80));
    word(21, z80ex_get_reg(m_cpu, regAF));
    // The PC is pushed only in the copy of RAM, at SP-2. The machine's own memory and SP stay as
    // they are: SP #5BF0 is written as #5BEE, with the PC at #5BEE.
    const int sp = (z80ex_get_reg(m_cpu, regSP) - 2) & 0xFFFF;
    word(23, sp);
    sna[25] = static_cast<std::uint8_t>(z80ex_get_reg(m_cpu, regIM));
    sna[26] = static_cast<std::uint8_t>(m_border);
    std::vector<std::uint8_t> ram = ram48();
    const int pc = z80ex_get_reg(m_cpu, regPC);
    ram[static_cast<std::size_t>(sp - 0x4000)] = static_cast<std::uint8_t>(pc & 0xFF);
    ram[static_cast<std::size_t>(sp + 1 - 0x4000)] = static_cast<std::uint8_t>(pc >> 8);
    sna.insert(sna.end(), ram.begin(), ram.end());
    return sna;
}

// The bits stay cleared until release(), which also releases keys set by type().
void Spectrum::press(std::initializer_list<Key> held)
{
    for (const Key& key : held)
        m_keys[key.row] = static_cast<std::uint8_t>(m_keys[key.row] & ~(1 << key.bit));
}

void Spectrum::type(const std::vector<std::vector<Key>>& strokes)
{
    // The keys of one stroke go down together, so Symbol Shift and P together make a single
    // character.
    for (const std::vector<Key>& stroke : strokes) {
        for (const Key& key : stroke)
            m_keys[key.row] = static_cast<std::uint8_t>(m_keys[key.row] & ~(1 << key.bit));
        runFrames(kKeyDownFrames);
        // Releases every key, including any held by press().
        release();
        runFrames(kKeyUpFrames);
    }
}

void Spectrum::insertTape(const std::vector<std::uint8_t>& tap)
{
    // Each .tap block is a two-byte little-endian length, then that many bytes. A 19-byte block
    // appears as #13, #00 and then the block.
    std::size_t at = 0;
    while (at + 2 <= tap.size()) {
        const std::size_t length = tap[at] | (tap[at + 1] << 8);
        at += 2;
        // A block cut short ends the parse; blocks parsed before it stay, and blocks append after
        // those already on the tape.
        if (at + length > tap.size())
            break;
        m_tape.emplace_back(tap.begin() + static_cast<std::ptrdiff_t>(at),
                            tap.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
}

void Spectrum::loadFromTape()
{
    // What LD-BYTES would have read from the next block, as an emulator's tape trap does: the block must have
    // the flag asked for and at least the length asked for, and its checksum must hold.
    const std::vector<std::uint8_t> block = std::move(m_tape.front());
    m_tape.pop_front();
    const int af = z80ex_get_reg(m_cpu, regAF);
    const int flag = af >> 8;
    // Carry, bit 0 of F, chooses load; clear means verify.
    const bool load = (af & 1) != 0;
    int address = z80ex_get_reg(m_cpu, regIX);
    int length = z80ex_get_reg(m_cpu, regDE);
    std::uint8_t parity = 0;
    for (const std::uint8_t b : block)
        parity ^= b;
    // XOR over the flag, the data and the checksum must be zero. The block must hold the length
    // plus 2 bytes, so a 19-byte block satisfies DE=17.
    bool ok = block.size() >= 2 && block[0] == flag && static_cast<int>(block.size()) - 2 >= length && parity == 0;
    if (ok) {
        // Data starts after the flag byte. Writes below #4000 are dropped by poke(), and verifying
        // there compares against the ROM.
        for (std::size_t i = 1; length > 0; ++i, --length) {
            if (load)
                poke(static_cast<std::uint16_t>(address), block[i]);
            else if (peek(static_cast<std::uint16_t>(address)) != block[i])
                ok = false;
            address = (address + 1) & 0xFFFF;
        }
    }
    // IX and DE are left where the copy stopped, and a success returns carry set with A zero.
    z80ex_set_reg(m_cpu, regIX, static_cast<Z80EX_WORD>(address));
    z80ex_set_reg(m_cpu, regDE, static_cast<Z80EX_WORD>(length));
    z80ex_set_reg(m_cpu, regAF, static_cast<Z80EX_WORD>(ok ? 0x0001 : 0x0000));
    const auto sp = static_cast<std::uint16_t>(z80ex_get_reg(m_cpu, regSP));
    // The RET of LD-BYTES: pops the caller's address.
    z80ex_set_reg(m_cpu, regPC, static_cast<Z80EX_WORD>(peekWord(sp)));
    z80ex_set_reg(m_cpu, regSP, static_cast<Z80EX_WORD>(sp + 2));
}

std::uint8_t Spectrum::peek(std::uint16_t address) const
{
    // One 16K ROM serves every address below #4000, and no ROM page select is decoded.
    if (address < 0x4000)
        return m_rom[address];
    return m_ram[bank(address)][address & 0x3FFF];
}

void Spectrum::poke(std::uint16_t address, std::uint8_t value)
{
    // Writes below #4000 are ignored, so the ROM never changes.
    if (address >= 0x4000)
        m_ram[bank(address)][address & 0x3FFF] = value;
}

std::vector<std::uint8_t> Spectrum::ram48() const
{
    std::vector<std::uint8_t> ram(49152);
    // Goes through peek(), so on a 128K machine #C000 shows the page paged in now.
    for (std::size_t i = 0; i < ram.size(); ++i)
        ram[i] = peek(static_cast<std::uint16_t>(0x4000 + i));
    return ram;
}

// #4000-#7FFF is page 5 and #8000-#BFFF is page 2. #C000 upward is the low three paging bits on
// 128K and page 0 on 48K.
int Spectrum::bank(std::uint16_t address) const
{
    switch (address >> 14) {
    case 1: return 5;
    case 2: return 2;
    default: return m_is128 ? (m_paging & 7) : 0;
    }
}

Z80EX_BYTE Spectrum::read(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self)
{
    return static_cast<Spectrum*>(self)->peek(address);
}

void Spectrum::write(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self)
{
    static_cast<Spectrum*>(self)->poke(address, value);
}

Z80EX_BYTE Spectrum::in(Z80EX_CONTEXT*, Z80EX_WORD port, void* self)
{
    const auto* machine = static_cast<const Spectrum*>(self);
    // Odd ports read #FF.
    if ((port & 1) != 0)
        return 0xFF;
    // Every half-row whose address line is low adds its keys; the other bits read high.
    std::uint8_t value = 0xFF;
    for (int row = 0; row < 8; ++row) {
        // The high byte of the port picks half-rows. At #FEFE only row 0 is read, and Caps Shift
        // down gives #FE; #00FE ANDs all eight rows.
        if ((port & (0x100 << row)) == 0)
            value &= static_cast<std::uint8_t>(0xE0 | machine->m_keys[row]);
    }
    return value;
}

void Spectrum::out(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* self)
{
    auto* machine = static_cast<Spectrum*>(self);
    // Any even port sets the border from the low three bits.
    if ((port & 1) == 0)
        machine->m_border = value & 7;
    // The paging port is decoded from A15 and A1 both low. Once a value with bit 5 set is stored,
    // later writes are ignored.
    if (machine->m_is128 && (port & 0x8002) == 0 && (machine->m_paging & 0x20) == 0)
        machine->m_paging = value;
}

bool startBasic(Spectrum& machine)
{
    machine.runFrames(kStartFrames);
    constexpr std::uint16_t kCls = 0x0DAF;
    constexpr std::uint16_t kChanOpen = 0x1601;
    // CHAN-OPEN is called only when CLS returned.
    return machine.call(kCls, 0) && machine.call(kChanOpen, 0);
}

} // namespace kavro::assembler::test
