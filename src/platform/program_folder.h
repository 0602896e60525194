// The program folder: the folder of the running executable.
#pragma once

#include <string>

namespace kavro::platform {

// The folder of the executable, ending in '/'.
std::string programFolder();

// The executable's full path.
std::string programPath();

// The user's configuration folder for this program ($XDG_CONFIG_HOME or ~/.config, then "kavro-editor/"),
// ending in '/'. It holds the recent-file list.
std::string userConfigFolder();

} // namespace kavro::platform
