// A focused editor control driven by key and mouse events, with documents written in a caret notation.
#include "input_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <algorithm>
#include <functional>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"

TInputFixture::TInputFixture()
{
    QApplication::setActiveWindow(&Form);
    Memo->setFocus(Qt::OtherFocusReason);
    Memo->OnChange = [this](TLXSynMemoModel*, TChangedItems items) { Changes.push_back(items); };
}

void TInputFixture::SetDoc(const std::string& notation)
{
    std::string text;
    TPoint caret, selStart, selEnd;
    bool haveCaret = false, haveSelection = false;
    int x = 0, y = 0;
    for (std::size_t i = 0; i < notation.size(); ++i) {
        const char c = notation[i];
        const bool lineStart = i == 0 || notation[i - 1] == '\n';
        if (lineStart && TLXSynMemoSections::MarkerKind(std::string_view(notation).substr(i)) != 0) {
            text.append(notation, i, 4);
            i += 3;
        } else if (c == '|') {
            caret = {x, y};
            haveCaret = true;
        } else if (c == '[') {
            selStart = {x, y};
        } else if (c == ']') {
            selEnd = {x, y};
            haveSelection = true;
        } else if (c == '~') {
            ++x;
        } else if (c == '\n') {
            text += c;
            x = 0;
            ++y;
        } else {
            text += c;
            ++x;
        }
    }
    Load(text);
    TLXSynMemoRange& r = *Memo->Range();
    if (haveSelection) {
        const TPoint at = haveCaret && caret == selStart ? selStart : selEnd;
        r.SetCaretPos(at);
        r.SelStart = selStart;
        r.SelEnd = selEnd;
        r.Sealing = false;
        Memo->InvalidateAll();
    } else {
        r.SetCaretPos(caret);
    }
    ClearChanges();
}

std::string TInputFixture::Doc() const
{
    const TLXSynMemoRange& r = *Memo->Range();
    const TLXSynMemoStrings& lines = *Memo->Lines();
    const bool empty = r.SelectionIsEmpty();
    std::string out;
    for (int y = 0; y < std::max(lines.Count(), r.CaretPos.Y + 1); ++y) {
        if (y > 0)
            out += '\n';
        const std::string line = y < lines.Count() ? lines.Get(y) : std::string();
        int width = static_cast<int>(line.size());
        for (const TPoint p : {r.CaretPos, r.SelStart, r.SelEnd})
            if (p.Y == y)
                width = std::max(width, p.X);
        for (int x = 0; x <= width; ++x) {
            const TPoint p{x, y};
            if (!empty && p == r.SelStart)
                out += '[';
            if (p == r.CaretPos && (empty || p == r.SelStart))
                out += '|';
            if (!empty && p == r.SelEnd)
                out += ']';
            if (x < static_cast<int>(line.size()))
                out += line[static_cast<std::size_t>(x)];
            else if (x < width)
                out += '~';
        }
    }
    return out;
}

std::string TInputFixture::Where() const
{
    const TLXSynMemoRange& r = *Memo->Range();
    auto point = [](TPoint p) { return std::to_string(p.X) + "," + std::to_string(p.Y); };
    std::string out = "caret " + point(r.CaretPos);
    if (!r.SelectionIsEmpty())
        out += " sel " + point(r.SelStart) + "-" + point(r.SelEnd);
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
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Memo, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Memo, &release);
    }
}

QPoint TInputFixture::PointAt(int col, int row) const
{
    const TRect text = Memo->GetAreaRect(row, TLXArea::Text);
    const int width = Memo->CharWidths()[' '];
    return {text.Left + col * width + width / 2 - Memo->LeftOffset(), (text.Top + text.Bottom) / 2};
}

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
