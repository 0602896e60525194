// BuildRunner on its own, without a main window: what it asks of the document and of the current editor.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <vector>

#include "document/line_store.h"
#include "document/text_cursor.h"
#include "toolchain/build_runner.h"
#include "toolchain/core/build_fixture.h"
#include "view/editor_view.h"

namespace kavro::toolchain {

namespace fs = std::filesystem;

namespace {

class BuildRunnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        writeScript(m_root.path() / "program" / "kavro" / "kavroplus",
                    "echo \"building $1\"\necho \"doc.asm(3): error: bad\"\n");
        for (int i = 1; i <= 5; ++i)
            m_editor.lines()->appendLine(" nop ; " + std::to_string(i));
    }

    // A document that is saved under a name of its own on the first save, as an untitled one is.
    BuildDocument document()
    {
        return {[this] {
                    m_steps.push_back("save");
                    m_name = (m_root.path() / "doc.asm").string();
                    writeFile(m_name, "");
                    return true;
                },
                [this] {
                    m_steps.push_back("name");
                    return m_name;
                }};
    }

    bool waitForPane(const QString& text)
    {
        return QTest::qWaitFor([&] { return m_runner.pane()->toPlainText().contains(text); }, 5000);
    }

    TempFolder m_root;
    QWidget m_window; // the pane's parent
    view::EditorView m_editor;
    view::EditorView* m_current = nullptr;
    std::vector<std::string> m_log;
    // The window's part: the line is shown in the page of the file it names, when that page is current.
    BuildRunner m_runner{m_root.folder() + "program/",
                         [this](const std::string& fileName, std::int32_t line) {
                             m_shown.emplace_back(fileName, line);
                             if (m_current != nullptr)
                                 m_current->showReportedLine(line);
                         },
                         [this](const std::string& message) { m_log.push_back(message); }, &m_window};
    std::vector<std::pair<std::string, std::int32_t>> m_shown;
    std::string m_name = "untitled.asm";
    std::vector<std::string> m_steps;
};

TEST_F(BuildRunnerTest, BuildsFromTheNameTheSaveGaveAndShowsTheLineInTheEditorCurrentWhenItArrives)
{
    // Before the shell is started a build does nothing, not even the save.
    m_runner.build(document());
    EXPECT_TRUE(m_steps.empty());

    m_runner.start();
    m_runner.build(document());
    EXPECT_EQ(m_steps, (std::vector<std::string>{"save", "name"}));
    ASSERT_TRUE(waitForPane(QStringLiteral("building doc.asm"))) << m_runner.pane()->toPlainText().toStdString();
    ASSERT_TRUE(waitForPane(QStringLiteral("doc.asm(3): error: bad")));
    EXPECT_EQ(readFile(m_root.path() / "comp.bat"),
              "cd '" + m_root.folder() + "'\n'" + m_root.folder() + "program/kavro/kavroplus' 'doc.asm'\n");
    // No editor was current when the report came: nothing to show it in, and nothing goes wrong.
    EXPECT_TRUE(m_log.empty());

    m_current = &m_editor;
    m_runner.build(document());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_editor.textCursor()->selectionStart().y == 2; }, 5000));
    EXPECT_EQ(m_editor.textCursor()->selectionStart(), (document::TextPos{0, 2}));
    EXPECT_EQ(m_editor.textCursor()->selectionEnd(), (document::TextPos{8, 2}));
}

TEST_F(BuildRunnerTest, ALineNumberThatIsNoNumberIsLogged)
{
    m_runner.start();
    m_runner.appendOutput("1\n2\n3\ndoc.asm(12x): error: bad\n");
    EXPECT_EQ(m_log, std::vector<std::string>{"'12x' is not a valid integer value"});
}

} // namespace

} // namespace kavro::toolchain
