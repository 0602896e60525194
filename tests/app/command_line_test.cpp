// Tests of the command line: what it asks for, and files opened from it into a running main window.
#include "app/command_line.h"
#include "app/document_tabs.h"
#include "app/main_window.h"
#include "app/main_window_parts.h"
#include "app/page_tabs.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "document/line_store.h"
#include "view/editor_view.h"

namespace kavro::app {

namespace fs = std::filesystem;

namespace {

TEST(CommandLineParse, OptionsAndFiles)
{
    const std::string cwd = fs::current_path().lexically_normal().string();
    const struct {
        std::vector<std::string> args;
        CommandLineAction action;
        std::vector<std::string> files;
    } cases[] = {
        {{}, CommandLineAction::OpenEditor, {}},
        {{"/a/b.asm", "c.asm"}, CommandLineAction::OpenEditor, {"/a/b.asm", cwd + "/c.asm"}},
        {{"./x/../y.a80"}, CommandLineAction::OpenEditor, {cwd + "/y.a80"}},
        {{"a.asm", "--help"}, CommandLineAction::ShowHelp, {}},
        {{"-h"}, CommandLineAction::ShowHelp, {}},
        {{"--version", "--help"}, CommandLineAction::ShowVersion, {}},
        // After "--" everything is a file, even a name that looks like an option.
        {{"--", "--version", "-"}, CommandLineAction::OpenEditor, {cwd + "/--version", cwd + "/-"}},
        {{"--verbose"}, CommandLineAction::Refuse, {}},
        {{"a.asm", "-x"}, CommandLineAction::Refuse, {}},
        {{""}, CommandLineAction::Refuse, {}},
    };
    for (const auto& c : cases) {
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action) << testing::PrintToString(c.args);
        EXPECT_EQ(line.files, c.files) << testing::PrintToString(c.args);
        EXPECT_EQ(line.action == CommandLineAction::Refuse, !line.error.empty());
    }
    // Only --help and --version are answered before the toolkit starts, and only before "--".
    EXPECT_TRUE(asksForTextOnly({"a.asm", "--version"}));
    EXPECT_FALSE(asksForTextOnly({"a.asm", "--", "--version"}));
    EXPECT_FALSE(asksForTextOnly({"-x"}));
    EXPECT_NE(versionText().find("kavro-editor "), std::string::npos);
    EXPECT_NE(usageText().find("--version"), std::string::npos);
}

class CommandLineFiles : public testing::Test {
protected:
    void SetUp() override
    {
        m_oldCwd = fs::current_path();
        std::string templ = (fs::temp_directory_path() / "kavro-cmdline-XXXXXX").string();
        m_root = ::mkdtemp(templ.data());
        for (const char* folder : {"program", "config", "files"})
            fs::create_directories(m_root / folder);
        std::ofstream(m_root / "files/one.asm", std::ios::binary) << "start ld a,1\r\n        ret";
        std::ofstream(m_root / "files/two.a80", std::ios::binary) << "; two\r\n";
        m_form = std::make_unique<MainWindow>((m_root / "program").string() + "/", (m_root / "config").string() + "/");
    }
    void TearDown() override
    {
        m_form.reset();
        fs::current_path(m_oldCwd);
        fs::remove_all(m_root);
    }
    // Lets the event loop go idle once, which opens the first page and then the command line's files.
    void runUntilIdle()
    {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    std::string name(const char* file) const { return (m_root / "files" / file).string(); }

    fs::path m_oldCwd;
    fs::path m_root;
    std::unique_ptr<MainWindow> m_form;
};

TEST_F(CommandLineFiles, EachReadableFileOpensInItsOwnPageBehindTheFirstAndAMissingOneIsReported)
{
    std::ostringstream errors;
    const std::vector<std::string> files = {name("one.asm"), name("missing.asm"), name("two.a80"),
                                            (m_root / "files").string()};
    std::vector<QString> messages;
    m_form->dialogs.showNotice = [&](QWidget*, const QString& text) { messages.push_back(text); };
    m_form->firstIdleHook = [&] { openCommandLineFiles(*m_form, files, errors); };
    runUntilIdle();

    ASSERT_EQ(m_form->documents().editors().size(), 3U);
    EXPECT_EQ(m_form->documents().editors()[1]->lines()->fileName(), name("one.asm"));
    EXPECT_EQ(m_form->documents().editors()[2]->lines()->fileName(), name("two.a80"));
    // As File > Open leaves them: an empty last line added where the file had text, nothing modified,
    // the last one current, and both in the recent list, newest first.
    EXPECT_EQ(m_form->documents().editors()[1]->lines()->lineCount(), 3);
    EXPECT_EQ(m_form->documents().editors()[2]->lines()->lineCount(), 2);
    EXPECT_FALSE(m_form->documents().editors()[1]->lines()->modified());
    EXPECT_EQ(m_form->documents().currentEditor(), m_form->documents().editors()[2]);
    EXPECT_EQ(part<PageTabs>(*m_form, "pages")->currentIndex(), 2);
    EXPECT_EQ(part<QAction>(*m_form, "recentAction1")->text().toStdString(), name("two.a80"));
    EXPECT_EQ(part<QAction>(*m_form, "recentAction2")->text().toStdString(), name("one.asm"));
    EXPECT_FALSE(part<QAction>(*m_form, "recentAction3")->isVisible());
    EXPECT_EQ(fs::current_path(), m_root / "program/projects");

    // One line for each file that could not be opened, naming it and the reason.
    EXPECT_EQ(errors.str(),
              "kavro-editor: cannot open '" + name("missing.asm") +
                  "': No such file or directory\n"
                  "kavro-editor: cannot open '" +
                  (m_root / "files").string() + "': Is a directory\n");
    // The same in one message box, for a start from the desktop.
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].toStdString(),
              "Cannot open '" + name("missing.asm") +
                  "': No such file or directory\n"
                  "Cannot open '" +
                  (m_root / "files").string() + "': Is a directory");
}

TEST_F(CommandLineFiles, AFileNamedTwiceOpensOnce)
{
    std::ostringstream errors;
    int messages = 0;
    m_form->dialogs.showNotice = [&](QWidget*, const QString&) { ++messages; };
    m_form->firstIdleHook = [&] { openCommandLineFiles(*m_form, {name("one.asm"), name("one.asm")}, errors); };
    runUntilIdle();
    EXPECT_EQ(messages, 0) << "no box when every file opened";
    EXPECT_EQ(m_form->documents().editors().size(), 2U);
    EXPECT_EQ(errors.str(), "");
}

} // namespace

} // namespace kavro::app
