// A temporary program folder for main-window tests, and the user's configuration folder beside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kavro::app {

// Root is made under /tmp and removed with everything in it. ProgramFolder exists; RecentsFolder, the
// configuration folder, is left missing, so that saving into it has to create it. Both end in '/'.
class TempProgramFolder {
public:
    explicit TempProgramFolder(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr) << "cannot make a temporary folder";
        root = pattern;
        programFolder = root + "/program/";
        recentsFolder = root + "/config/kavro-editor/";
        std::filesystem::create_directories(programFolder);
    }
    ~TempProgramFolder() { std::filesystem::remove_all(root); }
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    std::string root;
    std::string programFolder;
    std::string recentsFolder;
};

} // namespace kavro::app
