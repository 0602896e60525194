// Mouse handling of the editor control: caret placement, fold boxes, drag selection, double clicks,
// the wheel, middle-button panning and the cursor shapes, driven by mouse events.
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "input_fixture.h"

namespace {

class Mouse : public TInputFixture {
protected:
    void Click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(Memo, button, modifiers, p);
    }
    // The events of a double click: press, release, the double click in place of the second press, and
    // its release.
    void DoubleClick(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(Memo, Qt::LeftButton, modifiers, p);
        QTest::mouseDClick(Memo, Qt::LeftButton, modifiers, p);
        QTest::mouseRelease(Memo, Qt::LeftButton, modifiers, p);
    }
    void Wheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint p = PointAt(2, 2);
        QWheelEvent event(p, Memo->mapToGlobal(p), QPoint(), angleDelta, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(Memo, &event);
    }
};

TEST_F(Mouse, ClicksInTheText)
{
    struct TCase {
        const char* Name;
        const char* Before;
        QPoint Cell; // column and row; column -1 is a point in the gutter
        Qt::KeyboardModifiers Modifiers;
        Qt::MouseButton Button;
        const char* After;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // The column of a click is that of the character under the pointer; past the text, whole blanks.
    const TCase cases[] = {
        {"on a character", "ld a,b\nn|op", {4, 0}, none, Qt::LeftButton, "ld a|,b\nnop"},
        {"past the line end", "|ld a,b\nnop", {6, 1}, none, Qt::LeftButton, "ld a,b\nnop~~~|"},
        {"a click empties the selection", "[ld] a,b\nnop", {1, 1}, none, Qt::LeftButton, "ld a,b\nn|op"},
        {"below the last line the selection goes, the caret stays",
         "[ld] a,b\nnop",
         {1, 5},
         none,
         Qt::LeftButton,
         "ld| a,b\nnop"},
        {"shift+click does not extend", "[ld] a,b\nnop", {1, 1}, Qt::ShiftModifier, Qt::LeftButton, "[ld] a,b\nnop"},
        {"ctrl+click", "[ld] a,b\nnop", {1, 1}, Qt::ControlModifier, Qt::LeftButton, "[ld] a,b\nnop"},
        {"alt+click", "[ld] a,b\nnop", {1, 1}, Qt::AltModifier, Qt::LeftButton, "[ld] a,b\nnop"},
        {"right click", "[ld] a,b\nnop", {1, 1}, none, Qt::RightButton, "[ld] a,b\nnop"},
        {"in the gutter", "[ld] a,b\nnop", {-1, 1}, none, Qt::LeftButton, "[ld] a,b\nnop"},
    };
    auto* other = new QLineEdit(&Form);
    other->setGeometry(500, 0, 100, 20);
    other->show();
    for (const TCase& c : cases) {
        SetDoc(c.Before);
        other->setFocus(Qt::OtherFocusReason);
        const QPoint p = c.Cell.x() >= 0 ? PointAt(c.Cell.x(), c.Cell.y()) : QPoint(5, PointAt(0, c.Cell.y()).y());
        Click(p, c.Modifiers, c.Button);
        EXPECT_EQ(Doc(), c.After) << c.Name;
        // Any press takes the focus.
        EXPECT_TRUE(Memo->hasFocus()) << c.Name;
        EXPECT_FALSE(Memo->Selecting()) << c.Name;
    }
    // Anywhere on a character counts as that character.
    SetDoc("ld a,b");
    Click(PointAt(4, 0) + QPoint(3, 7));
    EXPECT_EQ(Doc(), "ld a|,b");
}

// Counts the mouse events that reach it.
class TMouseRecorder : public QWidget {
public:
    int Events = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++Events; }
    void mouseReleaseEvent(QMouseEvent*) override { ++Events; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++Events; }
    void mouseMoveEvent(QMouseEvent*) override { ++Events; }
};

TEST(MouseEvents, StayWithTheControl)
{
    TMouseRecorder form;
    auto* memo = new TRIDidariRevo(&form);
    memo->setGeometry(0, 0, 400, 200);
    form.show();
    const QPoint p(100, 20);
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
        QTest::mousePress(memo, button, Qt::NoModifier, p);
        QTest::mouseMove(memo, p + QPoint(8, 16));
        QTest::mouseRelease(memo, button, Qt::NoModifier, p);
        QTest::mouseDClick(memo, button, Qt::NoModifier, p);
        QTest::mouseRelease(memo, button, Qt::NoModifier, p);
    }
    EXPECT_EQ(form.Events, 0);
}

TEST_F(Mouse, FoldBoxesAtTheirExactRectangles)
{
    // Outer section 0..4 around inner section 1..3.
    const char* const doc = "{<+}outer\n{<+}inner\nx\n{>>}y\n{>>}z\nw";
    for (const bool vsNet : {false, true}) {
        SCOPED_TRACE(vsNet ? "one box column" : "one box column per level");
        SetDoc(doc);
        Memo->SetOptions(vsNet ? smoVSNET_SectionsStyle : 0);
        const TRect inner = Memo->GetFoldBoxRect(1, 2);
        const TRect outer = Memo->GetFoldBoxRect(0, 1);
        // The boxes stand right of the bookmark column: together, or one section indent apart per level.
        EXPECT_EQ(outer.Left, vsNet ? 34 : 32);
        EXPECT_EQ(inner.Left, vsNet ? 34 : 48);
        EXPECT_EQ(inner.Top, 16 + 4);

        // Points just outside a box do nothing, nor does a box position on a line that heads no section.
        for (const QPoint p :
             {QPoint(inner.Right, inner.Top), QPoint(inner.Left - 1, inner.Top), QPoint(inner.Left, inner.Top - 1),
              QPoint(inner.Left, inner.Bottom), QPoint(inner.Left, inner.Top + 2 * 16), QPoint(5, inner.Top)}) {
            Click(p);
            EXPECT_EQ(Tree(), "0..4 1..3") << p.x() << "," << p.y();
        }
        if (!vsNet) {
            // The outer level's place on the inner header is no box.
            Click(QPoint(outer.Left, inner.Top));
            EXPECT_EQ(Tree(), "0..4 1..3");
        }

        // The corners inside a box fold and unfold; each section keeps its own state.
        Click(QPoint(inner.Left, inner.Top));
        EXPECT_EQ(Tree(), "0..4 -1..3");
        Click(QPoint(outer.Right - 1, outer.Bottom - 1));
        EXPECT_EQ(Tree(), "-0..4 -1..3");
        Click(QPoint(outer.Left, outer.Top));
        EXPECT_EQ(Tree(), "0..4 -1..3");
        Click(QPoint(inner.Right - 1, inner.Bottom - 1));
        EXPECT_EQ(Tree(), "0..4 1..3");
        // Nothing of this moved the caret.
        EXPECT_EQ(Where(), "caret 0,0 top 0");
    }
}

TEST_F(Mouse, DragSelects)
{
    SetDoc("line 0\nline 1\nline 2\nline 3");
    QTest::mousePress(Memo, Qt::LeftButton, Qt::NoModifier, PointAt(2, 1));
    EXPECT_TRUE(Memo->Selecting());
    QTest::mouseMove(Memo, PointAt(4, 3));
    EXPECT_EQ(Where(), "caret 4,3 sel 2,1-4,3 top 0");
    // Back above the anchor, the ends change places.
    QTest::mouseMove(Memo, PointAt(1, 0));
    EXPECT_EQ(Where(), "caret 1,0 sel 1,0-2,1 top 0");
    QTest::mouseMove(Memo, PointAt(3, 2));
    EXPECT_EQ(Where(), "caret 3,2 sel 2,1-3,2 top 0");
    // Below the end of the document the selection stays where the last line put it.
    QTest::mouseMove(Memo, PointAt(5, 7));
    EXPECT_EQ(Where(), "caret 3,2 sel 2,1-3,2 top 0");
    QTest::mouseRelease(Memo, Qt::LeftButton, Qt::NoModifier, PointAt(5, 7));
    EXPECT_FALSE(Memo->Selecting());
    // A move with no button held selects nothing more.
    QMouseEvent move(QEvent::MouseMove, PointAt(0, 0), Memo->mapToGlobal(PointAt(0, 0)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Memo, &move);
    EXPECT_EQ(Where(), "caret 3,2 sel 2,1-3,2 top 0");
}

TEST_F(Mouse, DragBeyondTheWindowScrollsOneLinePerMove)
{
    Load(Numbered(40));
    Memo->SetTopLeft(TPoint{0, 10});
    QTest::mousePress(Memo, Qt::LeftButton, Qt::NoModifier, PointAt(0, 2));
    ASSERT_EQ(Where(), "caret 0,12 top 10");
    const int x = PointAt(0, 0).x();
    // Rows are divided towards zero: less than a row above the window is still the first row.
    QTest::mouseMove(Memo, QPoint(x, -15));
    EXPECT_EQ(Where(), "caret 0,10 sel 0,10-0,12 top 10");
    QTest::mouseMove(Memo, QPoint(x, -16));
    EXPECT_EQ(Where(), "caret 0,9 sel 0,9-0,12 top 9");
    QTest::mouseMove(Memo, QPoint(x, -16));
    EXPECT_EQ(Where(), "caret 0,8 sel 0,8-0,12 top 8");
    // Below the last row the line after it becomes the last row.
    QTest::mouseMove(Memo, QPoint(x, 12 * 16 + 1));
    EXPECT_EQ(Where(), "caret 0,20 sel 0,12-0,20 top 9");
    QTest::mouseRelease(Memo, Qt::LeftButton, Qt::NoModifier, QPoint(x, 12 * 16 + 1));
}

TEST_F(Mouse, DoubleClickSelectsOneToken)
{
    struct TCase {
        int Col;
        const char* After;
    };
    const TCase cases[] = {
        {2, "  [ld] a,b"},
        {3, "  [ld] a,b"},
        {5, "  ld [a],b"},
        {6, "  ld a[,]b"},
        // Blanks between tokens and past the last one select nothing; the indentation counts with the
        // first token, as for the word keys.
        {4, "  ld| a,b"},
        {9, "  ld a,b~|"},
        {1, "  [ld] a,b"},
    };
    for (const TCase& c : cases) {
        SetDoc("  ld a,b");
        DoubleClick(PointAt(c.Col, 0));
        EXPECT_EQ(Doc(), c.After) << c.Col;
        EXPECT_FALSE(Memo->Selecting()) << c.Col;
    }
}

TEST_F(Mouse, CtrlDoubleClickSelectsTheInnermostSection)
{
    // Outer section 0..4 around the collapsed inner section 1..3; rows show lines 0, 1, 4 and 5.
    const char* const doc = "{<+}a\n{<-}b\nc\n{>>}d\n{>>}e\nf";
    SetDoc(doc);
    DoubleClick(PointAt(0, 1), Qt::ControlModifier);
    EXPECT_EQ(Tree(), "0..4 1..3");
    EXPECT_EQ(Doc(), "a\n[b\nc\nd\n]e\nf");

    SetDoc(doc);
    DoubleClick(PointAt(0, 2), Qt::ControlModifier);
    EXPECT_EQ(Tree(), "0..4 -1..3");
    EXPECT_EQ(Doc(), "[a\nb\nc\nd\ne\n]f");

    // Over no line, nothing.
    SetDoc(doc);
    DoubleClick(PointAt(0, 6), Qt::ControlModifier);
    EXPECT_EQ(Doc(), "|a\nb\nc\nd\ne\nf");
}

TEST_F(Mouse, WheelScrollsOneLinePerMessage)
{
    Load(Numbered(40) + "\n" + std::string(200, 'x'));
    Memo->SetTopLeft(TPoint{0, 10});
    const TPoint caret = Memo->Range()->CaretPos();
    struct TCase {
        QPoint Delta;
        Qt::KeyboardModifiers Modifiers;
        int Top;
    };
    const TCase cases[] = {
        {{0, 240}, Qt::NoModifier, 9},
        {{0, 120}, Qt::NoModifier, 8},
        {{0, -120}, Qt::NoModifier, 9},
        {{0, -15}, Qt::NoModifier, 10},
        {{0, 0}, Qt::NoModifier, 10},
        // A sideways wheel is no vertical one; Alt turns the wheel sideways on this platform.
        {{-120, 0}, Qt::NoModifier, 10},
        {{-120, 0}, Qt::AltModifier, 11},
    };
    for (const TCase& c : cases) {
        Wheel(c.Delta, c.Modifiers);
        EXPECT_EQ(Memo->TopLine(), c.Top) << c.Delta.x() << "," << c.Delta.y();
    }
    Memo->SetTopLeft(TPoint{0, 29});
    Wheel({0, -120});
    EXPECT_EQ(Memo->TopLine(), 29);
    Memo->SetTopLeft(TPoint{0, 0});
    Wheel({0, 120});
    EXPECT_EQ(Memo->TopLine(), 0);
    EXPECT_EQ(Memo->Range()->CaretPos(), caret);
}

TEST_F(Mouse, CtrlWheelScrollsFourPixelsSideways)
{
    Load(std::string(200, 'x'));
    Memo->SetTopLeft(TPoint{2, 0});
    Wheel({0, 120}, Qt::ControlModifier);
    EXPECT_EQ(Memo->LeftOffset(), 0);
    Wheel({0, 120}, Qt::ControlModifier);
    EXPECT_EQ(Memo->LeftOffset(), 0);
    Wheel({0, -240}, Qt::ControlModifier);
    EXPECT_EQ(Memo->LeftOffset(), 4);
    Wheel({0, -120}, Qt::ControlModifier);
    EXPECT_EQ(Memo->LeftOffset(), 8);
    const int max = Memo->HorzScrollBar()->maximum();
    Memo->SetTopLeft(TPoint{max - 1, 0});
    Wheel({0, -120}, Qt::ControlModifier);
    EXPECT_EQ(Memo->LeftOffset(), max);
    EXPECT_EQ(Memo->TopLine(), 0);
}

TEST_F(Mouse, MiddleButtonPansTheGrabbedText)
{
    Load(Numbered(40) + "\n" + std::string(200, 'x'));
    Memo->SetTopLeft(TPoint{40, 10});
    const TPoint caret = Memo->Range()->CaretPos();
    const QPoint grab = PointAt(5, 5);

    // Held with Shift, the middle button grabs nothing.
    QTest::mousePress(Memo, Qt::MiddleButton, Qt::ShiftModifier, grab);
    EXPECT_FALSE(Memo->Panning());
    QTest::mouseRelease(Memo, Qt::MiddleButton, Qt::ShiftModifier, grab);

    QTest::mousePress(Memo, Qt::MiddleButton, Qt::NoModifier, grab);
    EXPECT_TRUE(Memo->Panning());
    EXPECT_EQ(Memo->cursor().shape(), Qt::SizeAllCursor);
    // Down two rows shows two earlier lines; right 16 pixels shows the text 16 pixels further left.
    QTest::mouseMove(Memo, grab + QPoint(16, 32));
    EXPECT_EQ(Memo->TopLine(), 8);
    EXPECT_EQ(Memo->LeftOffset(), 24);
    // The same point again moves nothing: the grabbed text stays under the pointer.
    QTest::mouseMove(Memo, grab + QPoint(16, 32));
    EXPECT_EQ(Memo->TopLine(), 8);
    EXPECT_EQ(Memo->LeftOffset(), 24);
    QTest::mouseMove(Memo, grab + QPoint(-8, -16));
    EXPECT_EQ(Memo->TopLine(), 11);
    EXPECT_EQ(Memo->LeftOffset(), 48);
    QTest::mouseRelease(Memo, Qt::MiddleButton, Qt::NoModifier, grab);
    EXPECT_FALSE(Memo->Panning());
    EXPECT_EQ(Memo->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(Memo->Range()->CaretPos(), caret);
}

TEST_F(Mouse, CursorShapes)
{
    SetDoc("{<+}a\n{>>}b");
    Memo->setCursor(Qt::IBeamCursor);
    // Moves without a button arrive only while the control tracks the mouse.
    QTest::mouseMove(Memo, QPoint(Memo->GetAreaRect(0, TLXArea::Gutter).Right - 1, 8));
    EXPECT_EQ(Memo->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(Memo, PointAt(0, 0));
    EXPECT_EQ(Memo->cursor().shape(), Qt::IBeamCursor);
    QTest::mouseMove(Memo, QPoint(0, 30));
    EXPECT_EQ(Memo->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(Memo, PointAt(0, 6));
    EXPECT_EQ(Memo->cursor().shape(), Qt::IBeamCursor);
}

} // namespace
