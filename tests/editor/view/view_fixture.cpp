// A shown editor control on the offscreen platform, with helpers to load text and read painted pixels.
#include "view_fixture.h"

#include <QScrollBar>
#include <sstream>

#include "editor/caret_notation.h"
#include "editor/model/line_store.h"
#include "editor/view/qt_colors.h"

// The control is a child of Form, which is shown so that the control can paint; each row it paints
// is appended to Painted as (row, line).
TMemoFixture::TMemoFixture()
{
    Memo = new TRIDidariRevo(&Form);
    Form.resize(800, 600);
    Memo->setGeometry(0, 0, 400, 200);
    Form.show();
    Memo->OnRowPainted = [this](int row, int line) { Painted.emplace_back(row, line); };
}

TMemoFixture::~TMemoFixture() = default;

void TMemoFixture::Resize(int width, int height) { Memo->resize(width, height); }

void TMemoFixture::Load(const std::string& text) { LoadLines(*Memo->Document(), text); }

std::string TMemoFixture::Numbered(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += '\n';
        text += "line " + std::to_string(i);
    }
    return text;
}

// Red goes in the low byte, so a back-image pixel of qRgb(0x40, 0x80, 0xC0) reads as 0xC08040.
TColor TMemoFixture::Pixel(int x, int y) const
{
    const QRgb rgb = Memo->BackImage().pixel(x, y);
    return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

TColor TMemoFixture::Resolved(TColor color)
{
    const QColor c = ToQColor(color);
    return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

int TMemoFixture::VertWidth() const { return Memo->VertScrollBar()->width(); }
int TMemoFixture::HorzHeight() const { return Memo->HorzScrollBar()->height(); }
