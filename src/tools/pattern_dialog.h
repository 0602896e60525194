// The 8x8 -> DB dialog: a grid of 64 one-bit cells copied as one assembler data line, and its cells.
#pragma once

#include <array>
#include <string>

#include "platform/colors.h"
#include "tools/bin_hex.h"
#include "tools/tool_dialog.h"

class QLabel;
class QPushButton;

// One cell of the grid: a square with a one-pixel black border, filled with its colour. Any mouse button
// pressed on it is reported.
class TCellShape final : public QWidget {
    Q_OBJECT

public:
    explicit TCellShape(QWidget* parent = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);

signals:
    void MouseDown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColor FColor = clWhite;
};

class TForm2 final : public TToolDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* owner = nullptr);

    // A press on cell 8r + c: white turns black, anything else white; then check.
    void CellMouseDown(int index);
    // Recomputes the row values and lbl2 from the cells.
    void check();
    void btn_clearClick();
    void btn1Click();
    // "Copy to buf": the data line on the clipboard as plain text, then the dialog hides.
    void btn_copyClick();

    // shp0 .. shp63: cell 8r + c in row r and column c; column 0 is the row's most significant bit.
    std::array<TCellShape*, 64> Cells{};
    QPushButton* btn_clear = nullptr;
    QPushButton* btn1 = nullptr;
    QLabel* lbl2 = nullptr;
    QPushButton* btn_copy = nullptr;

    // Two hex digits per row, top row first.
    TPatternRows RowHex{"00", "00", "00", "00", "00", "00", "00", "00"};

private:
    void SetAll(TColor color);
};
