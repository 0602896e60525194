// The Scintilla peer: QScintilla with the assembler lexer of its lexer library.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <cstdint>
#include <stdexcept>

#include "editor_under_test.h"

namespace {

// The assembler lexer's keyword lists: CPU instructions and registers.
constexpr const char* kInstructions =
    "adc add and bit call ccf cp cpd cpdr cpi cpir cpl daa dec di djnz ei ex exx halt im in inc ind indr ini inir "
    "jp jr ld ldd lddr ldi ldir neg nop or otdr otir out outd outi pop push res ret reti retn rl rla rlc rlca rld "
    "rr rra rrc rrca rrd rst sbc scf set sla sll sra srl sub xor";
constexpr const char* kRegisters = "a b c d e h l i r af bc de hl ix iy sp ixh ixl iyh iyl nz z nc po pe p m";
// Keyword sets 0, 2 and 3 are filled below; unlike the plain-text highlighter's list, this one has
// no "device" or "savesna".
constexpr const char* kDirectives = "org equ db dw ds defb defw defs defm include incbin macro endm if else endif";

class ScintillaEditor final : public EditorUnderTest {
public:
    ScintillaEditor()
    {
        // The lexer is chosen by name, and the lexer it reports afterwards is checked, because the
        // name is not found when the lexer library lacks it; the resulting exception leaves
        // makeScintillaEditor without a peer.
        send(QsciScintillaBase::SCI_SETLEXERLANGUAGE, 0, "asm");
        if (send(QsciScintillaBase::SCI_GETLEXER) != QsciScintillaBase::SCLEX_ASM)
            throw std::runtime_error("the Scintilla library has no assembler lexer");
        // Keyword set 1 is left empty.
        send(QsciScintillaBase::SCI_SETKEYWORDS, 0, kInstructions);
        send(QsciScintillaBase::SCI_SETKEYWORDS, 2, kRegisters);
        send(QsciScintillaBase::SCI_SETKEYWORDS, 3, kDirectives);
        // Styles of the assembler lexer: comment, number, string, instruction, register, directive.
        const std::pair<int, Qt::GlobalColor> colours[] = {{1, Qt::gray},  {2, Qt::darkMagenta}, {3, Qt::darkGreen},
                                                           {6, Qt::blue},  {8, Qt::darkRed},     {9, Qt::darkCyan},
                                                           {11, Qt::gray}, {12, Qt::darkGreen},  {15, Qt::gray}};
        // Each listed style gets its foreground colour; styles 6 and 8 also become bold below,
        // matching the highlighter's bold blue mnemonics and bold dark red registers.
        for (const auto& [style, colour] : colours)
            m_edit->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, static_cast<unsigned long>(style), colour);
        send(QsciScintillaBase::SCI_STYLESETBOLD, 6, 1L);
        send(QsciScintillaBase::SCI_STYLESETBOLD, 8, 1L);
        // Enter inserts CRLF; text() drops the carriage returns so the result compares with the
        // plain-text peer.
        m_edit->setEolMode(QsciScintilla::EolWindows);
        // Auto-indent with spaces matches the indentation that the plain-text peer copies on
        // Enter.
        m_edit->setAutoIndent(true);
        m_edit->setIndentationsUseTabs(false);
        // Single-byte mode keeps one byte per character, so the file bytes given to SCI_SETTEXT
        // come back unchanged from SCI_GETTEXT.
        m_edit->setUtf8(false);
    }
    const char* name() const override { return "QScintilla"; }
    QWidget* window() override { return m_edit.get(); }
    QWidget* keyTarget() override { return m_edit.get(); }
    void load(const std::string& fileBytes) override
    {
        // SCI_SETTEXT reads a NUL-terminated string, so loading stops at the first zero byte in
        // the file.
        send(QsciScintillaBase::SCI_SETTEXT, 0, fileBytes.c_str());
        // Clearing the undo history keeps the load itself from being undone by the benchmark's
        // undo steps.
        send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    }
    void moveCaret(int line, int column) override
    {
        m_edit->setCursorPosition(line, column);
        m_edit->ensureLineVisible(line);
    }
    void paint() override
    {
        QCoreApplication::processEvents();
        m_edit->viewport()->repaint();
    }
    std::string text() const override
    {
        // SCI_GETTEXT writes the text plus a terminating NUL, so the buffer is one byte longer: a
        // length of 5 needs 6 bytes, and the resize then drops the NUL.
        const long length = send(QsciScintillaBase::SCI_GETLENGTH);
        std::string bytes(static_cast<std::size_t>(length) + 1, '\0');
        send(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1), static_cast<void*>(bytes.data()));
        bytes.resize(static_cast<std::size_t>(length));
        std::string text;
        text.reserve(bytes.size());
        // Carriage returns are removed so CRLF line ends read as plain LF.
        for (const char c : bytes)
            if (c != '\r')
                text += c;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

private:
    // The three overloads pick SendScintilla's integer, string or pointer form from the type of
    // lParam; the call with "asm" resolves to the string form.
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const
    {
        return m_edit->SendScintilla(message, wParam, lParam);
    }
    long send(unsigned int message, std::uintptr_t wParam, const char* lParam) const
    {
        return m_edit->SendScintilla(message, wParam, lParam);
    }
    long send(unsigned int message, unsigned long wParam, void* lParam) const
    {
        return m_edit->SendScintilla(message, wParam, lParam);
    }

    std::unique_ptr<QsciScintilla> m_edit = std::make_unique<QsciScintilla>();
};

} // namespace

std::unique_ptr<EditorUnderTest> makeScintillaEditor() { return std::make_unique<ScintillaEditor>(); }
