// End-to-end tests of F9 and the Run menu: the headless main window in a temporary program folder with
// a stand-in assembler and stand-in emulators, over the real /bin/sh.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <chrono>

#include "app/build/build_output.h"
#include "app/build/build_window_fixture.h"
#include "app/emulator_settings.h"
#include "app/main_window.h"
#include "app/main_window_parts.h"
#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/view/didari_revo.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

TEST_F(BuildWindow, F9SavesBuildsShowsTheOutputUnderTheBannerAndSelectsTheErrorLine)
{
    CreateForm();
    OpenDocument(Files / "test.asm");
    Memo()->Range()->SetCaretPos({0, 0});
    Memo()->Range()->ReplaceSelection("; edited\r\n");
    Part<QAction>(*Form, "Compile1")->trigger();

    ASSERT_TRUE(WaitForPane(QStringLiteral("test.asm(12): error: bad"))) << Pane().toStdString();
    EXPECT_EQ(ReadFile(Files / "test.asm").substr(0, 10), "; edited\r\n");
    // comp.bat changes into the document's folder, written with a trailing slash, then runs the
    // program folder's kavro/kavroplus on the bare file name, with each path in single quotes.
    EXPECT_EQ(ReadFile(Files / "comp.bat"),
              "cd '" + Files.string() + "/'\n'" + Program.string() + "/kavro/kavroplus' 'test.asm'\n");
    const QStringList lines = Pane().split(QLatin1Char('\n'));
    const QStringList expected = {QString::fromLatin1(kBannerLines[0].data(), kBannerLines[0].size()),
                                  QString::fromLatin1(kBannerLines[1].data(), kBannerLines[1].size()),
                                  QString::fromLatin1(kBannerLines[2].data(), kBannerLines[2].size()),
                                  "stand-in assembler",
                                  "assembling test.asm",
                                  "source found: test.asm"};
    EXPECT_EQ(lines.mid(0, 6), expected);
    EXPECT_TRUE(lines.contains(QStringLiteral("test.asm(12): error: bad")));
    // The locale's text (UTF-8 here) arrives as the program's own Cyrillic.
    EXPECT_TRUE(lines.contains(QStringLiteral("сборка: готово"))) << Pane().toStdString();

    // "error:" is red, the text around it is not.
    QTextCursor cursor(Part<QPlainTextEdit>(*Form, "mmo1")->document());
    const int error = static_cast<int>(Pane().indexOf(QStringLiteral("error:")));
    const auto colorAt = [&](int position) {
        // QTextCursor::charFormat gives the format of the character before the cursor, so the
        // cursor goes one past the position being asked about.
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    };
    EXPECT_EQ(colorAt(error), QColor(Qt::red));
    EXPECT_EQ(colorAt(error + 5), QColor(Qt::red));
    EXPECT_NE(colorAt(error - 2), QColor(Qt::red));
    EXPECT_NE(colorAt(error + 7), QColor(Qt::red));

    // Line 12 counted from 1 is selected.
    EXPECT_EQ(Memo()->Range()->SelStart(), (TPoint{0, 11}));
    EXPECT_EQ(Memo()->Range()->SelEnd(), (TPoint{8, 11}));

    // The pane's Copy gives its selection as plain text.
    Part<QPlainTextEdit>(*Form, "mmo1")->selectAll();
    // Everything in the pane is selected first, so the clipboard must then hold the pane's full
    // text.
    Part<QAction>(*Form, "COPY3")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Pane());
}

TEST_F(BuildWindow, ALineOutsideTheDocumentSelectsTheCaretLine)
{
    // Zero, a line just past the twenty-line document, a large number and both ends of the int
    // range must all fall back to the caret's line.
    for (const char* number : {"0", "22", "99999", "-2147483648", "2147483647"}) {
        SCOPED_TRACE(number);
        CreateForm(); // with a fresh pane
        OpenDocument(Files / "test.asm");
        // The caret is at column 1 of row 4. The expected selection, columns 0 to 7 of row 4,
        // shows that the whole caret line is taken, not the text from the caret on.
        Memo()->Range()->SetCaretPos({1, 4});
        // The output is handed straight to the window, with no build. Three plain lines come
        // before the error line.
        Form->ShowOutput(std::string("1\n2\n3\nx.asm(") + number + "): error: far away\n");
        EXPECT_EQ(Memo()->Range()->SelStart(), (TPoint{0, 4}));
        EXPECT_EQ(Memo()->Range()->SelEnd(), (TPoint{7, 4}));
    }
}

TEST_F(BuildWindow, TwoBuildsInARowClearThePaneAndKeepTheShellsFolder)
{
    CreateForm();
    fs::create_directories(Files / "first");
    fs::create_directories(Files / "second");
    // Each document lies in its own folder, so each build's cd enters a different place.
    OpenDocument(Files / "first" / "one.asm");
    Part<QAction>(*Form, "Compile1")->trigger();
    // The first build's last line is awaited, so the second build starts only after it ended.
    ASSERT_TRUE(WaitForPane(QStringLiteral("test.asm(12)")));
    OpenDocument(Files / "second" / "two.asm");
    Part<QAction>(*Form, "Compile1")->trigger();
    ASSERT_TRUE(WaitForPane(QStringLiteral("test.asm(12)")));
    EXPECT_FALSE(Pane().contains(QStringLiteral("one.asm"))) << Pane().toStdString();
    // The second build's "cd" left the folder that the first one entered.
    EXPECT_TRUE(Pane().contains(QString::fromStdString("previous folder: " + (Files / "first").string())))
        << Pane().toStdString();
}

TEST_F(BuildWindow, AHostileFileNameBuildsThatFileAndRunsNothingElse)
{
    CreateForm();
    // The name and its folder hold a quote, semicolons, spaces, $() and backticks. Each $() or
    // backtick would create a file starting with "pwned" if the shell ran it.
    const std::string name = "it's; $(touch pwned1) `touch pwned2`.asm";
    const fs::path folder = Files / "a b;c 'd' $(touch pwned3)";
    fs::create_directories(folder);
    OpenDocument(folder / name);
    Part<QAction>(*Form, "Compile1")->trigger();
    ASSERT_TRUE(WaitForPane(QStringLiteral("test.asm(12)"))) << Pane().toStdString();
    EXPECT_TRUE(Pane().contains(QString::fromStdString("source found: " + name))) << Pane().toStdString();
    // rfind with position 0 only matches at the start, so any file under the root whose name
    // begins with "pwned" fails the test.
    for (const auto& entry : fs::recursive_directory_iterator(Root.Path()))
        EXPECT_EQ(entry.path().filename().string().rfind("pwned", 0), std::string::npos) << entry.path();
}

TEST_F(BuildWindow, ExitTakesWellUnderASecondWhileTheAssemblerHangs)
{
    CreateForm();
    OpenDocument(Files / "slow.asm");
    Part<QAction>(*Form, "Compile1")->trigger();
    ASSERT_TRUE(WaitForPane(QStringLiteral("sleeping")));
    const auto start = std::chrono::steady_clock::now();
    // Destroying the window is what ends the hung build; this must not wait for the assembler.
    Form.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(BuildWindow, AnUntitledDocumentBuildsInTheEditorsFolder)
{
    CreateForm();
    // An untitled document is saved into the editor's current folder, so the test points that
    // folder at Files.
    fs::current_path(Files);
    Part<QAction>(*Form, "ActFileNew")->trigger();
    Part<QAction>(*Form, "Compile1")->trigger();
    // The first save names the document with its full path; the assembler gets the bare name.
    const std::string name = fs::path(Memo()->Lines()->FileName()).filename().string();
    ASSERT_TRUE(WaitForPane(QString::fromStdString("source found: " + name))) << Pane().toStdString();
    EXPECT_TRUE(fs::exists(Files / "comp.bat"));
}

// ---- The Run menu ----------------------------------------------------------------------------

TEST_F(BuildWindow, InSpeccyMovesTheSnapshotBesideTheDocumentAndStartsThereWithItsBareName)
{
    const fs::path record = Root.Path() / "record";
    WriteScript(Program / "spec" / "Speccy", RecordingEmulator(record));
    CreateForm();
    OpenDocument(Files / "test.asm");
    // The snapshot is placed in the program folder, where the launch looks for a stray to move
    // beside the document.
    WriteFile(Program / "test.sna", "snapshot");
    Part<QAction>(*Form, "Speccy1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(record); }, 5000));
    // The first recorded line is the emulator's working folder, the document's folder. The second
    // is its single argument, the snapshot's bare name.
    EXPECT_EQ(ReadFile(record), Files.string() + "\ntest.sna\n");
    EXPECT_EQ(ReadFile(Files / "test.sna"), "snapshot");
    EXPECT_FALSE(fs::exists(Program / "test.sna"));
}

TEST_F(BuildWindow, InOtherUsesTheConfiguredEmulatorExtensionAndCaption)
{
    const fs::path record = Root.Path() / "record";
    WriteScript(Root.Path() / "other emulator", RecordingEmulator(record));
    // setup.ini uses CRLF lines. The OtherEmul section supplies the menu caption, the emulator
    // path and the snapshot extension.
    WriteFile(Program / "setup.ini",
              "[OtherEmul]\r\nName=My emulator\r\nPath=" + (Root.Path() / "other emulator").string() +
                  "\r\nFileEx=.z80\r\n");
    CreateForm();
    EXPECT_EQ(Part<QAction>(*Form, "other1")->text(), QStringLiteral("My emulator"));
    // The document lies in the program folder itself, so the snapshot is already beside it.
    OpenDocument(Program / "test.asm");
    WriteFile(Program / "test.z80", "snapshot");
    Part<QAction>(*Form, "other1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(record); }, 5000));
    // In the program folder nothing is moved.
    EXPECT_EQ(ReadFile(record), Program.string() + "\ntest.z80\n");
    EXPECT_EQ(ReadFile(Program / "test.z80"), "snapshot");
}

TEST_F(BuildWindow, EmulatorSettingsAreSavedForTheNextStartOnly)
{
    CreateForm();
    TForm3* dialog = Part<TForm3>(*Form, "Form3");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("External emulator settings"));
    // The dialog starts hidden, at its fixed size, with only the extension filled in with ".sna".
    EXPECT_EQ(dialog->size(), QSize(405, 74));
    EXPECT_EQ(dialog->edt1->text(), QString());
    EXPECT_EQ(dialog->edt2->text(), QStringLiteral(".sna"));
    EXPECT_EQ(dialog->edt3->text(), QString());

    Part<QAction>(*Form, "ExternalEmulator1")->trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());

    // The file dialog is replaced by a list of answers taken in order. The empty first answer acts
    // as a cancelled dialog and leaves the path unchanged.
    QStringList answers = {QString(), QStringLiteral("/usr/games/emulator")};
    dialog->OpenFile = [&](QWidget*) { return answers.takeFirst(); };
    dialog->btn1->click(); // cancelled
    EXPECT_EQ(dialog->edt1->text(), QString());
    dialog->btn1->click();
    EXPECT_EQ(dialog->edt1->text(), QStringLiteral("/usr/games/emulator"));
    dialog->edt2->setText(QStringLiteral(".z80"));
    dialog->edt3->setText(QStringLiteral("Emulator"));
    // btn2 writes setup.ini and hides the dialog. The menu caption is not updated in the running
    // window.
    dialog->btn2->click();

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(ReadFile(Program / "setup.ini"),
              "[OtherEmul]\r\nName=Emulator\r\nPath=/usr/games/emulator\r\nFileEx=.z80\r\n");
    EXPECT_EQ(Part<QAction>(*Form, "other1")->text(), QString());
    // What was typed stays in the hidden dialog.
    EXPECT_EQ(dialog->edt3->text(), QStringLiteral("Emulator"));

    // A new window reads setup.ini at start, so the saved name and path appear only now.
    Form.reset();
    CreateForm();
    EXPECT_EQ(Part<QAction>(*Form, "other1")->text(), QStringLiteral("Emulator"));
    EXPECT_EQ(Part<TForm3>(*Form, "Form3")->edt1->text(), QStringLiteral("/usr/games/emulator"));
}

} // namespace
