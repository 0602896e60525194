// Where a copy of the program keeps setup.ini and the folder that File > Open starts in.
#pragma once

#include <string>

namespace kavro::platform {

// The file that an install puts into the program folder.
inline constexpr const char* kInstalledMark = "installed-copy";

// A copy started from a folder it may write keeps both there. An installed copy, whose folder belongs to
// the system, keeps them with the user instead.
struct SettingsLocation {
    // The folder of setup.ini, ending in '/'.
    std::string setupFolder;
    // The "projects" folder, without a trailing '/'.
    std::string projectsFolder;
    // True when the program folder could not take the settings.
    bool inUserFolders = false;
};

// programFolder and configFolder end in '/'; homeFolder is the user's home. The program folder keeps the
// settings when its setup.ini can be written, or when that file does not exist yet and the folder can be
// written. When the system refuses the write (permissions, a read-only file system), or when the folder
// is an installed copy's (it holds kInstalledMark), setup.ini goes to configFolder and the projects folder
// to ~/kavro-projects: an administrator who starts an installed copy must not leave files in a folder that
// belongs to the package manager.
SettingsLocation locateSettings(const std::string& programFolder, const std::string& configFolder,
                                const std::string& homeFolder);

// The user's home folder: $HOME, else the account's entry in the user database.
std::string homeFolder();

} // namespace kavro::platform
