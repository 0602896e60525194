// The BIN->HEX dialog: eight bit switches make one byte, copied as "#" and hex digits or as a decimal number.
#pragma once

#include <array>
#include <string>

#include "tools/tool_dialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace kavro::tools {

class BinHexDialog final : public ToolDialog {
    Q_OBJECT

public:
    explicit BinHexDialog(QWidget* owner = nullptr);

    // "Hex to buf" and "Dec to buf": the value on the clipboard as plain text, then the dialog hides.
    void copyHex();
    void copyDecimal();

    // The boxes as '0' and '1', bit 7 first.
    const std::string& bits() const { return m_bits; }

private:
    // Recomputes the bits and the two value labels from the boxes.
    void updateValue();

    // bitBox1 .. bitBox8, left to right: bit 7 down to bit 0.
    std::array<QCheckBox*, 8> m_bitBoxes{};
    QLabel* m_hexLabel = nullptr;     // the value in hex
    QLabel* m_decimalLabel = nullptr; // the value in decimal
    QPushButton* m_hexButton = nullptr;
    QPushButton* m_decimalButton = nullptr;
    std::string m_bits = "00000000";
};

} // namespace kavro::tools
