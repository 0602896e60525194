// The 8x8 -> DB dialog: a grid of 64 one-bit cells copied as one assembler data line, and its cells.
#include "tools/pattern_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "editor/view/qt_colors.h"

namespace {

// Cells are 20 pixels square and 19 apart, so that neighbours share their border line.
constexpr int CellSize = 20;
constexpr int CellStep = 19;
constexpr int GridMargin = 8;

} // namespace

TCellShape::TCellShape(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TCellShape::SetColor(TColor color)
{
    if (color == FColor)
        return;
    FColor = color;
    update();
}

void TCellShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(ToQColor(FColor));
    painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
}

void TCellShape::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit MouseDown();
}

TForm2::TForm2(QWidget* owner) : TToolDialog(owner, QStringLiteral("8x8 -> DB"), 169, 239)
{
    setObjectName(QStringLiteral("Form2"));
    for (int i = 0; i < static_cast<int>(Cells.size()); ++i) {
        auto* cell = new TCellShape(this);
        cell->setObjectName(QStringLiteral("shp%1").arg(i));
        cell->setGeometry(GridMargin + CellStep * (i % 8), GridMargin + CellStep * (i / 8), CellSize, CellSize);
        connect(cell, &TCellShape::MouseDown, this, [this, i] { CellMouseDown(i); });
        Cells[static_cast<std::size_t>(i)] = cell;
    }
    const int below = GridMargin + CellStep * 7 + CellSize; // the first pixel row under the grid

    btn_clear = new QPushButton(QStringLiteral("clear all"), this);
    btn_clear->setObjectName(QStringLiteral("btn_clear"));
    btn_clear->setGeometry(8, below + 5, 75, 23);
    connect(btn_clear, &QPushButton::clicked, this, &TForm2::btn_clearClick);
    btn1 = new QPushButton(QStringLiteral("set all"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setGeometry(86, below + 5, 75, 23);
    connect(btn1, &QPushButton::clicked, this, &TForm2::btn1Click);

    lbl2 = new QLabel(QString::fromStdString(PatternRowsText(RowHex)), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lbl2->setAlignment(Qt::AlignCenter);
    lbl2->setGeometry(0, below + 32, width(), 16);

    btn_copy = new QPushButton(QStringLiteral("Copy to buf"), this);
    btn_copy->setObjectName(QStringLiteral("btn_copy"));
    btn_copy->setGeometry(8, below + 51, 153, 23);
    connect(btn_copy, &QPushButton::clicked, this, &TForm2::btn_copyClick);
}

void TForm2::CellMouseDown(int index)
{
    TCellShape* cell = Cells[static_cast<std::size_t>(index)];
    cell->SetColor(cell->Color() == clWhite ? clBlack : clWhite);
    check();
}

void TForm2::check()
{
    for (std::size_t r = 0; r < RowHex.size(); ++r) {
        std::string bits(8, '0');
        for (std::size_t c = 0; c < 8; ++c)
            if (Cells[8 * r + c]->Color() == clBlack)
                bits[c] = '1';
        RowHex[r] = BinToHex(bits);
    }
    lbl2->setText(QString::fromStdString(PatternRowsText(RowHex)));
}

void TForm2::SetAll(TColor color)
{
    for (TCellShape* cell : Cells)
        cell->SetColor(color);
    check();
}

void TForm2::btn_clearClick() { SetAll(clWhite); }

void TForm2::btn1Click() { SetAll(clBlack); }

void TForm2::btn_copyClick()
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(PatternDbLine(RowHex)));
    close();
}
