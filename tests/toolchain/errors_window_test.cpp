// Errors and warnings across files in the window: the first one's jump, the pane's links, F8, the gutter
// marks, saving before a build and checking as the user types, with the real assembler.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>

#include "document/line_marks.h"
#include "document/line_store.h"
#include "document/text_cursor.h"
#include "toolchain/build_runner.h"
#include "toolchain/build_window_fixture.h"
#include "toolchain/checker.h"
#include "view/editor_view.h"

namespace kavro::toolchain {

namespace fs = std::filesystem;

namespace {

class ErrorsEverywhere : public BuildWindow {
protected:
    void SetUp() override
    {
        BuildWindow::SetUp();
        useRealAssembler();
        createForm();
        m_form->show();
    }
    // Opens the file (written first with the text) in a page of its own.
    view::EditorView* open(const fs::path& path, const std::string& text)
    {
        writeFile(path, text);
        EXPECT_TRUE(m_form->documents().openFile(path.string()));
        return memo();
    }
    void build()
    {
        part<QAction>(*m_form, "buildAction")->trigger();
        ASSERT_TRUE(waitForPane(QStringLiteral("kavroplus: "))) << pane().toStdString();
    }
    std::string currentFile() const { return memo()->lines()->fileName(); }
    int selectedLine() const { return memo()->textCursor()->selectionStart().y; }
    QString highlightedPaneLine() const
    {
        return part<QPlainTextEdit>(*m_form, "messagePane")->textCursor().block().text();
    }
    // The lines that the page marks, with their kinds.
    static std::vector<std::pair<int, document::MarkKind>> marksOf(const view::EditorView* editor)
    {
        std::vector<std::pair<int, document::MarkKind>> marks;
        for (const document::LineMark& mark : editor->lineMarks().marks())
            marks.emplace_back(mark.line, mark.kind);
        return marks;
    }
    // Replaces a whole line of the page as typing would.
    static void replaceLine(view::EditorView* editor, int line, const std::string& text)
    {
        document::TextCursor& cursor = *editor->textCursor();
        cursor.setCaretPos({0, line});
        cursor.setSelection({0, line}, {static_cast<int>(editor->lines()->line(line).size()), line});
        cursor.replaceSelection(text);
    }
    // The page of a file that is open.
    view::EditorView* pageOf(const fs::path& path) const
    {
        for (view::EditorView* editor : m_form->documents().editors())
            if (editor->lines()->fileName() == path.string())
                return editor;
        return nullptr;
    }

    static constexpr auto kError = document::MarkKind::BuildError;
};

TEST_F(ErrorsEverywhere, AnErrorInAnIncludedFileOpensThatFileAndF8StepsThroughEveryErrorOfBothFiles)
{
    const fs::path inc = m_files / "inc.asm";
    writeFile(inc, " nop\r\n nop\r\n ld b,\r\n foo bar\r\n");
    view::EditorView* main = open(m_files / "main.asm", " org 32768\r\n include \"inc.asm\"\r\n ld a,\r\n ret\r\n");
    main->textCursor()->setCaretPos({0, 0});
    build();

    // The first error is on line 3 of inc.asm: that file opens in a page of its own, its line selected.
    ASSERT_TRUE(pane().contains(QStringLiteral("inc.asm(3): error: "))) << pane().toStdString();
    EXPECT_EQ(currentFile(), inc.string());
    EXPECT_EQ(memo()->textCursor()->selectionStart(), (document::TextPos{0, 2}));
    // main.asm keeps its caret.
    EXPECT_EQ(main->textCursor()->caret(), (document::TextPos{0, 0}));

    // Each page marks its own errors, and the screen shows them.
    EXPECT_EQ(marksOf(memo()), (std::vector<std::pair<int, document::MarkKind>>{{2, kError}, {3, kError}}));
    const int row = memo()->mapLine(2, document::MapDirection::LineToRow) - memo()->scroller().topVisibleIndex();
    const view::Rect gutter = memo()->areaRect(row, view::RowArea::Gutter);
    const QImage screen = memo()->grab().toImage();
    const QColor dot = screen.pixelColor(gutter.left + 19, (gutter.top + gutter.bottom) / 2);
    EXPECT_GT(dot.red(), 0xB0) << dot.name().toStdString();
    EXPECT_LT(dot.green(), 0x40) << dot.name().toStdString();
    EXPECT_EQ(marksOf(main), (std::vector<std::pair<int, document::MarkKind>>{{2, kError}}));

    // F8 goes on from the error shown, across both files, and round; Shift+F8 goes back.
    QAction* next = part<QAction>(*m_form, "nextDiagnosticAction");
    QAction* previous = part<QAction>(*m_form, "previousDiagnosticAction");
    const struct {
        QAction* key;
        fs::path file;
        int line;
    } steps[] = {
        {next, inc, 3},
        {next, m_files / "main.asm", 2},
        {next, inc, 2},
        {previous, m_files / "main.asm", 2},
    };
    for (const auto& step : steps) {
        step.key->trigger();
        EXPECT_EQ(currentFile(), step.file.string());
        EXPECT_EQ(selectedLine(), step.line);
        EXPECT_TRUE(highlightedPaneLine().startsWith(
            QString::fromStdString(step.file.filename().string() + "(" + std::to_string(step.line + 1) + "): ")))
            << highlightedPaneLine().toStdString();
        // The status bar shows the message of the error under the caret.
        EXPECT_FALSE(m_form->hint().isEmpty());
    }

    // inc.asm fixed in its page but not saved: F9 from main.asm saves it first and builds the fixed text.
    view::EditorView* incPage = pageOf(inc);
    ASSERT_NE(incPage, nullptr);
    replaceLine(incPage, 2, " ld b,1");
    replaceLine(incPage, 3, " nop");
    m_form->documents().showEditor(main);
    replaceLine(main, 2, " ld a,1");
    build();
    EXPECT_TRUE(pane().contains(QStringLiteral("kavroplus: 0 errors"))) << pane().toStdString();
    EXPECT_EQ(readFile(inc).substr(0, 27), " nop\r\n nop\r\n ld b,1\r\n nop\r\n");
    EXPECT_FALSE(incPage->lines()->modified());
    // The new build took every mark away.
    EXPECT_TRUE(incPage->lineMarks().empty());
    EXPECT_TRUE(main->lineMarks().empty());
}

TEST_F(ErrorsEverywhere, F9SavesModifiedPagesWithFilesButLeavesOtherUntitledPagesAlone)
{
    view::EditorView* other = open(m_files / "other.asm", " nop\r\n");
    replaceLine(other, 0, " halt");
    m_form->documents().newPage();
    view::EditorView* untitled = memo();
    untitled->textCursor()->replaceSelection(" nop\r\n");
    const std::string untitledName = untitled->lines()->fileName();
    open(m_files / "main.asm", " ret\r\n");
    build();
    EXPECT_EQ(readFile(m_files / "other.asm").substr(0, 6), " halt\r");
    EXPECT_TRUE(untitled->lines()->modified());
    EXPECT_FALSE(fs::exists(fs::current_path() / untitledName));
}

TEST_F(ErrorsEverywhere, PaneLinesAreLinksAndAMissingFileIsNamedInTheStatusBar)
{
    const fs::path inc = m_files / "inc.asm";
    writeFile(inc, " nop\r\n nop\r\n nop\r\n");
    open(m_files / "main.asm", " ret\r\n");
    build();
    BuildRunner& runner = m_form->buildRunner();
    // Lines the assembler did not write behave the same: a link to a file that does not exist, and one
    // longer than 64 KB.
    runner.appendOutput("gone.asm(2): error: no such file here\n");
    runner.appendOutput("inc.asm(3): warning: " + std::string(70'000, 'y') + "\n");
    QPlainTextEdit* paneWidget = part<QPlainTextEdit>(*m_form, "messagePane");
    ASSERT_EQ(runner.diagnostics().size(), 2u);

    const std::string before = currentFile();
    EXPECT_TRUE(runner.openPaneLine(runner.diagnostics()[0].textLine));
    EXPECT_EQ(currentFile(), before);
    EXPECT_TRUE(m_form->hint().contains(QStringLiteral("gone.asm"))) << m_form->hint().toStdString();

    // A double click on the long line opens inc.asm at line 3.
    const QTextBlock block = paneWidget->document()->findBlockByNumber(runner.diagnostics()[1].textLine);
    ASSERT_TRUE(block.isValid());
    EXPECT_GT(block.text().size(), 65536);
    QTextCursor at(block);
    paneWidget->setTextCursor(at);
    const QPoint point = paneWidget->cursorRect(at).center();
    QTest::mouseDClick(paneWidget->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_EQ(currentFile(), inc.string());
    EXPECT_EQ(selectedLine(), 2);
    EXPECT_EQ(marksOf(memo()),
              (std::vector<std::pair<int, document::MarkKind>>{{2, document::MarkKind::BuildWarning}}));

    // A line that is no link selects as before.
    EXPECT_FALSE(runner.openPaneLine(0));

    // The gutter's tooltip is the mark's message; the text beside it has none.
    memo()->goToLine(0, 0);
    memo()->scroller().scrollTo({0, 0});
    const view::Rect gutter = memo()->areaRect(0, view::RowArea::Gutter);
    const view::Rect text = memo()->areaRect(0, view::RowArea::Text);
    memo()->setLineMarks({{0, document::MarkKind::BuildError, "first"}, {0, document::MarkKind::CheckWarning, "too"}});
    EXPECT_EQ(memo()->gutterMessagesAt(QPoint(gutter.left + 4, gutter.top + 3)), "first\ntoo");
    EXPECT_EQ(memo()->gutterMessagesAt(QPoint(text.left + 4, text.top + 3)), "");
}

TEST_F(ErrorsEverywhere, TheHandleAboveThePaneSetsItsHeightWhichTheCloseKeeps)
{
    QSplitter* splitter = m_form->splitter();
    QPlainTextEdit* paneWidget = part<QPlainTextEdit>(*m_form, "messagePane");
    const int before = paneWidget->height();
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint middle = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseMove(handle, middle - QPoint(0, 60));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, middle - QPoint(0, 60));
    EXPECT_EQ(paneWidget->height(), before + 60);
    m_form->close();
    EXPECT_NE(readFile(m_program / "setup.ini").find("[CMD]\r\nHeight=" + std::to_string(before + 60) + "\r\n"),
              std::string::npos)
        << readFile(m_program / "setup.ini");
}

TEST_F(ErrorsEverywhere, TypingChecksThePageInTheBackgroundAndAnUnsavedIncludeCounts)
{
    const fs::path inc = m_files / "inc.asm";
    writeFile(inc, "value equ 5\r\n");
    view::EditorView* main = open(m_files / "main.asm", " org 32768\r\n include \"inc.asm\"\r\n ld a,value\r\n");
    view::EditorView* incPage = open(inc, "value equ 5\r\n");
    // The include loses its label, unsaved; then main.asm is edited.
    replaceLine(incPage, 0, "other equ 5");
    m_form->documents().showEditor(main);
    replaceLine(main, 2, " ld a,value ; typed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main->lineMarks().empty(); }, 5000));
    EXPECT_EQ(marksOf(main), (std::vector<std::pair<int, document::MarkKind>>{{2, document::MarkKind::CheckError}}));
    EXPECT_NE(main->lineMarks().marks()[0].message.find("value"), std::string::npos);
    // Nothing was written: no snapshot, and the include's file is as it was.
    EXPECT_FALSE(fs::exists(m_files / "main.sna"));
    EXPECT_EQ(readFile(inc), "value equ 5\r\n");

    // Fixed in the include's page: the include is checked through main.asm, and the mark goes.
    m_form->documents().showEditor(incPage);
    replaceLine(incPage, 0, "value equ 6");
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->lineMarks().empty(); }, 5000));

    // Switched off, an edit leaves the marks alone.
    part<QAction>(*m_form, "checkAsYouTypeAction")->trigger();
    EXPECT_FALSE(m_form->settings().checkAsYouType());
    m_form->documents().showEditor(main);
    replaceLine(main, 2, " ld a,nothing");
    QTest::qWait(Checker::kDelayMs + 300);
    EXPECT_TRUE(main->lineMarks().empty());
}

} // namespace

} // namespace kavro::toolchain
