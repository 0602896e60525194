// The message pane's contents during builds: the decoded shell output applied to the rich-text pane.
#pragma once

#include <string_view>

#include "app/build/build_output.h"
#include "app/build/output_decoder.h"

class QTextEdit;

// Each chunk changes only the end of the pane (the text it adds, the "error:" words it completes), so a
// chunk costs what it holds, however long the pane has grown. Text that the user typed into the pane
// stays where it is and is not read as output.
class TMessagePane {
public:
    // charset: the shell output's character set; empty for the locale's.
    explicit TMessagePane(QTextEdit* pane, std::string charset = std::string());

    // Empties the pane for a new build.
    void Clear();

    // Adds one chunk of the shell's output, as it came from the pipe; tells where to jump.
    TErrorJump ShowOutput(std::string_view chunk);

    // The red of the "error:" words.
    static constexpr unsigned kErrorColor = 0xFF0000; // as 0xRRGGBB

private:
    QTextEdit* FPane;
    TOutputDecoder FDecoder;
    TBuildOutput FOutput;
};
