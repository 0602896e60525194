// The message pane's contents during builds: the decoded shell output applied to the pane widget.
#pragma once

#include <QTimer>
#include <string>
#include <string_view>
#include <vector>

#include "toolchain/core/build_output.h"
#include "toolchain/core/output_decoder.h"

class QPlainTextEdit;

namespace kavro::toolchain {

// Each chunk changes only the end of the pane (the text it adds, the "error:" words it completes), so a
// chunk costs what it holds, however long the pane has grown. The widget takes the changes of the chunks
// that arrive within a few milliseconds in one go: the text is the same, and a fast build is not slowed
// down by a screen update per chunk. Text that the user typed into the pane stays where it is and is not
// read as output.
class MessagePane {
public:
    // charset: the shell output's character set; empty for the locale's.
    explicit MessagePane(QPlainTextEdit* pane, std::string charset = std::string());

    // Empties the pane for a new build.
    void clear();

    // Adds one chunk of the shell's output, as it came from the pipe; tells where to jump.
    ErrorJump showOutput(std::string_view chunk);

    // Adds lines of the editor's own, or of a program other than the shell, in the shell output's character
    // set, at the end of the pane.
    void showNote(std::string_view lines);

    // Brings the widget up to date at once.
    void flush();

    // The pane's text as the output made it (CP1251), which the widget shows after the next flush.
    const std::string& text() const { return m_output.text(); }
    bool lineOpen() const { return m_output.lineOpen(); }

    // The red of the "error:" words, as 0xRRGGBB.
    static constexpr unsigned kErrorColor = 0xFF0000;
    // How long changes may wait for the widget: well under what the eye notices.
    static constexpr int kFlushDelayMs = 25;

private:
    void apply(PaneUpdate update);

    QPlainTextEdit* m_pane;
    std::string m_charset;
    OutputDecoder m_decoder;
    BuildOutput m_output;
    QTimer m_flushTimer;
    // Not yet in the widget: characters to take off its end, then text to append, and the "error:" words.
    std::size_t m_eraseCount = 0;
    std::string m_insert;
    std::vector<std::size_t> m_errors;
};

} // namespace kavro::toolchain
