// Monkey test of the editor control: random keys, mouse and wheel events on a document with nested and
// folded sections and a long line, under fixed seeds, with the model's invariants checked as it goes.
#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <random>

#include "document/line_store.h"
#include "document/model_checks.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"
#include "view/input_fixture.h"

namespace kavro::view {

namespace {

// Drives the control with random input and gathers the model checks into one text, which the test
// expects to be empty.
class Monkey : public InputFixture {
protected:
    // Everything that must hold between any two events: the tree spans the document and agrees with the
    // rows, the selection's ends lie on lines of the document in order, and the caret is at one of them.
    std::string problems() const
    {
        const document::Document& document = *m_memo->document();
        // Each check returns its findings as text; the findings of all three are joined, and the
        // test fails on anything they return.
        std::string problems = checkSectionTree(document) + checkLayout(document) + checkReferenceCounts(document);
        const document::TextCursor& r = *m_memo->textCursor();
        const int lastLine = std::max(m_memo->lines()->lineCount() - 1, 0);
        // Only the line is bounded from above; the column is checked just against going below
        // zero.
        for (const document::TextPos p : {r.caret(), r.selectionStart(), r.selectionEnd()})
            if (p.x < 0 || p.y < 0 || p.y > lastLine)
                problems += "position " + std::to_string(p.x) + "," + std::to_string(p.y) + " outside the document; ";
        // Equal ends, an empty selection, pass; only an end strictly before the start is reported.
        if (document::pointBefore(r.selectionEnd(), r.selectionStart()))
            problems += "selection ends out of order; ";
        if (r.caret() != r.selectionStart() && r.caret() != r.selectionEnd())
            problems += "caret at neither end of the selection; ";
        return problems;
    }

    // The kind falls in 0..9: six in ten are keys, two a click or drag, one a double click, and
    // one a wheel notch.
    void randomEvent(std::mt19937& rng)
    {
        static const int kKeys[] = {Qt::Key_Backspace, Qt::Key_Tab,    Qt::Key_Return, Qt::Key_PageUp, Qt::Key_PageDown,
                                    Qt::Key_End,       Qt::Key_Home,   Qt::Key_Left,   Qt::Key_Up,     Qt::Key_Right,
                                    Qt::Key_Down,      Qt::Key_Insert, Qt::Key_Delete, Qt::Key_F5,     Qt::Key_F6,
                                    Qt::Key_Z,         Qt::Key_C,      Qt::Key_V,      Qt::Key_X,      Qt::Key_A,
                                    Qt::Key_Space,     Qt::Key_3,      Qt::Key_Plus,   Qt::Key_Minus,  Qt::Key_Control};
        static const Qt::KeyboardModifiers kModifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                                           Qt::ControlModifier | Qt::ShiftModifier};
        // The modulus gives 0..width+19, less 10 gives -10..width+9, so some points fall up to 10
        // pixels outside the control on each side.
        const QPoint p(static_cast<int>(rng() % static_cast<unsigned>(m_memo->width() + 20)) - 10,
                       static_cast<int>(rng() % static_cast<unsigned>(m_memo->height() + 20)) - 10);
        const unsigned kind = rng() % 10;
        if (kind < 6) {
            const int key = kKeys[rng() % std::size(kKeys)];
            // One of four modifier sets: none, Shift, Ctrl or Ctrl+Shift.
            Qt::KeyboardModifiers m = kModifiers[rng() % std::size(kModifiers)];
            // Plus and minus are sent as keypad keys.
            if (key == Qt::Key_Plus || key == Qt::Key_Minus)
                m |= Qt::KeypadModifier;
            QTest::keyClick(m_memo, static_cast<Qt::Key>(key), m);
        } else if (kind < 8) {
            // A click, or a drag of a few moves.
            const Qt::KeyboardModifiers m = rng() % 4 == 0 ? Qt::ShiftModifier : Qt::NoModifier;
            QTest::mousePress(m_memo, Qt::LeftButton, m, p);
            QPoint q = p;
            // From zero to three moves; with zero the drag is a plain click.
            for (unsigned i = rng() % 4; i > 0; --i) {
                // Each move goes up to 30 pixels sideways and 20 up or down from the last point.
                q += QPoint(static_cast<int>(rng() % 61) - 30, static_cast<int>(rng() % 41) - 20);
                // The move is built by hand so that it carries the held left button and the
                // press's modifiers.
                QMouseEvent move(QEvent::MouseMove, q, m_memo->mapToGlobal(q), Qt::LeftButton, Qt::LeftButton, m);
                QApplication::sendEvent(m_memo, &move);
            }
            QTest::mouseRelease(m_memo, Qt::LeftButton, m, q);
        } else if (kind == 8) {
            const Qt::KeyboardModifiers m = rng() % 2 == 0 ? Qt::ControlModifier : Qt::NoModifier;
            QTest::mouseClick(m_memo, Qt::LeftButton, m, p);
            // The same order of events as a real double click: a click, the double click in place
            // of the second press, then its release.
            QTest::mouseDClick(m_memo, Qt::LeftButton, m, p);
            QTest::mouseRelease(m_memo, Qt::LeftButton, m, p);
        } else {
            // One wheel notch up or down; a third of them with Ctrl held.
            const int delta = rng() % 2 == 0 ? 120 : -120;
            QWheelEvent wheel(p, m_memo->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
                              rng() % 3 == 0 ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(m_memo, &wheel);
        }
    }
};

// As in the mouse tests, the line-start markers open a section, folded or not, or close one; the
// text ends in a newline so that the long line appended to it stands on a line of its own.
const char* const kDocument = "start:\n"
                              "{<+}outer:  \n"
                              "  ld a,1   ; one\n"
                              "{<-}inner:\n"
                              "\tnop\t\n"
                              "{<+}deep { comment\n"
                              "{>>}still } ld b,2\n"
                              "{>>}end inner\n"
                              "{>>}end outer\n";

} // namespace

TEST_F(Monkey, RandomEventsKeepTheModelWhole)
{
    constexpr int kEvents = 3000;
    constexpr int kCheckEvery = 5;
    // Deleting keys wear a document down to a line or two; it is loaded afresh now and then.
    constexpr int kReloadEvery = 250;
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::printf("monkey seed %u\n", seed);
        const std::string longLine = "db \"" + std::string(400, 'w') + "\" ; and more";
        std::mt19937 rng(seed);
        for (int event = 1; event <= kEvents; ++event) {
            // Events 1, 251, 501 and so on reload, so each seed starts from the same text.
            if (event % kReloadEvery == 1)
                load(kDocument + longLine + "\nlast line");
            randomEvent(rng);
            // With 3000 events this checks after events 5, 10, …, 3000.
            if (event % kCheckEvery == 0 || event == kEvents) {
                const std::string found = problems();
                ASSERT_EQ(found, "") << "after event " << event;
            }
        }
        // Tokens are checked once per seed, after all its events.
        EXPECT_EQ(checkTokens(*m_memo->document()), "");
    }
}

} // namespace kavro::view
