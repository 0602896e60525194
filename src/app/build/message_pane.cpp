// The message pane's contents during builds: the decoded shell output applied to the pane widget.
#include "app/build/message_pane.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "editor/view/qt_strings.h"

TMessagePane::TMessagePane(QPlainTextEdit* pane, std::string charset) : FPane(pane), FDecoder(std::move(charset))
{
    // The pane only grows during a build; an undo history of every chunk would cost memory and time.
    FPane->setUndoRedoEnabled(false);
    FFlushTimer.setSingleShot(true);
    FFlushTimer.setInterval(kFlushDelayMs);
    QObject::connect(&FFlushTimer, &QTimer::timeout, [this] { Flush(); });
}

void TMessagePane::Clear()
{
    FFlushTimer.stop();
    FEraseCount = 0;
    FInsert.clear();
    FErrors.clear();
    FPane->clear();
    FOutput.Clear();
}

TErrorJump TMessagePane::ShowOutput(std::string_view chunk)
{
    TPaneUpdate update = FOutput.Add(FDecoder.Decode(chunk));
    // What is taken off the end comes first out of what the widget has not got yet.
    const std::size_t fromPending = std::min(update.Erase, FInsert.size());
    FInsert.resize(FInsert.size() - fromPending);
    FEraseCount += update.Erase - fromPending;
    FInsert += update.Insert;
    FErrors.insert(FErrors.end(), update.Errors.begin(), update.Errors.end());
    if (!FFlushTimer.isActive())
        FFlushTimer.start();
    return update.Jump;
}

void TMessagePane::Flush()
{
    FFlushTimer.stop();
    if (FEraseCount == 0 && FInsert.empty() && FErrors.empty())
        return;
    QTextDocument* document = FPane->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // The provisional line end is the pane's last character, unless the user has removed it.
    for (; FEraseCount > 0; --FEraseCount) {
        if (cursor.position() == 0 || document->characterAt(cursor.position() - 1) != QChar::ParagraphSeparator)
            break;
        cursor.deletePreviousChar();
    }
    FEraseCount = 0;
    // Plain text in the pane's own colour, whatever colour the text before it has.
    cursor.insertText(Cp1251ToQString(FInsert), QTextCharFormat());
    FInsert.clear();

    // Positions count from the end, which is the output's own text even when the user has typed above it.
    const int end = cursor.position();
    const auto textSize = static_cast<int>(FOutput.Text().size());
    QTextCharFormat red;
    red.setForeground(QColor::fromRgb(kErrorColor));
    for (const std::size_t start : FErrors) {
        const int from = end - (textSize - static_cast<int>(start));
        if (from < 0)
            continue;
        cursor.setPosition(from);
        cursor.setPosition(from + static_cast<int>(TBuildOutput::kErrorWord.size()), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(red);
    }
    FErrors.clear();
    cursor.endEditBlock();
}
