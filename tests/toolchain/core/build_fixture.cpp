// Helpers of the build tests: temporary folders, files and scripts, started programs, a virtual display.
#include "toolchain/core/build_fixture.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace kavro::toolchain {

namespace fs = std::filesystem;

// mkdtemp replaces the XXXXXX in the buffer itself, so the pattern afterwards holds the name of
// the folder it created.
TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kavro-build-XXXXXX").string();
    // The constructor throws, so no test runs without its folder.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Errors are ignored, so the destructor never throws, even if the folder is already gone.
    fs::remove_all(m_path, ignored);
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    // Missing parent folders are created first. An existing file is truncated.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void writeScript(const fs::path& path, const std::string& body)
{
    writeFile(path, "#!/bin/sh\n" + body);
    // The owner may read, write and run the script, the group may read and run it, and others have
    // no access.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& errorFile, const std::string& folder, int outputFd)
{
    // argv and envp point into the callers' strings, which outlive the call. Both arrays end with
    // the nullptr that posix_spawn needs.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The error file is truncated on each start.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    // The child enters the folder before exec, so a relative argv[0] would resolve against that
    // folder, not the test's.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

bool installed(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

VirtualDisplay::VirtualDisplay(const fs::path& logFolder, int width, int height) : m_log(logFolder / "xvfb.log")
{
    // Xvfb picks a free display and writes its number to the pipe once it takes clients. Without -noreset
    // it resets whenever its last client leaves, and a client that connects meanwhile is refused: Fuse
    // then gives up at once.
    int display[2];
    if (::pipe(display) != 0)
        return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The pipe's write end becomes Xvfb's standard output, and "-displayfd 1" makes it write its
    // display number there.
    m_server = spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-noreset", "-screen", "0", screen, "-nolisten", "tcp"},
                     {"PATH=/usr/bin:/bin"}, m_log.string(), logFolder.string(), display[1]);
    ::close(display[1]);
    std::string number;
    char ch = 0;
    while (m_server > 0 && ::read(display[0], &ch, 1) == 1 && ch != '\n')
        number += ch;
    ::close(display[0]);
    // The number is empty when Xvfb failed to start or wrote nothing, and started() then reports
    // false.
    m_number = number;
}

VirtualDisplay::~VirtualDisplay()
{
    // A server that never started has no process to end.
    if (m_server <= 0)
        return;
    int status = 0;
    ::kill(m_server, SIGTERM);
    ::waitpid(m_server, &status, 0);
}

std::string VirtualDisplay::log() const { return readFile(m_log); }

} // namespace kavro::toolchain
