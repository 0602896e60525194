// Z80 colouring rules for the plain-text peer.
#include "z80_highlighter.h"

namespace {

bool IsWordStart(QChar c) { return c.isLetter() || c == u'_' || c == u'.'; }
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\''; }

} // namespace

TZ80Highlighter::TZ80Highlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    for (const char* word :
         {"adc",     "add",    "and",   "bit",  "call", "ccf",  "cp",    "cpd",    "cpdr",   "cpi",  "cpir",
          "cpl",     "daa",    "dec",   "di",   "djnz", "ei",   "ex",    "exx",    "halt",   "im",   "in",
          "inc",     "ind",    "indr",  "ini",  "inir", "jp",   "jr",    "ld",     "ldd",    "lddr", "ldi",
          "ldir",    "neg",    "nop",   "or",   "otdr", "otir", "out",   "outd",   "outi",   "pop",  "push",
          "res",     "ret",    "reti",  "retn", "rl",   "rla",  "rlc",   "rlca",   "rld",    "rr",   "rra",
          "rrc",     "rrca",   "rrd",   "rst",  "sbc",  "scf",  "set",   "sla",    "sll",    "sra",  "srl",
          "sub",     "xor",    "org",   "equ",  "db",   "dw",   "ds",    "defb",   "defw",   "defs", "defm",
          "include", "incbin", "macro", "endm", "if",   "else", "endif", "device", "savesna"})
        FMnemonics.insert(QString::fromLatin1(word));
    for (const char* word : {"a",  "b",  "c",   "d",   "e",   "h",   "l",   "i",  "r", "af", "bc", "de", "hl", "ix",
                             "iy", "sp", "ixh", "ixl", "iyh", "iyl", "af'", "nz", "z", "nc", "po", "pe", "p",  "m"})
        FRegisters.insert(QString::fromLatin1(word));
    FMnemonic.setForeground(Qt::blue);
    FMnemonic.setFontWeight(QFont::Bold);
    FRegister.setForeground(Qt::darkRed);
    FRegister.setFontWeight(QFont::Bold);
    FNumber.setForeground(Qt::darkMagenta);
    FString.setForeground(Qt::darkGreen);
    FComment.setForeground(Qt::gray);
    FComment.setFontItalic(true);
}

int TZ80Highlighter::CloseComment(const QString& text, int start, TState state)
{
    const QString close = state == TState::BlockComment ? QStringLiteral("*/") : QStringLiteral("}");
    const int end = text.indexOf(close, start);
    if (end < 0) {
        setFormat(start, text.size() - start, FComment);
        setCurrentBlockState(static_cast<int>(state));
        return -1;
    }
    const int after = end + static_cast<int>(close.size());
    setFormat(start, after - start, FComment);
    return after;
}

void TZ80Highlighter::highlightBlock(const QString& text)
{
    setCurrentBlockState(static_cast<int>(TState::Code));
    int i = 0;
    const int previous = previousBlockState();
    if (previous == static_cast<int>(TState::BlockComment) || previous == static_cast<int>(TState::BraceComment)) {
        i = CloseComment(text, 0, static_cast<TState>(previous));
        if (i < 0)
            return;
    }
    const int size = static_cast<int>(text.size());
    while (i < size) {
        const QChar c = text[i];
        if (c == u';') {
            setFormat(i, size - i, FComment);
            return;
        }
        if (c == u'/' && i + 1 < size && text[i + 1] == u'*') {
            i = CloseComment(text, i, TState::BlockComment);
            if (i < 0)
                return;
            continue;
        }
        if (c == u'{') {
            i = CloseComment(text, i, TState::BraceComment);
            if (i < 0)
                return;
            continue;
        }
        if (c == u'"') {
            int end = text.indexOf(u'"', i + 1);
            end = end < 0 ? size : end + 1;
            setFormat(i, end - i, FString);
            i = end;
            continue;
        }
        if (c.isDigit() || ((c == u'#' || c == u'%' || c == u'$') && i + 1 < size && text[i + 1].isLetterOrNumber())) {
            int end = i + 1;
            while (end < size && text[end].isLetterOrNumber())
                ++end;
            setFormat(i, end - i, FNumber);
            i = end;
            continue;
        }
        if (IsWordStart(c)) {
            int end = i + 1;
            while (end < size && IsWordChar(text[end]))
                ++end;
            const QString word = text.mid(i, end - i).toLower();
            if (FMnemonics.contains(word))
                setFormat(i, end - i, FMnemonic);
            else if (FRegisters.contains(word))
                setFormat(i, end - i, FRegister);
            i = end;
            continue;
        }
        ++i;
    }
}
