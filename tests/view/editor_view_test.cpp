// The editor control's core: initial state, property writes and their repaints, change reports, reset,
// caret and focus, and the file name in captions.
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "document/line_store.h"
#include "document/syntax/syntax_profile.h"
#include "document/syntax/tokenizer.h"
#include "document/text_cursor.h"
#include "view/bookmarks.h"
#include "view/view_fixture.h"

namespace kavro::view {

namespace {

// Fixture that records every onChange delivery in m_changes, so a test can check both how many
// reports arrive and what each one holds.
class Control : public MemoFixture {
protected:
    Control()
    {
        m_memo->onChange = [this](EditorView*, document::Changes items) { m_changes.push_back(items); };
    }
    std::vector<document::Changes> m_changes;
};

// Runs on a bare default-constructed control, without the fixture's form or loaded document.
TEST(ControlDefaults, InitialState)
{
    EditorView memo;
    EXPECT_FALSE(memo.options());
    // 15780518 equals 0xF0CAA6, the value the "same selection colour" case writes back to get no
    // repaint.
    EXPECT_EQ(memo.selectionColor(), 15780518);
    EXPECT_EQ(memo.defaultBackground(), platform::colors::kWindow);
    EXPECT_EQ(memo.defaultForeground(), platform::colors::kBlack);
    EXPECT_EQ(memo.pageColor(), platform::colors::kWindow);
    EXPECT_EQ(memo.gutterWidth(), 32);
    EXPECT_EQ(memo.sectionIndent(), 16);
    EXPECT_EQ(memo.framedToken(), (document::TextPos{-1, -1}));
    EXPECT_EQ(memo.scroller().firstVisibleLine(), 0);
    EXPECT_EQ(memo.scroller().horizontalOffset(), 0);
    EXPECT_FALSE(memo.mouseInput().selecting() || memo.mouseInput().panning() || memo.keyMap().wordInfoMode());
    EXPECT_FALSE(memo.caretShown());
    EXPECT_TRUE(memo.tabStop());
    EXPECT_EQ(memo.font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(memo.font().pointSize(), 10);
    EXPECT_EQ(memo.cursor().shape(), Qt::IBeamCursor);
    EXPECT_FALSE(memo.wordClassifier());
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(memo.bookmarks()->getBookmarkLine(n), -1);
}

TEST_F(Control, OptionsReportOnceAndOnlyWhenTheyChange)
{
    load(numbered(3));
    // The load's own reports and repaints are cleared so that only the option writes below are
    // counted.
    m_changes.clear();
    clearPainted();
    // Writing the options the control already has produces no report at all.
    m_memo->setOptions(0);
    EXPECT_TRUE(m_changes.empty());
    m_memo->setOptions(document::EditorOption::ReadOnly | document::EditorOption::Overwrite |
                       document::EditorOption::WriteMarkersOnSave);
    // Three flags changed in one write give one Change::Options report, and none of them repaints
    // a row.
    EXPECT_EQ(m_changes, (std::vector<document::Changes>{document::Change::Options}));
    EXPECT_EQ(paintedCount(), 0);
    // The gutter's style switches repaint every row.
    m_memo->setOptions(m_memo->options() | document::EditorOption::SectionsBesideText);
    // Twelve is every row of the window, the last one partly visible.
    EXPECT_EQ(paintedCount(), 12);
}

TEST_F(Control, PropertyWritesRepaintOnlyWhatTheyChange)
{
    load(numbered(30));
    struct Case {
        const char* name;
        std::function<void()> write;
        int rows;
    };
    // Unlike gutter width and colours, the same section indent and the already stored background
    // still repaint all twelve rows. A new selection colour repaints nothing while no selection
    // exists.
    const Case cases[] = {
        {"same gutter width", [&] { m_memo->setGutterWidth(32); }, 0},
        {"new gutter width", [&] { m_memo->setGutterWidth(40); }, 12},
        {"same selection colour", [&] { m_memo->setSelectionColor(0xF0CAA6); }, 0},
        {"new selection colour, no selection", [&] { m_memo->setSelectionColor(platform::colors::kAqua); }, 0},
        {"same section indent", [&] { m_memo->setSectionIndent(16); }, 12},
        {"text colour", [&] { m_memo->setDefaultForeground(platform::colors::kNavy); }, 12},
        {"stored background colour", [&] { m_memo->setDefaultBackground(platform::colors::kWindow); }, 12},
        {"same colour", [&] { m_memo->setPageColor(platform::colors::kWindow); }, 0},
        {"new colour", [&] { m_memo->setPageColor(platform::colors::kCream); }, 12},
    };
    for (const Case& c : cases) {
        clearPainted();
        // The cases run in order on one control, so each write compares against what the previous
        // case left.
        c.write();
        EXPECT_EQ(paintedCount(), c.rows) << c.name;
    }
    // The kAqua write took effect although it repainted nothing.
    EXPECT_EQ(m_memo->selectionColor(), platform::colors::kAqua);

    m_memo->textCursor()->setSelection(document::TextPos{0, 1}, document::TextPos{2, 1});
    clearPainted();
    m_memo->setSelectionColor(platform::colors::kLime);
    EXPECT_EQ(paintedCount(), 12);
}

TEST_F(Control, FontChangeRecomputesMetricsAndRepaintsOnce)
{
    load(numbered(30));
    clearPainted();
    QFont f(QStringLiteral("Courier New"));
    f.setPointSize(14); // 18.7 pixels, rounded to 19
    m_memo->setFont(f);
    // The 19-pixel font height gives a line height of 22.
    EXPECT_EQ(m_memo->lineHeight(), 22);
    const int rows = m_memo->visibleRowCount();
    // (186 + 21) / 22 rounds 186 / 22 up: 8.45 becomes 9 rows, the last one partly visible.
    EXPECT_EQ(rows, (186 + 21) / 22);
    // The font change repaints each visible row once.
    EXPECT_EQ(paintedCount(), rows);
}

TEST_F(Control, WordHandlerIsTheAttributes)
{
    // The classifier marks only the word "ld", with token kind 200. Every other word keeps the
    // kind the tokenizer gave it.
    m_memo->setWordClassifier([](document::LineTokens*, std::string_view word, int, int, document::TokenKind& token) {
        if (word == "ld")
            token = document::tokenKind(200);
    });
    // The classifier is installed as the syntax profile's onParseWord, so tokenizing a loaded line
    // calls it.
    ASSERT_TRUE(m_memo->syntaxProfile()->onParseWord);
    load("ld a");
    EXPECT_EQ(m_memo->lines()->tokens(0).tokens[0].token, document::tokenKind(200));
}

TEST_F(Control, LoadingResetsTheView)
{
    load(numbered(100) + "\n" + std::string(300, 'x'));
    m_memo->scroller().scrollTo(document::TextPos{50, 40});
    m_memo->bookmarks()->toggleBookmark(4, 45);
    m_memo->setOptions(document::EditorOption::ReadOnly | document::EditorOption::Overwrite |
                       document::EditorOption::AutoGutterWidth);
    // A drag selection, a drag scroll and word information mode, as the mouse and the Ctrl key start them.
    const Rect text = m_memo->areaRect(1, RowArea::Text);
    // The left press starts a drag selection and the middle press a drag scroll, both inside row
    // 1's text area.
    m_memo->mouseInput().press(Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, QPoint(text.left + 4, text.top + 2));
    m_memo->mouseInput().press(Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier, QPoint(text.left + 4, text.top + 2));
    m_memo->keyMap().handleKey(Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(m_memo->mouseInput().selecting() && m_memo->mouseInput().panning() && m_memo->keyMap().wordInfoMode());
    // Loading clears the scroll position, the bookmarks and the mouse drags. Of the options only
    // AutoGutterWidth survives, and word information mode stays on.
    load(numbered(10));
    EXPECT_EQ(m_memo->scroller().firstVisibleLine(), 0);
    EXPECT_EQ(m_memo->scroller().horizontalOffset(), 0);
    EXPECT_EQ(m_memo->bookmarks()->getBookmarkLine(4), -1);
    EXPECT_EQ(m_memo->options(), document::EditorOption::AutoGutterWidth);
    EXPECT_FALSE(m_memo->mouseInput().selecting() || m_memo->mouseInput().panning());
    EXPECT_TRUE(m_memo->keyMap().wordInfoMode());
}

// Fixture with a second focusable widget, so a test can take the focus away from the control and
// give it back. The form is made the active window so that focus changes take effect.
class Caret : public MemoFixture {
protected:
    Caret()
    {
        m_other = new QLineEdit(&m_form);
        m_other->setGeometry(500, 0, 100, 20);
        m_other->show();
        QApplication::setActiveWindow(&m_form);
        load("ld a,b\nline 1\nline 2");
        m_memo->textCursor()->setCaretPos(document::TextPos{3, 1});
        m_memo->setFocus(Qt::OtherFocusReason);
    }
    QLineEdit* m_other;
};

TEST_F(Caret, ShownWhileFocusedAtTheCaretPosition)
{
    ASSERT_TRUE(m_memo->hasFocus());
    EXPECT_TRUE(m_memo->caretShown());
    // x is 34 + 3 * 8: the text starts at 34 and each column is 8 pixels wide. y is row 1 of
    // 16-pixel rows, and the caret is 1 pixel wide and one row high.
    EXPECT_EQ(m_memo->caretRect(), QRect(34 + 3 * 8, 16, 1, 16));
    // The paint event inverts the pixels under the caret.
    const QImage shown = m_memo->grab().toImage();
    // Pixel 58 is the caret's own column (34 + 24), so it differs from the back image, while 59,
    // just right of it, matches.
    EXPECT_NE(shown.pixel(58, 30), m_memo->rowRepainter().backImage().pixel(58, 30));
    EXPECT_EQ(shown.pixel(59, 30), m_memo->rowRepainter().backImage().pixel(59, 30));

    m_memo->document()->beginTransaction();
    // An open transaction hides the caret, and moving the caret inside it does not bring it back.
    EXPECT_FALSE(m_memo->caretShown());
    m_memo->textCursor()->setCaretPos(document::TextPos{1, 2});
    EXPECT_FALSE(m_memo->caretShown());
    m_memo->document()->endTransaction();
    EXPECT_TRUE(m_memo->caretShown());
    // At the transaction's end the caret shows at its new place, column 1 of row 2: x 34 + 8, y
    // 32.
    EXPECT_EQ(m_memo->caretRect(), QRect(34 + 8, 32, 1, 16));

    m_other->setFocus(Qt::OtherFocusReason);
    // Losing the focus hides the caret, and getting it back shows it again.
    EXPECT_FALSE(m_memo->caretShown());
    m_memo->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(m_memo->caretShown());
}

TEST_F(Caret, NotShownWhenTheCaretLineIsOffScreen)
{
    load(numbered(100));
    m_memo->textCursor()->setCaretPos(document::TextPos{0, 2});
    ASSERT_TRUE(m_memo->caretShown());
    m_memo->scroller().scrollTo(document::TextPos{0, 50});
    EXPECT_FALSE(m_memo->caretShown());
}

TEST_F(Caret, OwnScrollBarsHandTheFocusBack)
{
    // Focus given to either scroll bar, whatever the reason, ends up back on the control with the
    // caret shown.
    m_memo->scroller().vertScrollBar()->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(m_memo->hasFocus());
    EXPECT_TRUE(m_memo->caretShown());
    m_memo->scroller().horzScrollBar()->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(m_memo->hasFocus());
    EXPECT_TRUE(m_memo->caretShown());
}

TEST_F(Caret, TabStaysInTheControl)
{
    // Tab and Shift+Tab are taken as editing keys, so the focus does not move on to the line edit.
    QTest::keyClick(m_memo, Qt::Key_Tab);
    EXPECT_TRUE(m_memo->hasFocus());
    QTest::keyClick(m_memo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(m_memo->hasFocus());
}

TEST(Captions, FileNameOnTheTabAndTheForm)
{
    QWidget form;
    auto* tabs = new QTabWidget(&form);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("page"));
    auto* memo = new EditorView(page);
    // The host that puts the control on a tab page names the tab.
    memo->onTabCaption = [&](EditorView*, const QString& caption) { tabs->setTabText(tabs->indexOf(page), caption); };
    form.setWindowTitle(QStringLiteral("form"));
    memo->lines()->setFileName("/home/u/src/a&b.asm");
    // With FileNameInTab off, setting a file name leaves the tab text alone.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("page"));

    // Switching an option on applies the current name; a file system name (UTF-8) arrives as its text.
    memo->setOptions(document::EditorOption::FileNameInTab);
    // Only the base name is used, with '&' doubled so the tab shows it as a literal character
    // rather than a mnemonic.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("a&&b.asm"));
    memo->lines()->setFileName("/home/u/пример.asm");
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("пример.asm"));
    memo->setOptions(document::EditorOption::FileNameInWindowTitle);
    // The window title is the application name, a hyphen and the full path, and it goes to the
    // form that holds the control.
    EXPECT_EQ(form.windowTitle(), QCoreApplication::applicationName() + QString::fromUtf8("-/home/u/пример.asm"));
    // Switched off, the captions stay as they are.
    memo->setOptions(0);
    memo->lines()->setFileName("/x/other.asm");
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("пример.asm"));
    EXPECT_EQ(form.windowTitle(), QCoreApplication::applicationName() + QString::fromUtf8("-/home/u/пример.asm"));

    // A control that is not on a tab page changes no tab.
    EditorView loose;
    loose.setOptions(document::EditorOption::FileNameInTab | document::EditorOption::FileNameInWindowTitle);
    loose.lines()->setFileName("/y/z.asm");
    // The loose control stays without a window title even with FileNameInWindowTitle on.
    EXPECT_EQ(loose.windowTitle(), QString());
}

} // namespace

} // namespace kavro::view
