// The BIN->HEX dialog: eight bit switches make one byte, copied as "#" and hex digits or as a decimal number.
#include "tools/bin_hex_dialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include "tools/core/bin_hex.h"

namespace kavro::tools {

namespace {

// The row of bit switches: the first box's left edge, the step between boxes and their top.
constexpr int kBoxLeft = 7;
// The step is also each box's width, so the boxes touch; box i starts at 7 + 16·i, which puts the
// last box (i = 7) at 119–135.
constexpr int kBoxStep = 16;
constexpr int kBoxTop = 14;

// Every label is 13 pixels high, whatever its text.
QLabel* makeLabel(QWidget* parent, const QString& text, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(left, top, width, 13);
    return label;
}

} // namespace

BinHexDialog::BinHexDialog(QWidget* owner) : ToolDialog(owner, QStringLiteral("BIN->HEX"), 142, 82)
{
    setObjectName(QStringLiteral("binHexDialog"));
    // Bit numbers over the first and the last two boxes.
    makeLabel(this, QStringLiteral("7"), kBoxLeft + 4, 1, 8);
    // Each digit sits 4 pixels in from its box: "1" is over box index 6, at 7 + 96 + 4 = 107.
    makeLabel(this, QStringLiteral("1"), kBoxLeft + 6 * kBoxStep + 4, 1, 8);
    makeLabel(this, QStringLiteral("0"), kBoxLeft + 7 * kBoxStep + 4, 1, 8);
    // Index i holds bit 7 − i, so it lines up with the characters of m_bits.
    for (std::size_t i = 0; i < m_bitBoxes.size(); ++i) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("bitBox%1").arg(i + 1));
        box->setGeometry(kBoxLeft + static_cast<int>(i) * kBoxStep, kBoxTop, kBoxStep, 17);
        // Each toggle rereads all eight boxes instead of patching the one bit that changed, so the
        // bits can never drift from the boxes.
        connect(box, &QCheckBox::toggled, this, &BinHexDialog::updateValue);
        m_bitBoxes[i] = box;
    }

    makeLabel(this, QStringLiteral("HEX:"), 8, 36, 28);
    // This starting text stands until the first toggle, because the constructor never calls
    // updateValue.
    m_hexLabel = makeLabel(this, QStringLiteral("00"), 36, 36, 30);
    m_hexLabel->setObjectName(QStringLiteral("hexLabel"));
    makeLabel(this, QStringLiteral("DEC:"), 74, 36, 28);
    m_decimalLabel = makeLabel(this, QStringLiteral("00"), 102, 36, 36);
    m_decimalLabel->setObjectName(QStringLiteral("decimalLabel"));

    m_hexButton = new QPushButton(QStringLiteral("Hex to buf"), this);
    m_hexButton->setObjectName(QStringLiteral("hexButton"));
    m_hexButton->setGeometry(4, 54, 65, 24);
    connect(m_hexButton, &QPushButton::clicked, this, &BinHexDialog::copyHex);
    m_decimalButton = new QPushButton(QStringLiteral("Dec to buf"), this);
    m_decimalButton->setObjectName(QStringLiteral("decimalButton"));
    m_decimalButton->setGeometry(73, 54, 65, 24);
    connect(m_decimalButton, &QPushButton::clicked, this, &BinHexDialog::copyDecimal);
}

void BinHexDialog::updateValue()
{
    for (std::size_t i = 0; i < m_bitBoxes.size(); ++i)
        m_bits[i] = m_bitBoxes[i]->isChecked() ? '1' : '0';
    // Eight bits make exactly two digits with no padding; for example "10000001" gives "81".
    m_hexLabel->setText(QString::fromStdString(binToHex(m_bits)));
    // The decimal value goes through hex: "81" is read as "$81", which is 129. Eight bits reach at
    // most 255, so the value never wraps.
    m_decimalLabel->setText(QString::number(hexToInt(binToHex(m_bits))));
}

void BinHexDialog::copyHex()
{
    // The clipboard gets "#" and the hex digits, for example "#81", in the same form as
    // patternDbLine's data items.
    QGuiApplication::clipboard()->setText(QLatin1Char('#') + QString::fromStdString(binToHex(m_bits)));
    // Each copy button also closes the dialog, so a copy ends the session.
    close();
}

void BinHexDialog::copyDecimal()
{
    // This is the same number the decimal label shows, for example "129" for 10000001.
    QGuiApplication::clipboard()->setText(QString::number(hexToInt(binToHex(m_bits))));
    close();
}

} // namespace kavro::tools
