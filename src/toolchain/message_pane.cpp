// The message pane's contents during builds: the decoded shell output applied to the pane widget.
#include "toolchain/message_pane.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "qt/qt_strings.h"

namespace kavro::toolchain {

MessagePane::MessagePane(QPlainTextEdit* pane, std::string charset)
    : m_pane(pane), m_charset(charset), m_decoder(std::move(charset))
{
    // The pane only grows during a build; an undo history of every chunk would cost memory and time.
    m_pane->setUndoRedoEnabled(false);
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushDelayMs);
    QObject::connect(&m_flushTimer, &QTimer::timeout, [this] { flush(); });
}

void MessagePane::clear()
{
    m_flushTimer.stop();
    m_eraseCount = 0;
    m_insert.clear();
    m_errors.clear();
    m_pane->clear();
    m_output.clear();
}

ErrorJump MessagePane::showOutput(std::string_view chunk)
{
    PaneUpdate update = m_output.add(m_decoder.decode(chunk));
    const ErrorJump jump = update.jump;
    apply(std::move(update));
    return jump;
}

void MessagePane::showNote(std::string_view lines)
{
    // Whole lines: a decoder of their own, so that a character the shell's output has begun is not
    // mixed up with them.
    OutputDecoder decoder(m_charset);
    apply(m_output.addNote(decoder.decode(lines)));
}

void MessagePane::apply(PaneUpdate update)
{
    // What is taken off the end comes first out of what the widget has not got yet.
    const std::size_t fromPending = std::min(update.erase, m_insert.size());
    m_insert.resize(m_insert.size() - fromPending);
    m_eraseCount += update.erase - fromPending;
    m_insert += update.insert;
    m_errors.insert(m_errors.end(), update.errors.begin(), update.errors.end());
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void MessagePane::flush()
{
    m_flushTimer.stop();
    if (m_eraseCount == 0 && m_insert.empty() && m_errors.empty())
        return;
    QTextDocument* document = m_pane->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // The provisional line end is the pane's last character, unless the user has removed it.
    for (; m_eraseCount > 0; --m_eraseCount) {
        if (cursor.position() == 0 || document->characterAt(cursor.position() - 1) != QChar::ParagraphSeparator)
            break;
        cursor.deletePreviousChar();
    }
    m_eraseCount = 0;
    // Plain text in the pane's own colour, whatever colour the text before it has.
    cursor.insertText(qt::cp1251ToQString(m_insert), QTextCharFormat());
    m_insert.clear();

    // Positions count from the end, which is the output's own text even when the user has typed above it.
    const int end = cursor.position();
    const auto textSize = static_cast<int>(m_output.text().size());
    QTextCharFormat red;
    red.setForeground(QColor::fromRgb(kErrorColor));
    for (const std::size_t start : m_errors) {
        const int from = end - (textSize - static_cast<int>(start));
        if (from < 0)
            continue;
        cursor.setPosition(from);
        cursor.setPosition(from + static_cast<int>(BuildOutput::kErrorWord.size()), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(red);
    }
    m_errors.clear();
    cursor.endEditBlock();
}

} // namespace kavro::toolchain
