// The plain-text peer: a QPlainTextEdit with the Z80 highlighter, indenting new lines like ours.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "editor_under_test.h"
#include "z80_highlighter.h"

namespace {

// Enter keeps the indentation of the line it splits, as in ours, so that the texts stay comparable.
class IndentingPlainTextEdit final : public QPlainTextEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only a bare Return or Enter is taken over; a press with any modifier, and every other
        // key, goes to the base handler at the end.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
            QTextCursor cursor = textCursor();
            const QString line = cursor.block().text();
            int indent = 0;
            // Counts the leading whitespace of the current line, stopping at the caret: for "
            // ld a,b" with the caret at column 2 the new line gets 2 spaces, and with the caret at
            // column 8 it gets 4.
            while (indent < line.size() && indent < cursor.positionInBlock() && line[indent].isSpace())
                ++indent;
            // insertText replaces any selection, so Enter over a selection removes it before
            // breaking the line.
            cursor.insertText(QStringLiteral("\n") + line.left(indent));
            // The cursor is a copy, so the moved caret has to be handed back to the widget.
            setTextCursor(cursor);
            // Returning here keeps the base handler from inserting a second line break.
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

class PlainTextEditor final : public EditorUnderTest {
public:
    PlainTextEditor()
    {
        m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_edit->setFont(QFont(QStringLiteral("Liberation Mono"), 10));
        // The highlighter is parented to the document, so it is deleted with it and needs no
        // member.
        new Z80Highlighter(m_edit->document()); // owned by the document
    }
    const char* name() const override { return "QPlainTextEdit"; }
    QWidget* window() override { return m_edit.get(); }
    QWidget* keyTarget() override { return m_edit.get(); }
    void load(const std::string& fileBytes) override
    {
        // Latin-1 maps each byte to one character, so text() can turn the characters back into the
        // same bytes.
        QString text = QString::fromLatin1(fileBytes.data(), static_cast<qsizetype>(fileBytes.size()));
        // Dropping carriage returns makes CRLF files load as one block per line.
        text.remove(u'\r');
        m_edit->setPlainText(text);
    }
    void moveCaret(int line, int column) override
    {
        // Lines are counted from zero. Moving Right by column characters crosses block ends, so a
        // column past the line's end carries the caret onto the following lines.
        QTextCursor cursor(m_edit->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        m_edit->setTextCursor(cursor);
        m_edit->ensureCursorVisible();
    }
    void paint() override
    {
        // Pending layout and highlighting events are handled first, so the synchronous repaint
        // draws the current state.
        QCoreApplication::processEvents();
        m_edit->viewport()->repaint();
    }
    std::string text() const override
    {
        // Trailing line breaks are stripped so that a final newline does not make the two peers'
        // texts differ.
        std::string text = m_edit->toPlainText().toLatin1().toStdString();
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

private:
    std::unique_ptr<IndentingPlainTextEdit> m_edit = std::make_unique<IndentingPlainTextEdit>();
};

} // namespace

std::unique_ptr<EditorUnderTest> makePlainTextEditor() { return std::make_unique<PlainTextEditor>(); }
