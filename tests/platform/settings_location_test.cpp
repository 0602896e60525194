// Tests of where setup.ini and the projects folder go: the program folder when it can take them, else the user's.
#include "platform/settings_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class SettingsLocationTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "kavro-where-XXXXXX").string();
        Root = ::mkdtemp(templ.data());
        fs::create_directories(Root / "program");
        Program = (Root / "program").string() + "/";
        Config = (Root / "config").string() + "/";
        Home = (Root / "home").string();
    }
    void TearDown() override
    {
        fs::permissions(Root / "program", fs::perms::owner_all);
        fs::remove_all(Root);
    }
    // The owner's write permission is no bar to a process with the power to override it.
    bool PermissionsBind() const
    {
        const fs::path probe = Root / "probe";
        fs::create_directories(probe);
        fs::permissions(probe, fs::perms::owner_read | fs::perms::owner_exec);
        const bool bind = ::access(probe.c_str(), W_OK) != 0;
        fs::remove(probe);
        return bind;
    }

    fs::path Root;
    std::string Program, Config, Home;
};

TEST_F(SettingsLocationTest, AWritableProgramFolderKeepsBothUnlessItIsAnInstalledCopys)
{
    TSettingsLocation location = LocateSettings(Program, Config, Home);
    EXPECT_EQ(location.SetupFolder, Program);
    EXPECT_EQ(location.ProjectsFolder, Program + "projects");
    EXPECT_FALSE(location.InUserFolders);

    std::ofstream(Program + "setup.ini") << "[CMD]\r\nHeight=120\r\n";
    location = LocateSettings(Program, Config, Home + "/");
    EXPECT_EQ(location.SetupFolder, Program);

    // An installed copy keeps them with the user even where it could write its own folder.
    std::ofstream(Program + kInstalledMark) << "installed\n";
    location = LocateSettings(Program, Config, Home);
    EXPECT_TRUE(location.InUserFolders);
    EXPECT_EQ(location.SetupFolder, Config);
    EXPECT_EQ(location.ProjectsFolder, Home + "/kavro-projects");
    fs::remove(Program + kInstalledMark);

    // A folder that is not there is no installed copy: writing there fails and is reported as before.
    location = LocateSettings(Program + "gone/", Config, Home);
    EXPECT_EQ(location.SetupFolder, Program + "gone/");
}

TEST_F(SettingsLocationTest, WhatCannotBeWrittenSendsBothToTheUser)
{
    if (!PermissionsBind())
        GTEST_SKIP() << "this process may write whatever the permissions say";
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    const struct {
        const char* What;
        bool SetupExists;
        bool SetupWritable;
        bool FolderWritable;
        bool InUserFolders;
    } cases[] = {
        {"read-only folder, no setup.ini", false, false, false, true},
        {"read-only folder, writable setup.ini", true, true, false, true},
        {"writable folder, read-only setup.ini", true, false, true, true},
        {"writable folder, writable setup.ini", true, true, true, false},
    };
    for (const auto& c : cases) {
        fs::permissions(Root / "program", fs::perms::owner_all);
        fs::remove(Root / "program/setup.ini");
        if (c.SetupExists) {
            std::ofstream(Root / "program/setup.ini") << "[CMD]\r\n";
            if (!c.SetupWritable)
                fs::permissions(Root / "program/setup.ini", fs::perms::owner_read);
        }
        if (!c.FolderWritable)
            fs::permissions(Root / "program", readOnly);
        const TSettingsLocation location = LocateSettings(Program, Config, Home);
        EXPECT_EQ(location.InUserFolders, c.InUserFolders) << c.What;
        EXPECT_EQ(location.SetupFolder, c.InUserFolders ? Config : Program) << c.What;
        EXPECT_EQ(location.ProjectsFolder, c.InUserFolders ? Home + "/kavro-projects" : Program + "projects") << c.What;
    }
}

} // namespace
