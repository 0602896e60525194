// Tests of the recovery files of unsaved pages in the window: a copy killed with modified pages and the
// start after it, damaged files, two copies at once, the switch, saving and closing, and the writer thread.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "app/document_tabs.h"
#include "app/main_window.h"
#include "app/main_window_parts.h"
#include "app/page_recovery.h"
#include "app/recovery_dialog.h"
#include "document/document.h"
#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"
#include "view/editor_view.h"

extern char** environ;

namespace kavro::app {

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<fs::path> recoveryFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().extension() == ".recovery")
            files.push_back(entry.path());
    return files;
}

template <class Condition>
bool waitFor(Condition condition, std::chrono::seconds limit = std::chrono::seconds(90))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (bool first = true; first || !condition(); first = false) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // A loop that waits, so that the window's idle work runs as it does in the program.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

class PageRecoveryTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_oldCwd = fs::current_path();
        std::string templ = (fs::temp_directory_path() / "kavro-recover-XXXXXX").string();
        m_root = ::mkdtemp(templ.data());
        for (const char* folder : {"program", "config", "files", "state"})
            fs::create_directories(m_root / folder);
        fs::current_path(m_root / "files");
        m_recoveryFolder = m_root / "state/kavro-editor/recovery";
    }
    void TearDown() override
    {
        m_form.reset();
        fs::current_path(m_oldCwd);
        fs::remove_all(m_root);
    }

    // A window as the program starts it, with the recovery folder in the test's state folder; the
    // question at start is answered with m_choice and what it offered is kept.
    void startWindow()
    {
        m_form = std::make_unique<MainWindow>((m_root / "program").string() + "/", (m_root / "config").string() + "/",
                                              m_recoveryFolder.string() + "/");
        m_form->dialogs.offerRecovery = [this](QWidget*, const std::vector<RecoveryStore::Found>& found) {
            m_offered.push_back(found);
            return m_choice;
        };
        m_form->dialogs.askYesNoCancel = [this](QWidget*, const QString&) { return m_answer; };
        // The first save of an untitled page asks for a name: the test's folder gets it.
        m_form->dialogs.saveFile = [this](QWidget*, const std::string&, const QString&, const QString&) {
            return (m_root / "saved.asm").string();
        };
        // The first idle moment opens the first page and, after it, offers what it finds.
        ASSERT_TRUE(waitFor([this] { return m_form->documents().currentEditor() != nullptr; }));
        waitFor([] { return true; });
        waitFor([] { return true; });
    }
    bool closeWindow()
    {
        QCloseEvent event;
        QApplication::sendEvent(m_form.get(), &event);
        return event.isAccepted();
    }
    DocumentTabs& documents() { return m_form->documents(); }
    view::EditorView* editor() { return documents().currentEditor(); }

    fs::path m_oldCwd;
    fs::path m_root;
    fs::path m_recoveryFolder;
    std::unique_ptr<MainWindow> m_form;
    RecoveryChoice m_choice = RecoveryChoice::Recover;
    QMessageBox::StandardButton m_answer = QMessageBox::No;
    std::vector<std::vector<RecoveryStore::Found>> m_offered;
};

// The recovery child (the program's window driven by keys) in a process of its own.
class Child {
public:
    Child(const fs::path& root)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "XDG_STATE_HOME=", 15) != 0)
                env.emplace_back(*e);
        env.push_back("XDG_STATE_HOME=" + (root / "state").string());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = RECOVERY_CHILD;
        std::string rootArg = root.string();
        char* argv[] = {program.data(), rootArg.data(), nullptr};
        if (::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
    }
    ~Child() { kill(); }
    bool running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }
    // kill -9, as a crash or a power cut ends the program: no destructor runs.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

} // namespace

TEST_F(PageRecoveryTest, KilledWithModifiedPagesTheNextStartRecoversThemWithLineEndsAndFolds)
{
    const std::string mainFile = "{<+}part:\r\n  nop\r\n{>>}  ret\r\n";
    writeFile(m_root / "files/main.asm", mainFile);
    writeFile(m_root / "files/saved.asm", "        nop\n");
    Child child(m_root);
    ASSERT_GT(child.pid(), 0);
    ASSERT_TRUE(waitFor([&] { return fs::exists(m_root / "ready") || !child.running(); }));
    ASSERT_TRUE(fs::exists(m_root / "ready")) << "the child ended before it was ready";

    // The saved page left no file; the two modified ones have theirs.
    EXPECT_EQ(recoveryFiles(m_recoveryFolder).size(), 2u);
    // A second copy started while the first runs offers none of its live pages.
    startWindow();
    EXPECT_TRUE(m_offered.empty());
    m_form.reset();

    child.kill();
    startWindow();
    ASSERT_EQ(m_offered.size(), 1u);
    ASSERT_EQ(m_offered[0].size(), 2u);
    for (const RecoveryStore::Found& found : m_offered[0])
        EXPECT_TRUE(found.record) << found.problem;
    // The first page as it was, then both recovered ones, modified; the disk file is untouched.
    ASSERT_EQ(documents().editors().size(), 3u);
    view::EditorView* untitled = nullptr;
    view::EditorView* main = nullptr;
    for (view::EditorView* e : documents().editors())
        (e->lines()->fileName() == (m_root / "files/main.asm").string() ? main : untitled) = e;
    ASSERT_NE(main, nullptr);
    ASSERT_NE(untitled, documents().editors()[0]);
    EXPECT_EQ(main->document()->textWithMarkers(), readFile(m_root / "main.txt"));
    EXPECT_EQ(main->lines()->text(), "part:\r\n  nop\r\n  ret\r\n; added\r\n");
    // The folded section hides its inner lines.
    EXPECT_LT(main->document()->sections()->rowCount(), main->lines()->lineCount());
    EXPECT_TRUE(main->lines()->modified());
    EXPECT_EQ(documents().recovery().lineEndOf(main), LineEnd::CrLf);
    EXPECT_EQ(readFile(m_root / "files/main.asm"), mainFile);
    EXPECT_EQ(untitled->document()->textWithMarkers(), readFile(m_root / "untitled.txt"));
    EXPECT_TRUE(untitled->lines()->modified());
    EXPECT_EQ(documents().recovery().lineEndOf(untitled), LineEnd::Lf);
    // The file of a page held markers already, so its save keeps them.
    EXPECT_TRUE(main->hasOption(document::EditorOption::WriteMarkersOnSave));

    // The recovered pages keep their files while they are open; a normal exit removes them.
    EXPECT_EQ(recoveryFiles(m_recoveryFolder).size(), 2u);
    ASSERT_TRUE(closeWindow());
    m_form.reset();
    EXPECT_TRUE(recoveryFiles(m_recoveryFolder).empty());
}

TEST_F(PageRecoveryTest, DamagedFilesAreNamedAndNeverUsed)
{
    writeFile(m_root / "files/page.asm", "        nop\n");
    RecoveryRecord good;
    good.documentPath = (m_root / "files/page.asm").string();
    good.lineEnd = LineEnd::Lf;
    good.disk = stampOf(good.documentPath);
    good.text = "        nop\r\n; recovered\r\n";
    RecoveryRecord other = good;
    other.text = "; this text must never reach page.asm\r\n";
    fs::create_directories(m_recoveryFolder);
    writeFile(m_recoveryFolder / "page-1-1-1-0.recovery", encodeRecovery(good));
    const std::string damaged = encodeRecovery(other).substr(0, encodeRecovery(other).size() - 10);
    writeFile(m_recoveryFolder / "page-2-2-2-0.recovery", damaged);

    startWindow();
    ASSERT_EQ(m_offered.size(), 1u);
    ASSERT_EQ(m_offered[0].size(), 2u);
    const auto bad = std::find_if(m_offered[0].begin(), m_offered[0].end(), [](const auto& f) { return !f.record; });
    ASSERT_NE(bad, m_offered[0].end());
    EXPECT_EQ(bad->problem, "the text is cut short or too long");
    const QStringList row = RecoveryDialog::rowTexts(*bad);
    EXPECT_TRUE(row[0].endsWith(QStringLiteral("page-2-2-2-0.recovery")));
    EXPECT_TRUE(row[2].startsWith(QStringLiteral("damaged: ")));
    const auto ok = std::find_if(m_offered[0].begin(), m_offered[0].end(), [](const auto& f) { return f.record; });
    EXPECT_EQ(RecoveryDialog::rowTexts(*ok)[2], QStringLiteral("unchanged since"));

    // Only the good file became a page; the damaged one is left as it was, and the disk file too.
    ASSERT_EQ(documents().editors().size(), 2u);
    EXPECT_EQ(editor()->lines()->text(), "        nop\r\n; recovered\r\n");
    EXPECT_EQ(readFile(m_root / "files/page.asm"), "        nop\n");
    EXPECT_EQ(readFile(m_recoveryFolder / "page-2-2-2-0.recovery"), damaged);

    // The next start offers the damaged file again, and Discard removes it.
    ASSERT_TRUE(closeWindow());
    m_form.reset();
    m_offered.clear();
    m_choice = RecoveryChoice::Discard;
    startWindow();
    ASSERT_EQ(m_offered.size(), 1u);
    EXPECT_EQ(m_offered[0].size(), 1u);
    EXPECT_TRUE(recoveryFiles(m_recoveryFolder).empty());
    EXPECT_EQ(documents().editors().size(), 1u);
}

TEST_F(PageRecoveryTest, SavingClosingAndTheSwitchRemoveTheFiles)
{
    startWindow();
    PageRecovery& recovery = documents().recovery();
    const auto writtenFile = [&] {
        recovery.writeNow();
        recovery.flush();
        return recovery.fileOf(editor());
    };
    // An unmodified page has none.
    EXPECT_EQ(writtenFile(), "");
    QTest::keyClicks(editor(), QStringLiteral("ld a,1"));
    std::string file = writtenFile();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(readFile(file).find("ld a,1\r\n"), std::string::npos);

    // Saved: gone.
    ASSERT_TRUE(documents().saveFile());
    recovery.flush();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(writtenFile(), "");

    // Closed, answered No: gone.
    QTest::keyClicks(editor(), QStringLiteral("x"));
    file = writtenFile();
    ASSERT_TRUE(fs::exists(file));
    m_answer = QMessageBox::No;
    ASSERT_TRUE(documents().closePage());
    recovery.flush();
    EXPECT_FALSE(fs::exists(file));

    // Setup > Keep recovery files, on by default: off removes the files and is kept for the next start.
    documents().newPage();
    QTest::keyClicks(editor(), QStringLiteral("y"));
    file = writtenFile();
    ASSERT_TRUE(fs::exists(file));
    auto* keep = part<QAction>(*m_form, "keepRecoveryAction");
    EXPECT_TRUE(keep->isChecked());
    keep->trigger();
    recovery.flush();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(writtenFile(), "");
    EXPECT_NE(readFile(m_root / "config/setup.ini").find("[Editor]\r\nKeepRecoveryFiles=0\r\n"), std::string::npos);
    m_form.reset();
    startWindow();
    EXPECT_FALSE(part<QAction>(*m_form, "keepRecoveryAction")->isChecked());
    EXPECT_FALSE(documents().recovery().enabled());
}

TEST_F(PageRecoveryTest, TheDiskWriteNeverHoldsUpTyping)
{
    // A disk that takes as long as the test wants: the writer waits until it is let go. Had the page or
    // the keys to wait for the write, the typing below would never get done while the writer waits.
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    bool writing = false;
    int writes = 0;
    std::thread::id writerThread;
    PageRecovery recovery((m_recoveryFolder).string() + "/",
                          [&](const std::string& fileName, std::string_view bytes) {
                              std::unique_lock lock(mutex);
                              writerThread = std::this_thread::get_id();
                              writing = true;
                              released.notify_all();
                              released.wait_for(lock, std::chrono::seconds(60), [&] { return go; });
                              ++writes;
                              std::ofstream(fileName, std::ios::binary) << bytes;
                          },
                          0);
    QWidget page;
    auto* view = new view::EditorView(&page);
    recovery.pageAdded(view);
    view->onChange = [&recovery](view::EditorView* sender, document::Changes changes) {
        recovery.pageChanged(sender, changes);
    };
    QTest::keyClicks(view, QStringLiteral("a"));
    recovery.writeNow();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(released.wait_for(lock, std::chrono::seconds(60), [&] { return writing; }));
    }
    // The writer is stuck in the first write: keys, their timer-driven records and a build's record go on.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClicks(view, QStringLiteral("b"));
        QApplication::processEvents();
    }
    recovery.writeNow();
    {
        std::unique_lock lock(mutex);
        EXPECT_EQ(writes, 0);
        go = true;
    }
    released.notify_all();
    recovery.flush();
    EXPECT_NE(writerThread, std::this_thread::get_id());
    const std::optional<RecoveryRecord> last = decodeRecovery(readFile(recovery.fileOf(view)));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text, "a" + std::string(20, 'b') + "\r\n");
    recovery.pageClosed(view);
}

TEST_F(PageRecoveryTest, AnEditWhileTheTextIsCopiedIsInTheRecord)
{
    // Long enough to be copied in several slices between events.
    PageRecovery recovery(m_recoveryFolder.string() + "/", {}, 0);
    QWidget page;
    auto* view = new view::EditorView(&page);
    recovery.pageAdded(view);
    view->onChange = [&recovery](view::EditorView* sender, document::Changes changes) {
        recovery.pageChanged(sender, changes);
    };
    std::string text;
    for (int i = 0; i < 3 * PageRecovery::kLinesPerSlice; ++i)
        text += "        nop\r\n";
    view->textCursor()->replaceSelection(text);
    recovery.recordChangedPages();
    ASSERT_TRUE(recovery.copying());
    QApplication::processEvents();
    ASSERT_TRUE(recovery.copying());
    // The key changes what is being copied: the copy starts again, and the record has the key.
    view->textCursor()->setCaretPos(document::TextPos{0, 0});
    QTest::keyClicks(view, QStringLiteral(";"));
    EXPECT_FALSE(recovery.copying());
    ASSERT_TRUE(waitFor([&] {
        recovery.flush();
        return !recovery.copying() && !recovery.fileOf(view).empty() && fs::exists(recovery.fileOf(view));
    }));
    const std::optional<RecoveryRecord> record = decodeRecovery(readFile(recovery.fileOf(view)));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text, view->document()->textWithMarkers());
    EXPECT_EQ(record->text.substr(0, 13), ";        nop\r");
    recovery.pageClosed(view);
}

} // namespace kavro::app
