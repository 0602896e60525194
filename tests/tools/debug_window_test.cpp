// Tests of the debug window inside the main window: the undo page, the options list, the section dump, the
// tool commands and the log file written at exit.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/document_tabs.h"
#include "app/main_window.h"
#include "app/main_window_parts.h"
#include "app/temp_program_folder.h"
#include "document/text_cursor.h"
#include "document/undo_stack.h"
#include "platform/errors.h"
#include "tools/about_box.h"
#include "tools/bin_hex_dialog.h"
#include "tools/debug_window.h"
#include "tools/pattern_dialog.h"
#include "view/editor_view.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace kavro::tools {

// Readable failure messages for Qt strings.

namespace {

void runEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string readFile(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The log text with the date and time of its opening and closing lines as "<time>"; a line whose time has
// no digit is left alone, so that the comparison fails.
std::string maskTimes(const std::string& text)
{
    std::string masked;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end + 2;
        std::string line = text.substr(start, end - start);
        for (const std::string head : {"Log Begin at ", "Log Finished at "})
            if (line.starts_with(head) && line.find_first_of("0123456789", head.size()) != std::string::npos)
                line = head + "<time>" + (line.ends_with("\r\n") ? "\r\n" : "");
        masked += line;
        start = end;
    }
    return masked;
}

// Raises an error from an event handler, as any window of the program might.
class FailingObject : public QObject {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw platform::InvariantError("Bad nested section index: 5");
        return QObject::event(e);
    }
};

QStringList rowTexts(const QTreeWidgetItem* row)
{
    QStringList texts;
    for (int i = 0; i < row->columnCount(); ++i)
        texts << row->text(i);
    return texts;
}

void clickCheckOf(QListWidget* list, int index)
{
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(list->item(index));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = list->item(index)->text();
    const QRect check = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, check.center());
}

class DebugWindowTest : public ::testing::Test {
protected:
    void SetUp() override { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void TearDown() override { app()->onException = nullptr; }

    static app::Application* app() { return static_cast<app::Application*>(QCoreApplication::instance()); }

    // A main window as the program starts it, run up to its first idle moment.
    std::unique_ptr<app::MainWindow> startMainWindow(const std::string& programFolder)
    {
        auto form = std::make_unique<app::MainWindow>(programFolder, m_recentsFolder);
        // Edits are dropped at the end of a run.
        form->dialogs.askYesNoCancel = [](QWidget*, const QString&) { return QMessageBox::No; };
        app()->onException = [f = form.get()](const std::string& message) { f->logError(message); };
        form->show();
        runEventLoop(20);
        return form;
    }

    // Ends the run as the program does: the window closes, then everything is destroyed.
    void endRun(std::unique_ptr<app::MainWindow>& form)
    {
        EXPECT_TRUE(form->close());
        app()->onException = nullptr;
        form.reset();
    }

    std::string logName(const std::string& folder) const
    {
        return folder + std::filesystem::path(QCoreApplication::applicationFilePath().toStdString()).stem().string() +
            ".log";
    }

    app::TempProgramFolder m_folders{"kavro-tools"};
    const std::string& m_root = m_folders.root;
    const std::string& m_programFolder = m_folders.programFolder;
    const std::string& m_recentsFolder = m_folders.recentsFolder;
};

TEST_F(DebugWindowTest, WindowsExistHiddenAndTheCommandsShowThem)
{
    auto form = startMainWindow(m_programFolder);
    DebugWindow* debug = part<DebugWindow>(*form, "debugWindow");
    EXPECT_EQ(debug->windowTitle(), "RIDidariRevo RunTime Debug Info");
    EXPECT_EQ(debug->size(), QSize(422, 306));
    const QTabWidget* tabs = app::part<QTabWidget>(*debug, "pages");
    QStringList pages;
    for (int i = 0; i < tabs->count(); ++i)
        pages << tabs->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Undo stack", "Sections", "Log", "Options"}));
    EXPECT_EQ(app::part<QPushButton>(*part<AboutBox>(*form, "aboutBox"), "okButton")->text(), "OK");
    for (const QWidget* window : std::initializer_list<const QWidget*>{debug, part<AboutBox>(*form, "aboutBox"),
                                                                       part<BinHexDialog>(*form, "binHexDialog"),
                                                                       part<PatternDialog>(*form, "patternDialog")})
        EXPECT_FALSE(window->isVisible());

    part<QAction>(*form, "binHexAction")->trigger();
    EXPECT_TRUE(part<BinHexDialog>(*form, "binHexDialog")->isVisible());
    part<QAction>(*form, "patternAction")->trigger();
    EXPECT_TRUE(part<PatternDialog>(*form, "patternDialog")->isVisible());

    // Tools > "Debug Window" shows and hides after its checked state; closing the window clears the check.
    EXPECT_TRUE(part<QMenu>(*form, "toolsMenu")->actions().contains(part<QAction>(*form, "debugWindowAction")));
    part<QAction>(*form, "debugWindowAction")->trigger();
    EXPECT_TRUE(debug->isVisible());
    part<QAction>(*form, "debugWindowAction")->trigger();
    EXPECT_FALSE(debug->isVisible());
    part<QAction>(*form, "debugWindowAction")->trigger();
    debug->close();
    EXPECT_FALSE(debug->isVisible());
    EXPECT_FALSE(part<QAction>(*form, "debugWindowAction")->isChecked());

    // The about box runs modally until "OK".
    QTimer::singleShot(0, part<AboutBox>(*form, "aboutBox"), [about = part<AboutBox>(*form, "aboutBox")] {
        EXPECT_TRUE(about->isVisible());
        QTest::mouseClick(app::part<QPushButton>(*about, "okButton"), Qt::LeftButton);
    });
    part<QAction>(*form, "aboutAction")->trigger();
    EXPECT_FALSE(part<AboutBox>(*form, "aboutBox")->isVisible());
    endRun(form);
}

TEST_F(DebugWindowTest, UndoPageListsTheStackFromTheNewest)
{
    auto form = startMainWindow(m_programFolder);
    DebugWindow* debug = part<DebugWindow>(*form, "debugWindow");
    QCheckBox* active = app::part<QCheckBox>(*debug, "undoListCheck");
    QTreeWidget* undoList = app::part<QTreeWidget>(*debug, "undoList");
    document::TextCursor* range = form->documents().currentEditor()->textCursor();
    const std::string forty = "0123456789012345678901234567890123456789";
    range->replaceSelection(forty);
    // Nothing is listed while the page is not active.
    EXPECT_EQ(undoList->topLevelItemCount(), 0);
    EXPECT_FALSE(undoList->isEnabled());

    debug->show();
    QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(6, active->height() / 2));
    ASSERT_TRUE(active->isChecked());
    EXPECT_TRUE(undoList->isEnabled());
    EXPECT_EQ(undoList->topLevelItemCount(), 1);

    // Each further edit refreshes the page.
    range->selectRange(0, 40);
    range->replaceSelection("x");
    range->replaceSelection("y");
    ASSERT_EQ(undoList->topLevelItemCount(), 3);
    const QStringList newest = rowTexts(undoList->topLevelItem(0));
    const QStringList middle = rowTexts(undoList->topLevelItem(1));
    const QStringList oldest = rowTexts(undoList->topLevelItem(2));
    EXPECT_EQ(newest.mid(0, 6), (QStringList{"2", "1,0", "1,0", "2,0", "+", "\"\""}));
    EXPECT_EQ(middle.mid(0, 6), (QStringList{"1", "40,0", "0,0", "1,0", "-", "\"01234567890123456789012345678901\""}));
    EXPECT_EQ(oldest.mid(0, 6), (QStringList{"0", "0,0", "0,0", "40,0", "+", "\"\""}));
    // The first edit gave the empty document its first line, so the oldest item keeps the tree of the
    // document without lines; the two later items share one snapshot, held by each of them and by the
    // section manager.
    EXPECT_EQ(newest[6], middle[6]);
    EXPECT_NE(newest[6], oldest[6]);
    EXPECT_GE(newest[6].size(), 6);
    EXPECT_EQ(newest[6], newest[6].toUpper());
    EXPECT_EQ(newest[7], "3");
    EXPECT_EQ(app::part<QLabel>(*debug, "undoCountLabel")->text(), "Stack depth = 3");
    EXPECT_EQ(app::part<QLabel>(*debug, "undoSizeLabel")->text(), "Size = 0.1kB");

    // Unchecked, the page stops following.
    QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(6, active->height() / 2));
    EXPECT_FALSE(undoList->isEnabled());
    form->documents().currentEditor()->undoStack()->undo();
    EXPECT_EQ(undoList->topLevelItemCount(), 3);

    app::part<QTabWidget>(*debug, "pages")->setCurrentIndex(1);
    QTest::mouseClick(app::part<QPushButton>(*debug, "sectionsButton"), Qt::LeftButton);
    const QString sections = app::part<QPlainTextEdit>(*debug, "sectionsText")->toPlainText();
    EXPECT_TRUE(sections.startsWith("Sections\n"));
    EXPECT_TRUE(sections.endsWith("End of sections\n"));
    endRun(form);
}

TEST_F(DebugWindowTest, OptionsListDrivesTheControlAndTheReadOnlyEntry)
{
    auto form = startMainWindow(m_programFolder);
    DebugWindow* debug = part<DebugWindow>(*form, "debugWindow");
    view::EditorView* memo = form->documents().currentEditor();
    part<QAction>(*form, "debugWindowAction")->trigger();
    app::part<QTabWidget>(*debug, "pages")->setCurrentIndex(3);
    QListWidget* list = app::part<QListWidget>(*debug, "optionsList");
    ASSERT_EQ(list->count(), 9);
    EXPECT_EQ(list->item(4)->text(), "SkipSectionsInfoOnCopy");

    const auto checkedBits = [list] {
        document::EditorOptions bits = 0;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                bits |= document::EditorOptions::fromInt(static_cast<std::uint16_t>(1U << i));
        return bits;
    };
    EXPECT_EQ(checkedBits(), memo->options());

    // Each item switches its own option and leaves the other eight as they were.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const document::EditorOptions before = memo->options();
        clickCheckOf(list, i);
        EXPECT_EQ(memo->options(), before ^ document::EditorOptions::fromInt(static_cast<std::uint16_t>(1U << i)));
        EXPECT_EQ(checkedBits(), memo->options());
        EXPECT_EQ(part<QAction>(*form, "readOnlyAction")->isChecked(),
                  memo->hasOption(document::EditorOption::ReadOnly));
    }

    // Unchecking "ReadOnly" clears the option, and the main window's "Read only" follows.
    ASSERT_TRUE(memo->hasOption(document::EditorOption::ReadOnly));
    clickCheckOf(list, 2);
    EXPECT_FALSE(memo->hasOption(document::EditorOption::ReadOnly));
    EXPECT_FALSE(part<QAction>(*form, "readOnlyAction")->isChecked());
    // And the other way round.
    part<QAction>(*form, "readOnlyAction")->trigger();
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    endRun(form);
}

TEST_F(DebugWindowTest, LogFileOfARunWithOneException)
{
    auto form = startMainWindow(m_programFolder);
    DebugWindow* debug = part<DebugWindow>(*form, "debugWindow");
    const QPlainTextEdit* logText = app::part<QPlainTextEdit>(*debug, "logText");
    EXPECT_TRUE(app::part<QCheckBox>(*debug, "logCheck")->isChecked());
    EXPECT_TRUE(app::part<QCheckBox>(*debug, "saveLogCheck")->isChecked());
    EXPECT_EQ(logText->toPlainText(), "MemoLog");

    FailingObject failing;
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    runEventLoop(20);
    const std::string started = debug->log().lines().front();
    EXPECT_EQ(logText->toPlainText(), QString::fromStdString(started) + "\n000000 Bad nested section index: 5");
    EXPECT_EQ(debug->logFileName(), logName(m_programFolder));

    endRun(form);
    const std::string log = readFile(logName(m_programFolder));
    EXPECT_EQ(maskTimes(log),
              "Log Begin at <time>\r\n000000 Bad nested section index: 5\r\nLog Finished at <time>\r\n");
    EXPECT_EQ(log.substr(0, started.size()), started);
}

TEST_F(DebugWindowTest, LogFileOfARunWithoutExceptionsAndWithoutAnIdleMoment)
{
    auto form = startMainWindow(m_programFolder);
    endRun(form);
    EXPECT_EQ(maskTimes(readFile(logName(m_programFolder))), "MemoLog\r\nLog Finished at <time>\r\n");

    // Before the first idle moment the log is off: the error of the start is not logged, and no file is
    // written at the end.
    std::filesystem::remove(logName(m_programFolder));
    std::ofstream(m_programFolder + "setup.ini") << "[PageColor]\r\nColor=xyz\r\n";
    form = std::make_unique<app::MainWindow>(m_programFolder, m_recentsFolder);
    EXPECT_EQ(form->logLines().size(), 1u);
    EXPECT_EQ(part<DebugWindow>(*form, "debugWindow")->log().logCount(), 0);
    endRun(form);
    EXPECT_FALSE(std::filesystem::exists(logName(m_programFolder)));
}

TEST_F(DebugWindowTest, LogGoesToTheConfigurationFolderWhenTheProgramFolderCannotBeWritten)
{
    const std::string readOnlyFolder = m_root + "/installed/";
    auto form = startMainWindow(readOnlyFolder);
    endRun(form);
    EXPECT_FALSE(std::filesystem::exists(logName(readOnlyFolder)));
    // The settings could not be written either, which the log tells.
    EXPECT_EQ(maskTimes(readFile(logName(m_recentsFolder))),
              "Log Begin at <time>\r\n000000 Cannot create file \"" + readOnlyFolder +
                  "setup.ini\". No such file or directory\r\nLog Finished at <time>\r\n");
}

} // namespace

} // namespace kavro::tools
