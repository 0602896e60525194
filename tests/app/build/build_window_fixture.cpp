// The fixture of the window-level build tests: a headless main window in a temporary program folder.
#include "app/build/build_window_fixture.h"

#include <QMessageBox>
#include <QTest>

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
    OldCwd = fs::current_path();
    Program = Root.Path() / "program";
    Files = Root.Path() / "files";
    WriteScript(Program / "kavro" / "kavroplus", kStandInAssembler);
    fs::create_directories(Root.Path() / "config");
    fs::create_directories(Files);
}

void BuildWindow::TearDown()
{
    Form.reset();
    fs::current_path(OldCwd);
}

void BuildWindow::CreateForm()
{
    Form = std::make_unique<TFormMain>(Program.string() + "/", (Root.Path() / "config").string() + "/");
    // No dialog may block a test.
    Form->Dialogs.SaveFile = [](QWidget*, const std::string&, const QString&, const QString&) { return std::string(); };
    Form->Dialogs.AskYesNoCancel = [](QWidget*, const QString&) { return QMessageBox::No; };
}

void BuildWindow::OpenDocument(const fs::path& path)
{
    std::string text;
    for (int i = 1; i <= 20; ++i)
        text += " ld a," + std::to_string(i) + "\r\n";
    WriteFile(path, text);
    ASSERT_TRUE(Form->OpenFile(path.string()));
}

bool BuildWindow::WaitForPane(const QString& text)
{
    return QTest::qWaitFor([&] { return Pane().contains(text); }, 5000);
}

std::string RecordingEmulator(const fs::path& record)
{
    return "{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" + record.string() + ".tmp'\nmv '" + record.string() +
        ".tmp' '" + record.string() + "'\n";
}
