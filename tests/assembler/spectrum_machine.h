// A Spectrum for the tests, on Debian's Z80 emulator library: RAM, 128K paging, border, keyboard, a tape.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>
#include <z80ex/z80ex.h>

namespace kavro::assembler::test {

// Where Debian's opense-basic puts the free OpenSE BASIC ROM.
inline const std::string kOpenSeRom = "/usr/share/spectrum-roms/opense.rom";

// The ROM image at path, or nothing when it cannot be read or is not 16K.
std::vector<std::uint8_t> readRom(const std::string& path);

// The keys of the Spectrum's keyboard as their half-row (0 = Caps Shift..V, 7 = Space..B) and bit.
struct Key {
    int row;
    int bit;
};
namespace keys {
inline constexpr Key kCapsShift{0, 0}, kSymbolShift{7, 1}, kEnter{6, 0}, kSpace{7, 0};
// The key that types letter (a-z) or digit in the keyboard's unshifted layer.
Key letter(char c);
} // namespace keys

class Spectrum {
public:
    // Without a ROM the machine gets a stand-in whose interrupt routine at #0038 only counts frames in FRAMES
    // (#5C78) as the real one does. A 16K ROM serves both ROM pages of the 128K machine.
    explicit Spectrum(std::vector<std::uint8_t> rom = {}, bool is128 = false);
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    // Loads a 48K or 128K .sna as an emulator does: the 48K program counter comes off the stack.
    void loadSnapshot(const std::vector<std::uint8_t>& snapshot);

    // Runs whole frames of 69888 T-states, each started by an interrupt.
    void runFrames(int frames);
    // Calls the routine at address with register A, without interrupts, until it returns; false when it does
    // not return within a generous number of instructions.
    bool call(std::uint16_t address, std::uint8_t a);

    // Holds the keys down from now on (released by release()).
    void press(std::initializer_list<Key> held);
    void release() { m_keys.fill(0x1F); }
    // Types each key combination for a few frames, with the keys up between them long enough for the ROM to
    // take a repeated key as a new one.
    void type(const std::vector<std::vector<Key>>& strokes);

    // Runs on until the CPU stands between two instructions, out of HALT, with interrupts on: a state that a
    // snapshot can hold. False when it does not get there within a frame.
    bool settle();
    // The machine now as a 48K .sna, the program counter pushed on the stack as the format wants it.
    std::vector<std::uint8_t> snapshot48() const;

    // Tape blocks (flag, data, checksum), which the ROM's LD-BYTES at #0556 receives one after the other.
    void insertTape(const std::vector<std::uint8_t>& tap);
    std::size_t tapeBlocksLeft() const { return m_tape.size(); }

    std::uint8_t peek(std::uint16_t address) const;
    int peekWord(std::uint16_t address) const
    {
        return peek(address) | (peek(static_cast<std::uint16_t>(address + 1)) << 8);
    }
    void poke(std::uint16_t address, std::uint8_t value);
    // RAM #4000-#FFFF as the CPU sees it now.
    std::vector<std::uint8_t> ram48() const;
    int registerValue(Z80_REG_T reg) const { return z80ex_get_reg(m_cpu, reg); }
    int border() const { return m_border; }
    int paging() const { return m_paging; }
    bool halted() const { return z80ex_doing_halt(m_cpu) != 0; }

private:
    int bank(std::uint16_t address) const;
    void step(int& states);
    void loadFromTape();
    static Z80EX_BYTE read(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self);
    static void write(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self);
    static Z80EX_BYTE in(Z80EX_CONTEXT*, Z80EX_WORD port, void* self);
    static void out(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* self);
    static Z80EX_BYTE vector(Z80EX_CONTEXT*, void*) { return 0xFF; }

    Z80EX_CONTEXT* m_cpu = nullptr;
    std::array<std::uint8_t, 16384> m_rom{};
    bool m_realRom = false;
    std::array<std::array<std::uint8_t, 16384>, 8> m_ram{};
    bool m_is128 = false;
    int m_paging = 0;
    int m_border = 0;
    std::array<std::uint8_t, 8> m_keys{}; // per half-row, bits 0-4, a key down is 0
    std::deque<std::vector<std::uint8_t>> m_tape;
};

// Frames from power-on after which the ROM waits for a BASIC command; start-up takes well under a second.
constexpr int kStartFrames = 150;

// Powers the machine on and runs its ROM until BASIC waits for a command, then clears the screen with the
// ROM's CLS (#0DAF) and opens channel K again (CHAN-OPEN, #1601) as the waiting editor had it: the state that
// the assembler's snapshots start from. False when the ROM does not get there.
bool startBasic(Spectrum& machine);

} // namespace kavro::assembler::test
