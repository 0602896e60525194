// The BIN->HEX dialog: eight bit switches make one byte, copied as "#" and hex digits or as a decimal number.
#pragma once

#include <array>
#include <string>

#include "tools/tool_dialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TForm1 final : public TToolDialog {
    Q_OBJECT

public:
    explicit TForm1(QWidget* owner = nullptr);

    // Recomputes Bits and the two value labels from the boxes.
    void check();
    // "Hex to buf" and "Dec to buf": the value on the clipboard as plain text, then the dialog hides.
    void btn1Click();
    void btn2Click();

    // chk1 .. chk8, left to right: bit 7 down to bit 0.
    std::array<QCheckBox*, 8> Boxes{};
    QLabel* lbl6 = nullptr; // the value in hex
    QLabel* lbl7 = nullptr; // the value in decimal
    QPushButton* btn1 = nullptr;
    QPushButton* btn2 = nullptr;

    // The boxes as '0' and '1', bit 7 first.
    std::string Bits = "00000000";
};
