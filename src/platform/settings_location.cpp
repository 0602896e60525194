// Where a copy of the program keeps setup.ini and the folder that File > Open starts in.
#include "platform/settings_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kavro::platform {

namespace {

bool exists(const std::string& name) { return ::access(name.c_str(), F_OK) == 0 || errno != ENOENT; }

// Only a refusal counts: a folder that is not there at all is no installed copy, and writing there fails
// and is reported as it always was.
bool refused(const std::string& name)
{
    return ::access(name.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
}

} // namespace

SettingsLocation locateSettings(const std::string& programFolder, const std::string& configFolder,
                                const std::string& homeFolder)
{
    const std::string setupFile = programFolder + "setup.ini";
    // setup.ini is replaced through a new file beside it, so the folder has to be writable as well as the
    // file itself.
    const bool programFolderTakesSettings = !exists(programFolder + kInstalledMark) && !refused(programFolder) &&
        (!exists(setupFile) || !refused(setupFile));
    if (programFolderTakesSettings)
        return {programFolder, programFolder + "projects", false};

    std::string home = homeFolder;
    if (!home.empty() && home.back() == '/')
        home.pop_back();
    return {configFolder, home + "/kavro-projects", true};
}

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/";
}

} // namespace kavro::platform
