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

private:
    QLabel* m_productName = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_comments = nullptr;
    QPushButton* m_okButton = nullptr;
};

} // namespace kavro::tools
