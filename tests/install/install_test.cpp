// End-to-end tests of the editor as a program: its command line, an install into a temporary prefix, and an
// installed copy whose program folder cannot be written.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kavro_version.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A child process with its output in files; the environment is this one's with some variables replaced.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, const fs::path& out,
          const fs::path& err, const fs::path& folder = {})
    {
        std::vector<std::string> envText;
        for (char** var = environ; *var != nullptr; ++var) {
            const std::string text = *var;
            if (env.count(text.substr(0, text.find('='))) == 0)
                envText.push_back(text);
        }
        for (const auto& [name, value] : env)
            envText.push_back(name + "=" + value);
        std::vector<char*> argv, envp;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        for (std::string& var : envText)
            envp.push_back(var.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        if (m_pid > 0 && !m_done) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }

    pid_t pid() const { return m_pid; }

    // The exit status, or -1 when the child did not end normally within the time allowed.
    int wait(std::chrono::seconds limit = std::chrono::seconds(120))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_done = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // Waits until the child has installed its handler for SIGTERM, the sign that it will close cleanly.
    bool waitForTermHandler(std::chrono::seconds limit = std::chrono::seconds(120)) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        const unsigned long long termBit = 1ULL << (SIGTERM - 1);
        while (std::chrono::steady_clock::now() < end) {
            std::istringstream status(readFile("/proc/" + std::to_string(m_pid) + "/status"));
            for (std::string line; std::getline(status, line);)
                if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) & termBit) != 0)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    pid_t m_pid = -1;
    bool m_done = false;
};

class ProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "kavro-install-XXXXXX").string();
        m_root = ::mkdtemp(templ.data());
    }
    void TearDown() override
    {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(m_root, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_root, ignored);
    }
    // Runs a program to its end; returns the exit status.
    int run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {})
    {
        Child child(args, env, m_root / "out.txt", m_root / "err.txt");
        return child.wait();
    }
    std::string out() const { return readFile(m_root / "out.txt"); }
    std::string err() const { return readFile(m_root / "err.txt"); }

    // Installs the build into Root/prefix; returns that prefix.
    fs::path install()
    {
        const fs::path prefix = m_root / "prefix";
        EXPECT_EQ(run({KAVRO_CMAKE, "--install", KAVRO_BUILD_DIR, "--prefix", prefix.string()}), 0) << err();
        return prefix;
    }

    fs::path m_root;
};

TEST_F(ProgramTest, VersionAndHelpPrintWithoutADisplay)
{
    const std::map<std::string, std::string> noDisplay = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}};
    EXPECT_EQ(run({KAVRO_EDITOR, "--version"}, noDisplay), 0);
    EXPECT_EQ(out(), "kavro-editor " KAVRO_VERSION_TEXT "\n");
    // The assembler tells the same version: both come from the build's one setting.
    EXPECT_EQ(run({KAVROPLUS, "--version"}), 0);
    EXPECT_EQ(out(), "kavroplus " KAVRO_VERSION_TEXT "\n");
    EXPECT_EQ(run({KAVRO_EDITOR, "some.asm", "--help"}, noDisplay), 0);
    EXPECT_EQ(out().rfind("Usage: kavro-editor [OPTION]... [FILE]...\n", 0), 0U) << out();
    EXPECT_EQ(run({KAVRO_EDITOR, "--frobnicate"}), 2);
    EXPECT_EQ(out(), "");
    EXPECT_NE(err().find("unknown option '--frobnicate'"), std::string::npos) << err();
}

TEST_F(ProgramTest, AnInstallHoldsTheProgramFolderALinkADesktopEntryAndAnIcon)
{
    const fs::path prefix = install();
    const fs::path program = prefix / "lib/kavro-editor";
    for (const fs::path& file : {program / "kavro-editor", program / "kavro/kavroplus", program / "spec/Speccy"}) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_EQ(::access(file.c_str(), X_OK), 0) << file;
    }
    ASSERT_TRUE(fs::is_symlink(prefix / "bin/kavro-editor"));
    EXPECT_TRUE(fs::equivalent(prefix / "bin/kavro-editor", program / "kavro-editor"));
    EXPECT_TRUE(fs::read_symlink(prefix / "bin/kavro-editor").is_relative());
    EXPECT_TRUE(fs::is_regular_file(program / "installed-copy"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps/kavro-editor.svg"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/mime/packages/kavro-editor.xml"));

    const fs::path desktop = prefix / "share/applications/kavro-editor.desktop";
    EXPECT_EQ(run({"desktop-file-validate", desktop.string()}), 0) << out() << err();
    EXPECT_EQ(out() + err(), "");
    const std::string entry = readFile(desktop);
    for (const char* line :
         {"Exec=kavro-editor %F\n", "Icon=kavro-editor\n", "Categories=Development;IDE;\n", "MimeType=text/x-asm;\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;

    // Started through the link, the program still finds itself in its program folder.
    EXPECT_EQ(run({(prefix / "bin/kavro-editor").string(), "--version"}), 0);
    EXPECT_EQ(out(), "kavro-editor " KAVRO_VERSION_TEXT "\n");
}

TEST_F(ProgramTest, AnInstalledCopyWithAReadOnlyFolderKeepsItsSettingsWithTheUser)
{
    const fs::path prefix = install();
    const fs::path program = prefix / "lib/kavro-editor";
    const fs::path config = m_root / "config";
    const fs::path home = m_root / "home";
    const fs::path files = m_root / "files";
    fs::create_directories(home);
    fs::create_directories(files);
    std::ofstream(files / "one.asm", std::ios::binary) << "        ld a,1\r\n";
    std::ofstream(files / "two.asm", std::ios::binary) << "        ret\r\n";
    // Without its mark the copy goes by the folder's permissions alone, which is what is tested here.
    fs::remove(program / "installed-copy");
    fs::permissions(program,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec);

    // A process that may write anything runs the program in a user namespace of its own, where the
    // folder's permissions bind it as they bind everybody else.
    std::vector<std::string> command;
    if (::geteuid() == 0) {
        if (run({"unshare", "--user", "true"}) != 0)
            GTEST_SKIP() << "running as root, and no user namespace to run the program without that power";
        command = {"unshare", "--user"};
    }
    command.push_back((prefix / "bin/kavro-editor").string());
    const std::map<std::string, std::string> env = {
        {"XDG_CONFIG_HOME", config.string()}, {"HOME", home.string()}, {"QT_QPA_PLATFORM", "offscreen"}};

    // Runs the program until it is ready, then asks it to terminate, as a desktop session would.
    // With files to open, it is ready once the first of them has made the projects folder.
    const auto runAndTerminate = [&](std::vector<std::string> args) {
        const bool opensFiles = !args.empty();
        args.insert(args.begin(), command.begin(), command.end());
        Child child(args, env, m_root / "out.txt", m_root / "err.txt", files);
        EXPECT_TRUE(child.waitForTermHandler());
        for (int i = 0; opensFiles && i < 6000 && !fs::exists(home / "kavro-projects"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(child.pid(), SIGTERM);
        return child.wait();
    };

    ASSERT_EQ(runAndTerminate({(files / "one.asm").string(), (files / "gone.asm").string(), "two.asm"}), 0) << err();
    EXPECT_NE(
        err().find("kavro-editor: cannot open '" + (files / "gone.asm").string() + "': No such file or directory\n"),
        std::string::npos)
        << err();
    EXPECT_FALSE(fs::exists(program / "setup.ini"));
    EXPECT_FALSE(fs::exists(program / "projects"));
    EXPECT_FALSE(fs::exists(program / "kavro-editor.log"));
    EXPECT_TRUE(fs::is_regular_file(config / "kavro-editor/kavro-editor.log"));
    EXPECT_TRUE(fs::is_directory(home / "kavro-projects"));
    const std::string first = readFile(config / "kavro-editor/setup.ini");
    // The settings in their order, then the recent list that shares the file.
    EXPECT_EQ(first.find("[CMD]\r\nHeight=100\r\n[PageColor]\r\nColor=clWindow\r\n[Font]\r\nSize=10\r\n"), 0U) << first;
    EXPECT_NE(first.find("[Window]\r\nHeight="), std::string::npos) << first;
    // Both files opened, the relative name from the folder the program was started in.
    EXPECT_NE(first.find("[Recents]\r\nRecent#1=" + (files / "two.asm").string() +
                         "\r\nRecent#2=" + (files / "one.asm").string() + "\r\nRecent#3=\r\n"),
              std::string::npos)
        << first;

    // The next start reads what the last one wrote: a changed colour and pane height are written back as read.
    std::string changed = first;
    changed.replace(changed.find("Height=100"), 10, "Height=137");
    changed.replace(changed.find("Color=clWindow"), 14, "Color=$00123456");
    std::ofstream(config / "kavro-editor/setup.ini", std::ios::binary) << changed;
    ASSERT_EQ(runAndTerminate({}), 0) << err();
    const std::string second = readFile(config / "kavro-editor/setup.ini");
    EXPECT_NE(second.find("[CMD]\r\nHeight=137\r\n[PageColor]\r\nColor=$00123456\r\n"), std::string::npos) << second;
    EXPECT_FALSE(fs::exists(program / "setup.ini"));
}

} // namespace
