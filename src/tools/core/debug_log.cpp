// The debug window's log: numbered message lines from the first message on, and the file written at exit.
#include "tools/core/debug_log.h"

#include "platform/safe_file_writer.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kavro::tools {

void DebugLog::add(std::string_view text, std::string_view now)
{
    if (m_logCount == 0) {
        m_lines.clear();
        m_lines.push_back("Log Begin at " + std::string(now));
    }
    char number[16];
    std::snprintf(number, sizeof number, "%.6d ", m_logCount);
    m_lines.push_back(number + std::string(text));
    ++m_logCount;
}

void DebugLog::finish(std::string_view now) { m_lines.push_back("Log Finished at " + std::string(now)); }

std::string DebugLog::text() const
{
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool DebugLog::writeFile(const std::string& fileName) const
{
    try {
        platform::writeFileSafely(fileName, text());
        return true;
    } catch (const std::exception&) {
        // The caller falls back to another folder; the log has nowhere to report its own failure.
        return false;
    }
}

std::optional<std::string> DebugLog::save(const std::string& fileName, const std::string& fallbackFolder) const
{
    if (writeFile(fileName))
        return fileName;
    if (fallbackFolder.empty())
        return std::nullopt;
    std::error_code ignored;
    std::filesystem::create_directories(fallbackFolder, ignored);
    std::string fallback = fallbackFolder;
    if (fallback.back() != '/')
        fallback += '/';
    fallback += std::filesystem::path(fileName).filename().string();
    if (writeFile(fallback))
        return fallback;
    return std::nullopt;
}

} // namespace kavro::tools
