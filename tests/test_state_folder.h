// The test programs' own state folder: windows under test keep their recovery files there, never in the
// user's, and no window offers another test's files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TestStateFolder {
public:
    TestStateFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavro-test-state-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_folder = pattern;
            ::setenv("XDG_STATE_HOME", m_folder.c_str(), 1);
        }
    }
    ~TestStateFolder()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    TestStateFolder(const TestStateFolder&) = delete;
    TestStateFolder& operator=(const TestStateFolder&) = delete;

private:
    std::string m_folder;
};
