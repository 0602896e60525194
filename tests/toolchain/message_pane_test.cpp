// The message pane widget under chunks of output: its text, the red "error:" words, the user's own text.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "toolchain/core/build_output.h"
#include "toolchain/message_pane.h"

namespace kavro::toolchain {

namespace {

// The positions of the pane's red characters.
std::vector<int> redPositions(QPlainTextEdit& pane)
{
    // Walks every block and fragment of the document and collects the position of each character
    // whose foreground is exactly Qt::red.
    std::vector<int> red;
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().foreground().color() == QColor(Qt::red))
                for (int i = 0; i < fragment.fragment().length(); ++i)
                    red.push_back(fragment.fragment().position() + i);
    return red;
}

// Consecutive positions starting at from; for example, span(10, 3) gives {10, 11, 12}.
std::vector<int> span(int from, int count)
{
    std::vector<int> span;
    for (int i = 0; i < count; ++i)
        span.push_back(from + i);
    return span;
}

// The chunks split "error:" into "err" and "or:", and "ERROR:" into "E" and "RROR:". The red must
// still cover all six characters of each word, and the upper-case form counts too.
TEST(MessagePane, ChunksShowTheOutputWithRedErrorWordsAlsoWhenSplit)
{
    QPlainTextEdit widget;
    MessagePane pane(&widget, "UTF-8");
    for (const char* chunk : {"a\nb\nc\nx.asm(2): err", "or: one\nE", "RROR: two", "\n"})
        pane.showOutput(chunk);
    pane.flush();
    const QString text = widget.toPlainText();
    EXPECT_TRUE(text.endsWith(QStringLiteral("x.asm(2): error: one\nERROR: two\n"))) << text.toStdString();
    // The six positions of "error:" come first, followed by those of "ERROR:", matching the
    // document order that redPositions walks.
    std::vector<int> expected = span(static_cast<int>(text.indexOf(QStringLiteral("error:"))), 6);
    const std::vector<int> second = span(static_cast<int>(text.indexOf(QStringLiteral("ERROR:"))), 6);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(redPositions(widget), expected);
}

// "first line" has no newline yet, so the next chunk " goes on" must continue that line.
TEST(MessagePane, TextTypedAboveTheOutputStaysAndMovesNothing)
{
    QPlainTextEdit widget;
    MessagePane pane(&widget, "UTF-8");
    pane.showOutput("a\nb\nc\nfirst line");
    pane.flush();
    QTextCursor typing(widget.document());
    // A cursor made on the document starts at position 0, so this text goes in above everything
    // the pane wrote.
    typing.insertText(QStringLiteral("typed by the user "));
    pane.showOutput(" goes on\nerror: here\n");
    pane.flush();
    const QString text = widget.toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("typed by the user "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("first line goes on\nerror: here\n"))) << text.toStdString();
    EXPECT_EQ(redPositions(widget), span(static_cast<int>(text.indexOf(QStringLiteral("error:"))), 6));
}

// Output held back before clear must not appear after it.
TEST(MessagePane, ClearEmptiesThePaneAndDropsWhatWaited)
{
    QPlainTextEdit widget;
    MessagePane pane(&widget, "UTF-8");
    pane.showOutput("a\nb\nc\nold output\n");
    pane.clear();
    pane.showOutput("x\ny\nz\nnew output\n");
    pane.flush();
    // The expected text shows the three kBannerLines where the output's first three lines x, y and
    // z were, followed by new output; old output is gone.
    EXPECT_EQ(widget.toPlainText(),
              QString::fromLatin1(kBannerLines[0].data(), kBannerLines[0].size()) + "\n" +
                  QString::fromLatin1(kBannerLines[1].data(), kBannerLines[1].size()) + "\n" +
                  QString::fromLatin1(kBannerLines[2].data(), kBannerLines[2].size()) + "\nnew output\n");
}

} // namespace

} // namespace kavro::toolchain
