// The message pane's text during a build: the shell's output under the banner, the "error:" words and
// the first line that the assembler reported.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kavro_version.h"

namespace kavro::toolchain {

// The pane's first three lines always show these, in place of the shell's echo of comp.bat's sourcing,
// its "cd" and the assembler call, so that the assembler's own output starts on line 4.
inline constexpr std::array<std::string_view, 3> kBannerLines = {
    "KAVRO Editor",
    "version " KAVRO_VERSION_TEXT,
    "----------------------------------------",
};

// What a chunk of output did to the first reported error line.
struct ErrorJump {
    enum class Kind {
        None,      // nothing to jump to (yet)
        Line,      // go to line (counted from 1)
        BadNumber, // the first "asm(" holds no number: text is what it holds; reported once per build
    };
    Kind kind = Kind::None;
    std::int32_t line = 0;
    std::string text;
    // For Line: the file as the line names it ("inc.asm" of "inc.asm(3): error: ..."); empty when the
    // line is not of that form, which stands for the built document.
    std::string file;
};

// How the pane changes for one chunk: first erase characters come off its end, then insert is appended.
struct PaneUpdate {
    std::size_t erase = 0;
    std::string insert;
    // Starts, in the pane's text, of the "error:" words that this chunk completed.
    std::vector<std::size_t> errors;
    ErrorJump jump;
};

// The pane as a function of the output seen since the last clear(), updated chunk by chunk at a cost that
// follows the chunk, not the pane. The pane shows the output's lines, lines 1 to 3 replaced by the banner
// as far as they exist, and always ends in a line end, so that the text typed by the next build, or a
// line still being written, never runs on from older text. A line that a chunk boundary splits is
// continued by the next chunk, so that words and line numbers are never torn apart. CR LF and a lone
// CR end a line as LF does. Text is CP1251.
class BuildOutput {
public:
    // Empties the pane for a new build.
    void clear();

    PaneUpdate add(std::string_view chunk);
    // Lines that are not the shell's output (what Run starts, the emulator's messages), at the end of the
    // pane. An output line that is still being written ends here; what follows of it starts a new line.
    PaneUpdate addNote(std::string_view lines);

    // The whole text of the pane.
    const std::string& text() const { return m_text; }
    // The last line is still being written: its line end is provisional.
    bool lineOpen() const { return m_lineStarted && m_lineCount >= kBannerLines.size(); }

    static constexpr std::string_view kErrorWord = "error:";

private:
    void appendLineText(std::string_view text);
    void endLine();
    void findErrors(std::size_t from, std::vector<std::size_t>& errors) const;
    ErrorJump findJump(std::size_t from);

    enum class JumpState {
        Searching, // no "asm(" in the pane yet
        Open,      // "asm(" found, its ")" not yet
        Line,      // the line number is known
        Done,      // the number was bad; nothing more for this build
    };

    std::string m_text;
    std::size_t m_lineCount = 0; // complete output lines
    bool m_lineStarted = false;  // the current output line has characters
    bool m_afterCarriageReturn = false;
    JumpState m_jumpState = JumpState::Searching;
    std::size_t m_lineStart = 0;   // the start of the line that holds it
    std::size_t m_numberStart = 0; // just after the "(" of the first "asm("
    std::size_t m_closeSearch = 0; // where the search for its ")" goes on
    std::int32_t m_jumpLine = 0;
    std::string m_jumpFile;
};

} // namespace kavro::toolchain
