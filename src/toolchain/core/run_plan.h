// What Run starts: the file that the last build of the document wrote for the emulator, or why there is none.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::toolchain {

// What a build said at its end: kavroplus's summary line.
struct BuildSummary {
    int errors = 0;
    int warnings = 0;
    // The files written, as the source named them (relative to its folder, or absolute).
    std::vector<std::string> written;
};

// "kavroplus: 0 errors, 1 warning; wrote prog.sna, prog.tap" or "...; nothing written"; nothing for any
// other line.
std::optional<BuildSummary> parseSummary(std::string_view line);

// Finds the summary line in a build's output, which comes in chunks that may split lines anywhere.
class SummaryWatcher {
public:
    void clear() { m_line.clear(); }
    // The summary when this chunk completes it.
    std::optional<BuildSummary> add(std::string_view chunk);

private:
    std::string m_line; // the line still being written, as far as it may be a summary
};

struct RunPlan {
    std::string folder; // where the emulator starts, ending in '/'
    std::string file;   // its argument, a name in folder; empty when nothing runs
    std::string note;   // what the message pane says, one line without its end
};

// What Run starts for a document, with the emulator taking files with extension (".sna"; empty for
// names without one). snapshot is the file beside the document that the emulator took before builds
// said what they wrote (EmulatorLaunch::snapshot()). last is what the last build of this document wrote,
// when it has been built since the editor started. With tapes, a .tap that the build wrote runs when it
// wrote no file for the emulator.
RunPlan planRun(const std::string& documentFileName, const std::string& snapshot, const std::string& extension,
                const std::optional<BuildSummary>& last, bool tapes);

} // namespace kavro::toolchain
