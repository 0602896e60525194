// Where the program and its per-user settings live.
#include "platform/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kavro::platform {

std::string programPath()
{
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string programFolder()
{
    const std::string path = programPath();
    const auto slash = path.rfind('/');
    // Without /proc the relative folder "./" is the best remaining guess.
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string userConfigFolder()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.config";
    }
    if (base.empty() || base.back() != '/')
        base += '/';
    return base + "kavro-editor/";
}

} // namespace kavro::platform
