// The T-states of Z80 instructions, read from their bytes, and the memory accesses that the ULA of a
// 48K Spectrum may delay.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kavro::assembler {

struct InstructionTiming {
    int length = 0;
    // T-states; for a conditional instruction, when its condition holds (jump, call or return taken, a
    // block instruction repeating).
    int tStates = 0;
    // T-states when the condition fails; equal to tStates for unconditional instructions.
    int tStatesNotTaken = 0;
    // Memory accesses to fetch the instruction: one per byte, all at the instruction's own addresses.
    int fetches = 0;
    // Accesses to an address the instruction names itself (LD A,(nn), LD (nn),HL...): how many, from that
    // address on. Accesses through registers (HL, IX+d, the stack) are not known before the program runs.
    int absoluteAccesses = 0;
    std::uint16_t absoluteAddress = 0;

    bool conditional() const { return tStates != tStatesNotTaken; }
};

// The timing of the instruction that the bytes begin with, or none when they are too few.
std::optional<InstructionTiming> instructionTiming(std::span<const std::uint8_t> bytes);

// The most T-states the ULA of a 48K Spectrum may add to one run of the instruction placed at address:
// up to 6 for every fetch and absolute access that falls in contended memory (#4000-#7FFF), the longest
// delay of its 6,5,4,3,2,1,0,0 pattern during the screen lines.
int worstContention(const InstructionTiming& timing, std::uint16_t address);

// The instructions that follow one another in a run of bytes, added up.
struct CodeTiming {
    int instructions = 0;
    int conditionals = 0;
    int taken = 0;      // every condition holding
    int notTaken = 0;   // every condition failing
    int least = 0;      // each conditional instruction counted at its shorter time
    int most = 0;       // and at its longer time
    int contention = 0; // worstContention of each
};

// The timing of bytes read as instructions from address on, or none when they do not end with a whole
// instruction.
std::optional<CodeTiming> codeTiming(std::span<const std::uint8_t> bytes, std::uint16_t address);

} // namespace kavro::assembler
