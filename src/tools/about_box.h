// The about box: the product, its version and a comment, closed with "OK".
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kavro::tools {

class AboutBox final : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* owner = nullptr);

    QLabel* productName = nullptr;
    QLabel* version = nullptr;
    QLabel* comments = nullptr;
    QPushButton* okButton = nullptr;
};

} // namespace kavro::tools
