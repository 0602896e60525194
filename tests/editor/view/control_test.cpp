// The editor control's core: initial state, property writes and their repaints, change reports, reset,
// caret and focus, and the file name in captions.
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/syntax_attributes.h"
#include "editor/model/syntax_parser.h"
#include "editor/view/bookmarks.h"
#include "view_fixture.h"

namespace {

class Control : public TMemoFixture {
protected:
    Control()
    {
        // Every OnChange report is collected in order, so a test can check both how many reports
        // came and which items they named.
        Memo->OnChange = [this](TLXCustomSyntaxMemo*, TChangedItems items) { Changes.push_back(items); };
    }
    std::vector<TChangedItems> Changes;
};

TEST(ControlDefaults, InitialState)
{
    TRIDidariRevo memo;
    EXPECT_EQ(memo.Options(), 0);
    // 15780518 is the value the property test writes as 0xF0CAA6 in its "same selection colour"
    // case.
    EXPECT_EQ(memo.SelColor(), 15780518);
    EXPECT_EQ(memo.DefBackColor(), clWindow);
    EXPECT_EQ(memo.DefForeColor(), clBlack);
    EXPECT_EQ(memo.Color(), clWindow);
    EXPECT_EQ(memo.GutterWidth(), 32);
    EXPECT_EQ(memo.SectionIndent(), 16);
    EXPECT_EQ(memo.HoverWord(), (TPoint{-1, -1}));
    EXPECT_EQ(memo.TopLine(), 0);
    EXPECT_EQ(memo.LeftOffset(), 0);
    EXPECT_FALSE(memo.Selecting() || memo.Panning() || memo.WordInfoMode());
    EXPECT_FALSE(memo.CaretShown());
    EXPECT_TRUE(memo.TabStop());
    EXPECT_EQ(memo.font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(memo.font().pointSize(), 10);
    EXPECT_EQ(memo.cursor().shape(), Qt::IBeamCursor);
    EXPECT_FALSE(memo.OnParseWord());
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(memo.Bookmarks()->GetBookmarkLine(n), -1);
}

TEST_F(Control, OptionsReportOnceAndOnlyWhenTheyChange)
{
    Load(Numbered(3));
    Changes.clear();
    ClearPainted();
    // The options are already 0, so this write reports nothing.
    Memo->SetOptions(0);
    EXPECT_TRUE(Changes.empty());
    // Three options at once give exactly one ciOptions report, and none of them repaints a row.
    Memo->SetOptions(smoReadOnly | smoOverwrite | smoWriteMarkersOnSave);
    EXPECT_EQ(Changes, (std::vector<TChangedItems>{ciOptions}));
    EXPECT_EQ(PaintedCount(), 0);
    // The gutter's style switches repaint every row.
    Memo->SetOptions(Memo->Options() | smoVSNET_SectionsStyle);
    EXPECT_EQ(PaintedCount(), 12);
}

TEST_F(Control, PropertyWritesRepaintOnlyWhatTheyChange)
{
    Load(Numbered(30));
    struct TCase {
        const char* Name;
        std::function<void()> Write;
        int Rows;
    };
    // The cases run in order on one control, so each starts from the state the previous one left.
    // Rewriting the same section indent or the stored background colour still repaints all 12
    // rows, while an unchanged gutter width or colour repaints none.
    const TCase cases[] = {
        {"same gutter width", [&] { Memo->SetGutterWidth(32); }, 0},
        {"new gutter width", [&] { Memo->SetGutterWidth(40); }, 12},
        {"same selection colour", [&] { Memo->SetSelColor(0xF0CAA6); }, 0},
        {"new selection colour, no selection", [&] { Memo->SetSelColor(clAqua); }, 0},
        {"same section indent", [&] { Memo->SetSectionIndent(16); }, 12},
        {"text colour", [&] { Memo->SetDefForeColor(clNavy); }, 12},
        {"stored background colour", [&] { Memo->SetDefBackColor(clWindow); }, 12},
        {"same colour", [&] { Memo->SetColor(clWindow); }, 0},
        {"new colour", [&] { Memo->SetColor(clCream); }, 12},
    };
    for (const TCase& c : cases) {
        ClearPainted();
        c.Write();
        EXPECT_EQ(PaintedCount(), c.Rows) << c.Name;
    }
    EXPECT_EQ(Memo->SelColor(), clAqua);

    Memo->Range()->SetSelection(TPoint{0, 1}, TPoint{2, 1});
    ClearPainted();
    Memo->SetSelColor(clLime);
    EXPECT_EQ(PaintedCount(), 12);
}

TEST_F(Control, FontChangeRecomputesMetricsAndRepaintsOnce)
{
    Load(Numbered(30));
    ClearPainted();
    QFont f(QStringLiteral("Courier New"));
    f.setPointSize(14); // 18.7 pixels, rounded to 19
    Memo->setFont(f);
    EXPECT_EQ(Memo->LineHeight(), 22);
    const int rows = Memo->VisibleRowCount();
    // This is a ceiling division: (186 + 21) / 22 = 9, so a partly shown last row counts as a row.
    EXPECT_EQ(rows, (186 + 21) / 22);
    EXPECT_EQ(PaintedCount(), rows);
}

TEST_F(Control, WordHandlerIsTheAttributes)
{
    // The handler stored on the control becomes the syntax attributes' handler, and the parse of
    // the loaded text runs it, so "ld" gets token 200.
    Memo->SetOnParseWord([](TLXSyntaxParser*, std::string_view word, int, int, TToken& token) {
        if (word == "ld")
            token = 200;
    });
    ASSERT_TRUE(Memo->SyntaxAttributes()->OnParseWord);
    Load("ld a");
    EXPECT_EQ(Memo->Lines()->LineInfo(0).Tokens[0].Token, 200);
}

TEST_F(Control, LoadingResetsTheView)
{
    // The 300-character last line and 100 lines make room for a left offset of 50 and a top line
    // of 40.
    Load(Numbered(100) + "\n" + std::string(300, 'x'));
    Memo->SetTopLeft(TPoint{50, 40});
    Memo->Bookmarks()->ToggleBookmark(4, 45);
    Memo->SetOptions(smoReadOnly | smoOverwrite | smoAutoGutterWidth);
    // A drag selection, a drag scroll and word information mode, as the mouse and the Ctrl key start them.
    const TRect text = Memo->GetAreaRect(1, TLXArea::Text);
    Memo->MouseDown(Qt::LeftButton, ssLeft, text.Left + 4, text.Top + 2);
    Memo->MouseDown(Qt::MiddleButton, ssMiddle, text.Left + 4, text.Top + 2);
    // Ctrl is pressed and never released, so word information mode is still on after the load,
    // while the drag selection and drag scroll end.
    Memo->KeyDown(VK_CONTROL, ssCtrl);
    ASSERT_TRUE(Memo->Selecting() && Memo->Panning() && Memo->WordInfoMode());
    Load(Numbered(10));
    EXPECT_EQ(Memo->TopLine(), 0);
    EXPECT_EQ(Memo->LeftOffset(), 0);
    EXPECT_EQ(Memo->Bookmarks()->GetBookmarkLine(4), -1);
    // Loading drops read-only and overwrite mode but keeps the automatic gutter width.
    EXPECT_EQ(Memo->Options(), smoAutoGutterWidth);
    EXPECT_FALSE(Memo->Selecting() || Memo->Panning());
    EXPECT_TRUE(Memo->WordInfoMode());
}

class Caret : public TMemoFixture {
protected:
    Caret()
    {
        // A second widget that can take the focus, so the tests can watch the caret hide when the
        // focus leaves the control.
        Other = new QLineEdit(&Form);
        Other->setGeometry(500, 0, 100, 20);
        Other->show();
        // The form is made the active window so that setFocus actually moves the focus and
        // delivers focus events.
        QApplication::setActiveWindow(&Form);
        Load("ld a,b\nline 1\nline 2");
        Memo->Range()->SetCaretPos(TPoint{3, 1});
        Memo->setFocus(Qt::OtherFocusReason);
    }
    QLineEdit* Other;
};

TEST_F(Caret, ShownWhileFocusedAtTheCaretPosition)
{
    ASSERT_TRUE(Memo->hasFocus());
    EXPECT_TRUE(Memo->CaretShown());
    EXPECT_EQ(Memo->CaretRect(), QRect(34 + 3 * 8, 16, 1, 16));
    // The paint event inverts the pixels under the caret.
    const QImage shown = Memo->grab().toImage();
    // x 58 is the caret's own column and y 30 lies inside row 1; x 59, one pixel to its right,
    // must match the back image unchanged.
    EXPECT_NE(shown.pixel(58, 30), Memo->BackImage().pixel(58, 30));
    EXPECT_EQ(shown.pixel(59, 30), Memo->BackImage().pixel(59, 30));

    Memo->Lines()->BeginUpdate();
    EXPECT_FALSE(Memo->CaretShown());
    Memo->Range()->SetCaretPos(TPoint{1, 2});
    EXPECT_FALSE(Memo->CaretShown());
    Memo->Lines()->EndUpdate();
    EXPECT_TRUE(Memo->CaretShown());
    EXPECT_EQ(Memo->CaretRect(), QRect(34 + 8, 32, 1, 16));

    Other->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(Memo->CaretShown());
    Memo->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(Memo->CaretShown());
}

TEST_F(Caret, NotShownWhenTheCaretLineIsOffScreen)
{
    Load(Numbered(100));
    Memo->Range()->SetCaretPos(TPoint{0, 2});
    ASSERT_TRUE(Memo->CaretShown());
    Memo->SetTopLeft(TPoint{0, 50});
    EXPECT_FALSE(Memo->CaretShown());
}

TEST_F(Caret, OwnScrollBarsHandTheFocusBack)
{
    // The focus is handed back whatever the reason, mouse included, and the caret shows again.
    Memo->VertScrollBar()->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(Memo->hasFocus());
    EXPECT_TRUE(Memo->CaretShown());
    Memo->HorzScrollBar()->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(Memo->hasFocus());
    EXPECT_TRUE(Memo->CaretShown());
}

TEST_F(Caret, TabStaysInTheControl)
{
    // Tab and Shift+Tab are kept by the control rather than moving the focus on to the line edit.
    QTest::keyClick(Memo, Qt::Key_Tab);
    EXPECT_TRUE(Memo->hasFocus());
    QTest::keyClick(Memo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Memo->hasFocus());
}

TEST(Captions, FileNameOnTheTabAndTheForm)
{
    QWidget form;
    auto* tabs = new QTabWidget(&form);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("page"));
    auto* memo = new TRIDidariRevo(page);
    // The host that puts the control on a tab page names the tab.
    memo->OnTabCaption = [&](TLXCustomSyntaxMemo*, const QString& caption) {
        tabs->setTabText(tabs->indexOf(page), caption);
    };
    form.setWindowTitle(QStringLiteral("form"));
    // With the tab option still off, setting a file name leaves the tab text alone.
    memo->Lines()->SetFileName("/home/u/src/a&b.asm");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("page"));

    // Switching an option on applies the current name; a file system name (UTF-8) arrives as its text.
    memo->SetOptions(smoShowFileNameInTabSheet);
    // Only the base name appears on the tab, with '&' doubled so Qt shows it as a literal
    // character rather than as a shortcut marker.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("a&&b.asm"));
    memo->Lines()->SetFileName("/home/u/пример.asm");
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("пример.asm"));
    memo->SetOptions(smoShowFileNameInFormCaption);
    // The form caption carries the full path after the application name and a dash.
    EXPECT_EQ(form.windowTitle(), QCoreApplication::applicationName() + QString::fromUtf8("-/home/u/пример.asm"));
    // Switched off, the captions stay as they are.
    memo->SetOptions(0);
    memo->Lines()->SetFileName("/x/other.asm");
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("пример.asm"));
    EXPECT_EQ(form.windowTitle(), QCoreApplication::applicationName() + QString::fromUtf8("-/home/u/пример.asm"));

    // A control that is not on a tab page changes no tab.
    TRIDidariRevo loose;
    loose.SetOptions(smoShowFileNameInTabSheet | smoShowFileNameInFormCaption);
    loose.Lines()->SetFileName("/y/z.asm");
    EXPECT_EQ(loose.windowTitle(), QString());
}

} // namespace
