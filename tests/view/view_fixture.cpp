// A shown editor control on the offscreen platform, with helpers to load text and read painted pixels.
#include "view/view_fixture.h"

#include <QScrollBar>
#include <sstream>

#include "document/caret_notation.h"
#include "document/line_store.h"
#include "qt/qt_colors.h"

namespace kavro::view {

MemoFixture::MemoFixture()
{
    m_memo = new EditorView(&m_form);
    m_form.resize(800, 600);
    m_memo->setGeometry(0, 0, 400, 200);
    m_form.show();
    // Records each painted row as a (row, line) pair in paint order, so tests can compare the
    // sequence after clearPainted.
    m_memo->rowRepainter().onRowPainted = [this](int row, int line) { m_painted.emplace_back(row, line); };
}

// The form, as the Qt parent of the editor view, deletes it when the fixture is destroyed.
MemoFixture::~MemoFixture() = default;

void MemoFixture::resize(int width, int height) { m_memo->resize(width, height); }

void MemoFixture::load(const std::string& text) { loadLines(*m_memo->document(), text); }

std::string MemoFixture::numbered(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += '\n';
        text += "line " + std::to_string(i);
    }
    return text;
}

platform::Color MemoFixture::pixel(int x, int y) const
{
    // Reads the row repainter's back image rather than the screen.
    const QRgb rgb = m_memo->rowRepainter().backImage().pixel(x, y);
    // Packs red into the low byte, green into the next and blue into the third: red 255, green 0,
    // blue 128 gives 0x8000FF.
    return static_cast<platform::Color>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

platform::Color MemoFixture::resolved(platform::Color color)
{
    // Goes through the same conversion to QColor that painting uses, then packs the channels as
    // pixel does, so the two results compare directly.
    const QColor c = qt::toQColor(color);
    return static_cast<platform::Color>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

int MemoFixture::vertWidth() const { return m_memo->scroller().vertScrollBar()->width(); }
int MemoFixture::horzHeight() const { return m_memo->scroller().horzScrollBar()->height(); }

} // namespace kavro::view
