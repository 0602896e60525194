// The plain-text peer: a QPlainTextEdit with the Z80 highlighter, indenting new lines like ours.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "editor_under_test.h"
#include "z80_highlighter.h"

namespace {

// Enter keeps the indentation of the line it splits, as in ours, so that the texts stay comparable.
class TIndentingPlainTextEdit final : public QPlainTextEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
            QTextCursor cursor = textCursor();
            const QString line = cursor.block().text();
            int indent = 0;
            while (indent < line.size() && indent < cursor.positionInBlock() && line[indent].isSpace())
                ++indent;
            cursor.insertText(QStringLiteral("\n") + line.left(indent));
            setTextCursor(cursor);
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

class TPlainTextEditor final : public TEditorUnderTest {
public:
    TPlainTextEditor()
    {
        FEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
        FEdit->setFont(QFont(QStringLiteral("Liberation Mono"), 10));
        new TZ80Highlighter(FEdit->document()); // owned by the document
    }
    const char* Name() const override { return "QPlainTextEdit"; }
    QWidget* Window() override { return FEdit.get(); }
    QWidget* KeyTarget() override { return FEdit.get(); }
    void Load(const std::string& fileBytes) override
    {
        QString text = QString::fromLatin1(fileBytes.data(), static_cast<qsizetype>(fileBytes.size()));
        text.remove(u'\r');
        FEdit->setPlainText(text);
    }
    void MoveCaret(int line, int column) override
    {
        QTextCursor cursor(FEdit->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        FEdit->setTextCursor(cursor);
        FEdit->ensureCursorVisible();
    }
    void Paint() override
    {
        QCoreApplication::processEvents();
        FEdit->viewport()->repaint();
    }
    std::string Text() const override
    {
        std::string text = FEdit->toPlainText().toLatin1().toStdString();
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

private:
    std::unique_ptr<TIndentingPlainTextEdit> FEdit = std::make_unique<TIndentingPlainTextEdit>();
};

} // namespace

std::unique_ptr<TEditorUnderTest> MakePlainTextEditor() { return std::make_unique<TPlainTextEditor>(); }
