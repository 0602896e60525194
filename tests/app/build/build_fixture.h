// Helpers of the build tests: temporary folders, files and scripts, started programs, a virtual display.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    // The path as a folder name ending in '/'.
    std::string Folder() const { return FPath.string() + "/"; }

private:
    std::filesystem::path FPath;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// A sh script, executable, with the given body after its #! line.
void WriteScript(const std::filesystem::path& path, const std::string& body);

// Starts a program (args[0] a full path) in the folder with exactly the given environment, its standard
// input from /dev/null and its standard error into errorFile; outputFd, when given, becomes its standard
// output. -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& errorFile, const std::string& folder, int outputFd = -1);
// Whether the program is found on the PATH.
bool Installed(const char* program);

// An Xvfb server on a free display, ended at the end. Started() is false when it could not start; the
// reason is then in the log file in the given folder.
class TVirtualDisplay {
public:
    TVirtualDisplay(const std::filesystem::path& logFolder, int width, int height);
    ~TVirtualDisplay();
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    bool Started() const { return !FNumber.empty(); }
    // The value of DISPLAY for its clients, as ":N".
    std::string Display() const { return ":" + FNumber; }
    std::string Log() const;

private:
    std::filesystem::path FLog;
    pid_t FServer = -1;
    std::string FNumber;
};
