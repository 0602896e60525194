// End-to-end tests of F9 and the Run menu: the headless main window in a temporary program folder with
// a stand-in assembler and stand-in emulators, over the real /bin/sh.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <chrono>

#include "app/emulator_settings_dialog.h"
#include "app/main_window.h"
#include "app/main_window_parts.h"
#include "document/line_store.h"
#include "document/text_cursor.h"
#include "toolchain/build_runner.h"
#include "toolchain/build_window_fixture.h"
#include "toolchain/core/build_output.h"
#include "view/editor_view.h"

namespace kavro::toolchain {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The edit at the top of the file lets the test see that F9 saved before building. It also shifts
// every line down by one, so the twelfth line is now " ld a,11".
TEST_F(BuildWindow, F9SavesBuildsShowsTheOutputUnderTheBannerAndSelectsTheErrorLine)
{
    createForm();
    openDocument(m_files / "test.asm");
    memo()->textCursor()->setCaretPos({0, 0});
    memo()->textCursor()->replaceSelection("; edited\r\n");
    // The build saves the document and writes comp.bat in the document's folder. The shell then
    // runs it, and the pane shows the banner in place of the shell's echo of the first three lines
    // of output.
    part<QAction>(*m_form, "buildAction")->trigger();

    ASSERT_TRUE(waitForPane(QStringLiteral("test.asm(12): error: bad"))) << pane().toStdString();
    // The first 10 bytes are the inserted "; edited\r\n", so the file on disk holds the edit made
    // before the build.
    EXPECT_EQ(readFile(m_files / "test.asm").substr(0, 10), "; edited\r\n");
    // The shell enters the document's folder, which ends in '/', and runs the assembler by its
    // full path with the document's bare name. Each path is single-quoted.
    EXPECT_EQ(readFile(m_files / "comp.bat"),
              "cd '" + m_files.string() + "/'\n'" + m_program.string() + "/kavro/kavroplus' 'test.asm'\n");
    const QStringList lines = pane().split(QLatin1Char('\n'));
    const QStringList expected = {QString::fromLatin1(kBannerLines[0].data(), kBannerLines[0].size()),
                                  QString::fromLatin1(kBannerLines[1].data(), kBannerLines[1].size()),
                                  QString::fromLatin1(kBannerLines[2].data(), kBannerLines[2].size()),
                                  "stand-in assembler",
                                  "assembling test.asm",
                                  "source found: test.asm"};
    // Six lines are checked because the script prints three lines before the error: two fixed
    // lines and "source found" from its file test.
    EXPECT_EQ(lines.mid(0, 6), expected);
    EXPECT_TRUE(lines.contains(QStringLiteral("test.asm(12): error: bad")));
    // The locale's text (UTF-8 here) arrives as the program's own Cyrillic.
    EXPECT_TRUE(lines.contains(QStringLiteral("сборка: готово"))) << pane().toStdString();

    // "error:" is red, the text around it is not.
    QTextCursor cursor(part<QPlainTextEdit>(*m_form, "messagePane")->document());
    // This is the position of "error:" in the pane's plain text. It matches the document position
    // because the pane holds only this text.
    const int error = static_cast<int>(pane().indexOf(QStringLiteral("error:")));
    // QTextCursor::charFormat gives the format of the character before the cursor, so the cursor
    // goes one past the position to read that character's colour.
    const auto colorAt = [&](int position) {
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    };
    // In "error: bad", offsets 0 to 5 are "error:" and must be red. Offset -2 is the ':' after
    // "(12)" and offset 7 is the 'b' of "bad", and neither may be red.
    EXPECT_EQ(colorAt(error), QColor(Qt::red));
    EXPECT_EQ(colorAt(error + 5), QColor(Qt::red));
    EXPECT_NE(colorAt(error - 2), QColor(Qt::red));
    EXPECT_NE(colorAt(error + 7), QColor(Qt::red));

    // Line 12 counted from 1 is selected.
    EXPECT_EQ(memo()->textCursor()->selectionStart(), (document::TextPos{0, 11}));
    // The selection ends at column 8, the length of " ld a,11", which is the whole twelfth line
    // counted from 1.
    EXPECT_EQ(memo()->textCursor()->selectionEnd(), (document::TextPos{8, 11}));

    // The pane's Copy gives its selection as plain text.
    part<QPlainTextEdit>(*m_form, "messagePane")->selectAll();
    part<QAction>(*m_form, "copyMessagesAction")->trigger();
    // The Copy action puts the pane's selection on the clipboard. After selectAll that is the
    // entire pane text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), pane());
}

TEST_F(BuildWindow, ALineOutsideTheDocumentSelectsTheCaretLine)
{
    // Zero, 22 (past the twenty lines), a large number and both ends of the 32-bit range each fall
    // outside the document.
    for (const char* number : {"0", "22", "99999", "-2147483648", "2147483647"}) {
        SCOPED_TRACE(number);
        // Each number needs a window of its own, because only the first reported line of a build's
        // output leads to a jump. Replacing m_form also destroys the previous window.
        createForm(); // with a fresh pane
        openDocument(m_files / "test.asm");
        memo()->textCursor()->setCaretPos({1, 4});
        // The first three lines go under the banner, so the error line is the fourth line of
        // output. It names the document by its full path.
        m_form->buildRunner().appendOutput("1\n2\n3\n" + (m_files / "test.asm").string() + "(" + number +
                                           "): error: far away\n");
        EXPECT_EQ(memo()->textCursor()->selectionStart(), (document::TextPos{0, 4}));
        EXPECT_EQ(memo()->textCursor()->selectionEnd(), (document::TextPos{7, 4}));
    }
}

TEST_F(BuildWindow, TwoBuildsInARowClearThePaneAndKeepTheShellsFolder)
{
    createForm();
    fs::create_directories(m_files / "first");
    fs::create_directories(m_files / "second");
    openDocument(m_files / "first" / "one.asm");
    part<QAction>(*m_form, "buildAction")->trigger();
    // The script always prints the error of "test.asm(12)", whatever document it builds, so that
    // line marks the end of a build.
    ASSERT_TRUE(waitForPane(QStringLiteral("test.asm(12)")));
    openDocument(m_files / "second" / "two.asm");
    part<QAction>(*m_form, "buildAction")->trigger();
    ASSERT_TRUE(waitForPane(QStringLiteral("test.asm(12)")));
    // The second build cleared the pane, so nothing of the first build's "assembling one.asm"
    // remains.
    EXPECT_FALSE(pane().contains(QStringLiteral("one.asm"))) << pane().toStdString();
    // The second build's "cd" left the folder that the first one entered.
    EXPECT_TRUE(pane().contains(QString::fromStdString("previous folder: " + (m_files / "first").string())))
        << pane().toStdString();
}

// The file name and its folder hold a quote, a semicolon, $( ) and backticks. The build must pass
// them to the assembler as literal text.
TEST_F(BuildWindow, AHostileFileNameBuildsThatFileAndRunsNothingElse)
{
    createForm();
    const std::string name = "it's; $(touch pwned1) `touch pwned2`.asm";
    const fs::path folder = m_files / "a b;c 'd' $(touch pwned3)";
    fs::create_directories(folder);
    openDocument(folder / name);
    part<QAction>(*m_form, "buildAction")->trigger();
    ASSERT_TRUE(waitForPane(QStringLiteral("test.asm(12)"))) << pane().toStdString();
    // The script prints "source found" only when its test -f finds the file, so the assembler got
    // exactly this name.
    EXPECT_TRUE(pane().contains(QString::fromStdString("source found: " + name))) << pane().toStdString();
    // If any command substitution in the name or the folder had run, a file starting with "pwned"
    // would exist somewhere under the root.
    for (const auto& entry : fs::recursive_directory_iterator(m_root.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("pwned", 0), std::string::npos) << entry.path();
}

// A document named slow.asm makes the script sleep for 30 seconds. Destroying the window must end
// the build instead of waiting for it.
TEST_F(BuildWindow, ExitTakesWellUnderASecondWhileTheAssemblerHangs)
{
    createForm();
    openDocument(m_files / "slow.asm");
    part<QAction>(*m_form, "buildAction")->trigger();
    // Waiting for "sleeping" makes sure the script is already inside its sleep when the window
    // goes.
    ASSERT_TRUE(waitForPane(QStringLiteral("sleeping")));
    const auto start = std::chrono::steady_clock::now();
    m_form.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(BuildWindow, AnUntitledDocumentIsNamedBeforeItBuilds)
{
    createForm();
    // The save dialog is replaced only after the new document exists. The build's save then gets
    // this path instead of the empty answer that createForm sets.
    part<QAction>(*m_form, "newAction")->trigger();
    // F9 asks for the name first; the document builds in the folder chosen, and the assembler gets the
    // bare name.
    m_form->dialogs.saveFile = [this](QWidget*, const std::string&, const QString&, const QString&) {
        return (m_files / "named.asm").string();
    };
    part<QAction>(*m_form, "buildAction")->trigger();
    EXPECT_EQ(memo()->lines()->fileName(), (m_files / "named.asm").string());
    ASSERT_TRUE(waitForPane(QStringLiteral("source found: named.asm"))) << pane().toStdString();
    // comp.bat appears in the chosen folder, which shows that the build ran where the new name put
    // the document.
    EXPECT_TRUE(fs::exists(m_files / "comp.bat"));
}

// ---- The Run menu ----------------------------------------------------------------------------

TEST_F(BuildWindow, InSpeccyMovesTheSnapshotBesideTheDocumentAndStartsThereWithItsBareName)
{
    // The script writes record.tmp and then renames it, so waiting for record never reads a
    // half-written file.
    const fs::path record = m_root.path() / "record";
    writeScript(m_program / "spec" / "Speccy", recordingEmulator(record));
    createForm();
    openDocument(m_files / "test.asm");
    // The snapshot starts in the program folder. The Run action must move it beside the document
    // in m_files.
    writeFile(m_program / "test.sna", "snapshot");
    part<QAction>(*m_form, "runSpeccyAction")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(record); }, 5000));
    // The record's first line is the emulator's working folder, and the second is its single
    // argument, the bare snapshot name.
    EXPECT_EQ(readFile(record), m_files.string() + "\ntest.sna\n");
    EXPECT_EQ(readFile(m_files / "test.sna"), "snapshot");
    EXPECT_FALSE(fs::exists(m_program / "test.sna"));
}

TEST_F(BuildWindow, TheEmulatorsMessagesAndAFailedStartShowInThePane)
{
    // This emulator reports on standard error and fails. Its message must still reach the pane
    // under the "Run:" note.
    writeScript(m_program / "spec" / "Speccy", "echo \"Speccy: cannot open $1\" >&2\nexit 1\n");
    createForm();
    openDocument(m_files / "test.asm");
    writeFile(m_files / "test.sna", "snapshot");
    part<QAction>(*m_form, "runSpeccyAction")->trigger();
    EXPECT_TRUE(waitForPane(QStringLiteral("Run: test.sna\nSpeccy: cannot open test.sna\n"))) << pane().toStdString();

    // With the program gone the start itself fails, and the pane shows the system's reason after
    // "cannot start".
    fs::remove(m_program / "spec" / "Speccy");
    part<QAction>(*m_form, "runSpeccyAction")->trigger();
    EXPECT_TRUE(waitForPane(QString::fromStdString("Run: cannot start " + (m_program / "spec" / "Speccy").string() +
                                                   ": No such file or directory")))
        << pane().toStdString();
}

// No test.sna exists anywhere, so the Run action must explain this in the pane and start nothing.
TEST_F(BuildWindow, RunWithNothingBuiltStartsNoEmulator)
{
    const fs::path record = m_root.path() / "record";
    writeScript(m_program / "spec" / "Speccy", recordingEmulator(record));
    createForm();
    openDocument(m_files / "test.asm");
    part<QAction>(*m_form, "runSpeccyAction")->trigger();
    EXPECT_TRUE(waitForPane(
        QStringLiteral("Run: nothing to run: there is no test.sna beside test.asm; build it with F9 first")))
        << pane().toStdString();
    // The pause gives a wrongly started emulator time to write its record before the test checks
    // that there is none.
    QTest::qWait(300);
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(BuildWindow, InOtherUsesTheConfiguredEmulatorExtensionAndCaption)
{
    const fs::path record = m_root.path() / "record";
    writeScript(m_root.path() / "other emulator", recordingEmulator(record));
    // setup.ini uses CRLF line ends. The emulator's path contains a space, and the extension is
    // .z80 instead of the .sna used for Speccy.
    writeFile(m_program / "setup.ini",
              "[OtherEmul]\r\nName=My emulator\r\nPath=" + (m_root.path() / "other emulator").string() +
                  "\r\nFileEx=.z80\r\n");
    createForm();
    EXPECT_EQ(part<QAction>(*m_form, "runOtherAction")->text(), QStringLiteral("My emulator"));
    // The document is in the program folder itself, where the snapshot already sits beside it.
    openDocument(m_program / "test.asm");
    writeFile(m_program / "test.z80", "snapshot");
    part<QAction>(*m_form, "runOtherAction")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(record); }, 5000));
    // In the program folder nothing is moved.
    EXPECT_EQ(readFile(record), m_program.string() + "\ntest.z80\n");
    EXPECT_EQ(readFile(m_program / "test.z80"), "snapshot");
}

TEST_F(BuildWindow, EmulatorSettingsApplyAtOnceAndAreKeptForTheNextStart)
{
    createForm();
    QAction* runOther = part<QAction>(*m_form, "runOtherAction");
    // The Other entry stays hidden while no emulator program is configured.
    EXPECT_FALSE(runOther->isVisible()) << "no emulator is configured";
    app::EmulatorSettingsDialog* dialog = part<app::EmulatorSettingsDialog>(*m_form, "emulatorSettings");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("External emulator settings"));
    // The dialog exists hidden from the start with an empty program, the extension ".sna" and an
    // empty name.
    EXPECT_EQ(part<QLineEdit>(*dialog, "programEdit")->text(), QString());
    EXPECT_EQ(part<QLineEdit>(*dialog, "extensionEdit")->text(), QStringLiteral(".sna"));
    EXPECT_EQ(part<QLineEdit>(*dialog, "nameEdit")->text(), QString());

    part<QAction>(*m_form, "emulatorSettingsAction")->trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    // Every caption shows whole.
    for (const char* name : {"programLabel", "extensionLabel", "nameLabel"}) {
        const QLabel* label = part<QLabel>(*dialog, name);
        EXPECT_GE(label->width(), label->sizeHint().width()) << name;
    }
    for (const char* name : {"browseButton", "saveButton", "cancelButton"}) {
        const QPushButton* button = part<QPushButton>(*dialog, name);
        EXPECT_GE(button->width(), button->sizeHint().width()) << name;
    }

    // Cancel keeps nothing of what was typed.
    part<QLineEdit>(*dialog, "nameEdit")->setText(QStringLiteral("Typed"));
    part<QPushButton>(*dialog, "cancelButton")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(part<QLineEdit>(*dialog, "nameEdit")->text(), QString());
    EXPECT_FALSE(fs::exists(m_program / "setup.ini"));
    EXPECT_FALSE(runOther->isVisible());

    part<QAction>(*m_form, "emulatorSettingsAction")->trigger();
    // The first browse answers empty, as a cancelled file dialog does, and must leave the program
    // field unchanged. The second answers with the path.
    QStringList answers = {QString(), QStringLiteral("/usr/games/emulator")};
    dialog->openFileHook = [&](QWidget*) { return answers.takeFirst(); };
    part<QPushButton>(*dialog, "browseButton")->click(); // cancelled
    EXPECT_EQ(part<QLineEdit>(*dialog, "programEdit")->text(), QString());
    part<QPushButton>(*dialog, "browseButton")->click();
    EXPECT_EQ(part<QLineEdit>(*dialog, "programEdit")->text(), QStringLiteral("/usr/games/emulator"));
    part<QLineEdit>(*dialog, "extensionEdit")->setText(QStringLiteral(".z80"));
    part<QLineEdit>(*dialog, "nameEdit")->setText(QStringLiteral("Emulator"));
    part<QPushButton>(*dialog, "saveButton")->click();

    EXPECT_FALSE(dialog->isVisible());
    // Save writes the section with CRLF line ends in the order Name, Path, FileEx. It also updates
    // the window's settings and the Run menu at once.
    EXPECT_EQ(readFile(m_program / "setup.ini"),
              "[OtherEmul]\r\nName=Emulator\r\nPath=/usr/games/emulator\r\nFileEx=.z80\r\n");
    // The Run menu follows at once.
    EXPECT_EQ(runOther->text(), QStringLiteral("Emulator"));
    EXPECT_TRUE(runOther->isVisible());
    EXPECT_EQ(m_form->settings().otherEmulator().program, "/usr/games/emulator");
    EXPECT_EQ(m_form->settings().otherEmulator().extension, ".z80");

    // Saved without a name, the entry is named after the program.
    part<QLineEdit>(*dialog, "nameEdit")->setText(QString());
    part<QPushButton>(*dialog, "saveButton")->click();
    // With no name given, the caption is the program's file name, "emulator" from
    // "/usr/games/emulator".
    EXPECT_EQ(runOther->text(), QStringLiteral("emulator"));

    m_form.reset();
    // A fresh window reads setup.ini again. Both the caption and the dialog's program field come
    // back from the file.
    createForm();
    EXPECT_EQ(part<QAction>(*m_form, "runOtherAction")->text(), QStringLiteral("emulator"));
    EXPECT_TRUE(part<QAction>(*m_form, "runOtherAction")->isVisible());
    EXPECT_EQ(part<QLineEdit>(*m_form, "programEdit")->text(), QStringLiteral("/usr/games/emulator"));
}

} // namespace

} // namespace kavro::toolchain
