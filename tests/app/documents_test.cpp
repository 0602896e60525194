// End-to-end tests of the main window's documents and commands, headless in a temporary program folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "app/find_dialog.h"
#include "app/main_window.h"
#include "app/page_control.h"
#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/model/syntax_attributes.h"
#include "editor/view/didari_revo.h"
#include "main_window_parts.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class Documents : public testing::Test {
protected:
    void SetUp() override
    {
        OldCwd = fs::current_path();
        std::string templ = (fs::temp_directory_path() / "kavro-docs-XXXXXX").string();
        Root = ::mkdtemp(templ.data());
        fs::create_directories(Root / "program");
        fs::create_directories(Root / "config");
        fs::create_directories(Root / "files");
        fs::current_path(Root / "files");
        Form = std::make_unique<TFormMain>((Root / "program").string() + "/", (Root / "config").string() + "/");
        TMainDialogs& d = Form->Dialogs;
        d.OpenFile = [this](QWidget*, const QString&, const QString&, const QString&) { return Pop(OpenAnswers); };
        d.SaveFile = [this](QWidget*, const std::string&, const QString&, const QString&) {
            ++SaveDialogs;
            return Pop(SaveAnswers);
        };
        d.AskYesNoCancel = [this](QWidget*, const QString& text) {
            Questions.push_back(text);
            const QMessageBox::StandardButton answer = Answers.empty() ? QMessageBox::Cancel : Answers.front();
            if (!Answers.empty())
                Answers.pop_front();
            return answer;
        };
        d.ShowMessage = [this](QWidget*, const QString& text) { Messages.push_back(text); };
        d.InputQuery = [this](QWidget*, const QString&, const QString&, QString& value) {
            if (Inputs.empty())
                return false;
            value = Inputs.front();
            Inputs.pop_front();
            return true;
        };
    }
    void TearDown() override
    {
        Form.reset();
        fs::current_path(OldCwd);
        fs::remove_all(Root);
    }
    static std::string Pop(std::deque<std::string>& answers)
    {
        if (answers.empty())
            return {};
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    TRIDidariRevo* Memo() const { return Form->ActiveMemo(); }
    std::string Text() const { return Memo()->Lines()->Text(); }
    bool CloseWindow()
    {
        QCloseEvent event;
        QApplication::sendEvent(Form.get(), &event);
        return event.isAccepted();
    }

    fs::path OldCwd;
    fs::path Root;
    std::unique_ptr<TFormMain> Form;
    std::deque<std::string> OpenAnswers;
    std::deque<std::string> SaveAnswers;
    std::deque<QMessageBox::StandardButton> Answers;
    std::deque<QString> Inputs;
    std::vector<QString> Questions;
    std::vector<QString> Messages;
    int SaveDialogs = 0;
};

} // namespace

TEST_F(Documents, NewPageSavesUnderItsUntitledNameInTheCurrentFolder)
{
    Form->NewPage();
    Part<QAction>(*Form, "ActFileNew")->trigger();
    ASSERT_EQ(Form->Memos().size(), 2u);
    const std::string name = Memo()->Lines()->FileName();
    EXPECT_EQ(name.rfind("new", 0), 0u);
    EXPECT_EQ(Part<TPageControl>(*Form, "Pages")->tabText(1), QString::fromStdString("*" + name));
    EXPECT_EQ(Text(), " \r\n");
    Part<QAction>(*Form, "ActFileSave")->trigger();
    EXPECT_EQ(ReadFile(Root / "files" / name), " \r\n");
    EXPECT_EQ(SaveDialogs, 0);
    EXPECT_FALSE(Memo()->Lines()->Modified());
    EXPECT_EQ(Part<TPageControl>(*Form, "Pages")->tabText(1), QString::fromStdString(name));
}

TEST_F(Documents, AnUntitledSaveNeverOverwritesAFileSilently)
{
    Form->NewPage();
    const std::string name = Memo()->Lines()->FileName();
    WriteFile(Root / "files" / name, "precious\r\n");
    Memo()->Lines()->Add("new text");
    SaveAnswers = {(Root / "files" / "chosen.asm").string()};
    EXPECT_TRUE(Form->SaveFile());
    EXPECT_EQ(SaveDialogs, 1);
    EXPECT_EQ(ReadFile(Root / "files" / name), "precious\r\n");
    EXPECT_EQ(ReadFile(Root / "files" / "chosen.asm"), "new text\r\n");
}

TEST_F(Documents, OpenShowsAnOpenFileAndMakesProjectsCurrent)
{
    const fs::path file = Root / "files" / "prog.asm";
    WriteFile(file, "  ld a,b\r\n");
    EXPECT_TRUE(Form->OpenFile(file.string()));
    EXPECT_EQ(fs::current_path(), Root / "program" / "projects");
    EXPECT_EQ(Form->Memos().size(), 1u);
    // The file ends in text, so it gains an empty last line.
    EXPECT_EQ(Text(), "  ld a,b\r\n\r\n");
    EXPECT_EQ(Part<QAction>(*Form, "ActRecent1")->text(), QString::fromStdString(file.string()));

    // The same name shows its page; the name in other letter case is another file.
    Form->NewPage();
    EXPECT_TRUE(Form->OpenFile(file.string()));
    EXPECT_EQ(Form->Memos().size(), 2u);
    EXPECT_EQ(Part<TPageControl>(*Form, "Pages")->currentIndex(), 0);
    EXPECT_EQ(Memo(), Form->MemoAt(0));
    std::string upper = file.string();
    upper.replace(upper.size() - 8, 8, "PROG.asm");
    WriteFile(upper, "x\r\n\r\n");
    EXPECT_TRUE(Form->OpenFile(upper));
    EXPECT_EQ(Form->Memos().size(), 3u);
    EXPECT_EQ(Text(), "x\r\n\r\n") << "a file that ends in an empty line gets none";

    // A cancelled dialog opens nothing.
    EXPECT_FALSE(Form->OpenFile(""));
    EXPECT_EQ(Form->Memos().size(), 3u);
}

TEST_F(Documents, AFileThatCannotBeReadLeavesAnEmptyPage)
{
    EXPECT_ANY_THROW(Form->OpenFile((Root / "missing.asm").string()));
    ASSERT_EQ(Form->Memos().size(), 1u);
    EXPECT_EQ(Memo()->Lines()->Count(), 0);
    EXPECT_TRUE(Part<QAction>(*Form, "ActRecent1")->text().isEmpty());
}

TEST_F(Documents, AFailedSaveIsShownAndTheDocumentStaysModified)
{
    const fs::path file = Root / "files" / "locked.asm";
    WriteFile(file, "old\r\n");
    ASSERT_TRUE(Form->OpenFile(file.string()));
    ::chmod(file.c_str(), 0444);
    Memo()->Lines()->Put(0, "new");

    Part<QAction>(*Form, "ActFileSave")->trigger();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0],
              QString::fromStdString("Cannot create file \"" + file.string() + "\". " + std::strerror(EACCES)));
    EXPECT_TRUE(Memo()->Lines()->Modified());
    EXPECT_EQ(Part<TPageControl>(*Form, "Pages")->tabText(0), "*locked.asm");
    EXPECT_EQ(ReadFile(file), "old\r\n");

    // Saving on the way out fails the same way, and the window stays open with the work.
    Answers = {QMessageBox::Yes};
    EXPECT_FALSE(CloseWindow());
    EXPECT_EQ(Messages.size(), 2u);
    EXPECT_TRUE(Memo()->Lines()->Modified());
}

TEST_F(Documents, ClosingAModifiedPageAsks)
{
    Form->NewPage();
    Form->NewPage();
    Memo()->Lines()->Add("edit");
    const std::string name = Memo()->Lines()->FileName();

    Answers = {QMessageBox::Cancel};
    EXPECT_FALSE(Form->ClosePage());
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], QString::fromUtf8("Сохранить изменения в ") + QString::fromStdString(name) + " ?");
    EXPECT_EQ(Form->Memos().size(), 2u);

    Answers = {QMessageBox::Yes};
    EXPECT_TRUE(Form->ClosePage());
    EXPECT_EQ(ReadFile(Root / "files" / name), "edit\r\n");
    EXPECT_EQ(Form->Memos().size(), 1u);
    EXPECT_EQ(Memo(), Form->MemoAt(0)) << "the neighbour page becomes current";

    Memo()->Lines()->Add("lost");
    Answers = {QMessageBox::No};
    EXPECT_TRUE(Form->ClosePage());
    EXPECT_EQ(Memo(), nullptr);
    EXPECT_TRUE(Form->Memos().empty());
    Form->UpdateActions();
    for (QAction* action :
         {Part<QAction>(*Form, "ActFileSave"), Part<QAction>(*Form, "ActFileClose"), Part<QAction>(*Form, "ActSelAll"),
          Part<QAction>(*Form, "ActPaste"), Part<QAction>(*Form, "ActFont")})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_TRUE(Part<QAction>(*Form, "ActFileNew")->isEnabled());
}

TEST_F(Documents, ExitAsksForEveryModifiedPage)
{
    Form->NewPage();
    Form->NewPage();
    Form->NewPage();
    Form->MemoAt(0)->Lines()->Add("first");
    Form->MemoAt(2)->Lines()->Add("third");
    const std::string third = Form->MemoAt(2)->Lines()->FileName();

    Answers = {QMessageBox::No, QMessageBox::Cancel};
    EXPECT_FALSE(CloseWindow());
    EXPECT_EQ(Questions.size(), 2u);
    EXPECT_FALSE(fs::exists(Root / "program" / "setup.ini")) << "a cancelled exit writes no settings";

    Answers = {QMessageBox::No, QMessageBox::Yes};
    EXPECT_TRUE(CloseWindow());
    EXPECT_EQ(ReadFile(Root / "files" / third), "third\r\n");
    EXPECT_TRUE(fs::exists(Root / "program" / "setup.ini"));
}

TEST_F(Documents, ExitWithoutChangesAsksNothing)
{
    Form->NewPage();
    EXPECT_TRUE(CloseWindow());
    EXPECT_TRUE(Questions.empty());
}

TEST_F(Documents, ExitStaysOpenWhenTheSaveIsCancelled)
{
    Form->NewPage();
    Memo()->Lines()->New(); // a document only "Save as.." can name
    Memo()->Lines()->Add("x");
    Answers = {QMessageBox::Yes};
    EXPECT_FALSE(CloseWindow());
    EXPECT_EQ(SaveDialogs, 1);
}

TEST_F(Documents, DropOpensOnlyTheFirstFileWithAnAssemblerExtension)
{
    const fs::path a = Root / "files" / "a.asm";
    const fs::path b = Root / "files" / "b.asm";
    const fs::path upper = Root / "files" / "c.ASM";
    WriteFile(a, "a\r\n");
    WriteFile(b, "b\r\n");
    WriteFile(upper, "c\r\n");
    auto drop = [this](const std::vector<fs::path>& files) {
        QStringList names;
        for (const fs::path& f : files)
            names << QString::fromStdString(f.string());
        Form->DropFiles(names);
    };
    ASSERT_TRUE(Form->acceptDrops());
    drop({upper, a});
    EXPECT_TRUE(Form->Memos().empty()) << "upper-case extensions are not taken";
    drop({a, b});
    ASSERT_EQ(Form->Memos().size(), 1u);
    EXPECT_EQ(Memo()->Lines()->FileName(), a.string());
}

TEST_F(Documents, SaveAllGoesFromTheLastPageToTheFirst)
{
    Form->NewPage();
    Form->NewPage();
    Memo()->Lines()->Add("2");
    Form->MemoAt(0)->Lines()->Add("1");
    EXPECT_TRUE(Form->SaveAll());
    EXPECT_EQ(Part<TPageControl>(*Form, "Pages")->currentIndex(), 0);
    EXPECT_FALSE(Form->MemoAt(0)->Lines()->Modified());
    EXPECT_FALSE(Form->MemoAt(1)->Lines()->Modified());
}

TEST_F(Documents, ReadOnlySwitchFollowsTheControl)
{
    Form->NewPage();
    Part<QAction>(*Form, "ActReadOnly")->trigger();
    EXPECT_TRUE(Memo()->HasOption(smoReadOnly));
    Memo()->SetOptions(0);
    EXPECT_FALSE(Part<QAction>(*Form, "ActReadOnly")->isChecked());
    EXPECT_EQ(Part<QLabel>(*Form, "StatusPanel2")->text(), QStringLiteral("Insert"));
    Memo()->SetOptions(smoOverwrite);
    EXPECT_EQ(Part<QLabel>(*Form, "StatusPanel2")->text(), QStringLiteral("Overwrite"));
}

TEST_F(Documents, FindStepsThroughOverlappingMatches)
{
    Form->NewPage();
    Memo()->Lines()->Add("ababab");
    Form->Find1Click();
    std::vector<int> starts;
    for (int i = 0; i < 5; ++i) {
        const std::size_t messages = Messages.size();
        Form->dlgFind1Find(QStringLiteral("ab"));
        starts.push_back(Messages.size() > messages ? -1 : Memo()->Range()->SelStart().X + 1);
    }
    EXPECT_EQ(starts, (std::vector<int>{1, 3, 5, -1, 1}));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], QStringLiteral("Text ab Not found!"));

    Form->FindDialog()->close();
    EXPECT_EQ(Form->Search().FindStart, 0);
    Memo()->Lines()->Put(0, "hello");
    Memo()->Lines()->Add("world");
    Form->Find1Click();
    Form->dlgFind1Find(QStringLiteral("wor"));
    EXPECT_EQ(Form->Search().FindOffset, 8);
    EXPECT_EQ(Memo()->Range()->SelStart(), (TPoint{0, 1}));
    EXPECT_EQ(Memo()->Range()->SelEnd(), (TPoint{3, 1}));
}

TEST_F(Documents, GoToLineSelectsTheLine)
{
    Form->NewPage();
    Form->resize(700, 500);
    for (int i = 0; i < 30; ++i)
        Memo()->Lines()->Add("line" + std::to_string(i + 1));
    Inputs = {QStringLiteral("12")};
    Form->GOTOLINE1Click();
    EXPECT_EQ(Memo()->Range()->SelStart(), (TPoint{0, 11}));
    EXPECT_EQ(Memo()->Range()->SelEnd(), (TPoint{6, 11}));

    // Cancel gives "0": no line 0 to go to, and the caret line is selected from just before the caret,
    // as long as the line is.
    Memo()->Range()->ResetSelection();
    Memo()->Range()->SetCaretPos({2, 4});
    Inputs.clear();
    Form->GOTOLINE1Click();
    EXPECT_EQ(Memo()->Range()->SelStart(), (TPoint{1, 4}));
    EXPECT_EQ(Memo()->Range()->SelEnd(), (TPoint{1, 5}));

    Inputs = {QStringLiteral("x")};
    EXPECT_ANY_THROW(Form->GOTOLINE1Click());
}

TEST_F(Documents, SyntaxImportChangesTheCurrentPageOnly)
{
    Form->NewPage();
    Form->NewPage();
    const fs::path syn = Root / "files" / "red.syn";
    WriteFile(syn, "SyntaxVersion=1.0\r\nFore1=255\r\n");
    OpenAnswers = {syn.string()};
    Form->ActSyntaxImportExecute();
    EXPECT_EQ(Memo()->SyntaxAttributes()->GetTokenColor(tokText, false), 255);
    EXPECT_EQ(Form->MemoAt(0)->SyntaxAttributes()->GetTokenColor(tokText, false), clDefault);
    // The keyword lookup stays with the imported definition.
    EXPECT_TRUE(static_cast<bool>(Memo()->SyntaxAttributes()->OnParseWord));

    WriteFile(syn, "SyntaxVersion=2.0\r\n");
    OpenAnswers = {syn.string()};
    Form->ActSyntaxImportExecute();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], QString::fromUtf8("Неподходящая версия синтаксиса"));
}

TEST_F(Documents, ExportRtfWritesTheHighlightedDocument)
{
    Form->NewPage();
    Memo()->Lines()->Add("ld a,1");
    const fs::path rtf = Root / "files" / "out.rtf";
    Form->ExportRTF(rtf.string());
    const std::string bytes = ReadFile(rtf);
    EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(bytes.find("{\\cf2\\b ld}"), std::string::npos);
}

TEST_F(Documents, FontAndColourGoToTheCurrentPageAndToNewPages)
{
    Form->NewPage();
    Form->Dialogs.ChooseFont = [](QWidget*, QFont& font) {
        font.setPointSize(14);
        return true;
    };
    Form->ActFontExecute();
    EXPECT_EQ(Memo()->font().pointSize(), 14);
    EXPECT_EQ(Form->FontDialogFont().pointSize(), 14);
    Form->Dialogs.ChooseColor = [](QWidget*, QColor& color) {
        color = QColor(1, 2, 3);
        return true;
    };
    Form->Pagecolor1Click();
    EXPECT_EQ(Memo()->Color(), 0x030201);
    Form->NewPage();
    EXPECT_EQ(Memo()->Color(), 0x030201);
    EXPECT_EQ(Memo()->font().pointSize(), 14);
    // A cancelled font dialog still leaves the dialog's font equal to the control's.
    Memo()->setFont(QFont(QStringLiteral("Courier New"), 9));
    Form->Dialogs.ChooseFont = [](QWidget*, QFont&) { return false; };
    Form->ActFontExecute();
    EXPECT_EQ(Form->FontDialogFont().pointSize(), 9);
}

TEST_F(Documents, AboutShowsThreeLines)
{
    Form->Gotomysite1Click();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].split(QStringLiteral("\n\r")).size(), 3);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("12.2018")));
}

TEST_F(Documents, AnUntitledPageThatWroteItsFileSavesOverItWithoutAsking)
{
    Form->NewPage();
    Part<QAction>(*Form, "ActFileNew")->trigger();
    const std::string name = Memo()->Lines()->FileName();
    Part<QAction>(*Form, "ActFileSave")->trigger();
    Memo()->Range()->ReplaceSelection("one");
    Part<QAction>(*Form, "ActFileSave")->trigger();
    EXPECT_EQ(ReadFile(Root / "files" / name), "one \r\n");
    EXPECT_FALSE(Memo()->Lines()->Modified());

    // Save all and a "Yes" on closing take the same way; the file stays the page's even after an open
    // has changed the current folder.
    WriteFile(Root / "files" / "other.asm", "x\r\n");
    ASSERT_TRUE(Form->OpenFile((Root / "files" / "other.asm").string()));
    Form->SelectMemo(1);
    Part<TPageControl>(*Form, "Pages")->setCurrentIndex(1);
    Memo()->Range()->ReplaceSelection("two");
    EXPECT_TRUE(Form->SaveAll());
    EXPECT_EQ(ReadFile(Root / "files" / name), "onetwo \r\n");
    Part<TPageControl>(*Form, "Pages")->setCurrentIndex(1);
    Memo()->Range()->ReplaceSelection("3");
    Answers = {QMessageBox::Yes};
    EXPECT_TRUE(Form->ClosePage());
    EXPECT_EQ(ReadFile(Root / "files" / name), "onetwo3 \r\n");
    EXPECT_EQ(SaveDialogs, 0);
}

TEST_F(Documents, FindFromTheOpenDialogGoesOnWhereItWas)
{
    Form->NewPage();
    Memo()->Lines()->Add("xx ab ab ab");
    Form->Find1Click();
    Form->dlgFind1Find(QStringLiteral("ab"));
    EXPECT_EQ(Memo()->Range()->SelStart(), (TPoint{3, 0}));
    // Ctrl+F again while the dialog is still open: the run goes on, matches stay matches.
    Form->Find1Click();
    for (int x : {6, 9}) {
        Form->dlgFind1Find(QStringLiteral("ab"));
        EXPECT_EQ(Memo()->Range()->SelStart(), (TPoint{x, 0}));
        EXPECT_EQ(Memo()->Range()->GetSelText(), "ab");
    }
}

TEST_F(Documents, AnOpenedFileIsUnmodifiedWithNothingToUndo)
{
    const fs::path file = Root / "files" / "prog.asm";
    WriteFile(file, "ld a,b");
    ASSERT_TRUE(Form->OpenFile(file.string()));
    EXPECT_EQ(Text(), "ld a,b\r\n\r\n");
    EXPECT_FALSE(Memo()->Lines()->Modified());
    EXPECT_FALSE(Memo()->Range()->CanUndo());
    EXPECT_EQ(Part<TPageControl>(*Form, "Pages")->tabText(0), "prog.asm");
    EXPECT_EQ(Part<QLabel>(*Form, "StatusPanel1")->text(), QString());
    Form->UpdateActions();
    EXPECT_FALSE(Part<QAction>(*Form, "ActSaveAll")->isEnabled());
    EXPECT_FALSE(Part<QAction>(*Form, "ActUndo")->isEnabled());
    EXPECT_TRUE(CloseWindow());
    EXPECT_TRUE(Questions.empty());
}

TEST_F(Documents, SectionsAreKeptInFilesThatHeldThemAndWhenSwitchedOn)
{
    const fs::path marked = Root / "files" / "marked.asm";
    const fs::path plain = Root / "files" / "plain.asm";
    WriteFile(marked, "{<+}a\r\nb\r\n{>>}c\r\n");
    WriteFile(plain, "a\r\nb\r\nc\r\n");
    ASSERT_TRUE(Form->OpenFile(marked.string()));
    ASSERT_TRUE(Form->OpenFile(plain.string()));
    QAction* option = Part<QAction>(*Form, "SaveSectionsInFiles1");
    ASSERT_TRUE(option->isCheckable());
    EXPECT_FALSE(option->isChecked()) << "off by default";

    // A file that held markers keeps them; one that did not gets none, even with a section made here.
    Form->MemoAt(1)->Sections()->AddSection(0, 1, true);
    EXPECT_TRUE(Form->SaveAll());
    EXPECT_EQ(ReadFile(marked), "{<+}a\r\nb\r\n{>>}c\r\n\r\n");
    EXPECT_EQ(ReadFile(plain), "a\r\nb\r\nc\r\n\r\n");

    // Switched on, every page and every new page writes its sections; the choice is the user's own.
    option->trigger();
    Form->NewPage();
    EXPECT_TRUE(Memo()->HasOption(smoWriteMarkersOnSave));
    EXPECT_TRUE(Form->SaveAll());
    EXPECT_EQ(ReadFile(plain), "{<-}a\r\n{>>}b\r\nc\r\n\r\n");

    // Switched off again, the file that held markers still keeps them.
    option->trigger();
    EXPECT_TRUE(Form->MemoAt(0)->HasOption(smoWriteMarkersOnSave));
    EXPECT_FALSE(Form->MemoAt(1)->HasOption(smoWriteMarkersOnSave));
    EXPECT_FALSE(Form->MemoAt(2)->HasOption(smoWriteMarkersOnSave));
}

TEST_F(Documents, TheSectionsSwitchIsKeptBesideTheRecentList)
{
    Part<QAction>(*Form, "SaveSectionsInFiles1")->trigger();
    EXPECT_TRUE(CloseWindow());
    Form.reset();
    EXPECT_EQ(ReadFile(Root / "config" / "setup.ini"),
              "[Editor]\r\nSaveSections=1\r\n"
              "[Recents]\r\nRecent#1=\r\nRecent#2=\r\nRecent#3=\r\nRecent#4=\r\nRecent#5=\r\n");
    EXPECT_EQ(ReadFile(Root / "program" / "setup.ini").find("Sections"), std::string::npos);
    Form = std::make_unique<TFormMain>((Root / "program").string() + "/", (Root / "config").string() + "/");
    EXPECT_TRUE(Part<QAction>(*Form, "SaveSectionsInFiles1")->isChecked());
    Form->NewPage();
    EXPECT_TRUE(Memo()->HasOption(smoWriteMarkersOnSave));
}
