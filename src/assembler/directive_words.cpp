// The table of directive words, looked up ignoring letter case.
#include "directive_words.h"

#include <unordered_map>

#include "text_scan.h"

namespace kavro::assembler {

// Returns the Directive for word, or nullopt when word is no directive at all. Several words share
// one value, so PHASE gives the same Disp as DISP, and DEFM the same Db as DB.
std::optional<Directive> findDirective(std::string_view word)
{
    using D = Directive;
    // Built once, on the first call. Its keys are views of string literals, which live for the
    // whole program, and all of them are written in lower case. Each key appears only once, since
    // a repeated key in this initializer would be dropped without notice.
    static const std::unordered_map<std::string_view, Directive> kTable = {
        {"org", D::Org},
        {"disp", D::Disp},
        {"phase", D::Disp},
        {"ent", D::Ent},
        {"dephase", D::Ent},
        {"unphase", D::Ent},
        {"equ", D::Equ},
        {"defl", D::Defl},
        {"define", D::Define},
        {"db", D::Db},
        {"defb", D::Db},
        {"byte", D::Db},
        {"dm", D::Db},
        {"defm", D::Db},
        {"dw", D::Dw},
        {"defw", D::Dw},
        {"word", D::Dw},
        {"dd", D::Dd},
        {"dword", D::Dd},
        {"defd", D::Dd},
        {"d24", D::D24},
        {"dz", D::Dz},
        {"dc", D::Dc},
        {"abyte", D::Abyte},
        {"abytec", D::Abytec},
        {"abytez", D::Abytez},
        {"ds", D::Ds},
        {"defs", D::Ds},
        {"block", D::Ds},
        {"align", D::Align},
        {"include", D::Include},
        {"incbin", D::Incbin},
        {"binary", D::Incbin},
        {"insert", D::Incbin},
        {"if", D::If},
        {"ifn", D::Ifn},
        {"ifdef", D::Ifdef},
        {"ifndef", D::Ifndef},
        {"else", D::Else},
        {"endif", D::Endif},
        {"macro", D::Macro},
        {"endm", D::Endm},
        {"rept", D::Rept},
        {"dup", D::Rept},
        {"endr", D::Endr},
        {"edup", D::Endr},
        {"module", D::Module},
        {"endmodule", D::Endmodule},
        {"endmod", D::Endmodule},
        {"display", D::Display},
        {"assert", D::Assert},
        {"end", D::End},
        {"output", D::Output},
        {"device", D::Device},
        {"slot", D::Slot},
        {"page", D::Page},
        {"savesna", D::Savesna},
        {"savebin", D::Savebin},
        {"savetap", D::Savetap},
        {"emptytap", D::Emptytap},
        {"savetrd", D::Savetrd},
        {"emptytrd", D::Emptytrd},
        {"savehob", D::Savehob},
        {"inctrd", D::Inctrd},
        {"inchob", D::Inchob},
        // Known to the dialect but not carried out here: refused by name, never skipped in silence.
        {"shellexec", D::Unsupported},
        {"defarray", D::Unsupported},
        {"defdevice", D::Unsupported},
        {"encoding", D::Unsupported},
        {"endlua", D::Unsupported},
        {"endt", D::Unsupported},
        {"export", D::Unsupported},
        {"field", D::Unsupported},
        {"fpos", D::Unsupported},
        {"includelua", D::Unsupported},
        {"labelslist", D::Unsupported},
        {"lua", D::Unsupported},
        {"map", D::Unsupported},
        {"memorymap", D::Unsupported},
        {"phaserept", D::Unsupported},
        {"size", D::Unsupported},
        {"textarea", D::Unsupported},
        // pasmo's words that the dialect has not (see isPasmoWord).
        {"proc", D::Unsupported},
        {"endp", D::Unsupported},
        {"local", D::Unsupported},
        {"irp", D::Unsupported},
        {"exitm", D::Unsupported},
        {".shift", D::Unsupported},
        {".error", D::Unsupported},
        {".warning", D::Unsupported},
        {"public", D::Unsupported},
        {"defined", D::Unsupported},
    };
    // A word with no entry, such as a mnemonic, comes back empty, and isDirectiveWord then reports
    // false.
    return findIgnoringCase<12>(kTable, word);
}

// Tests word against the ten pasmo words that the table above also maps to Unsupported. The two
// lists must name the same words, or a word could be refused as a directive without counting as
// pasmo's, or the other way round.
bool isPasmoWord(std::string_view word)
{
    // A small fixed list of views over literals, scanned in order; there is no other lookup.
    for (const std::string_view w :
         {"proc", "endp", "local", "irp", "exitm", ".shift", ".error", ".warning", "public", "defined"}) {
        // equalsLower gets the lower-case spelling as its second argument, just as the keys of
        // kTable are written.
        if (equalsLower(word, w))
            return true;
    }
    // The dialect's own refused words, such as LUA or FIELD, end here: they are Unsupported in the
    // table but are not pasmo's.
    return false;
}

} // namespace kavro::assembler
