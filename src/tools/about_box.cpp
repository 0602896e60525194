// The about box: the product, its version and a comment, closed with "OK".
#include "tools/about_box.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavro::tools {

AboutBox::AboutBox(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(this);
    productName = new QLabel(QStringLiteral("KAVRO Editor"), this);
    QFont productFont = productName->font();
    productFont.setBold(true);
    productName->setFont(productFont);
    version = new QLabel(QStringLiteral("Version 1.0"), this);
    comments = new QLabel(QStringLiteral("An editor for Z80 assembly source for the ZX Spectrum."), this);
    comments->setWordWrap(true);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(productName);
    layout->addWidget(version);
    layout->addWidget(comments, 1);
    layout->addWidget(okButton, 0, Qt::AlignCenter);
    setFixedSize(298, 160);
}

} // namespace kavro::tools
