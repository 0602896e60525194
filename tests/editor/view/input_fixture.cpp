// A focused editor control driven by key and mouse events, with documents written in a caret notation.
#include "input_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <algorithm>
#include <functional>

#include "editor/caret_notation.h"
#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"

TInputFixture::TInputFixture()
{
    // Activating the form and focusing the control make it the focused widget of the active
    // window, which the key and mouse events in the tests are sent to.
    QApplication::setActiveWindow(&Form);
    Memo->setFocus(Qt::OtherFocusReason);
    // Every change notification is appended to Changes, so a test can compare the whole sequence
    // of change sets; SetDoc clears it.
    Memo->OnChange = [this](TLXCustomSyntaxMemo*, TChangedItems items) { Changes.push_back(items); };
}

void TInputFixture::SetDoc(const std::string& notation)
{
    SetCaretNotation(*Memo->Document(), notation, true);
    // The list is cleared after the notation is applied, so loading a document never counts among
    // the changes a test checks.
    ClearChanges();
}

std::string TInputFixture::Doc() const { return CaretNotationOf(*Memo->Document()); }

std::string TInputFixture::Where() const
{
    const TLXSynMemoRange& r = *Memo->Range();
    auto point = [](TPoint p) { return std::to_string(p.X) + "," + std::to_string(p.Y); };
    std::string out = "caret " + point(r.CaretPos());
    if (!r.SelectionIsEmpty())
        out += " sel " + point(r.SelStart()) + "-" + point(r.SelEnd());
    return out + " top " + std::to_string(Memo->TopLine());
}

void TInputFixture::Key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(Memo, static_cast<Qt::Key>(key), modifiers);
}

void TInputFixture::SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text,
                            bool autoRepeat)
{
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(Memo, &event);
}

void TInputFixture::Type(const QString& text)
{
    // Each character is sent as a press and a release with Key_unknown, so the control sees only
    // the text; one QChar is one UTF-16 unit.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Memo, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Memo, &release);
    }
}

// Returns the middle of the cell at col on row in widget pixels, taking every column as one blank
// wide; a text left of 34, blanks of 8, column 2 and no offset give x = 34 + 16 + 4 = 54.
QPoint TInputFixture::PointAt(int col, int row) const
{
    const TRect text = Memo->GetAreaRect(row, TLXArea::Text);
    const int width = Memo->CharWidths()[' '];
    return {text.Left + col * width + width / 2 - Memo->LeftOffset(), (text.Top + text.Bottom) / 2};
}

// Lists the sections depth first as "first..last", with "-" before collapsed ones and single
// blanks between them; a null memo means the fixture's own control.
std::string TInputFixture::Tree(const TLXCustomSyntaxMemo* memo) const
{
    std::string out;
    std::function<void(const TLXSynMemoSection*)> walk = [&](const TLXSynMemoSection* s) {
        for (const TLXSynMemoSection* child : s->Children) {
            out += (out.empty() ? "" : " ") + std::string(child->Collapsed ? "-" : "") +
                std::to_string(child->FirstLine) + ".." + std::to_string(child->LastLine);
            walk(child);
        }
    };
    walk((memo != nullptr ? memo : Memo)->Sections()->Root());
    return out;
}
