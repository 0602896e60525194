// Tests of the command line: what it asks for, and files opened from it into a running main window.
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/page_control.h"
#include "main_window_parts.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "editor/model/line_store.h"
#include "editor/view/didari_revo.h"

namespace fs = std::filesystem;

namespace {

TEST(CommandLineParse, OptionsAndFiles)
{
    const std::string cwd = fs::current_path().lexically_normal().string();
    const struct {
        std::vector<std::string> Args;
        TCommandLineAction Action;
        std::vector<std::string> Files;
    } cases[] = {
        {{}, TCommandLineAction::OpenEditor, {}},
        {{"/a/b.asm", "c.asm"}, TCommandLineAction::OpenEditor, {"/a/b.asm", cwd + "/c.asm"}},
        {{"./x/../y.a80"}, TCommandLineAction::OpenEditor, {cwd + "/y.a80"}},
        {{"a.asm", "--help"}, TCommandLineAction::ShowHelp, {}},
        {{"-h"}, TCommandLineAction::ShowHelp, {}},
        {{"--version", "--help"}, TCommandLineAction::ShowVersion, {}},
        // After "--" everything is a file, even a name that looks like an option.
        {{"--", "--version", "-"}, TCommandLineAction::OpenEditor, {cwd + "/--version", cwd + "/-"}},
        {{"--verbose"}, TCommandLineAction::Refuse, {}},
        {{"a.asm", "-x"}, TCommandLineAction::Refuse, {}},
        {{""}, TCommandLineAction::Refuse, {}},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ParseCommandLine(c.Args);
        EXPECT_EQ(line.Action, c.Action) << testing::PrintToString(c.Args);
        EXPECT_EQ(line.Files, c.Files) << testing::PrintToString(c.Args);
        EXPECT_EQ(line.Action == TCommandLineAction::Refuse, !line.Error.empty());
    }
    // Only --help and --version are answered before the toolkit starts, and only before "--".
    EXPECT_TRUE(AsksForTextOnly({"a.asm", "--version"}));
    EXPECT_FALSE(AsksForTextOnly({"a.asm", "--", "--version"}));
    EXPECT_FALSE(AsksForTextOnly({"-x"}));
    EXPECT_NE(VersionText().find("kavro-editor "), std::string::npos);
    EXPECT_NE(UsageText().find("--version"), std::string::npos);
}

class CommandLineFiles : public testing::Test {
protected:
    void SetUp() override
    {
        OldCwd = fs::current_path();
        std::string templ = (fs::temp_directory_path() / "kavro-cmdline-XXXXXX").string();
        Root = ::mkdtemp(templ.data());
        for (const char* folder : {"program", "config", "files"})
            fs::create_directories(Root / folder);
        std::ofstream(Root / "files/one.asm", std::ios::binary) << "start ld a,1\r\n        ret";
        std::ofstream(Root / "files/two.a80", std::ios::binary) << "; two\r\n";
        Form = std::make_unique<TFormMain>((Root / "program").string() + "/", (Root / "config").string() + "/");
    }
    void TearDown() override
    {
        Form.reset();
        fs::current_path(OldCwd);
        fs::remove_all(Root);
    }
    // Lets the event loop go idle once, which opens the first page and then the command line's files.
    void RunUntilIdle()
    {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    std::string Name(const char* file) const { return (Root / "files" / file).string(); }

    fs::path OldCwd;
    fs::path Root;
    std::unique_ptr<TFormMain> Form;
};

TEST_F(CommandLineFiles, EachReadableFileOpensInItsOwnPageBehindTheFirstAndAMissingOneIsReported)
{
    std::ostringstream errors;
    const std::vector<std::string> files = {Name("one.asm"), Name("missing.asm"), Name("two.a80"),
                                            (Root / "files").string()};
    Form->OnFirstIdle = [&] { OpenCommandLineFiles(*Form, files, errors); };
    RunUntilIdle();

    ASSERT_EQ(Form->Memos().size(), 3U);
    EXPECT_EQ(Form->Memos()[1]->Lines()->FileName(), Name("one.asm"));
    EXPECT_EQ(Form->Memos()[2]->Lines()->FileName(), Name("two.a80"));
    // As File > Open leaves them: an empty last line added where the file had text, nothing modified,
    // the last one current, and both in the recent list, newest first.
    EXPECT_EQ(Form->Memos()[1]->Lines()->Count(), 3);
    EXPECT_EQ(Form->Memos()[2]->Lines()->Count(), 2);
    EXPECT_FALSE(Form->Memos()[1]->Lines()->Modified());
    EXPECT_EQ(Form->ActiveMemo(), Form->Memos()[2]);
    EXPECT_EQ(Part<TPageControl>(*Form, "Pages")->currentIndex(), 2);
    EXPECT_EQ(Part<QAction>(*Form, "ActRecent1")->text().toStdString(), Name("two.a80"));
    EXPECT_EQ(Part<QAction>(*Form, "ActRecent2")->text().toStdString(), Name("one.asm"));
    EXPECT_FALSE(Part<QAction>(*Form, "ActRecent3")->isVisible());
    EXPECT_EQ(fs::current_path(), Root / "program/projects");

    // One line for each file that could not be opened, naming it and the reason.
    EXPECT_EQ(errors.str(),
              "kavro-editor: cannot open '" + Name("missing.asm") +
                  "': No such file or directory\n"
                  "kavro-editor: cannot open '" +
                  (Root / "files").string() + "': Is a directory\n");
}

TEST_F(CommandLineFiles, AFileNamedTwiceOpensOnce)
{
    std::ostringstream errors;
    Form->OnFirstIdle = [&] { OpenCommandLineFiles(*Form, {Name("one.asm"), Name("one.asm")}, errors); };
    RunUntilIdle();
    EXPECT_EQ(Form->Memos().size(), 2U);
    EXPECT_EQ(errors.str(), "");
}

} // namespace
