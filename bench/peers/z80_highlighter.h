// Z80 colouring rules for the plain-text peer: mnemonics, registers, numbers, strings and comments.
#pragma once

#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours a block at a time as the text document asks. The block state carries an open "/* */" or
// "{ }" comment into the next block, so opening one re-colours every block below it.
class Z80Highlighter final : public QSyntaxHighlighter {
public:
    explicit Z80Highlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    enum class State {
        Code = 0,
        BlockComment = 1,
        BraceComment = 2
    };
    // Colours from start to the end of the block comment that the state holds open; returns the index
    // after it, or -1 when the comment runs past the end of the block.
    int closeComment(const QString& text, int start, State state);

    QSet<QString> m_mnemonics;
    QSet<QString> m_registers;
    QTextCharFormat m_mnemonic;
    QTextCharFormat m_register;
    QTextCharFormat m_number;
    QTextCharFormat m_string;
    QTextCharFormat m_comment;
};
