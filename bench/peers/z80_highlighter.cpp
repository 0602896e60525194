// Z80 colouring rules for the plain-text peer.
#include "z80_highlighter.h"

namespace {

// A word begins with a letter, an underscore or a dot; a leading digit is taken by the number rule
// first.
bool isWordStart(QChar c) { return c.isLetter() || c == u'_' || c == u'.'; }
// The apostrophe counts as part of a word so that "af'" is read whole and found in the register
// set.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\''; }

} // namespace

Z80Highlighter::Z80Highlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    // Directives share the mnemonic set and format, and the list holds two words that the
    // Scintilla peer's keyword lists do not.
    for (const char* word :
         {"adc",     "add",    "and",   "bit",  "call", "ccf",  "cp",    "cpd",    "cpdr",   "cpi",  "cpir",
          "cpl",     "daa",    "dec",   "di",   "djnz", "ei",   "ex",    "exx",    "halt",   "im",   "in",
          "inc",     "ind",    "indr",  "ini",  "inir", "jp",   "jr",    "ld",     "ldd",    "lddr", "ldi",
          "ldir",    "neg",    "nop",   "or",   "otdr", "otir", "out",   "outd",   "outi",   "pop",  "push",
          "res",     "ret",    "reti",  "retn", "rl",   "rla",  "rlc",   "rlca",   "rld",    "rr",   "rra",
          "rrc",     "rrca",   "rrd",   "rst",  "sbc",  "scf",  "set",   "sla",    "sll",    "sra",  "srl",
          "sub",     "xor",    "org",   "equ",  "db",   "dw",   "ds",    "defb",   "defw",   "defs", "defm",
          "include", "incbin", "macro", "endm", "if",   "else", "endif", "device", "savesna"})
        m_mnemonics.insert(QString::fromLatin1(word));
    // All entries are lower case; highlightBlock lowers each word before the lookup, so "LD" and
    // "HL" match too.
    for (const char* word : {"a",  "b",  "c",   "d",   "e",   "h",   "l",   "i",  "r", "af", "bc", "de", "hl", "ix",
                             "iy", "sp", "ixh", "ixl", "iyh", "iyl", "af'", "nz", "z", "nc", "po", "pe", "p",  "m"})
        m_registers.insert(QString::fromLatin1(word));
    m_mnemonic.setForeground(Qt::blue);
    m_mnemonic.setFontWeight(QFont::Bold);
    m_register.setForeground(Qt::darkRed);
    m_register.setFontWeight(QFont::Bold);
    m_number.setForeground(Qt::darkMagenta);
    m_string.setForeground(Qt::darkGreen);
    m_comment.setForeground(Qt::gray);
    m_comment.setFontItalic(true);
}

// Searches for the closing marker from start. When it is found, the span through the marker is
// coloured and the index after it is returned: for "ld {x} a" with start 3, the brace closes at 5
// and 6 is returned. Otherwise the rest of the block is coloured and the open state is saved for
// the next block.
int Z80Highlighter::closeComment(const QString& text, int start, State state)
{
    const QString close = state == State::BlockComment ? QStringLiteral("*/") : QStringLiteral("}");
    const int end = text.indexOf(close, start);
    if (end < 0) {
        setFormat(start, text.size() - start, m_comment);
        setCurrentBlockState(static_cast<int>(state));
        return -1;
    }
    const int after = end + static_cast<int>(close.size());
    setFormat(start, after - start, m_comment);
    return after;
}

void Z80Highlighter::highlightBlock(const QString& text)
{
    // Code is set first, so a block whose comments all close does not pass an old open state
    // downward; closeComment overwrites it when a comment stays open.
    setCurrentBlockState(static_cast<int>(State::Code));
    int i = 0;
    // The first block has no previous state and reads -1, which matches neither comment state.
    const int previous = previousBlockState();
    if (previous == static_cast<int>(State::BlockComment) || previous == static_cast<int>(State::BraceComment)) {
        i = closeComment(text, 0, static_cast<State>(previous));
        if (i < 0)
            return;
    }
    const int size = static_cast<int>(text.size());
    while (i < size) {
        const QChar c = text[i];
        // A semicolon comments out the rest of the line and ends the block.
        if (c == u';') {
            setFormat(i, size - i, m_comment);
            return;
        }
        if (c == u'/' && i + 1 < size && text[i + 1] == u'*') {
            i = closeComment(text, i, State::BlockComment);
            if (i < 0)
                return;
            continue;
        }
        if (c == u'{') {
            i = closeComment(text, i, State::BraceComment);
            if (i < 0)
                return;
            continue;
        }
        if (c == u'"') {
            // A string ends at the next double quote, or at the end of the line if none follows;
            // an unclosed string does not carry into the next block.
            int end = text.indexOf(u'"', i + 1);
            end = end < 0 ? size : end + 1;
            setFormat(i, end - i, m_string);
            i = end;
            continue;
        }
        // A number starts with a digit, or with "#", "%" or "$" followed by a letter or digit, and
        // runs through letters and digits: "$FF" is coloured for 3 characters, while a lone "$" is
        // not.
        if (c.isDigit() || ((c == u'#' || c == u'%' || c == u'$') && i + 1 < size && text[i + 1].isLetterOrNumber())) {
            int end = i + 1;
            while (end < size && text[end].isLetterOrNumber())
                ++end;
            setFormat(i, end - i, m_number);
            i = end;
            continue;
        }
        if (isWordStart(c)) {
            int end = i + 1;
            while (end < size && isWordChar(text[end]))
                ++end;
            // The whole word is skipped even when it is in neither set, so a label such as "loop"
            // does not have its last "p" coloured as a register.
            const QString word = text.mid(i, end - i).toLower();
            if (m_mnemonics.contains(word))
                setFormat(i, end - i, m_mnemonic);
            else if (m_registers.contains(word))
                setFormat(i, end - i, m_register);
            i = end;
            continue;
        }
        // Any other character, such as a comma, space or bracket, stays uncoloured.
        ++i;
    }
}
