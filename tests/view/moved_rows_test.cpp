// Rows that an edit or a scroll moves on screen are moved in the back image, not painted again; the
// result must be pixel for pixel what painting every row gives.
#include <QApplication>
#include <QClipboard>
#include <functional>
#include <string>
#include <vector>

#include "document/line_store.h"
#include "document/text_cursor.h"
#include "view/bookmarks.h"
#include "view/input_fixture.h"

namespace kavro::view {

namespace {

class MovedRows : public InputFixture {
protected:
    // Thirty lines with an open section holding a nested one, a collapsed section, and plain lines;
    // the caret (and selection) marks go in where the notation puts them.
    static std::string document(const std::string& caretLine, int caretAt)
    {
        std::vector<std::string> lines = {
            "{<+}start:", "  ld a,1    ; one", "{<+}inner:",  "  ld b,2",   "{>>}  djnz inner",
            "  ret",      "{>>}  nop",         "{<-}hidden:", "  db 1,2,3", "{>>}  db 4"};
        for (int i = static_cast<int>(lines.size()); i < 30; ++i)
            lines.push_back("  ld a," + std::to_string(i) + "  ; \"str\" /* c */");
        lines[static_cast<std::size_t>(caretAt)] = caretLine;
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : "\n") + line;
        return text;
    }

    // The rows as they stand, then every row painted afresh: the two must be equal.
    void expectSameAsFullRepaint(const std::string& what)
    {
        const QRect rows = m_memo->areaRect(-1, RowArea::Row).toQRect();
        const QImage moved = m_memo->rowRepainter().backImage().copy(rows);
        m_memo->rowRepainter().repaintAll();
        EXPECT_EQ(moved, m_memo->rowRepainter().backImage().copy(rows)) << what;
    }
};

TEST_F(MovedRows, EditsAndScrollsLookAsIfEveryRowWerePainted)
{
    struct Case {
        const char* name;
        std::string caretLine; // replaces line caretAt, with the caret or selection marks
        int caretAt;
        std::function<void()> act;
        int mostRowsPainted;
    };
    const auto press = [this](int k, Qt::KeyboardModifiers m = Qt::NoModifier) { return [this, k, m] { key(k, m); }; };
    // The bounds count the rows whose look really changed: the edited lines, the rows whose bookmark
    // or section mark now belongs to another line, the partly shown last row, and the caret line
    // again for each blank of indentation that Enter copies.
    const std::string line12 = "  ld a,12  ; \"str\" /* c */";
    const std::vector<Case> cases = {
        {"Enter inside a line", "  ld b|,2", 3, press(Qt::Key_Return), 7},
        {"Enter at the end of the last line shown", "  ld a,11  ; \"str\" /* c */|", 11, press(Qt::Key_Return), 5},
        {"Enter over a selection of two lines", "  ld a,1[2  ; \"str\"\n  ld ]a,13", 12, press(Qt::Key_Return), 4},
        {"Backspace joining two lines", "|" + line12, 12, press(Qt::Key_Backspace), 3},
        {"Delete joining a line inside a section", "  ld b,2|", 3, press(Qt::Key_Delete), 5},
        {"paste of several lines", "  ld a,|11  ; \"str\" /* c */", 11,
         [this] {
             QApplication::clipboard()->setText(QStringLiteral("x\r\n  ld c,3\r\ny"));
             key(Qt::Key_V, Qt::ControlModifier);
         },
         3},
        {"undo of an Enter", "  ld b|,2", 3,
         [this] {
             key(Qt::Key_Return);
             key(Qt::Key_Z, Qt::ControlModifier);
         },
         8},
        {"scrolling down three lines with a selection shown", "  ld a,1[1\n" + line12 + "\n  ld a,1|3", 11,
         [this] {
             for (int i = 0; i < 3; ++i)
                 m_memo->mouseInput().wheel(QPoint(0, -120), Qt::NoModifier);
         },
         6},
        {"scrolling up a line", "  ld a,2|0  ; \"str\" /* c */", 20,
         [this] {
             m_memo->scroller().scrollTo(document::TextPos{0, 6});
             m_memo->scroller().scrollTo(document::TextPos{0, 5});
         },
         4},
        {"a section folded above other rows", "  ld b|,2", 3,
         [this] { key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier); }, 4},
    };
    for (const Case& c : cases) {
        setDoc(document(c.caretLine, c.caretAt));
        m_memo->bookmarks()->toggleBookmark(1, 5);
        m_memo->bookmarks()->toggleBookmark(2, 13);
        m_memo->rowRepainter().repaintAll();
        clearPainted();
        c.act();
        EXPECT_LE(paintedCount(), c.mostRowsPainted) << c.name << testing::PrintToString(m_painted);
        expectSameAsFullRepaint(c.name);
    }
}

TEST_F(MovedRows, ALookChangeRepaintsEveryRow)
{
    // Rows keep their keys through a colour change, but not their pixels.
    setDoc(document("  ld b|,2", 3));
    m_memo->setSelectionColor(platform::colors::kYellow);
    m_memo->textCursor()->setSelection(document::TextPos{0, 11}, document::TextPos{4, 12});
    m_memo->rowRepainter().repaintAll();
    clearPainted();
    m_memo->setPageColor(platform::colors::kCream);
    m_memo->setSelectionColor(platform::colors::kLime);
    m_memo->scroller().scrollTo(document::TextPos{0, 1});
    EXPECT_EQ(pixel(m_memo->areaRect(0, RowArea::Text).left + 2, 2), platform::colors::kCream);
    expectSameAsFullRepaint("new colours, then a scroll");
}

} // namespace

} // namespace kavro::view
