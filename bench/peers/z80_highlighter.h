// Z80 colouring rules for the plain-text peer: mnemonics, registers, numbers, strings and comments.
#pragma once

#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours a block at a time as the text document asks. The block state carries an open "/* */" or
// "{ }" comment into the next block, so opening one re-colours every block below it.
class TZ80Highlighter final : public QSyntaxHighlighter {
public:
    explicit TZ80Highlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    enum class TState {
        Code = 0,
        BlockComment = 1,
        BraceComment = 2
    };
    // Colours from start to the end of the block comment that the state holds open; returns the index
    // after it, or -1 when the comment runs past the end of the block.
    int CloseComment(const QString& text, int start, TState state);

    QSet<QString> FMnemonics;
    QSet<QString> FRegisters;
    QTextCharFormat FMnemonic;
    QTextCharFormat FRegister;
    QTextCharFormat FNumber;
    QTextCharFormat FString;
    QTextCharFormat FComment;
};
