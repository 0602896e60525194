// Helpers of the build tests: a temporary folder, files and executable scripts in it.
#pragma once

#include <filesystem>
#include <string>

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
