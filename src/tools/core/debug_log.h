// The debug window's log: numbered message lines from the first message on, and the file written at exit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::tools {

class DebugLog {
public:
    // The lines start as the log text box's placeholder text, which stays when nothing is logged in a run.
    DebugLog() : m_lines{"MemoLog"} { }

    // The first message of a run replaces the placeholder with "Log Begin at " and the time; each message
    // is one line "%.6d %s" numbered from 0.
    void add(std::string_view text, std::string_view now);
    // The closing line "Log Finished at " and the time.
    void finish(std::string_view now);

    const std::vector<std::string>& lines() const { return m_lines; }
    int logCount() const { return m_logCount; }
    // Every line followed by CR LF, as the file holds them.
    std::string text() const;

    // Writes the lines over fileName; when that file cannot be written (a program folder without write
    // access), writes a file of the same name into fallbackFolder, creating the folder. Returns the file
    // written, or nothing when neither could be.
    std::optional<std::string> save(const std::string& fileName, const std::string& fallbackFolder) const;

private:
    bool writeFile(const std::string& fileName) const;

    std::vector<std::string> m_lines;
    int m_logCount = 0;
};

} // namespace kavro::tools
