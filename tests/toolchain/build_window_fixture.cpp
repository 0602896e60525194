// The fixture of the window-level build tests: a headless main window in a temporary program folder.
#include "toolchain/build_window_fixture.h"

#include <QMessageBox>
#include <QTest>

namespace kavro::toolchain {

namespace fs = std::filesystem;

namespace {

// Prints a few lines and the error of line 12; a document named slow.asm makes it hang.
const char* const kStandInAssembler = R"(echo "stand-in assembler"
echo "assembling $1"
[ -f "$1" ] && echo "source found: $1"
echo "previous folder: $OLDPWD"
echo "сборка: готово"
if [ "$1" = slow.asm ]; then echo sleeping; sleep 30; fi
echo "test.asm(12): error: bad"
)";

} // namespace

void BuildWindow::SetUp()
{
    m_oldCwd = fs::current_path();
    m_program = m_root.path() / "program";
    m_files = m_root.path() / "files";
    writeScript(m_program / "kavro" / "kavroplus", kStandInAssembler);
    fs::create_directories(m_root.path() / "config");
    fs::create_directories(m_files);
}

void BuildWindow::TearDown()
{
    m_form.reset();
    fs::current_path(m_oldCwd);
}

void BuildWindow::createForm()
{
    m_form = std::make_unique<app::MainWindow>(m_program.string() + "/", (m_root.path() / "config").string() + "/");
    // No dialog may block a test.
    m_form->dialogs.saveFile = [](QWidget*, const std::string&, const QString&, const QString&) {
        return std::string();
    };
    m_form->dialogs.askYesNoCancel = [](QWidget*, const QString&) { return QMessageBox::No; };
}

void BuildWindow::useRealAssembler()
{
    const fs::path assembler = m_program / "kavro" / "kavroplus";
    fs::remove(assembler);
    fs::create_symlink(KAVROPLUS_PATH, assembler);
}

void BuildWindow::openDocument(const fs::path& path)
{
    std::string text;
    for (int i = 1; i <= 20; ++i)
        text += " ld a," + std::to_string(i) + "\r\n";
    writeFile(path, text);
    ASSERT_TRUE(m_form->documents().openFile(path.string()));
}

bool BuildWindow::waitForPane(const QString& text)
{
    return QTest::qWaitFor([&] { return pane().contains(text); }, 5000);
}

std::string recordingEmulator(const fs::path& record)
{
    return "{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" + record.string() + ".tmp'\nmv '" + record.string() +
        ".tmp' '" + record.string() + "'\n";
}

} // namespace kavro::toolchain
