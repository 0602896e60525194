// End-to-end tests of the main window's documents and commands, headless in a temporary program folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

#include "app/code_navigator.h"
#include "app/document_tabs.h"
#include "app/find_dialog.h"
#include "app/main_window.h"
#include "app/main_window_parts.h"
#include "app/page_tabs.h"
#include "app/symbol_list_dialog.h"
#include "app/translator.h"
#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/syntax/syntax_profile.h"
#include "document/text_cursor.h"
#include "document/undo_stack.h"
#include "view/editor_view.h"

namespace kavro::app {

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary, so line ends come back exactly as written; a file that cannot be
// opened gives an empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes in binary and replaces any file there, so a test sets the exact line ends it wants.
void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Each test gets a fresh main window over a temporary root with program, config and files folders.
// The open, save, question, message and input hooks are replaced by lambdas that record what was
// asked and answer from queues; hooks not set here, such as chooseFont, stay as the window made
// them.
class Documents : public testing::Test {
protected:
    void SetUp() override
    {
        // Opening a file makes the projects folder current, so the old folder is kept here and
        // restored in TearDown before the temporary tree is removed.
        m_oldCwd = fs::current_path();
        // mkdtemp replaces the XXXXXX in the writable buffer with a unique name and creates that
        // folder.
        std::string templ = (fs::temp_directory_path() / "kavro-docs-XXXXXX").string();
        m_root = ::mkdtemp(templ.data());
        fs::create_directories(m_root / "program");
        fs::create_directories(m_root / "config");
        fs::create_directories(m_root / "files");
        fs::current_path(m_root / "files");
        // Both folders are passed with a trailing slash; the tests later find setup.ini in program
        // for the font and in config for the editor switches.
        m_form = std::make_unique<MainWindow>((m_root / "program").string() + "/", (m_root / "config").string() + "/");
        DialogHooks& d = m_form->dialogs;
        // Keeps the suffix, folder and filter the window passed, and answers with the next queued
        // path, or with an empty string, taken as Cancel, once the queue is empty.
        d.openFile = [this](QWidget*, const QString& folder, const QString& filter, const QString& suffix) {
            m_openSuffix = suffix;
            m_openFolder = folder;
            m_openFilter = filter;
            return pop(m_openAnswers);
        };
        // Every save dialog is counted and its proposed path kept, whether it is answered or
        // cancelled by an empty answer.
        d.saveFile = [this](QWidget*, const std::string& proposal, const QString&, const QString&) {
            ++m_saveDialogs;
            m_saveProposals.push_back(proposal);
            return pop(m_saveAnswers);
        };
        // Answers in queue order; with none queued the answer is Cancel, so an unplanned question
        // keeps the page or window open.
        d.askYesNoCancel = [this](QWidget*, const QString& text) {
            m_questions.push_back(text);
            const QMessageBox::StandardButton answer = m_answers.empty() ? QMessageBox::Cancel : m_answers.front();
            if (!m_answers.empty())
                m_answers.pop_front();
            return answer;
        };
        d.showMessage = [this](QWidget*, const QString& text) { m_messages.push_back(text); };
        // With no queued input the hook returns false, which the window takes as a cancelled input
        // box.
        d.inputQuery = [this](QWidget*, const QString& caption, const QString& prompt, QString& value) {
            m_prompts.push_back(caption + QLatin1Char('|') + prompt);
            if (m_inputs.empty())
                return false;
            value = m_inputs.front();
            m_inputs.pop_front();
            return true;
        };
    }
    // The window is destroyed first, while its folders still exist, and the current folder is
    // moved out of the tree before remove_all.
    void TearDown() override
    {
        m_form.reset();
        fs::current_path(m_oldCwd);
        fs::remove_all(m_root);
    }
    // Shared by the open and save hooks: an empty queue yields an empty string, their Cancel.
    static std::string pop(std::deque<std::string>& answers)
    {
        if (answers.empty())
            return {};
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    // The current page's editor, or nullptr once every page is closed.
    view::EditorView* memo() const { return m_form->documents().currentEditor(); }
    std::string text() const { return memo()->lines()->text(); }
    // Sends the close event directly, as closing the window would; the window ignores the event to
    // stay open, so the result says whether it would have closed.
    bool closeWindow()
    {
        QCloseEvent event;
        QApplication::sendEvent(m_form.get(), &event);
        return event.isAccepted();
    }

    fs::path m_oldCwd;
    fs::path m_root;
    std::unique_ptr<MainWindow> m_form;
    std::deque<std::string> m_openAnswers;
    QString m_openSuffix;
    QString m_openFolder;
    QString m_openFilter;
    std::deque<std::string> m_saveAnswers;
    // Replies for askYesNoCancel, taken front first.
    std::deque<QMessageBox::StandardButton> m_answers;
    std::deque<QString> m_inputs;
    std::vector<QString> m_questions;
    std::vector<QString> m_messages;
    // Counts every save dialog, including cancelled ones.
    int m_saveDialogs = 0;
    std::vector<std::string> m_saveProposals;
    std::vector<QString> m_prompts; // caption|prompt of each input box
};

// Every file below the folder, so that a test can say that nothing was written anywhere.
std::vector<fs::path> filesBelow(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    return files;
}

} // namespace

TEST_F(Documents, AnUntitledPageIsFirstSavedThroughSaveAsInTheProjectsFolder)
{
    // newPage and then the New action leave two pages; the page made by the action starts as one
    // line holding a space, which is why the typed x is followed by a space.
    m_form->documents().newPage();
    part<QAction>(*m_form, "newAction")->trigger();
    ASSERT_EQ(m_form->documents().editors().size(), 2u);
    const std::string name = memo()->lines()->fileName();
    // The default name starts with "new".
    EXPECT_EQ(name.rfind("new", 0), 0u);
    memo()->textCursor()->replaceSelection("x");
    EXPECT_EQ(text(), "x \r\n");
    const fs::path projects = m_root / "program" / "projects";

    // Ctrl+S asks where to save, starting in the projects folder; Cancel writes nothing anywhere, and F9
    // then builds nothing.
    const std::vector<fs::path> before = filesBelow(m_root);
    part<QAction>(*m_form, "saveAction")->trigger();
    ASSERT_EQ(m_saveDialogs, 1);
    EXPECT_EQ(m_saveProposals[0], (projects / name).string());
    EXPECT_TRUE(fs::is_directory(projects));
    // The build saves first, so with nothing queued it opens a second save dialog, cancelled as
    // well.
    part<QAction>(*m_form, "buildAction")->trigger();
    EXPECT_EQ(m_saveDialogs, 2);
    // Lets queued events run, so anything the build would start has had its chance to write before
    // the files are compared.
    QApplication::processEvents();
    EXPECT_EQ(filesBelow(m_root), before);
    EXPECT_TRUE(memo()->lines()->modified());

    // The chosen name is the page's file from then on; the next save goes over it without asking.
    m_saveAnswers = {(projects / "prog.asm").string()};
    part<QAction>(*m_form, "saveAction")->trigger();
    // A page made here, never read from a file, is saved with LF line ends.
    EXPECT_EQ(readFile(projects / "prog.asm"), "x \n");
    EXPECT_FALSE(memo()->lines()->modified());
    EXPECT_EQ(part<PageTabs>(*m_form, "pages")->tabText(1), QStringLiteral("prog.asm"));
    memo()->textCursor()->replaceSelection("y");
    part<QAction>(*m_form, "saveAction")->trigger();
    // Still three: two cancelled dialogs and the answered one, so the named page saved in place.
    EXPECT_EQ(m_saveDialogs, 3);
    EXPECT_EQ(readFile(projects / "prog.asm"), "xy \n");
}

TEST_F(Documents, AnUntitledSaveNeverOverwritesAFileSilently)
{
    m_form->documents().newPage();
    const std::string name = memo()->lines()->fileName();
    // A file with the page's default name already sits in the current folder; the save must still
    // ask and leave that file untouched.
    writeFile(m_root / "files" / name, "precious\r\n");
    // newPage starts without lines, unlike the New action, so the appended line is all that is
    // saved.
    memo()->lines()->appendLine("new text");
    m_saveAnswers = {(m_root / "files" / "chosen.asm").string()};
    EXPECT_TRUE(m_form->documents().saveFile());
    EXPECT_EQ(m_saveDialogs, 1);
    EXPECT_EQ(readFile(m_root / "files" / name), "precious\r\n");
    EXPECT_EQ(readFile(m_root / "files" / "chosen.asm"), "new text\n");
}

TEST_F(Documents, ANewPageIsUnmodifiedUntilItIsEdited)
{
    m_form->documents().newPage();
    part<QAction>(*m_form, "newAction")->trigger();
    part<QAction>(*m_form, "newAction")->trigger();
    ASSERT_EQ(m_form->documents().editors().size(), 3u);
    const std::string name = memo()->lines()->fileName();
    EXPECT_FALSE(memo()->lines()->modified());
    EXPECT_FALSE(memo()->undoStack()->canUndo());
    // The tab of the untouched page shows the bare name, with no leading '*'.
    EXPECT_EQ(part<PageTabs>(*m_form, "pages")->tabText(2), QString::fromStdString(name));
    m_form->updateActions();
    // With no modified page, Save all is disabled.
    EXPECT_FALSE(part<QAction>(*m_form, "saveAllAction")->isEnabled());

    // Closed untouched, nothing is asked.
    EXPECT_TRUE(m_form->documents().closePage());
    // Closing an unmodified page asks nothing.
    EXPECT_TRUE(m_questions.empty());

    // An edit marks it as any other.
    memo()->textCursor()->replaceSelection("x");
    EXPECT_TRUE(memo()->lines()->modified());
    // Closing page 2 left page 1 current; a modified page's tab starts with '*'.
    EXPECT_EQ(part<PageTabs>(*m_form, "pages")->tabText(1).front(), QLatin1Char('*'));
    // No answer is queued, so the exit question gets Cancel and the window stays open.
    EXPECT_TRUE(closeWindow() == false);
    EXPECT_EQ(m_questions.size(), 1u);
}

TEST_F(Documents, AFileKeepsItsLineEndsAndTheClipboardGetsCrLf)
{
    // Each pass writes the same file with one kind of line end, opens it, edits, saves and
    // compares the bytes.
    for (const std::string lineEnd : {"\n", "\r\n", "\r"}) {
        const fs::path file = m_root / "files" / "ends.asm";
        const std::string original = "  ld a,b" + lineEnd + "; colour" + lineEnd + "  ret" + lineEnd;
        writeFile(file, original);
        ASSERT_TRUE(m_form->documents().openFile(file.string()));
        // Column 2 of row 0 is after the two leading spaces, so the x lands at offset 2 of the
        // file, as the insert below expects.
        memo()->textCursor()->setCaretPos({2, 0});
        memo()->textCursor()->replaceSelection("x");
        part<QAction>(*m_form, "saveAction")->trigger();
        // The empty last line that a file ending in text gets on opening is saved too.
        std::string expected = original + lineEnd;
        expected.insert(2, "x");
        // The saved file keeps the line end it was read with, for every line, including the added
        // empty last one.
        EXPECT_EQ(readFile(file), expected) << testing::PrintToString(lineEnd);

        memo()->textCursor()->selectAll();
        part<QAction>(*m_form, "copyAction")->trigger();
        // Whatever the file used, the clipboard gets CRLF; the copy ends with the break before the
        // empty last line.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("  xld a,b\r\n; colour\r\n  ret\r\n"));
        // Queued in case closing asks, so a question would discard rather than cancel.
        m_answers = {QMessageBox::No};
        ASSERT_TRUE(m_form->documents().closePage());
    }
    // A new page writes LF.
    part<QAction>(*m_form, "newAction")->trigger();
    memo()->lines()->appendLine("b");
    m_saveAnswers = {(m_root / "files" / "fresh.asm").string()};
    part<QAction>(*m_form, "saveAction")->trigger();
    // The action's page begins with a line holding one space, and a page never read from a file
    // writes LF.
    EXPECT_EQ(readFile(m_root / "files" / "fresh.asm"), " \nb\n");
}

TEST_F(Documents, TheWindowTitleFollowsTheCurrentPage)
{
    const fs::path a = m_root / "files" / "a.asm";
    const fs::path b = m_root / "files" / "b.asm";
    writeFile(a, "a\n");
    writeFile(b, "b\n");
    ASSERT_TRUE(m_form->documents().openFile(a.string()));
    ASSERT_TRUE(m_form->documents().openFile(b.string()));
    // True when the title ends with a dash and the full path of the given file.
    const auto names = [this](const fs::path& file) {
        return m_form->windowTitle().endsWith("-" + QString::fromStdString(file.string()));
    };
    EXPECT_TRUE(names(b)) << m_form->windowTitle().toStdString();
    part<PageTabs>(*m_form, "pages")->setCurrentIndex(0);
    EXPECT_TRUE(names(a)) << m_form->windowTitle().toStdString();

    // Save as renames the current page's file; a page behind it that saves keeps the title as it is.
    m_saveAnswers = {(m_root / "files" / "c.asm").string()};
    EXPECT_TRUE(m_form->documents().saveFileAs());
    EXPECT_TRUE(names(m_root / "files" / "c.asm")) << m_form->windowTitle().toStdString();
    // Saves page 1's store straight to d.asm, not through the window, so the title must not follow
    // it.
    m_form->documents().editorAt(1)->lines()->save((m_root / "files" / "d.asm").string());
    EXPECT_TRUE(names(m_root / "files" / "c.asm")) << m_form->windowTitle().toStdString();

    // Closing the page shows its neighbour's file; closing the last leaves the application's title.
    EXPECT_TRUE(m_form->documents().closePage());
    // Closing page 0 makes its neighbour, now saved as d.asm, current.
    EXPECT_TRUE(names(m_root / "files" / "d.asm")) << m_form->windowTitle().toStdString();
    EXPECT_TRUE(m_form->documents().closePage());
    // With no page left, the title is the application's name alone.
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("KAVRO Editor"));
}

TEST_F(Documents, TabCloseButtonsMiddleClicksAndCtrlWClosePages)
{
    for (int i = 0; i < 4; ++i)
        m_form->documents().newPage();
    // The window is shown and activated so that mouse clicks and key presses reach the tab bar and
    // the editor.
    m_form->show();
    m_form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    WrappingTabBar* bar = part<PageTabs>(*m_form, "pages")->tabBar();
    // File names of the pages in page order, compared after each close.
    const auto names = [this] {
        std::vector<std::string> result;
        for (const view::EditorView* editor : m_form->documents().editors())
            result.push_back(editor->lines()->fileName());
        return result;
    };
    std::vector<std::string> left = names();

    // The button closes its own page, current or not; the caption does not reach under it.
    EXPECT_TRUE(bar->tabRects()[1].contains(bar->closeButtonRect(1)));
    // Page 3 is current, so this click on page 1's button shows that the button closes its own
    // page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->closeButtonRect(1).center());
    left.erase(left.begin() + 1);
    EXPECT_EQ(names(), left);

    // A modified page asks first; Cancel keeps it.
    m_form->documents().editorAt(0)->lines()->appendLine("edit");
    // Page 0 is modified and no answer is queued, so the question is cancelled and the page stays.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->closeButtonRect(0).center());
    EXPECT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(names(), left);

    // A middle click on a tab closes it; a plain click on a tab only selects it.
    QTest::mouseClick(bar, Qt::MiddleButton, {}, bar->tabRects()[2].topLeft() + QPoint(3, 3));
    // The middle click went 3 pixels in from tab 2's corner, away from its close button, and
    // closed tab 2.
    left.erase(left.begin() + 2);
    EXPECT_EQ(names(), left);
    // A left click at the same inset on tab 1 only makes it current.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRects()[1].topLeft() + QPoint(3, 3));
    EXPECT_EQ(names(), left);
    EXPECT_EQ(memo(), m_form->documents().editorAt(1));

    // Ctrl+W closes the current page as Ctrl+O does.
    QTest::keyClick(memo(), Qt::Key_W, Qt::ControlModifier);
    // Ctrl+W sent to the editor removed the current page, index 1.
    left.erase(left.begin() + 1);
    EXPECT_EQ(names(), left);
}

TEST_F(Documents, OpenShowsAnOpenFileAndMakesProjectsCurrent)
{
    const fs::path file = m_root / "files" / "prog.asm";
    writeFile(file, "  ld a,b\r\n");
    EXPECT_TRUE(m_form->documents().openFile(file.string()));
    // Opening a file makes the projects folder below the program folder current, not the file's
    // own folder.
    EXPECT_EQ(fs::current_path(), m_root / "program" / "projects");
    EXPECT_EQ(m_form->documents().editors().size(), 1u);
    // The file ends in text, so it gains an empty last line.
    EXPECT_EQ(text(), "  ld a,b\r\n\r\n");
    // The opened path becomes the first entry of the recent files menu.
    EXPECT_EQ(part<QAction>(*m_form, "recentAction1")->text(), QString::fromStdString(file.string()));

    // The same name shows its page; the name in other letter case is another file.
    m_form->documents().newPage();
    // The path is already open, so no page is added and its page, index 0, becomes current.
    EXPECT_TRUE(m_form->documents().openFile(file.string()));
    EXPECT_EQ(m_form->documents().editors().size(), 2u);
    EXPECT_EQ(part<PageTabs>(*m_form, "pages")->currentIndex(), 0);
    EXPECT_EQ(memo(), m_form->documents().editorAt(0));
    std::string upper = file.string();
    // Swaps the last eight characters, "prog.asm", for "PROG.asm"; on a case-sensitive file system
    // that is a second file, opened in a third page.
    upper.replace(upper.size() - 8, 8, "PROG.asm");
    writeFile(upper, "x\r\n\r\n");
    EXPECT_TRUE(m_form->documents().openFile(upper));
    EXPECT_EQ(m_form->documents().editors().size(), 3u);
    EXPECT_EQ(text(), "x\r\n\r\n") << "a file that ends in an empty line gets none";

    // A cancelled dialog opens nothing. The dialog proposes assembler source of both kinds first, and
    // starts beside the current document.
    EXPECT_FALSE(m_form->documents().openFile(""));
    // An empty name asks the open hook, whose empty queue answers an empty path, so openFile
    // returns false and adds no page.
    EXPECT_EQ(m_form->documents().editors().size(), 3u);
    EXPECT_EQ(m_openSuffix, ".asm");
    EXPECT_TRUE(m_openFilter.startsWith(QStringLiteral("Assembly source (*.asm *.a80)|")))
        << m_openFilter.toStdString();
    // The dialog starts in the current page's folder, files, although the current folder is now
    // projects.
    EXPECT_EQ(m_openFolder, QString::fromStdString((m_root / "files").string()));
    // An untitled page has no folder of its own: the dialog starts in the projects folder.
    m_form->documents().newPage();
    EXPECT_FALSE(m_form->documents().openFile(""));
    EXPECT_EQ(m_openFolder, QString::fromStdString((m_root / "program" / "projects").string()));
}

TEST_F(Documents, AFileThatCannotBeReadLeavesAnEmptyPage)
{
    // The read throws, yet a page has already been added; it is left with no lines and the path
    // does not reach the recent list.
    EXPECT_ANY_THROW(m_form->documents().openFile((m_root / "missing.asm").string()));
    ASSERT_EQ(m_form->documents().editors().size(), 1u);
    EXPECT_EQ(memo()->lines()->lineCount(), 0);
    EXPECT_TRUE(part<QAction>(*m_form, "recentAction1")->text().isEmpty());
}

TEST_F(Documents, AFailedSaveIsShownAndTheDocumentStaysModified)
{
    const fs::path file = m_root / "files" / "locked.asm";
    writeFile(file, "old\r\n");
    ASSERT_TRUE(m_form->documents().openFile(file.string()));
    ::chmod(file.c_str(), 0444);
    // The file was made read-only just above, so the save that follows cannot open it for writing.
    memo()->lines()->setLine(0, "new");

    part<QAction>(*m_form, "saveAction")->trigger();
    ASSERT_EQ(m_messages.size(), 1u);
    // The message names the path and ends with the system's text for a refused permission.
    EXPECT_EQ(m_messages[0],
              QString::fromStdString("Cannot create file \"" + file.string() + "\". " + std::strerror(EACCES)));
    EXPECT_TRUE(memo()->lines()->modified());
    // The tab keeps its '*' and the file keeps its old bytes.
    EXPECT_EQ(part<PageTabs>(*m_form, "pages")->tabText(0), "*locked.asm");
    EXPECT_EQ(readFile(file), "old\r\n");

    // Saving on the way out fails the same way, and the window stays open with the work.
    m_answers = {QMessageBox::Yes};
    // Yes to the exit question saves again, fails again with a second message, and the close event
    // is ignored.
    EXPECT_FALSE(closeWindow());
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(memo()->lines()->modified());
}

TEST_F(Documents, ClosingAModifiedPageAsks)
{
    m_form->documents().newPage();
    m_form->documents().newPage();
    memo()->lines()->appendLine("edit");
    const std::string name = memo()->lines()->fileName();

    m_answers = {QMessageBox::Cancel};
    // Cancel leaves both pages in place.
    EXPECT_FALSE(m_form->documents().closePage());
    ASSERT_EQ(m_questions.size(), 1u);
    // The question is "Save changes to " followed by the file name and "?".
    EXPECT_EQ(m_questions[0], QStringLiteral("Save changes to ") + QString::fromStdString(name) + "?");
    EXPECT_EQ(m_form->documents().editors().size(), 2u);

    m_answers = {QMessageBox::Yes};
    // Yes on an untitled page goes through the save dialog; the queued path is the page's own name
    // in files.
    m_saveAnswers = {(m_root / "files" / name).string()};
    EXPECT_TRUE(m_form->documents().closePage());
    EXPECT_EQ(readFile(m_root / "files" / name), "edit\n");
    EXPECT_EQ(m_form->documents().editors().size(), 1u);
    EXPECT_EQ(memo(), m_form->documents().editorAt(0)) << "the neighbour page becomes current";

    memo()->lines()->appendLine("lost");
    // No discards the edit, and the last page closes without a save.
    m_answers = {QMessageBox::No};
    EXPECT_TRUE(m_form->documents().closePage());
    EXPECT_EQ(memo(), nullptr);
    EXPECT_TRUE(m_form->documents().editors().empty());
    m_form->updateActions();
    // With no page, each of these actions is disabled, while New stays enabled.
    for (QAction* action : {part<QAction>(*m_form, "saveAction"), part<QAction>(*m_form, "closeAction"),
                            part<QAction>(*m_form, "selectAllAction"), part<QAction>(*m_form, "pasteAction"),
                            part<QAction>(*m_form, "fontAction")})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_TRUE(part<QAction>(*m_form, "newAction")->isEnabled());
}

TEST_F(Documents, TheMessagesSpeakTheLanguageOfTheLocale)
{
    // The locale as the environment of a start gives it; each case asks the save question on closing a
    // modified page, and runs the real question box to read its buttons.
    struct Case {
        const char* lang;
        const char* question; // %1: the file's name
        QStringList buttons;  // Yes, No, Cancel
    };
    const Case cases[] = {
        {"ru_RU.UTF-8", "Сохранить изменения в %1 ?", {"Да", "Нет", "Отмена"}},
        {"C.UTF-8", "Save changes to %1?", {"Yes", "No", "Cancel"}},
        {"en_GB.UTF-8", "Save changes to %1?", {"Yes", "No", "Cancel"}},
    };
    const char* lang = std::getenv("LANG");
    // LANG is kept, set or not, to be put back after the loop, because setenv changes it for the
    // whole process.
    const std::optional<std::string> oldLang = lang != nullptr ? std::optional<std::string>(lang) : std::nullopt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", c.lang, 1);
        // With LC_ALL and LC_MESSAGES unset, LANG decides the messages locale; the translator
        // lives for this pass only.
        const Translator translator(Translator::messagesLocale());
        m_form->documents().newPage();
        memo()->lines()->appendLine("edit");
        const std::string name = memo()->lines()->fileName();
        m_answers = {QMessageBox::Cancel};
        // Cancel keeps the page, so each pass leaves one more modified page in the fixture's
        // window.
        EXPECT_FALSE(m_form->documents().closePage());
        EXPECT_EQ(m_questions.back(), QString::fromUtf8(c.question).arg(QString::fromStdString(name)));

        // This second window keeps its own askYesNoCancel, which shows a real message box.
        MainWindow window((m_root / "program").string() + "/", (m_root / "config").string() + "/");
        QStringList buttons;
        // The zero-time timer fires once the box's modal event loop runs: it reads the three
        // buttons' captions and clicks Cancel so that the call returns. An ASSERT inside only
        // leaves the lambda.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (const QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                buttons << box->button(button)->text();
            box->button(QMessageBox::Cancel)->click();
        });
        EXPECT_EQ(window.dialogs.askYesNoCancel(&window, QStringLiteral("?")), QMessageBox::Cancel);
        EXPECT_EQ(buttons, c.buttons);
    }
    // Puts LANG back, or unsets it if it was unset before.
    if (oldLang)
        ::setenv("LANG", oldLang->c_str(), 1);
    else
        ::unsetenv("LANG");
}

TEST_F(Documents, ExitAsksForEveryModifiedPage)
{
    m_form->documents().newPage();
    m_form->documents().newPage();
    m_form->documents().newPage();
    m_form->documents().editorAt(0)->lines()->appendLine("first");
    m_form->documents().editorAt(2)->lines()->appendLine("third");
    const std::string third = m_form->documents().editorAt(2)->lines()->fileName();

    // Page 0 gets No and page 2 Cancel; page 1 is unmodified and is not asked, hence two
    // questions.
    m_answers = {QMessageBox::No, QMessageBox::Cancel};
    EXPECT_FALSE(closeWindow());
    EXPECT_EQ(m_questions.size(), 2u);
    // The program folder's setup.ini must not exist after the cancelled exit.
    EXPECT_FALSE(fs::exists(m_root / "program" / "setup.ini")) << "a cancelled exit writes no settings";

    // This time page 2 gets Yes and is saved through the dialog under its own name; only then are
    // the settings written.
    m_answers = {QMessageBox::No, QMessageBox::Yes};
    m_saveAnswers = {(m_root / "files" / third).string()};
    EXPECT_TRUE(closeWindow());
    EXPECT_EQ(readFile(m_root / "files" / third), "third\n");
    EXPECT_TRUE(fs::exists(m_root / "program" / "setup.ini"));
}

TEST_F(Documents, ExitWithoutChangesAsksNothing)
{
    m_form->documents().newPage();
    // An untouched page lets the window close with no question.
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(m_questions.empty());
}

TEST_F(Documents, ExitStaysOpenWhenTheSaveIsCancelled)
{
    m_form->documents().newPage();
    memo()->lines()->resetUntitled(); // a document only "Save as.." can name
    memo()->lines()->appendLine("x");
    m_answers = {QMessageBox::Yes};
    // Yes opens the save dialog, which is cancelled because nothing is queued, so the window stays
    // open.
    EXPECT_FALSE(closeWindow());
    EXPECT_EQ(m_saveDialogs, 1);
}

TEST_F(Documents, DropOpensOnlyTheFirstFileWithAnAssemblerExtension)
{
    const fs::path a = m_root / "files" / "a.asm";
    const fs::path b = m_root / "files" / "b.asm";
    const fs::path upper = m_root / "files" / "c.ASM";
    writeFile(a, "a\r\n");
    writeFile(b, "b\r\n");
    writeFile(upper, "c\r\n");
    // Drops the paths as a list of names, the form dropFiles takes.
    auto drop = [this](const std::vector<fs::path>& files) {
        QStringList names;
        for (const fs::path& f : files)
            names << QString::fromStdString(f.string());
        m_form->documents().dropFiles(names);
    };
    ASSERT_TRUE(m_form->acceptDrops());
    // Only the first dropped name counts: c.ASM has an upper-case extension, so nothing opens,
    // even with a.asm after it.
    drop({upper, a});
    EXPECT_TRUE(m_form->documents().editors().empty()) << "upper-case extensions are not taken";
    // From a.asm and b.asm only the first, a.asm, is opened.
    drop({a, b});
    ASSERT_EQ(m_form->documents().editors().size(), 1u);
    EXPECT_EQ(memo()->lines()->fileName(), a.string());
}

TEST_F(Documents, SaveAllGoesFromTheLastPageToTheFirst)
{
    m_form->documents().newPage();
    m_form->documents().newPage();
    memo()->lines()->appendLine("2");
    m_form->documents().editorAt(0)->lines()->appendLine("1");
    // The first queued path goes to the last page and the second to the first, since Save all goes
    // from the last page back.
    m_saveAnswers = {(m_root / "files" / "2.asm").string(), (m_root / "files" / "1.asm").string()};
    EXPECT_TRUE(m_form->documents().saveAll());
    EXPECT_EQ(readFile(m_root / "files" / "1.asm"), "1\n");
    // It ends with page 0 current and both pages unmodified.
    EXPECT_EQ(part<PageTabs>(*m_form, "pages")->currentIndex(), 0);
    EXPECT_FALSE(m_form->documents().editorAt(0)->lines()->modified());
    EXPECT_FALSE(m_form->documents().editorAt(1)->lines()->modified());
}

TEST_F(Documents, ReadOnlySwitchFollowsTheControl)
{
    m_form->documents().newPage();
    part<QAction>(*m_form, "readOnlyAction")->trigger();
    EXPECT_TRUE(memo()->hasOption(document::EditorOption::ReadOnly));
    // Options set on the editor directly are mirrored by the action's check mark and by the status
    // panel.
    memo()->setOptions(0);
    EXPECT_FALSE(part<QAction>(*m_form, "readOnlyAction")->isChecked());
    EXPECT_EQ(part<QLabel>(*m_form, "statusPanel2")->text(), QStringLiteral("Insert"));
    memo()->setOptions(document::EditorOption::Overwrite);
    EXPECT_EQ(part<QLabel>(*m_form, "statusPanel2")->text(), QStringLiteral("Overwrite"));
}

TEST_F(Documents, FindStepsThroughOverlappingMatches)
{
    m_form->documents().newPage();
    memo()->lines()->appendLine("ababab");
    m_form->showFindDialog();
    std::vector<int> starts;
    for (int i = 0; i < 5; ++i) {
        const std::size_t messages = m_messages.size();
        m_form->findNext(QStringLiteral("ab"));
        // A new message marks a miss, recorded as -1; otherwise the selection's 1-based column is
        // recorded.
        starts.push_back(m_messages.size() > messages ? -1 : memo()->textCursor()->selectionStart().x + 1);
    }
    EXPECT_EQ(starts, (std::vector<int>{1, 3, 5, -1, 1}));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], QStringLiteral("Text ab Not found!"));

    m_form->findDialog()->close();
    // Closing the dialog sets the search start back to 0, so the next search begins at the top.
    EXPECT_EQ(m_form->search().findStart, 0);
    memo()->lines()->setLine(0, "hello");
    memo()->lines()->appendLine("world");
    m_form->showFindDialog();
    m_form->findNext(QStringLiteral("wor"));
    // The CRLF counts as two: "hello\r\n" is seven characters, so "wor" is at 1-based offset 8,
    // row 1, columns 0 to 3.
    EXPECT_EQ(m_form->search().findOffset, 8);
    EXPECT_EQ(memo()->textCursor()->selectionStart(), (document::TextPos{0, 1}));
    EXPECT_EQ(memo()->textCursor()->selectionEnd(), (document::TextPos{3, 1}));
}

TEST_F(Documents, F3AndShiftF3RepeatTheLastSearchBothWays)
{
    m_form->documents().newPage();
    for (const char* line : {"ld a,1", "LD a,2", "old a,3"})
        memo()->lines()->appendLine(line);
    QAction* next = part<QAction>(*m_form, "findNextAction");
    QAction* previous = part<QAction>(*m_form, "findPreviousAction");
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(previous->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));

    // Before any search F3 asks for the text.
    next->trigger();
    // With no search text yet, F3 opens the find dialog; Match case starts on and Whole word off.
    ASSERT_TRUE(m_form->findDialog()->isVisible());
    EXPECT_TRUE(m_form->findDialog()->matchCaseBox()->isChecked());
    EXPECT_FALSE(m_form->findDialog()->wholeWordBox()->isChecked());
    m_form->findDialog()->edit()->setText(QStringLiteral("ld"));
    m_form->findDialog()->findButton()->click();

    // Each step: the command, then the selection it leaves (start and end as x,y) or a message.
    const auto selection = [this] {
        const document::TextCursor* cursor = memo()->textCursor();
        return std::to_string(cursor->selectionStart().x) + "," + std::to_string(cursor->selectionStart().y) + "-" +
            std::to_string(cursor->selectionEnd().x) + "," + std::to_string(cursor->selectionEnd().y);
    };
    // The Find button selected "ld" at the start of row 0.
    EXPECT_EQ(selection(), "0,0-2,0");
    // From there F3 skips "LD", since case matters, and finds the "ld" inside "old" on row 2, then
    // misses, then starts from the top; Shift+F3 right after that wrap finds nothing before row 0,
    // misses, then goes up from the end.
    const struct {
        QAction* action;
        const char* selected; // nullptr: the not-found message
    } steps[] = {
        {next, "1,2-3,2"},   {next, nullptr},       {next, "0,0-2,0"},
        {previous, nullptr}, {previous, "1,2-3,2"}, {previous, "0,0-2,0"},
    };
    for (const auto& step : steps) {
        const std::size_t messages = m_messages.size();
        step.action->trigger();
        if (step.selected == nullptr) {
            ASSERT_EQ(m_messages.size(), messages + 1);
            EXPECT_EQ(m_messages.back(), QStringLiteral("Text ld Not found!"));
        } else {
            EXPECT_EQ(m_messages.size(), messages);
            EXPECT_EQ(selection(), step.selected);
        }
    }
    // With Match case off, "LD" matches too; with Whole word, "old" does not.
    m_form->findDialog()->matchCaseBox()->setChecked(false);
    m_form->findDialog()->wholeWordBox()->setChecked(true);
    m_form->findDialog()->findButton()->click();
    // Find from the selection at row 0 now finds "LD" on row 1; the F3 after it misses because
    // "old" is not a whole word.
    EXPECT_EQ(selection(), "0,1-2,1");
    next->trigger();
    EXPECT_EQ(m_messages.back(), QStringLiteral("Text ld Not found!"));
}

TEST_F(Documents, ReplaceAndReplaceAllAreUndoneStepByStep)
{
    const std::vector<std::string> original = {"  ld a,b ; load", "  LD A,B", "  ldir"};
    struct Case {
        const char* what;
        bool matchCase;
        bool wholeWord;
        const char* with;
        int replaceClicks; // 0: Replace All
        std::vector<std::string> expected;
        int undoSteps;
    };
    // Replace All is one undo step for all its replacements and no match leaves nothing to undo;
    // three Replace clicks make two replacements here, each an undo step of its own.
    const std::vector<Case> cases = {
        {"ld", true, false, "LD", 0, {"  LD a,b ; load", "  LD A,B", "  LDir"}, 1},
        {"ld", false, true, "xx", 0, {"  xx a,b ; load", "  xx A,B", "  ldir"}, 1},
        {"a", false, true, "hl", 0, {"  ld hl,b ; load", "  LD hl,B", "  ldir"}, 1},
        {"ld", true, false, "LD", 3, {"  LD a,b ; load", "  LD A,B", "  LDir"}, 2},
        // A replacement that holds the text it replaces is not searched again.
        {"b", false, false, "bb", 3, {"  ld a,bb ; load", "  LD A,bb", "  ldir"}, 2},
        {"x", true, false, "y", 0, original, 0},
    };
    QAction* replace = part<QAction>(*m_form, "replaceAction");
    EXPECT_EQ(replace->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    FindDialog* dialog = m_form->replaceDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " -> " + c.with);
        // Each case works on a new page, which becomes the current one.
        m_form->documents().newPage();
        for (const std::string& line : original)
            memo()->lines()->appendLine(line);
        replace->trigger();
        ASSERT_TRUE(dialog->isVisible());
        dialog->edit()->setText(QString::fromLatin1(c.what));
        dialog->replaceEdit()->setText(QString::fromLatin1(c.with));
        dialog->matchCaseBox()->setChecked(c.matchCase);
        dialog->wholeWordBox()->setChecked(c.wholeWord);
        // replaceClicks 0 means a single Replace All click.
        if (c.replaceClicks == 0)
            dialog->replaceAllButton()->click();
        for (int i = 0; i < c.replaceClicks; ++i)
            dialog->replaceButton()->click();
        std::string expected;
        for (const std::string& line : c.expected)
            expected += line + "\r\n";
        EXPECT_EQ(text(), expected);
        // Undoing exactly undoSteps must bring back the original text with nothing left to undo.
        for (int i = 0; i < c.undoSteps; ++i) {
            ASSERT_TRUE(memo()->undoStack()->canUndo());
            memo()->undoStack()->undo();
        }
        EXPECT_FALSE(memo()->undoStack()->canUndo());
        EXPECT_EQ(text(), "  ld a,b ; load\r\n  LD A,B\r\n  ldir\r\n");
        // Closing the dialog lets the next case open it afresh through the Replace action.
        dialog->close();
    }
}

TEST_F(Documents, ReplaceAllKeepsTheSectionsOfTheLines)
{
    const fs::path file = m_root / "files" / "sections.asm";
    // The {<+} and {>>} markers lead the lines that carry them; on opening they leave the text and
    // become sections.
    writeFile(file, "{<+}a: ld a,1\r\n ld a,2\r\n{>>} ld a,3\r\n");
    ASSERT_TRUE(m_form->documents().openFile(file.string()));
    m_form->replaceAll(QStringLiteral("a"), QStringLiteral("b"));
    // The markers are not in the text, so Replace All neither sees nor changes them; the added
    // empty last line is kept.
    EXPECT_EQ(text(), "b: ld b,1\r\n ld b,2\r\n ld b,3\r\n\r\n");
    // With sections written on save, the markers return on the same lines.
    m_form->documents().setSaveSectionsInFiles(true);
    EXPECT_TRUE(m_form->documents().saveFile());
    EXPECT_EQ(readFile(file), "{<+}b: ld b,1\r\n ld b,2\r\n{>>} ld b,3\r\n\r\n");
}

TEST_F(Documents, GoToLineSelectsTheLine)
{
    m_form->documents().newPage();
    m_form->resize(700, 500);
    for (int i = 0; i < 30; ++i)
        memo()->lines()->appendLine("line" + std::to_string(i + 1));
    m_inputs = {QStringLiteral("12")};
    m_form->goToLine();
    // The input box's caption and prompt, joined by the hook with '|'.
    EXPECT_EQ(m_prompts, std::vector<QString>{QStringLiteral("Kavro_Editor|Please input line number")});
    EXPECT_EQ(memo()->textCursor()->selectionStart(), (document::TextPos{0, 11}));
    EXPECT_EQ(memo()->textCursor()->selectionEnd(), (document::TextPos{6, 11}));

    // Cancel gives "0": no line 0 to go to, and the caret line is selected from just before the caret,
    // as long as the line is.
    memo()->textCursor()->resetSelection();
    memo()->textCursor()->setCaretPos({2, 4});
    m_inputs.clear();
    m_form->goToLine();
    EXPECT_EQ(memo()->textCursor()->selectionStart(), (document::TextPos{1, 4}));
    EXPECT_EQ(memo()->textCursor()->selectionEnd(), (document::TextPos{1, 5}));

    m_inputs = {QStringLiteral("x")};
    // A reply that is not a number throws out of goToLine.
    EXPECT_ANY_THROW(m_form->goToLine());
}

TEST_F(Documents, SyntaxImportChangesTheCurrentPageOnly)
{
    m_form->documents().newPage();
    m_form->documents().newPage();
    const fs::path syn = m_root / "files" / "red.syn";
    // Fore1=255 sets the Text colour of the profile the current page uses.
    writeFile(syn, "SyntaxVersion=1.0\r\nFore1=255\r\n");
    m_openAnswers = {syn.string()};
    m_form->importSyntax();
    EXPECT_EQ(memo()->syntaxProfile()->color(document::TokenKind::Text, false), 255);
    // Page 0 keeps the default colour.
    EXPECT_EQ(m_form->documents().editorAt(0)->syntaxProfile()->color(document::TokenKind::Text, false),
              platform::colors::kDefaultColor);
    // The keyword lookup stays with the imported definition.
    EXPECT_TRUE(static_cast<bool>(memo()->syntaxProfile()->onParseWord));

    // A definition with version 2.0 is refused with a message.
    writeFile(syn, "SyntaxVersion=2.0\r\n");
    m_openAnswers = {syn.string()};
    m_form->importSyntax();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], QString::fromUtf8("Неподходящая версия синтаксиса"));
}

TEST_F(Documents, ExportRtfWritesTheHighlightedDocument)
{
    m_form->documents().newPage();
    memo()->lines()->appendLine("ld a,1");
    const fs::path rtf = m_root / "files" / "out.rtf";
    // Writes the current page, with its highlighting, straight to the path, with no dialog.
    m_form->exportRtfTo(rtf.string());
    const std::string bytes = readFile(rtf);
    EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u);
    // "ld" is in the same colour-2 bold group the writer test expects for a keyword.
    EXPECT_NE(bytes.find("{\\cf2\\b ld}"), std::string::npos);
}

TEST_F(Documents, FontAndColourGoToTheCurrentPageAndToNewPages)
{
    m_form->documents().newPage();
    // The hook stands for a font dialog the user accepted after setting 14 points.
    m_form->dialogs.chooseFont = [](QWidget*, QFont& font) {
        font.setPointSize(14);
        return true;
    };
    m_form->chooseFont();
    EXPECT_EQ(memo()->font().pointSize(), 14);
    // The font also goes into the settings, which new pages take.
    EXPECT_EQ(m_form->settings().editorFont().pointSize(), 14);
    m_form->dialogs.chooseColor = [](QWidget*, QColor& color) {
        color = QColor(1, 2, 3);
        return true;
    };
    m_form->choosePageColor();
    // The page colour is stored with red in the low byte: red 1, green 2, blue 3 give 0x030201.
    EXPECT_EQ(memo()->pageColor(), 0x030201);
    m_form->documents().newPage();
    EXPECT_EQ(memo()->pageColor(), 0x030201);
    EXPECT_EQ(memo()->font().pointSize(), 14);
    // A cancelled font dialog still leaves the dialog's font equal to the control's.
    memo()->setFont(QFont(QStringLiteral("Courier New"), 9));
    m_form->dialogs.chooseFont = [](QWidget*, QFont&) { return false; };
    m_form->chooseFont();
    // The cancelled dialog returns false, yet the settings now hold the editor's 9-point font.
    EXPECT_EQ(m_form->settings().editorFont().pointSize(), 9);
}

TEST_F(Documents, AFontThatIsNotInstalledIsShownAsTheSystemsFixedFont)
{
    // The window is destroyed first, so the settings file written next is read by the new one.
    m_form.reset();
    writeFile(m_root / "program" / "setup.ini", "[Font]\r\nSize=12\r\nName=No Such Family\r\n");
    m_form = std::make_unique<MainWindow>((m_root / "program").string() + "/", (m_root / "config").string() + "/");
    m_form->documents().newPage();
    const QString shown = memo()->font().family();
    EXPECT_TRUE(QFontDatabase::isFixedPitch(shown)) << shown.toStdString();
    EXPECT_TRUE(QFontDatabase::families().contains(shown)) << shown.toStdString();
    // The configured size is kept although the family is replaced.
    EXPECT_EQ(memo()->font().pointSize(), 12);

    // The real font dialog offers fixed-pitch fonts only, starting at the page's font.
    QFontDialog::FontDialogOptions options;
    QString startFamily;
    // chooseFont is not set in SetUp, so the real font dialog runs; the zero-time timer reads its
    // options and starting family from inside its modal loop and rejects it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        options = dialog->options();
        startFamily = dialog->currentFont().family();
        dialog->reject();
    });
    m_form->chooseFont();
    EXPECT_TRUE(options.testFlag(QFontDialog::MonospacedFonts));
    EXPECT_EQ(startFamily, shown);

    // An installed family is shown as configured.
    const QString installed = QFontDatabase::families().front();
    m_form.reset();
    writeFile(m_root / "program" / "setup.ini", "[Font]\r\nSize=12\r\nName=" + installed.toStdString() + "\r\n");
    m_form = std::make_unique<MainWindow>((m_root / "program").string() + "/", (m_root / "config").string() + "/");
    m_form->documents().newPage();
    EXPECT_EQ(memo()->font().family(), installed);
}

TEST_F(Documents, AboutShowsThreeLines)
{
    m_form->showAboutMessage();
    ASSERT_EQ(m_messages.size(), 1u);
    // The message's lines are separated by "\n\r", in that order.
    EXPECT_EQ(m_messages[0].split(QStringLiteral("\n\r")).size(), 3);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("12.2018")));
}

TEST_F(Documents, AnUntitledPageThatWroteItsFileSavesOverItWithoutAsking)
{
    m_form->documents().newPage();
    part<QAction>(*m_form, "newAction")->trigger();
    const std::string name = memo()->lines()->fileName();
    // The first save goes through the dialog, to the page's own name in files.
    m_saveAnswers = {(m_root / "files" / name).string()};
    part<QAction>(*m_form, "saveAction")->trigger();
    memo()->textCursor()->replaceSelection("one");
    // The named page now saves in place; the dialog count stays at one for the rest of the test.
    part<QAction>(*m_form, "saveAction")->trigger();
    EXPECT_EQ(readFile(m_root / "files" / name), "one \n");
    EXPECT_FALSE(memo()->lines()->modified());

    // Save all and a "Yes" on closing take the same way; the file stays the page's even after an open
    // has changed the current folder.
    writeFile(m_root / "files" / "other.asm", "x\r\n");
    // Opening makes projects current, which must not move where the untitled page saves.
    ASSERT_TRUE(m_form->documents().openFile((m_root / "files" / "other.asm").string()));
    m_form->documents().selectPage(1);
    // Pages are 0 empty, 1 the saved untitled page, 2 other.asm; page 1 becomes current.
    part<PageTabs>(*m_form, "pages")->setCurrentIndex(1);
    memo()->textCursor()->replaceSelection("two");
    // Save all writes page 1 back to its file in files.
    EXPECT_TRUE(m_form->documents().saveAll());
    EXPECT_EQ(readFile(m_root / "files" / name), "onetwo \n");
    part<PageTabs>(*m_form, "pages")->setCurrentIndex(1);
    memo()->textCursor()->replaceSelection("3");
    // Yes on closing saves over the same file, again without a dialog.
    m_answers = {QMessageBox::Yes};
    EXPECT_TRUE(m_form->documents().closePage());
    EXPECT_EQ(readFile(m_root / "files" / name), "onetwo3 \n");
    EXPECT_EQ(m_saveDialogs, 1);
}

TEST_F(Documents, FindFromTheOpenDialogGoesOnWhereItWas)
{
    m_form->documents().newPage();
    memo()->lines()->appendLine("xx ab ab ab");
    m_form->showFindDialog();
    m_form->findNext(QStringLiteral("ab"));
    EXPECT_EQ(memo()->textCursor()->selectionStart(), (document::TextPos{3, 0}));
    // Ctrl+F again while the dialog is still open: the run goes on, matches stay matches.
    m_form->showFindDialog();
    for (int x : {6, 9}) {
        m_form->findNext(QStringLiteral("ab"));
        EXPECT_EQ(memo()->textCursor()->selectionStart(), (document::TextPos{x, 0}));
        EXPECT_EQ(memo()->textCursor()->selectedText(), "ab");
    }
}

TEST_F(Documents, AnOpenedFileIsUnmodifiedWithNothingToUndo)
{
    const fs::path file = m_root / "files" / "prog.asm";
    // The file ends in text with no line break.
    writeFile(file, "ld a,b");
    ASSERT_TRUE(m_form->documents().openFile(file.string()));
    // A CRLF and an empty last line are added, yet the page counts as unmodified with nothing to
    // undo.
    EXPECT_EQ(text(), "ld a,b\r\n\r\n");
    EXPECT_FALSE(memo()->lines()->modified());
    EXPECT_FALSE(memo()->undoStack()->canUndo());
    EXPECT_EQ(part<PageTabs>(*m_form, "pages")->tabText(0), "prog.asm");
    EXPECT_EQ(part<QLabel>(*m_form, "statusPanel1")->text(), QString());
    m_form->updateActions();
    EXPECT_FALSE(part<QAction>(*m_form, "saveAllAction")->isEnabled());
    EXPECT_FALSE(part<QAction>(*m_form, "undoAction")->isEnabled());
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(m_questions.empty());
}

TEST_F(Documents, SectionsAreKeptInFilesThatHeldThemAndWhenSwitchedOn)
{
    const fs::path marked = m_root / "files" / "marked.asm";
    const fs::path plain = m_root / "files" / "plain.asm";
    writeFile(marked, "{<+}a\r\nb\r\n{>>}c\r\n");
    writeFile(plain, "a\r\nb\r\nc\r\n");
    ASSERT_TRUE(m_form->documents().openFile(marked.string()));
    // marked.asm is page 0 and plain.asm page 1.
    ASSERT_TRUE(m_form->documents().openFile(plain.string()));
    QAction* option = part<QAction>(*m_form, "saveSectionsAction");
    ASSERT_TRUE(option->isCheckable());
    EXPECT_FALSE(option->isChecked()) << "off by default";

    // A file that held markers keeps them; one that did not gets none, even with a section made here.
    m_form->documents().editorAt(1)->sections()->addSection(0, 1, true);
    // The section made on the plain page is not written while the switch is off; each file gains
    // its added empty last line.
    EXPECT_TRUE(m_form->documents().saveAll());
    EXPECT_EQ(readFile(marked), "{<+}a\r\nb\r\n{>>}c\r\n\r\n");
    EXPECT_EQ(readFile(plain), "a\r\nb\r\nc\r\n\r\n");

    // Switched on, every page and every new page writes its sections; the choice is the user's own.
    option->trigger();
    // Made after the switch is on, the new page writes its sections too.
    m_form->documents().newPage();
    EXPECT_TRUE(memo()->hasOption(document::EditorOption::WriteMarkersOnSave));
    m_saveAnswers = {(m_root / "files" / "new.asm").string()};
    // The new page's save dialog gets the queued path, and the plain file is now written with its
    // section's markers on rows 0 and 1.
    EXPECT_TRUE(m_form->documents().saveAll());
    EXPECT_EQ(readFile(plain), "{<-}a\r\n{>>}b\r\nc\r\n\r\n");

    // Switched off again, the file that held markers still keeps them.
    option->trigger();
    // Turned off, only page 0, whose file held markers, keeps writing them.
    EXPECT_TRUE(m_form->documents().editorAt(0)->hasOption(document::EditorOption::WriteMarkersOnSave));
    EXPECT_FALSE(m_form->documents().editorAt(1)->hasOption(document::EditorOption::WriteMarkersOnSave));
    EXPECT_FALSE(m_form->documents().editorAt(2)->hasOption(document::EditorOption::WriteMarkersOnSave));
}

TEST_F(Documents, TheSectionsSwitchIsKeptBesideTheRecentList)
{
    part<QAction>(*m_form, "saveSectionsAction")->trigger();
    EXPECT_TRUE(closeWindow());
    m_form.reset();
    // On close the switch goes to config setup.ini under Editor, followed by five empty recent
    // entries.
    EXPECT_EQ(readFile(m_root / "config" / "setup.ini"),
              "[Editor]\r\nSaveSections=1\r\n"
              "[Recents]\r\nRecent#1=\r\nRecent#2=\r\nRecent#3=\r\nRecent#4=\r\nRecent#5=\r\n");
    // The program folder's setup.ini holds no Sections key.
    EXPECT_EQ(readFile(m_root / "program" / "setup.ini").find("Sections"), std::string::npos);
    m_form = std::make_unique<MainWindow>((m_root / "program").string() + "/", (m_root / "config").string() + "/");
    EXPECT_TRUE(part<QAction>(*m_form, "saveSectionsAction")->isChecked());
    m_form->documents().newPage();
    // The next window reads the switch back and gives it to new pages.
    EXPECT_TRUE(memo()->hasOption(document::EditorOption::WriteMarkersOnSave));
}

TEST_F(Documents, TheTabWidthGoesToEveryPageAndIsKeptWithTheUser)
{
    m_form->documents().newPage();
    EXPECT_EQ(memo()->tabWidth(), 1) << "as before, unless set";
    EXPECT_TRUE(part<QAction>(*m_form, "tabWidth1Action")->isChecked());
    part<QAction>(*m_form, "tabWidth8Action")->trigger();
    EXPECT_EQ(memo()->tabWidth(), 8);
    EXPECT_FALSE(part<QAction>(*m_form, "tabWidth1Action")->isChecked());
    m_form->documents().newPage();
    EXPECT_EQ(memo()->tabWidth(), 8);
    // The width is written to config setup.ini at once, before any close.
    EXPECT_EQ(readFile(m_root / "config" / "setup.ini"), "[Editor]\r\nTabWidth=8\r\n");

    // The next start reads it; a width that is none of the four counts as 1.
    m_form = std::make_unique<MainWindow>((m_root / "program").string() + "/", (m_root / "config").string() + "/");
    // The new window replaces the old one through the unique_ptr and reads the width back.
    EXPECT_TRUE(part<QAction>(*m_form, "tabWidth8Action")->isChecked());
    m_form->documents().newPage();
    EXPECT_EQ(memo()->tabWidth(), 8);
    writeFile(m_root / "config" / "setup.ini", "[Editor]\r\nTabWidth=3\r\n");
    m_form = std::make_unique<MainWindow>((m_root / "program").string() + "/", (m_root / "config").string() + "/");
    // A width of 3 falls back to 1.
    EXPECT_TRUE(part<QAction>(*m_form, "tabWidth1Action")->isChecked());
}

TEST_F(Documents, LineNumbersAreOffByDefaultAndTheSwitchIsKept)
{
    QAction* option = part<QAction>(*m_form, "lineNumbersAction");
    ASSERT_TRUE(option->isCheckable());
    EXPECT_FALSE(option->isChecked()) << "off by default";
    m_form->documents().newPage();
    EXPECT_FALSE(memo()->lineNumbers());
    // With numbers off, the line-number area of row 0 has no width.
    EXPECT_EQ(memo()->areaRect(0, view::RowArea::LineNumbers).width(), 0);

    // Every page, and every new page, shows them.
    option->trigger();
    EXPECT_TRUE(memo()->lineNumbers());
    m_form->documents().newPage();
    EXPECT_TRUE(memo()->lineNumbers());
    EXPECT_TRUE(closeWindow());
    m_form.reset();
    // The switch is saved to config setup.ini on close.
    EXPECT_NE(readFile(m_root / "config" / "setup.ini").find("LineNumbers=1\r\n"), std::string::npos);
    m_form = std::make_unique<MainWindow>((m_root / "program").string() + "/", (m_root / "config").string() + "/");
    EXPECT_TRUE(part<QAction>(*m_form, "lineNumbersAction")->isChecked());
    m_form->documents().newPage();
    EXPECT_TRUE(memo()->lineNumbers());
}

namespace {

// A page's place as "file x,y": the file's name without its folder, then the caret's column and
// row.
std::string caretOf(const view::EditorView* editor)
{
    const document::TextPos caret = editor->textCursor()->caret();
    return fs::path(editor->lines()->fileName()).filename().string() + " " + std::to_string(caret.x) + "," +
        std::to_string(caret.y);
}

} // namespace

TEST_F(Documents, GoToDefinitionAcrossAnIncludeAndBack)
{
    writeFile(m_root / "files" / "main.asm",
              "  org #8000\r\n  include \"lib.asm\"\r\nstart: call draw\r\n.wait  djnz .wait\r\n  jr start\r\n");
    writeFile(m_root / "files" / "lib.asm", "size equ 3\r\ndraw: ret\r\n");
    ASSERT_TRUE(m_form->documents().openFile((m_root / "files" / "main.asm").string()));
    view::EditorView* main = memo();
    QAction* go = part<QAction>(*m_form, "goToDefinitionAction");
    QAction* back = part<QAction>(*m_form, "goBackAction");
    EXPECT_EQ(go->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(back->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));

    // From the call to the included file, opened in a page of its own, and back.
    main->textCursor()->setCaretPos({13, 2});
    // Column 13 of row 2 is inside "draw" in "start: call draw"; its definition is row 1 of
    // lib.asm, found through the include and opened in a page of its own.
    go->trigger();
    EXPECT_EQ(caretOf(memo()), "lib.asm 0,1");
    EXPECT_NE(memo(), main);
    // Back returns to main.asm's page and to the caret's place before the jump.
    back->trigger();
    EXPECT_EQ(memo(), main);
    EXPECT_EQ(caretOf(memo()), "main.asm 13,2");

    // A local label under its global one; a word with no definition leaves the caret and says so.
    main->textCursor()->setCaretPos({14, 3});
    // Column 14 of row 3 is in the local ".wait", which resolves to the label at the start of that
    // row.
    go->trigger();
    EXPECT_EQ(caretOf(memo()), "main.asm 0,3");
    main->textCursor()->setCaretPos({8, 2});
    // Column 8 is in "call", which has no definition: the caret stays and the hint says so.
    go->trigger();
    EXPECT_EQ(caretOf(memo()), "main.asm 8,2");
    EXPECT_EQ(m_form->hint().toStdString(), "No definition of call is known");

    // The places to go back to are the last twenty.
    while (m_form->navigator().goBack()) {
    }
    // The back list was emptied first; column 6 of row 4 is in "start" of "  jr start", and each
    // of the 25 jumps from there adds a place.
    for (int i = 0; i < 25; ++i) {
        main->textCursor()->setCaretPos({6, 4});
        go->trigger();
    }
    // Only the newest kBackPlaces are kept, and 20 steps back use them all, ending at the place
    // the jumps left from.
    EXPECT_EQ(m_form->navigator().backPlaces(), CodeNavigator::kBackPlaces);
    int steps = 0;
    while (m_form->navigator().goBack())
        ++steps;
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(caretOf(memo()), "main.asm 6,4");
}

TEST_F(Documents, TheSymbolListFiltersAndJumps)
{
    writeFile(m_root / "files" / "list.asm",
              "SCREEN equ #4000\r\n  org #8000\r\nmain:  ld a,1\r\n.loop  djnz .loop\r\nshow:  ret\r\n"
              "twice macro\r\n  nop\r\n  endm\r\n");
    ASSERT_TRUE(m_form->documents().openFile((m_root / "files" / "list.asm").string()));
    // The dialog's event loop lets the window's first idle time come, which opens a new page.
    const view::EditorView* page = memo();
    QStringList shown;
    QString firstValue;
    // Runs inside the dialog's modal loop: reads the names, then the names left after typing "o",
    // then Down and Return choose from the filtered list. With no symbol list up, it records a
    // failure and closes whatever modal widget is up, so the call returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<SymbolListDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no symbol list";
            QApplication::activeModalWidget()->close();
            return;
        }
        for (int i = 0; i < dialog->list()->topLevelItemCount(); ++i)
            shown << dialog->list()->topLevelItem(i)->text(0);
        // SCREEN's value column shows the hex value with its decimal in brackets.
        firstValue = dialog->list()->topLevelItem(0)->text(1);
        QTest::keyClicks(dialog->filterEdit(), "o");
        for (int i = 0; i < dialog->list()->topLevelItemCount(); ++i)
            shown << dialog->list()->topLevelItem(i)->text(0);
        QTest::keyClick(dialog->filterEdit(), Qt::Key_Down);
        QTest::keyClick(dialog->filterEdit(), Qt::Key_Return);
    });
    part<QAction>(*m_form, "symbolListAction")->trigger();
    // By line, then those with an "o" in any case; Down chose the second, "show".
    EXPECT_EQ(shown, (QStringList{"SCREEN", "main", "main.loop", "show", "twice", "main.loop", "show"}));
    EXPECT_EQ(firstValue, "#4000 (16384)");
    // "show" is defined at row 4, column 0, on the page that held the file.
    EXPECT_EQ(caretOf(page), "list.asm 0,4");
}

TEST_F(Documents, TStatesOfTheCaretLineAndOfSelectedLinesAndValuesOnHover)
{
    writeFile(m_root / "files" / "t.asm",
              "SCREEN equ #4000\r\n  org #6000\r\nloop:  ld a,(SCREEN)\r\n  djnz loop\r\n  ret\r\n");
    ASSERT_TRUE(m_form->documents().openFile((m_root / "files" / "t.asm").string()));
    auto* panel = part<QLabel>(*m_form, "timingPanel");
    memo()->textCursor()->setCaretPos({0, 0});
    // Row 0 is an equ with no code, so the panel is hidden.
    EXPECT_TRUE(panel->isHidden()) << "no code on the line";
    memo()->textCursor()->setCaretPos({2, 3});
    // Row 2 holds "ld a,(SCREEN)", whose timing the panel now shows.
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->text().toStdString(), "13/8 + up to 12");
    // Lines 3 to 5 selected whole: 13 + 13/8 + 10 T-states in six bytes, every fetch and the read of
    // #4000 in contended memory.
    memo()->textCursor()->setSelection({0, 2}, {0, 5});
    EXPECT_EQ(panel->text().toStdString(), "31-36, 6 bytes, 0.05% + up to 42");

    // Hovering column 15 of row 2, inside SCREEN, shows its value.
    EXPECT_EQ(memo()->onHoverText(memo(), {15, 2}), "SCREEN = #4000 (16384)");
    // Column 8 of row 3 is in "loop", shown as a label with its address.
    EXPECT_EQ(memo()->onHoverText(memo(), {8, 3}), "loop: label, address #6000 (24576)");
    // After org #6000, ld a,(nn) takes three bytes and djnz two, so ret is at #6005.
    EXPECT_EQ(memo()->onHoverText(memo(), {3, 4}), "#6005: C9, 10 T-states");
    // Hovering SCREEN on its own definition row shows the same value.
    EXPECT_EQ(memo()->onHoverText(memo(), {0, 0}), "SCREEN = #4000 (16384)");
    memo()->textCursor()->setCaretPos({2, 4});
    // The caret alone on the ret row shows that single instruction's timing.
    EXPECT_EQ(panel->text().toStdString(), "10 + up to 6");
}

} // namespace kavro::app
