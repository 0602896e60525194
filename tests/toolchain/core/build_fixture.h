// Helpers of the build tests: temporary folders, files and scripts, started programs, a virtual display.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kavro::toolchain {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The path as a folder name ending in '/'.
    std::string folder() const { return m_path.string() + "/"; }

private:
    std::filesystem::path m_path;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// A sh script, executable, with the given body after its #! line.
void writeScript(const std::filesystem::path& path, const std::string& body);

// Starts a program (args[0] a full path) in the folder with exactly the given environment, its standard
// input from /dev/null and its standard error into errorFile; outputFd, when given, becomes its standard
// output. -1 when it cannot start.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& errorFile, const std::string& folder, int outputFd = -1);
// Whether the program is found on the PATH.
bool installed(const char* program);

// An Xvfb server on a free display, ended at the end. Started() is false when it could not start; the
// reason is then in the log file in the given folder.
class VirtualDisplay {
public:
    VirtualDisplay(const std::filesystem::path& logFolder, int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool started() const { return !m_number.empty(); }
    // The value of DISPLAY for its clients, as ":N".
    std::string display() const { return ":" + m_number; }
    std::string log() const;

private:
    std::filesystem::path m_log;
    pid_t m_server = -1;
    std::string m_number;
};

} // namespace kavro::toolchain
