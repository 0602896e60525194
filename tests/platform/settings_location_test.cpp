// Tests of where setup.ini and the projects folder go: the program folder when it can take them, else the user's.
#include "platform/settings_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace kavro::platform {

namespace fs = std::filesystem;

namespace {

// Builds a private tree under the system temp folder. program and config end in '/' and home does
// not, and only program is created on disk.
class SettingsLocationTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "kavro-where-XXXXXX").string();
        m_root = ::mkdtemp(templ.data());
        fs::create_directories(m_root / "program");
        m_program = (m_root / "program").string() + "/";
        m_config = (m_root / "config").string() + "/";
        m_home = (m_root / "home").string();
    }
    void TearDown() override
    {
        // A case may leave program read-only, so owner rights are restored first, or remove_all
        // could fail to delete what is inside it.
        fs::permissions(m_root / "program", fs::perms::owner_all);
        fs::remove_all(m_root);
    }
    // The owner's write permission is no bar to a process with the power to override it.
    bool permissionsBind() const
    {
        // Makes a folder its owner may not write and asks access() about it. If writing is still
        // allowed, as for a superuser, read-only cases cannot be tested and the caller skips.
        const fs::path probe = m_root / "probe";
        fs::create_directories(probe);
        fs::permissions(probe, fs::perms::owner_read | fs::perms::owner_exec);
        const bool bind = ::access(probe.c_str(), W_OK) != 0;
        fs::remove(probe);
        return bind;
    }

    fs::path m_root;
    std::string m_program, m_config, m_home;
};

TEST_F(SettingsLocationTest, AWritableProgramFolderKeepsBothUnlessItIsAnInstalledCopys)
{
    // With nothing else present, the writable program folder takes both, and projects becomes
    // program + "projects".
    SettingsLocation location = locateSettings(m_program, m_config, m_home);
    EXPECT_EQ(location.setupFolder, m_program);
    EXPECT_EQ(location.projectsFolder, m_program + "projects");
    EXPECT_FALSE(location.inUserFolders);

    std::ofstream(m_program + "setup.ini") << "[CMD]\r\nHeight=120\r\n";
    // An existing setup.ini in the writable folder keeps the choice there, and a home given with a
    // trailing '/' is accepted too.
    location = locateSettings(m_program, m_config, m_home + "/");
    EXPECT_EQ(location.setupFolder, m_program);

    // An installed copy keeps them with the user even where it could write its own folder.
    std::ofstream(m_program + kInstalledMark) << "installed\n";
    // The installed mark sends setup to config and projects to home + "/kavro-projects", even
    // though the program folder could be written.
    location = locateSettings(m_program, m_config, m_home);
    EXPECT_TRUE(location.inUserFolders);
    EXPECT_EQ(location.setupFolder, m_config);
    EXPECT_EQ(location.projectsFolder, m_home + "/kavro-projects");
    // The mark is removed so that the next check is not treated as an installed copy.
    fs::remove(m_program + kInstalledMark);

    // A folder that is not there is no installed copy: writing there fails and is reported as before.
    location = locateSettings(m_program + "gone/", m_config, m_home);
    EXPECT_EQ(location.setupFolder, m_program + "gone/");
}

TEST_F(SettingsLocationTest, WhatCannotBeWrittenSendsBothToTheUser)
{
    // Without binding permissions, every row would look writable, so the expectations in this
    // table could not hold.
    if (!permissionsBind())
        GTEST_SKIP() << "this process may write whatever the permissions say";
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    const struct {
        const char* what;
        bool setupExists;
        bool setupWritable;
        bool folderWritable;
        bool inUserFolders;
    } cases[] = {
        {"read-only folder, no setup.ini", false, false, false, true},
        {"read-only folder, writable setup.ini", true, true, false, true},
        {"writable folder, read-only setup.ini", true, false, true, true},
        {"writable folder, writable setup.ini", true, true, true, false},
    };
    // Both go to the user's folders unless the program folder and any setup.ini in it are
    // writable. A writable setup.ini inside a read-only folder is still not enough.
    for (const auto& c : cases) {
        // The previous case may have left the folder read-only, which would block removing the old
        // setup.ini and creating a new one, so rights are restored first.
        fs::permissions(m_root / "program", fs::perms::owner_all);
        fs::remove(m_root / "program/setup.ini");
        if (c.setupExists) {
            std::ofstream(m_root / "program/setup.ini") << "[CMD]\r\n";
            // Only the owner's read bit stays, so the file itself is read-only while the folder
            // can still be writable.
            if (!c.setupWritable)
                fs::permissions(m_root / "program/setup.ini", fs::perms::owner_read);
        }
        if (!c.folderWritable)
            fs::permissions(m_root / "program", readOnly);
        const SettingsLocation location = locateSettings(m_program, m_config, m_home);
        EXPECT_EQ(location.inUserFolders, c.inUserFolders) << c.what;
        // setupFolder and projectsFolder always move together, since both are checked against the
        // same inUserFolders.
        EXPECT_EQ(location.setupFolder, c.inUserFolders ? m_config : m_program) << c.what;
        EXPECT_EQ(location.projectsFolder, c.inUserFolders ? m_home + "/kavro-projects" : m_program + "projects")
            << c.what;
    }
}

} // namespace

} // namespace kavro::platform
