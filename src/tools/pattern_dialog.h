// The 8x8 -> DB dialog: a grid of 64 one-bit cells copied as one assembler data line, and its cells.
#pragma once

#include <array>
#include <string>

#include "platform/colors.h"
#include "tools/core/bin_hex.h"
#include "tools/tool_dialog.h"

class QLabel;
class QPushButton;

namespace kavro::tools {

// One cell of the grid: a square with a one-pixel black border, filled with its colour. Any mouse button
// pressed on it is reported.
class PatternCell final : public QWidget {
    Q_OBJECT

public:
    explicit PatternCell(QWidget* parent = nullptr);

    platform::Color color() const { return m_color; }
    void setColor(platform::Color color);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    platform::Color m_color = platform::colors::kWhite;
};

class PatternDialog final : public ToolDialog {
    Q_OBJECT

public:
    explicit PatternDialog(QWidget* owner = nullptr);

    // A press on cell 8r + c: white turns black, anything else white.
    void toggleCell(int index);
    void clearAll();
    void setAllCells();
    // "Copy to buf": the data line on the clipboard as plain text, then the dialog hides.
    void copyDataLine();

    // Two hex digits per row, top row first.
    const PatternRows& rowHex() const { return m_rowHex; }

private:
    // Recomputes the row values and the data line from the cells.
    void updateRows();
    void setAll(platform::Color color);

    // cell0 .. cell63: cell 8r + c in row r and column c; column 0 is the row's most significant bit.
    std::array<PatternCell*, 64> m_cells{};
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_setAllButton = nullptr;
    QLabel* m_dataLineLabel = nullptr;
    QPushButton* m_copyButton = nullptr;
    PatternRows m_rowHex{"00", "00", "00", "00", "00", "00", "00", "00"};
};

} // namespace kavro::tools
