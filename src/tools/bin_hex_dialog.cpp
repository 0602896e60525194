// The BIN->HEX dialog: eight bit switches make one byte, copied as "#" and hex digits or as a decimal number.
#include "tools/bin_hex_dialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include "tools/bin_hex.h"

namespace {

// The row of bit switches: the first box's left edge, the step between boxes and their top.
constexpr int BoxLeft = 7;
constexpr int BoxStep = 16;
constexpr int BoxTop = 14;

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(left, top, width, 13);
    return label;
}

} // namespace

TForm1::TForm1(QWidget* owner) : TToolDialog(owner, QStringLiteral("BIN->HEX"), 142, 82)
{
    setObjectName(QStringLiteral("Form1"));
    // Bit numbers over the first and the last two boxes.
    MakeLabel(this, QStringLiteral("7"), BoxLeft + 4, 1, 8);
    MakeLabel(this, QStringLiteral("1"), BoxLeft + 6 * BoxStep + 4, 1, 8);
    MakeLabel(this, QStringLiteral("0"), BoxLeft + 7 * BoxStep + 4, 1, 8);
    for (std::size_t i = 0; i < Boxes.size(); ++i) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("chk%1").arg(i + 1));
        box->setGeometry(BoxLeft + static_cast<int>(i) * BoxStep, BoxTop, BoxStep, 17);
        connect(box, &QCheckBox::toggled, this, &TForm1::check);
        Boxes[i] = box;
    }

    MakeLabel(this, QStringLiteral("HEX:"), 8, 36, 28);
    lbl6 = MakeLabel(this, QStringLiteral("00"), 36, 36, 30);
    lbl6->setObjectName(QStringLiteral("lbl6"));
    MakeLabel(this, QStringLiteral("DEC:"), 74, 36, 28);
    lbl7 = MakeLabel(this, QStringLiteral("00"), 102, 36, 36);
    lbl7->setObjectName(QStringLiteral("lbl7"));

    btn1 = new QPushButton(QStringLiteral("Hex to buf"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setGeometry(4, 54, 65, 24);
    connect(btn1, &QPushButton::clicked, this, &TForm1::btn1Click);
    btn2 = new QPushButton(QStringLiteral("Dec to buf"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setGeometry(73, 54, 65, 24);
    connect(btn2, &QPushButton::clicked, this, &TForm1::btn2Click);
}

void TForm1::check()
{
    for (std::size_t i = 0; i < Boxes.size(); ++i)
        Bits[i] = Boxes[i]->isChecked() ? '1' : '0';
    lbl6->setText(QString::fromStdString(BinToHex(Bits)));
    lbl7->setText(QString::number(HexToInt(BinToHex(Bits))));
}

void TForm1::btn1Click()
{
    QGuiApplication::clipboard()->setText(QString::fromStdString("#" + BinToHex(Bits)));
    close();
}

void TForm1::btn2Click()
{
    QGuiApplication::clipboard()->setText(QString::number(HexToInt(BinToHex(Bits))));
    close();
}
