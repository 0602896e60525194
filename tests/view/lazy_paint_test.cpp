// The rows on the screen after typing that opens and closes comments far above long documents: the
// control paints only what it is told changed, and what it shows is what a fresh paint of the text gives.
#include <QApplication>
#include <QTest>
#include <random>
#include <sstream>

#include "document/line_store.h"
#include "document/text_cursor.h"
#include "view/view_fixture.h"

namespace kavro::view {

namespace {

class LazyPaint : public MemoFixture {
protected:
    // A second control of the same size, loaded with the same text, scrolled to the same place and
    // painted whole.
    QImage freshPaint() const
    {
        QWidget form;
        form.resize(800, 600);
        auto* memo = new EditorView(&form);
        memo->setGeometry(m_memo->geometry());
        form.show();
        std::istringstream in(m_memo->lines()->text());
        memo->lines()->load(in);
        memo->textCursor()->setCaretPos(m_memo->textCursor()->caret());
        memo->scroller().scrollTo(document::TextPos{0, m_memo->scroller().firstVisibleLine()});
        memo->rowRepainter().repaintAll();
        return memo->rowRepainter().backImage().copy();
    }
};

TEST_F(LazyPaint, RowsShownAfterCommentEditsEqualAFreshPaint)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += (i % 50 == 7 ? "; note\n" : "ld a,b\n");
    load(text);
    m_memo->setFocus();
    std::mt19937 rng(7);
    const char* const typed[] = {"/*", "*/", "{", "}", "x"};
    for (int step = 0; step < 40; ++step) {
        // Typing at the top or on the screen, with the screen at the top or far below the edit.
        const int line = rng() % 3 == 0 ? 0 : m_memo->scroller().firstVisibleLine() + static_cast<int>(rng() % 5);
        m_memo->textCursor()->setCaretPos(document::TextPos{0, line});
        QTest::keyClicks(m_memo, QString::fromLatin1(typed[rng() % 5]));
        if (rng() % 4 == 0)
            QTest::keyClick(m_memo, Qt::Key_Return);
        if (rng() % 3 == 0)
            m_memo->scroller().scrollTo(document::TextPos{0, static_cast<int>(rng() % 2500)});
        // Sometimes the idle work runs on in between.
        if (rng() % 2 == 0)
            QTest::qWait(40);
        ASSERT_TRUE(m_memo->rowRepainter().backImage() == freshPaint())
            << "step " << step << ", top line " << m_memo->scroller().firstVisibleLine();
    }
}

} // namespace

} // namespace kavro::view
