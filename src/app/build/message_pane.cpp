// The message pane's contents during builds: the decoded shell output applied to the rich-text pane.
#include "app/build/message_pane.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "editor/view/qt_strings.h"

TMessagePane::TMessagePane(QTextEdit* pane, std::string charset) : FPane(pane), FDecoder(std::move(charset))
{
    // The pane only grows during a build; an undo history of every chunk would cost memory and time.
    FPane->setUndoRedoEnabled(false);
}

void TMessagePane::Clear()
{
    FPane->clear();
    FOutput.Clear();
}

TErrorJump TMessagePane::ShowOutput(std::string_view chunk)
{
    TPaneUpdate update = FOutput.Add(FDecoder.Decode(chunk));
    QTextDocument* document = FPane->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // The provisional line end is the pane's last character, unless the user has removed it.
    if (update.Erase > 0 && cursor.position() > 0 &&
        document->characterAt(cursor.position() - 1) == QChar::ParagraphSeparator)
        cursor.deletePreviousChar();
    // Plain text in the pane's own colour, whatever colour the text before it has.
    cursor.insertText(Cp1251ToQString(update.Insert), QTextCharFormat());

    // Positions count from the end, which is the output's own text even when the user has typed above it.
    const int end = cursor.position();
    const auto textSize = static_cast<int>(FOutput.Text().size());
    QTextCharFormat red;
    red.setForeground(QColor::fromRgb(kErrorColor));
    for (const std::size_t start : update.Errors) {
        const int from = end - (textSize - static_cast<int>(start));
        if (from < 0)
            continue;
        cursor.setPosition(from);
        cursor.setPosition(from + static_cast<int>(TBuildOutput::kErrorWord.size()), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(red);
    }
    cursor.endEditBlock();
    return update.Jump;
}
