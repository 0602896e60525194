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
constexpr const char* kDirectives = "org equ db dw ds defb defw defs defm include incbin macro endm if else endif";

class TScintillaEditor final : public TEditorUnderTest {
public:
    TScintillaEditor()
    {
        Send(QsciScintillaBase::SCI_SETLEXERLANGUAGE, 0, "asm");
        if (Send(QsciScintillaBase::SCI_GETLEXER) != QsciScintillaBase::SCLEX_ASM)
            throw std::runtime_error("the Scintilla library has no assembler lexer");
        Send(QsciScintillaBase::SCI_SETKEYWORDS, 0, kInstructions);
        Send(QsciScintillaBase::SCI_SETKEYWORDS, 2, kRegisters);
        Send(QsciScintillaBase::SCI_SETKEYWORDS, 3, kDirectives);
        // Styles of the assembler lexer: comment, number, string, instruction, register, directive.
        const std::pair<int, Qt::GlobalColor> colours[] = {{1, Qt::gray},  {2, Qt::darkMagenta}, {3, Qt::darkGreen},
                                                           {6, Qt::blue},  {8, Qt::darkRed},     {9, Qt::darkCyan},
                                                           {11, Qt::gray}, {12, Qt::darkGreen},  {15, Qt::gray}};
        for (const auto& [style, colour] : colours)
            FEdit->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, static_cast<unsigned long>(style), colour);
        Send(QsciScintillaBase::SCI_STYLESETBOLD, 6, 1L);
        Send(QsciScintillaBase::SCI_STYLESETBOLD, 8, 1L);
        FEdit->setEolMode(QsciScintilla::EolWindows);
        FEdit->setAutoIndent(true);
        FEdit->setIndentationsUseTabs(false);
        FEdit->setUtf8(false);
    }
    const char* Name() const override { return "QScintilla"; }
    QWidget* Window() override { return FEdit.get(); }
    QWidget* KeyTarget() override { return FEdit.get(); }
    void Load(const std::string& fileBytes) override
    {
        Send(QsciScintillaBase::SCI_SETTEXT, 0, fileBytes.c_str());
        Send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    }
    void MoveCaret(int line, int column) override
    {
        FEdit->setCursorPosition(line, column);
        FEdit->ensureLineVisible(line);
    }
    void Paint() override
    {
        QCoreApplication::processEvents();
        FEdit->viewport()->repaint();
    }
    std::string Text() const override
    {
        const long length = Send(QsciScintillaBase::SCI_GETLENGTH);
        std::string bytes(static_cast<std::size_t>(length) + 1, '\0');
        Send(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1), static_cast<void*>(bytes.data()));
        bytes.resize(static_cast<std::size_t>(length));
        std::string text;
        text.reserve(bytes.size());
        for (const char c : bytes)
            if (c != '\r')
                text += c;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

private:
    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const
    {
        return FEdit->SendScintilla(message, wParam, lParam);
    }
    long Send(unsigned int message, std::uintptr_t wParam, const char* lParam) const
    {
        return FEdit->SendScintilla(message, wParam, lParam);
    }
    long Send(unsigned int message, unsigned long wParam, void* lParam) const
    {
        return FEdit->SendScintilla(message, wParam, lParam);
    }

    std::unique_ptr<QsciScintilla> FEdit = std::make_unique<QsciScintilla>();
};

} // namespace

std::unique_ptr<TEditorUnderTest> MakeScintillaEditor() { return std::make_unique<TScintillaEditor>(); }
