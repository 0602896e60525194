// Tests of the debug window inside the main window: the undo page, the options list, the section dump, the
// tool commands and the log file written at exit.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/kavro_application.h"
#include "app/main_window.h"
#include "app/main_window_parts.h"
#include "app/temp_program_folder.h"
#include "editor/model/range.h"
#include "editor/view/didari_revo.h"
#include "platform/errors.h"
#include "tools/about_box.h"
#include "tools/bin_hex_dialog.h"
#include "tools/debug_window.h"
#include "tools/pattern_dialog.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

void RunEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string ReadFile(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The log text with the date and time of its opening and closing lines as "<time>"; a line whose time has
// no digit is left alone, so that the comparison fails.
std::string MaskTimes(const std::string& text)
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
class TFailingObject : public QObject {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw EAssertionFailed("Bad nested section index: 5");
        return QObject::event(e);
    }
};

QStringList RowTexts(const QTreeWidgetItem* row)
{
    QStringList texts;
    for (int i = 0; i < row->columnCount(); ++i)
        texts << row->text(i);
    return texts;
}

void ClickCheckOf(QListWidget* list, int index)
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
    void TearDown() override { App()->OnException = nullptr; }

    static TKavroApplication* App() { return static_cast<TKavroApplication*>(QCoreApplication::instance()); }

    // A main window as the program starts it, run up to its first idle moment.
    std::unique_ptr<TFormMain> StartMainWindow(const std::string& programFolder)
    {
        auto form = std::make_unique<TFormMain>(programFolder, RecentsFolder);
        // Edits are dropped at the end of a run.
        form->Dialogs.AskYesNoCancel = [](QWidget*, const QString&) { return QMessageBox::No; };
        App()->OnException = [f = form.get()](const std::string& message) { f->EventsException(message); };
        form->show();
        RunEventLoop(20);
        return form;
    }

    // Ends the run as the program does: the window closes, then everything is destroyed.
    void EndRun(std::unique_ptr<TFormMain>& form)
    {
        EXPECT_TRUE(form->close());
        App()->OnException = nullptr;
        form.reset();
    }

    std::string LogName(const std::string& folder) const
    {
        return folder + std::filesystem::path(QCoreApplication::applicationFilePath().toStdString()).stem().string() +
            ".log";
    }

    TTempProgramFolder Folders{"kavro-tools"};
    const std::string& Root = Folders.Root;
    const std::string& ProgramFolder = Folders.ProgramFolder;
    const std::string& RecentsFolder = Folders.RecentsFolder;
};

TEST_F(DebugWindowTest, WindowsExistHiddenAndTheCommandsShowThem)
{
    auto form = StartMainWindow(ProgramFolder);
    TFormDebug* debug = Part<TFormDebug>(*form, "FormDebug");
    EXPECT_EQ(debug->windowTitle(), "RIDidariRevo RunTime Debug Info");
    EXPECT_EQ(debug->size(), QSize(422, 306));
    QStringList pages;
    for (int i = 0; i < debug->PageControl->count(); ++i)
        pages << debug->PageControl->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Undo stack", "Sections", "Log", "Options"}));
    EXPECT_EQ(Part<TAboutBox>(*form, "AboutBox")->OKButton->text(), "OK");
    for (const QWidget* window : std::initializer_list<const QWidget*>{
             debug, Part<TAboutBox>(*form, "AboutBox"), Part<TForm1>(*form, "Form1"), Part<TForm2>(*form, "Form2")})
        EXPECT_FALSE(window->isVisible());

    Part<QAction>(*form, "InsertBINHEX1")->trigger();
    EXPECT_TRUE(Part<TForm1>(*form, "Form1")->isVisible());
    Part<QAction>(*form, "N8x8DB1")->trigger();
    EXPECT_TRUE(Part<TForm2>(*form, "Form2")->isVisible());

    // "Debug Window" shows and hides after its checked state; closing the window clears the check.
    Part<QAction>(*form, "ActDebugWindow")->trigger();
    EXPECT_TRUE(debug->isVisible());
    Part<QAction>(*form, "ActDebugWindow")->trigger();
    EXPECT_FALSE(debug->isVisible());
    Part<QAction>(*form, "ActDebugWindow")->trigger();
    debug->close();
    EXPECT_FALSE(debug->isVisible());
    EXPECT_FALSE(Part<QAction>(*form, "ActDebugWindow")->isChecked());

    // The about box runs modally until "OK".
    QTimer::singleShot(0, Part<TAboutBox>(*form, "AboutBox"), [about = Part<TAboutBox>(*form, "AboutBox")] {
        EXPECT_TRUE(about->isVisible());
        QTest::mouseClick(about->OKButton, Qt::LeftButton);
    });
    Part<QAction>(*form, "ActAbout")->trigger();
    EXPECT_FALSE(Part<TAboutBox>(*form, "AboutBox")->isVisible());
    EndRun(form);
}

TEST_F(DebugWindowTest, UndoPageListsTheStackFromTheNewest)
{
    auto form = StartMainWindow(ProgramFolder);
    TFormDebug* debug = Part<TFormDebug>(*form, "FormDebug");
    TLXSynMemoRange* range = form->ActiveMemo()->Range();
    const std::string forty = "0123456789012345678901234567890123456789";
    range->ReplaceSelection(forty);
    // Nothing is listed while the page is not active.
    EXPECT_EQ(debug->ListUndo->topLevelItemCount(), 0);
    EXPECT_FALSE(debug->ListUndo->isEnabled());

    debug->show();
    QTest::mouseClick(debug->CheckUndoList, Qt::LeftButton, {}, QPoint(6, debug->CheckUndoList->height() / 2));
    ASSERT_TRUE(debug->CheckUndoList->isChecked());
    EXPECT_TRUE(debug->ListUndo->isEnabled());
    EXPECT_EQ(debug->ListUndo->topLevelItemCount(), 1);

    // Each further edit refreshes the page.
    range->SelectRange(0, 40);
    range->ReplaceSelection("x");
    range->ReplaceSelection("y");
    ASSERT_EQ(debug->ListUndo->topLevelItemCount(), 3);
    const QStringList newest = RowTexts(debug->ListUndo->topLevelItem(0));
    const QStringList middle = RowTexts(debug->ListUndo->topLevelItem(1));
    const QStringList oldest = RowTexts(debug->ListUndo->topLevelItem(2));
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
    EXPECT_EQ(debug->LabelUndoCount->text(), "Stack depth = 3");
    EXPECT_EQ(debug->LabelUndoSize->text(), "Size = 0.1kB");

    // Unchecked, the page stops following.
    QTest::mouseClick(debug->CheckUndoList, Qt::LeftButton, {}, QPoint(6, debug->CheckUndoList->height() / 2));
    EXPECT_FALSE(debug->ListUndo->isEnabled());
    range->Undo();
    EXPECT_EQ(debug->ListUndo->topLevelItemCount(), 3);

    debug->PageControl->setCurrentIndex(1);
    QTest::mouseClick(debug->BtnSections, Qt::LeftButton);
    EXPECT_TRUE(debug->MemoSections->toPlainText().startsWith("Sections\n"));
    EXPECT_TRUE(debug->MemoSections->toPlainText().endsWith("End of sections\n"));
    EndRun(form);
}

TEST_F(DebugWindowTest, OptionsListDrivesTheControlAndTheReadOnlyEntry)
{
    auto form = StartMainWindow(ProgramFolder);
    TFormDebug* debug = Part<TFormDebug>(*form, "FormDebug");
    TRIDidariRevo* memo = form->ActiveMemo();
    Part<QAction>(*form, "ActDebugWindow")->trigger();
    debug->PageControl->setCurrentIndex(3);
    QListWidget* list = debug->ListOptions;
    ASSERT_EQ(list->count(), 9);
    EXPECT_EQ(list->item(4)->text(), "SkipSectionsInfoOnCopy");

    const auto checkedBits = [list] {
        TLXSynMemoOptions bits = 0;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                bits |= static_cast<TLXSynMemoOptions>(1U << i);
        return bits;
    };
    EXPECT_EQ(checkedBits(), memo->Options());

    // Each item switches its own option and leaves the other eight as they were.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const TLXSynMemoOptions before = memo->Options();
        ClickCheckOf(list, i);
        EXPECT_EQ(memo->Options(), before ^ (1U << i));
        EXPECT_EQ(checkedBits(), memo->Options());
        EXPECT_EQ(Part<QAction>(*form, "ActReadOnly")->isChecked(), memo->HasOption(smoReadOnly));
    }

    // Unchecking "ReadOnly" clears the option, and the main window's "Read only" follows.
    ASSERT_TRUE(memo->HasOption(smoReadOnly));
    ClickCheckOf(list, 2);
    EXPECT_FALSE(memo->HasOption(smoReadOnly));
    EXPECT_FALSE(Part<QAction>(*form, "ActReadOnly")->isChecked());
    // And the other way round.
    Part<QAction>(*form, "ActReadOnly")->trigger();
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    EndRun(form);
}

TEST_F(DebugWindowTest, LogFileOfARunWithOneException)
{
    auto form = StartMainWindow(ProgramFolder);
    TFormDebug* debug = Part<TFormDebug>(*form, "FormDebug");
    EXPECT_TRUE(debug->CheckLog->isChecked());
    EXPECT_TRUE(debug->CheckSaveLog->isChecked());
    EXPECT_EQ(debug->MemoLog->toPlainText(), "MemoLog");

    TFailingObject failing;
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    RunEventLoop(20);
    const std::string started = debug->Log().Lines().front();
    EXPECT_EQ(debug->MemoLog->toPlainText(), QString::fromStdString(started) + "\n000000 Bad nested section index: 5");
    EXPECT_EQ(debug->LogFileName(), LogName(ProgramFolder));

    EndRun(form);
    const std::string log = ReadFile(LogName(ProgramFolder));
    EXPECT_EQ(MaskTimes(log),
              "Log Begin at <time>\r\n000000 Bad nested section index: 5\r\nLog Finished at <time>\r\n");
    EXPECT_EQ(log.substr(0, started.size()), started);
}

TEST_F(DebugWindowTest, LogFileOfARunWithoutExceptionsAndWithoutAnIdleMoment)
{
    auto form = StartMainWindow(ProgramFolder);
    EndRun(form);
    EXPECT_EQ(MaskTimes(ReadFile(LogName(ProgramFolder))), "MemoLog\r\nLog Finished at <time>\r\n");

    // Before the first idle moment the log is off: the error of the start is not logged, and no file is
    // written at the end.
    std::filesystem::remove(LogName(ProgramFolder));
    std::ofstream(ProgramFolder + "setup.ini") << "[PageColor]\r\nColor=xyz\r\n";
    form = std::make_unique<TFormMain>(ProgramFolder, RecentsFolder);
    EXPECT_EQ(form->LogLines().size(), 1u);
    EXPECT_EQ(Part<TFormDebug>(*form, "FormDebug")->Log().LogCount(), 0);
    EndRun(form);
    EXPECT_FALSE(std::filesystem::exists(LogName(ProgramFolder)));
}

TEST_F(DebugWindowTest, LogGoesToTheConfigurationFolderWhenTheProgramFolderCannotBeWritten)
{
    const std::string readOnlyFolder = Root + "/installed/";
    auto form = StartMainWindow(readOnlyFolder);
    EndRun(form);
    EXPECT_FALSE(std::filesystem::exists(LogName(readOnlyFolder)));
    // The settings could not be written either, which the log tells.
    EXPECT_EQ(MaskTimes(ReadFile(LogName(RecentsFolder))),
              "Log Begin at <time>\r\n000000 Cannot create file \"" + readOnlyFolder +
                  "setup.ini\". No such file or directory\r\nLog Finished at <time>\r\n");
}

} // namespace
