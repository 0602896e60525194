// Mouse handling of the editor control: caret placement, fold boxes, drag selection, double clicks,
// the wheel, middle-button panning and the cursor shapes, driven by mouse events.
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"
#include "view/input_fixture.h"

namespace kavro::view {

namespace {

class Mouse : public InputFixture {
protected:
    void click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_memo, button, modifiers, p);
    }
    // The events of a double click: press, release, the double click in place of the second press, and
    // its release.
    void doubleClick(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(m_memo, Qt::LeftButton, modifiers, p);
        QTest::mouseDClick(m_memo, Qt::LeftButton, modifiers, p);
        QTest::mouseRelease(m_memo, Qt::LeftButton, modifiers, p);
    }
    void wheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint p = pointAt(2, 2);
        QWheelEvent event(p, m_memo->mapToGlobal(p), QPoint(), angleDelta, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(m_memo, &event);
    }
};

TEST_F(Mouse, ClicksInTheText)
{
    struct Case {
        const char* name;
        const char* before;
        QPoint cell; // column and row; column -1 is a point in the gutter
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButton button;
        const char* after;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // The column of a click is that of the character under the pointer; past the text, whole blanks.
    const Case cases[] = {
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
    auto* other = new QLineEdit(&m_form);
    other->setGeometry(500, 0, 100, 20);
    other->show();
    for (const Case& c : cases) {
        setDoc(c.before);
        other->setFocus(Qt::OtherFocusReason);
        const QPoint p = c.cell.x() >= 0 ? pointAt(c.cell.x(), c.cell.y()) : QPoint(5, pointAt(0, c.cell.y()).y());
        click(p, c.modifiers, c.button);
        EXPECT_EQ(doc(), c.after) << c.name;
        // Any press takes the focus.
        EXPECT_TRUE(m_memo->hasFocus()) << c.name;
        EXPECT_FALSE(m_memo->mouseInput().selecting()) << c.name;
    }
    // Anywhere on a character counts as that character.
    setDoc("ld a,b");
    click(pointAt(4, 0) + QPoint(3, 7));
    EXPECT_EQ(doc(), "ld a|,b");
}

// Counts the mouse events that reach it.
class MouseRecorder : public QWidget {
public:
    int events = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++events; }
    void mouseReleaseEvent(QMouseEvent*) override { ++events; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++events; }
    void mouseMoveEvent(QMouseEvent*) override { ++events; }
};

TEST(MouseEvents, StayWithTheControl)
{
    MouseRecorder form;
    auto* memo = new EditorView(&form);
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
    EXPECT_EQ(form.events, 0);
}

TEST_F(Mouse, FoldBoxesAtTheirExactRectangles)
{
    // Outer section 0..4 around inner section 1..3.
    const char* const doc = "{<+}outer\n{<+}inner\nx\n{>>}y\n{>>}z\nw";
    for (const bool vsNet : {false, true}) {
        SCOPED_TRACE(vsNet ? "one box column" : "one box column per level");
        setDoc(doc);
        m_memo->setOptions(vsNet ? document::EditorOptions(document::EditorOption::SectionsBesideText)
                                 : document::EditorOptions());
        const Rect inner = m_memo->foldBoxRect(1, 2);
        const Rect outer = m_memo->foldBoxRect(0, 1);
        // The boxes stand right of the bookmark column: together, or one section indent apart per level.
        EXPECT_EQ(outer.left, vsNet ? 34 : 32);
        EXPECT_EQ(inner.left, vsNet ? 34 : 48);
        EXPECT_EQ(inner.top, 16 + 4);

        // Points just outside a box do nothing, nor does a box position on a line that heads no section.
        for (const QPoint p :
             {QPoint(inner.right, inner.top), QPoint(inner.left - 1, inner.top), QPoint(inner.left, inner.top - 1),
              QPoint(inner.left, inner.bottom), QPoint(inner.left, inner.top + 2 * 16), QPoint(5, inner.top)}) {
            click(p);
            EXPECT_EQ(tree(), "0..4 1..3") << p.x() << "," << p.y();
        }
        if (!vsNet) {
            // The outer level's place on the inner header is no box.
            click(QPoint(outer.left, inner.top));
            EXPECT_EQ(tree(), "0..4 1..3");
        }

        // The corners inside a box fold and unfold; each section keeps its own state.
        click(QPoint(inner.left, inner.top));
        EXPECT_EQ(tree(), "0..4 -1..3");
        click(QPoint(outer.right - 1, outer.bottom - 1));
        EXPECT_EQ(tree(), "-0..4 -1..3");
        click(QPoint(outer.left, outer.top));
        EXPECT_EQ(tree(), "0..4 -1..3");
        click(QPoint(inner.right - 1, inner.bottom - 1));
        EXPECT_EQ(tree(), "0..4 1..3");
        // Nothing of this moved the caret.
        EXPECT_EQ(where(), "caret 0,0 top 0");
    }
}

TEST_F(Mouse, LineNumbersMoveTheBoxesAndTheTextByTheirWidth)
{
    setDoc("{<+}outer\nx\n{>>}y\nw");
    const Rect before = m_memo->foldBoxRect(0, 1);
    const int textLeft = m_memo->areaRect(0, RowArea::Text).left;
    m_memo->setLineNumbers(true);
    const int width = m_memo->areaRect(0, RowArea::LineNumbers).width();
    ASSERT_GT(width, 0);
    EXPECT_EQ(m_memo->areaRect(0, RowArea::Bookmarks).left, width);
    EXPECT_EQ(m_memo->areaRect(0, RowArea::Text).left, textLeft + width);
    const Rect box = m_memo->foldBoxRect(0, 1);
    EXPECT_EQ(box.left, before.left + width);
    // The box's old place folds nothing; its new one does.
    click(QPoint(before.left, before.top));
    EXPECT_EQ(tree(), "0..2");
    click(QPoint(box.left, box.top));
    EXPECT_EQ(tree(), "-0..2");
    click(QPoint(box.left, box.top));
    // A click on the text finds its column where the text now stands.
    click(QPoint(textLeft + width + 1, 16 * 3 + 4));
    EXPECT_EQ(where(), "caret 0,3 top 0");
}

TEST_F(Mouse, CtrlClickPutsTheCaretThereAndAsksForTheDefinition)
{
    setDoc("start: nop\n  jr start");
    int asked = 0;
    // Without a handler Ctrl+click does nothing, as before.
    QTest::mouseClick(m_memo, Qt::LeftButton, Qt::ControlModifier, pointAt(6, 1));
    EXPECT_EQ(where(), "caret 0,0 top 0");
    m_memo->onCtrlClick = [&](EditorView* sender) {
        EXPECT_EQ(sender, m_memo);
        ++asked;
    };
    QTest::mouseClick(m_memo, Qt::LeftButton, Qt::ControlModifier, pointAt(6, 1));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(where(), "caret 6,1 top 0");
    // With Shift too it is no jump; nor in the gutter.
    QTest::mouseClick(m_memo, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, pointAt(2, 0));
    QTest::mouseClick(m_memo, Qt::LeftButton, Qt::ControlModifier, QPoint(5, pointAt(0, 0).y()));
    EXPECT_EQ(asked, 1);
}

TEST_F(Mouse, DragSelects)
{
    setDoc("line 0\nline 1\nline 2\nline 3");
    QTest::mousePress(m_memo, Qt::LeftButton, Qt::NoModifier, pointAt(2, 1));
    EXPECT_TRUE(m_memo->mouseInput().selecting());
    QTest::mouseMove(m_memo, pointAt(4, 3));
    EXPECT_EQ(where(), "caret 4,3 sel 2,1-4,3 top 0");
    // Back above the anchor, the ends change places.
    QTest::mouseMove(m_memo, pointAt(1, 0));
    EXPECT_EQ(where(), "caret 1,0 sel 1,0-2,1 top 0");
    QTest::mouseMove(m_memo, pointAt(3, 2));
    EXPECT_EQ(where(), "caret 3,2 sel 2,1-3,2 top 0");
    // Below the end of the document the selection stays where the last line put it.
    QTest::mouseMove(m_memo, pointAt(5, 7));
    EXPECT_EQ(where(), "caret 3,2 sel 2,1-3,2 top 0");
    QTest::mouseRelease(m_memo, Qt::LeftButton, Qt::NoModifier, pointAt(5, 7));
    EXPECT_FALSE(m_memo->mouseInput().selecting());
    // A move with no button held selects nothing more.
    QMouseEvent move(QEvent::MouseMove, pointAt(0, 0), m_memo->mapToGlobal(pointAt(0, 0)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(m_memo, &move);
    EXPECT_EQ(where(), "caret 3,2 sel 2,1-3,2 top 0");
}

TEST_F(Mouse, DragBeyondTheWindowScrollsOneLinePerMove)
{
    load(numbered(40));
    m_memo->scroller().scrollTo(document::TextPos{0, 10});
    QTest::mousePress(m_memo, Qt::LeftButton, Qt::NoModifier, pointAt(0, 2));
    ASSERT_EQ(where(), "caret 0,12 top 10");
    const int x = pointAt(0, 0).x();
    // Rows are divided towards zero: less than a row above the window is still the first row.
    QTest::mouseMove(m_memo, QPoint(x, -15));
    EXPECT_EQ(where(), "caret 0,10 sel 0,10-0,12 top 10");
    QTest::mouseMove(m_memo, QPoint(x, -16));
    EXPECT_EQ(where(), "caret 0,9 sel 0,9-0,12 top 9");
    QTest::mouseMove(m_memo, QPoint(x, -16));
    EXPECT_EQ(where(), "caret 0,8 sel 0,8-0,12 top 8");
    // Below the last row the line after it becomes the last row.
    QTest::mouseMove(m_memo, QPoint(x, 12 * 16 + 1));
    EXPECT_EQ(where(), "caret 0,20 sel 0,12-0,20 top 9");
    QTest::mouseRelease(m_memo, Qt::LeftButton, Qt::NoModifier, QPoint(x, 12 * 16 + 1));
}

TEST_F(Mouse, DoubleClickSelectsOneToken)
{
    struct Case {
        int col;
        const char* after;
    };
    const Case cases[] = {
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
    for (const Case& c : cases) {
        setDoc("  ld a,b");
        doubleClick(pointAt(c.col, 0));
        EXPECT_EQ(doc(), c.after) << c.col;
        EXPECT_FALSE(m_memo->mouseInput().selecting()) << c.col;
    }
}

TEST_F(Mouse, CtrlDoubleClickSelectsTheInnermostSection)
{
    // Outer section 0..4 around the collapsed inner section 1..3; rows show lines 0, 1, 4 and 5.
    const char* const nested = "{<+}a\n{<-}b\nc\n{>>}d\n{>>}e\nf";
    setDoc(nested);
    doubleClick(pointAt(0, 1), Qt::ControlModifier);
    EXPECT_EQ(tree(), "0..4 1..3");
    EXPECT_EQ(doc(), "a\n[b\nc\nd\n]e\nf");

    setDoc(nested);
    doubleClick(pointAt(0, 2), Qt::ControlModifier);
    EXPECT_EQ(tree(), "0..4 -1..3");
    EXPECT_EQ(doc(), "[a\nb\nc\nd\ne\n]f");

    // Over no line, nothing.
    setDoc(nested);
    doubleClick(pointAt(0, 6), Qt::ControlModifier);
    EXPECT_EQ(doc(), "|a\nb\nc\nd\ne\nf");
}

TEST_F(Mouse, WheelScrollsOneLinePerMessage)
{
    load(numbered(40) + "\n" + std::string(200, 'x'));
    m_memo->scroller().scrollTo(document::TextPos{0, 10});
    const document::TextPos caret = m_memo->textCursor()->caret();
    struct Case {
        QPoint delta;
        Qt::KeyboardModifiers modifiers;
        int top;
    };
    const Case cases[] = {
        {{0, 240}, Qt::NoModifier, 9},
        {{0, 120}, Qt::NoModifier, 8},
        {{0, -120}, Qt::NoModifier, 9},
        {{0, -15}, Qt::NoModifier, 10},
        {{0, 0}, Qt::NoModifier, 10},
        // A sideways wheel is no vertical one; Alt turns the wheel sideways on this platform.
        {{-120, 0}, Qt::NoModifier, 10},
        {{-120, 0}, Qt::AltModifier, 11},
    };
    for (const Case& c : cases) {
        wheel(c.delta, c.modifiers);
        EXPECT_EQ(m_memo->scroller().firstVisibleLine(), c.top) << c.delta.x() << "," << c.delta.y();
    }
    m_memo->scroller().scrollTo(document::TextPos{0, 29});
    wheel({0, -120});
    EXPECT_EQ(m_memo->scroller().firstVisibleLine(), 29);
    m_memo->scroller().scrollTo(document::TextPos{0, 0});
    wheel({0, 120});
    EXPECT_EQ(m_memo->scroller().firstVisibleLine(), 0);
    EXPECT_EQ(m_memo->textCursor()->caret(), caret);
}

TEST_F(Mouse, CtrlWheelScrollsFourPixelsSideways)
{
    load(std::string(200, 'x'));
    m_memo->scroller().scrollTo(document::TextPos{2, 0});
    wheel({0, 120}, Qt::ControlModifier);
    EXPECT_EQ(m_memo->scroller().horizontalOffset(), 0);
    wheel({0, 120}, Qt::ControlModifier);
    EXPECT_EQ(m_memo->scroller().horizontalOffset(), 0);
    wheel({0, -240}, Qt::ControlModifier);
    EXPECT_EQ(m_memo->scroller().horizontalOffset(), 4);
    wheel({0, -120}, Qt::ControlModifier);
    EXPECT_EQ(m_memo->scroller().horizontalOffset(), 8);
    const int max = m_memo->scroller().horzScrollBar()->maximum();
    m_memo->scroller().scrollTo(document::TextPos{max - 1, 0});
    wheel({0, -120}, Qt::ControlModifier);
    EXPECT_EQ(m_memo->scroller().horizontalOffset(), max);
    EXPECT_EQ(m_memo->scroller().firstVisibleLine(), 0);
}

TEST_F(Mouse, MiddleButtonPansTheGrabbedText)
{
    load(numbered(40) + "\n" + std::string(200, 'x'));
    m_memo->scroller().scrollTo(document::TextPos{40, 10});
    const document::TextPos caret = m_memo->textCursor()->caret();
    const QPoint grab = pointAt(5, 5);

    // Held with Shift, the middle button grabs nothing.
    QTest::mousePress(m_memo, Qt::MiddleButton, Qt::ShiftModifier, grab);
    EXPECT_FALSE(m_memo->mouseInput().panning());
    QTest::mouseRelease(m_memo, Qt::MiddleButton, Qt::ShiftModifier, grab);

    QTest::mousePress(m_memo, Qt::MiddleButton, Qt::NoModifier, grab);
    EXPECT_TRUE(m_memo->mouseInput().panning());
    EXPECT_EQ(m_memo->cursor().shape(), Qt::SizeAllCursor);
    // Down two rows shows two earlier lines; right 16 pixels shows the text 16 pixels further left.
    QTest::mouseMove(m_memo, grab + QPoint(16, 32));
    EXPECT_EQ(m_memo->scroller().firstVisibleLine(), 8);
    EXPECT_EQ(m_memo->scroller().horizontalOffset(), 24);
    // The same point again moves nothing: the grabbed text stays under the pointer.
    QTest::mouseMove(m_memo, grab + QPoint(16, 32));
    EXPECT_EQ(m_memo->scroller().firstVisibleLine(), 8);
    EXPECT_EQ(m_memo->scroller().horizontalOffset(), 24);
    QTest::mouseMove(m_memo, grab + QPoint(-8, -16));
    EXPECT_EQ(m_memo->scroller().firstVisibleLine(), 11);
    EXPECT_EQ(m_memo->scroller().horizontalOffset(), 48);
    QTest::mouseRelease(m_memo, Qt::MiddleButton, Qt::NoModifier, grab);
    EXPECT_FALSE(m_memo->mouseInput().panning());
    EXPECT_EQ(m_memo->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(m_memo->textCursor()->caret(), caret);
}

TEST_F(Mouse, CursorShapes)
{
    setDoc("{<+}a\n{>>}b");
    m_memo->setCursor(Qt::IBeamCursor);
    // Moves without a button arrive only while the control tracks the mouse.
    QTest::mouseMove(m_memo, QPoint(m_memo->areaRect(0, RowArea::Gutter).right - 1, 8));
    EXPECT_EQ(m_memo->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(m_memo, pointAt(0, 0));
    EXPECT_EQ(m_memo->cursor().shape(), Qt::IBeamCursor);
    QTest::mouseMove(m_memo, QPoint(0, 30));
    EXPECT_EQ(m_memo->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(m_memo, pointAt(0, 6));
    EXPECT_EQ(m_memo->cursor().shape(), Qt::IBeamCursor);
}

} // namespace

} // namespace kavro::view
