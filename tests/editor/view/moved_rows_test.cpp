// Rows that an edit or a scroll moves on screen are moved in the back image, not painted again; the
// result must be pixel for pixel what painting every row gives.
#include <QApplication>
#include <QClipboard>
#include <functional>
#include <string>
#include <vector>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/view/bookmarks.h"
#include "input_fixture.h"

namespace {

class MovedRows : public TInputFixture {
protected:
    // Thirty lines with an open section holding a nested one, a collapsed section, and plain lines;
    // the caret (and selection) marks go in where the notation puts them.
    static std::string Document(const std::string& caretLine, int caretAt)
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
    void ExpectSameAsFullRepaint(const std::string& what)
    {
        const QRect rows = Memo->GetAreaRect(-1, TLXArea::Row).ToQRect();
        const QImage moved = Memo->BackImage().copy(rows);
        Memo->Paint();
        EXPECT_EQ(moved, Memo->BackImage().copy(rows)) << what;
    }
};

TEST_F(MovedRows, EditsAndScrollsLookAsIfEveryRowWerePainted)
{
    struct TCase {
        const char* Name;
        std::string CaretLine; // replaces line CaretAt, with the caret or selection marks
        int CaretAt;
        std::function<void()> Act;
        int MostRowsPainted;
    };
    const auto key = [this](int k, Qt::KeyboardModifiers m = Qt::NoModifier) { return [this, k, m] { Key(k, m); }; };
    // The bounds count the rows whose look really changed: the edited lines, the rows whose bookmark
    // or section mark now belongs to another line, the partly shown last row, and the caret line
    // again for each blank of indentation that Enter copies.
    const std::string line12 = "  ld a,12  ; \"str\" /* c */";
    const std::vector<TCase> cases = {
        {"Enter inside a line", "  ld b|,2", 3, key(Qt::Key_Return), 7},
        {"Enter at the end of the last line shown", "  ld a,11  ; \"str\" /* c */|", 11, key(Qt::Key_Return), 5},
        {"Enter over a selection of two lines", "  ld a,1[2  ; \"str\"\n  ld ]a,13", 12, key(Qt::Key_Return), 4},
        {"Backspace joining two lines", "|" + line12, 12, key(Qt::Key_Backspace), 3},
        {"Delete joining a line inside a section", "  ld b,2|", 3, key(Qt::Key_Delete), 5},
        {"paste of several lines", "  ld a,|11  ; \"str\" /* c */", 11,
         [this] {
             QApplication::clipboard()->setText(QStringLiteral("x\r\n  ld c,3\r\ny"));
             Key(Qt::Key_V, Qt::ControlModifier);
         },
         3},
        {"undo of an Enter", "  ld b|,2", 3,
         [this] {
             Key(Qt::Key_Return);
             Key(Qt::Key_Z, Qt::ControlModifier);
         },
         8},
        {"scrolling down three lines with a selection shown", "  ld a,1[1\n" + line12 + "\n  ld a,1|3", 11,
         [this] {
             for (int i = 0; i < 3; ++i)
                 Memo->MouseWheel(-120, false);
         },
         6},
        {"scrolling up a line", "  ld a,2|0  ; \"str\" /* c */", 20,
         [this] {
             Memo->SetTopLeft(TPoint{0, 6});
             Memo->SetTopLeft(TPoint{0, 5});
         },
         4},
        {"a section folded above other rows", "  ld b|,2", 3,
         [this] { Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier); }, 4},
    };
    for (const TCase& c : cases) {
        SetDoc(Document(c.CaretLine, c.CaretAt));
        Memo->Bookmarks()->ToggleBookmark(1, 5);
        Memo->Bookmarks()->ToggleBookmark(2, 13);
        Memo->Paint();
        ClearPainted();
        c.Act();
        EXPECT_LE(PaintedCount(), c.MostRowsPainted) << c.Name << testing::PrintToString(Painted);
        ExpectSameAsFullRepaint(c.Name);
    }
}

TEST_F(MovedRows, ALookChangeRepaintsEveryRow)
{
    // Rows keep their keys through a colour change, but not their pixels.
    SetDoc(Document("  ld b|,2", 3));
    Memo->SetSelColor(clYellow);
    Memo->Range()->SetSelection(TPoint{0, 11}, TPoint{4, 12});
    Memo->Paint();
    ClearPainted();
    Memo->SetColor(clCream);
    Memo->SetSelColor(clLime);
    Memo->SetTopLeft(TPoint{0, 1});
    EXPECT_EQ(Pixel(Memo->GetAreaRect(0, TLXArea::Text).Left + 2, 2), clCream);
    ExpectSameAsFullRepaint("new colours, then a scroll");
}

} // namespace
