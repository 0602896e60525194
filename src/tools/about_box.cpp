// The about box: the product, its version and a comment, closed with "OK".
#include "tools/about_box.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(this);
    ProductName = new QLabel(QStringLiteral("KAVRO Editor"), this);
    QFont productFont = ProductName->font();
    productFont.setBold(true);
    ProductName->setFont(productFont);
    Version = new QLabel(QStringLiteral("Version 1.0"), this);
    Comments = new QLabel(QStringLiteral("An editor for Z80 assembly source for the ZX Spectrum."), this);
    Comments->setWordWrap(true);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ProductName);
    layout->addWidget(Version);
    layout->addWidget(Comments, 1);
    layout->addWidget(OKButton, 0, Qt::AlignCenter);
    setFixedSize(298, 160);
}
