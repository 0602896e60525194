// The 8x8 -> DB dialog: a grid of 64 one-bit cells copied as one assembler data line, and its cells.
#include "tools/pattern_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "qt/qt_colors.h"

namespace kavro::tools {

namespace {

// Cells are 20 pixels square and 19 apart, so that neighbours share their border line.
constexpr int kCellSize = 20;
constexpr int kCellStep = 19;
constexpr int kGridMargin = 8;

} // namespace

PatternCell::PatternCell(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PatternCell::setColor(platform::Color color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void PatternCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(qt::toQColor(m_color));
    painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
}

void PatternCell::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit clicked();
}

PatternDialog::PatternDialog(QWidget* owner) : ToolDialog(owner, QStringLiteral("8x8 -> DB"), 169, 239)
{
    setObjectName(QStringLiteral("patternDialog"));
    for (int i = 0; i < static_cast<int>(m_cells.size()); ++i) {
        auto* cell = new PatternCell(this);
        cell->setObjectName(QStringLiteral("cell%1").arg(i));
        // Cell i sits in row i / 8 and column i % 8; cell 9, for example, lands at (8 + 19, 8 +
        // 19) = (27, 27).
        cell->setGeometry(kGridMargin + kCellStep * (i % 8), kGridMargin + kCellStep * (i / 8), kCellSize, kCellSize);
        // i is captured by value, so each cell's lambda toggles its own index and not the loop's
        // last value.
        connect(cell, &PatternCell::clicked, this, [this, i] { toggleCell(i); });
        m_cells[static_cast<std::size_t>(i)] = cell;
    }
    // With a margin of 8, seven steps of 19 and a cell of 20, this is 161; the buttons and the
    // label below are placed from it.
    const int below = kGridMargin + kCellStep * 7 + kCellSize; // the first pixel row under the grid

    m_clearButton = new QPushButton(QStringLiteral("clear all"), this);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_clearButton->setGeometry(8, below + 5, 75, 23);
    connect(m_clearButton, &QPushButton::clicked, this, &PatternDialog::clearAll);
    m_setAllButton = new QPushButton(QStringLiteral("set all"), this);
    m_setAllButton->setObjectName(QStringLiteral("setAllButton"));
    m_setAllButton->setGeometry(86, below + 5, 75, 23);
    connect(m_setAllButton, &QPushButton::clicked, this, &PatternDialog::setAllCells);

    // The row values start as eight "00", which matches the all-white cells, so the label is right
    // before any click.
    m_dataLineLabel = new QLabel(QString::fromStdString(patternRowsText(m_rowHex)), this);
    m_dataLineLabel->setObjectName(QStringLiteral("dataLineLabel"));
    m_dataLineLabel->setAlignment(Qt::AlignCenter);
    // The label spans the whole fixed dialog width and centres its text, so data lines of any
    // length stay centred.
    m_dataLineLabel->setGeometry(0, below + 32, width(), 16);

    m_copyButton = new QPushButton(QStringLiteral("Copy to buf"), this);
    m_copyButton->setObjectName(QStringLiteral("copyButton"));
    m_copyButton->setGeometry(8, below + 51, 153, 23);
    connect(m_copyButton, &QPushButton::clicked, this, &PatternDialog::copyDataLine);
}

void PatternDialog::toggleCell(int index)
{
    PatternCell* cell = m_cells[static_cast<std::size_t>(index)];
    cell->setColor(cell->color() == platform::colors::kWhite ? platform::colors::kBlack : platform::colors::kWhite);
    updateRows();
}

void PatternDialog::updateRows()
{
    // Row r reads cells 8r to 8r + 7, and column c becomes character c of the bit string, so the
    // leftmost cell is the first bit.
    for (std::size_t r = 0; r < m_rowHex.size(); ++r) {
        std::string bits(8, '0');
        for (std::size_t c = 0; c < 8; ++c)
            if (m_cells[8 * r + c]->color() == platform::colors::kBlack)
                bits[c] = '1';
        // Only black cells count as set; with only cell 16 black, row 2 gets the bits "10000000"
        // and every other row "00000000".
        m_rowHex[r] = binToHex(bits);
    }
    m_dataLineLabel->setText(QString::fromStdString(patternRowsText(m_rowHex)));
}

void PatternDialog::setAll(platform::Color color)
{
    // setColor skips cells that already have the colour, and updateRows runs once after the loop
    // rather than once per cell.
    for (PatternCell* cell : m_cells)
        cell->setColor(color);
    updateRows();
}

void PatternDialog::clearAll() { setAll(platform::colors::kWhite); }

void PatternDialog::setAllCells() { setAll(platform::colors::kBlack); }

void PatternDialog::copyDataLine()
{
    // The clipboard receives the line built from the current row values, not the label's text.
    QGuiApplication::clipboard()->setText(QString::fromStdString(patternDbLine(m_rowHex)));
    // ToolDialog makes close only hide the dialog, so the grid is still there the next time it is
    // shown.
    close();
}

} // namespace kavro::tools
