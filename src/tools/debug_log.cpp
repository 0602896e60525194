// The debug window's log: numbered message lines from the first message on, and the file written at exit.
#include "tools/debug_log.h"

#include "platform/safe_file_writer.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

void TDebugLog::Add(std::string_view text, std::string_view now)
{
    if (FLogCount == 0) {
        FLines.clear();
        FLines.push_back("Log Begin at " + std::string(now));
    }
    char number[16];
    std::snprintf(number, sizeof number, "%.6d ", FLogCount);
    FLines.push_back(number + std::string(text));
    ++FLogCount;
}

void TDebugLog::Finish(std::string_view now) { FLines.push_back("Log Finished at " + std::string(now)); }

std::string TDebugLog::Text() const
{
    std::string text;
    for (const std::string& line : FLines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool TDebugLog::WriteFile(const std::string& fileName) const
{
    try {
        WriteFileSafely(fileName, Text());
        return true;
    } catch (const std::exception&) {
        // The caller falls back to another folder; the log has nowhere to report its own failure.
        return false;
    }
}

std::optional<std::string> TDebugLog::Save(const std::string& fileName, const std::string& fallbackFolder) const
{
    if (WriteFile(fileName))
        return fileName;
    if (fallbackFolder.empty())
        return std::nullopt;
    std::error_code ignored;
    std::filesystem::create_directories(fallbackFolder, ignored);
    std::string fallback = fallbackFolder;
    if (fallback.back() != '/')
        fallback += '/';
    fallback += std::filesystem::path(fileName).filename().string();
    if (WriteFile(fallback))
        return fallback;
    return std::nullopt;
}
