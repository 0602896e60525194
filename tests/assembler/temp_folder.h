// Test helpers: a temporary folder removed at the end of the test, and running a shell command in it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace kavro::assembler::test {

// Owns one folder made by mkdtemp and removes it with everything inside when destroyed; if
// creation fails, path() stays empty and the destructor removes nothing.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavroasm-XXXXXX").string();
        // mkdtemp overwrites the trailing XXXXXX in place, so it needs the string's own writable
        // buffer.
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TempFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    // Copies are deleted so that only one object ever removes the folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream is flushed and closed at the end of this statement, so a following
        // read sees the bytes; binary mode keeps CR LF unchanged.
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        // Reads every byte; a missing file yields an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

private:
    std::string m_path;
};

struct CommandResult {
    std::string output;
    // Stays -1 when popen fails or the shell did not exit normally.
    int status = -1;
};

// Runs command with sh in folder and collects its standard output and exit status.
inline CommandResult runIn(const std::string& folder, const std::string& command)
{
    CommandResult result;
    // The folder is single-quoted, but the command goes to sh as written; with && the command runs
    // only once cd succeeds.
    const std::string line = "cd '" + folder + "' && " + command;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose gives a wait status; only a normal exit has a code to report.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace kavro::assembler::test
