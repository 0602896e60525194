// A focused editor control driven by key and mouse events, with documents written in a caret notation.
#include "view/input_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <algorithm>
#include <functional>

#include "document/caret_notation.h"
#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"

namespace kavro::view {

InputFixture::InputFixture()
{
    // The form must be the active window for the focus to stick, so that key events sent to the
    // control reach its handlers.
    QApplication::setActiveWindow(&m_form);
    m_memo->setFocus(Qt::OtherFocusReason);
    // Every change report is kept until clearChanges, so tests can compare the whole sequence.
    m_memo->onChange = [this](EditorView*, document::Changes items) { m_changes.push_back(items); };
}

void InputFixture::setDoc(const std::string& notation)
{
    setCaretNotation(*m_memo->document(), notation, true);
    // Reports caused by loading the notation are dropped, so m_changes holds only what the test's
    // own input produced.
    clearChanges();
}

std::string InputFixture::doc() const { return caretNotationOf(*m_memo->document()); }

std::string InputFixture::where() const
{
    const document::TextCursor& r = *m_memo->textCursor();
    // A position prints column first, then line: "3,1".
    auto point = [](document::TextPos p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    std::string out = "caret " + point(r.caret());
    if (!r.selectionIsEmpty())
        out += " sel " + point(r.selectionStart()) + "-" + point(r.selectionEnd());
    // The first visible line is always appended, so navigation cases also check scrolling.
    return out + " top " + std::to_string(m_memo->scroller().firstVisibleLine());
}

void InputFixture::key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_memo, static_cast<Qt::Key>(key), modifiers);
}

void InputFixture::sendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text,
                           bool autoRepeat)
{
    // sendEvent delivers the event at once, with exactly the modifiers and text given, unlike
    // QTest, which fills in the text for the key.
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(m_memo, &event);
}

void InputFixture::type(const QString& text)
{
    for (const QChar c : text) {
        // Key_unknown leaves only the event text to act on, so each character is handled as typed
        // input and not as a command key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(m_memo, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(m_memo, &release);
    }
}

QPoint InputFixture::pointAt(int col, int row) const
{
    const Rect text = m_memo->areaRect(row, RowArea::Text);
    // The width of a blank serves as every column's width.
    const int width = m_memo->charWidths()[' '];
    // Example: text left 34, width 8, column 3, no horizontal scroll gives x = 34 + 24 + 4 = 62,
    // halfway into the column; y is the middle of the row.
    return {text.left + col * width + width / 2 - m_memo->scroller().horizontalOffset(), (text.top + text.bottom) / 2};
}

std::string InputFixture::tree(const EditorView* memo) const
{
    std::string out;
    // Children are visited before their own children, giving pre-order. The root itself is never
    // printed, so a document without sections yields "".
    std::function<void(const document::Section*)> walk = [&](const document::Section* s) {
        for (const document::Section* child : s->children) {
            out += (out.empty() ? "" : " ") + std::string(child->collapsed ? "-" : "") +
                std::to_string(document::SectionTree::firstLineOf(child)) + ".." +
                std::to_string(document::SectionTree::lastLineOf(child));
            walk(child);
        }
    };
    // A null argument means the fixture's own control, so the same helper can also read a second
    // control.
    walk((memo != nullptr ? memo : m_memo)->sections()->root());
    return out;
}

} // namespace kavro::view
