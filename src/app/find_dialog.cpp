// The modeless find dialog.
#include "app/find_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);
    auto* label = new QLabel(QStringLiteral("Find what:"), this);
    FEdit = new QLineEdit(this);
    label->setBuddy(FEdit);
    FFindButton = new QPushButton(QStringLiteral("Find Next"), this);
    FFindButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(FEdit, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FFindButton);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addLayout(buttons);

    connect(FFindButton, &QPushButton::clicked, this, [this] { emit Find(FEdit->text()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

QString TFindDialog::FindText() const { return FEdit->text(); }

void TFindDialog::SetFindText(const QString& text) { FEdit->setText(text); }

void TFindDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    emit Closed();
}
