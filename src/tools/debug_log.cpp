// The debug window's log: numbered message lines from the first message on, and the file written at exit.
#include "tools/debug_log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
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
    const std::string text = Text();
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    return static_cast<bool>(file);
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
