// The directive words of the dialect: those the assembler carries out and those it refuses by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kavro::assembler {

enum class Directive : std::uint8_t {
    Org,
    Disp,
    Ent,
    Equ,
    Defl,
    Define,
    Db,
    Dw,
    Dd,
    D24,
    Dz,
    Dc,
    Abyte,
    Abytec,
    Abytez,
    Ds,
    Align,
    Include,
    Incbin,
    If,
    Ifn,
    Ifdef,
    Ifndef,
    Else,
    Endif,
    Macro,
    Endm,
    Rept,
    Endr,
    Module,
    Endmodule,
    Display,
    Assert,
    End,
    Output,
    Device,
    Slot,
    Page,
    Savesna,
    Savebin,
    Savetap,
    Emptytap,
    Savetrd,
    Emptytrd,
    Savehob,
    Inctrd,
    Inchob,
    Unsupported, // a directive of the dialect that this assembler does not carry out
};

std::optional<Directive> findDirective(std::string_view word);
inline bool isDirectiveWord(std::string_view word) { return findDirective(word).has_value(); }

// The directives that place data: DB, DW, DD, D24, DZ, DC, ABYTE, ABYTEC, ABYTEZ, DS and their other names.
inline bool isDataDirective(Directive directive)
{
    switch (directive) {
    case Directive::Db:
    case Directive::Dw:
    case Directive::Dd:
    case Directive::D24:
    case Directive::Dz:
    case Directive::Dc:
    case Directive::Abyte:
    case Directive::Abytec:
    case Directive::Abytez:
    case Directive::Ds: return true;
    default: return false;
    }
}

// The words of pasmo that the dialect does not have (PROC, LOCAL, IRP, ...): refused by name like the dialect's
// own unsupported directives, but never taken for a label that lacks its colon.
bool isPasmoWord(std::string_view word);

} // namespace kavro::assembler
