// A temporary program folder for main-window tests, and the user's configuration folder beside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Root is made under /tmp and removed with everything in it. ProgramFolder exists; RecentsFolder, the
// configuration folder, is left missing, so that saving into it has to create it. Both end in '/'.
class TTempProgramFolder {
public:
    explicit TTempProgramFolder(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr) << "cannot make a temporary folder";
        Root = pattern;
        ProgramFolder = Root + "/program/";
        RecentsFolder = Root + "/config/kavro-editor/";
        std::filesystem::create_directories(ProgramFolder);
    }
    ~TTempProgramFolder() { std::filesystem::remove_all(Root); }
    TTempProgramFolder(const TTempProgramFolder&) = delete;
    TTempProgramFolder& operator=(const TTempProgramFolder&) = delete;

    std::string Root;
    std::string ProgramFolder;
    std::string RecentsFolder;
};
