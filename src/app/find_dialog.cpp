// The modeless find dialog.
#include "app/find_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavro::app {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);
    auto* label = new QLabel(QStringLiteral("Find what:"), this);
    m_edit = new QLineEdit(this);
    label->setBuddy(m_edit);
    m_findButton = new QPushButton(QStringLiteral("Find Next"), this);
    m_findButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_edit, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findButton);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addLayout(buttons);

    connect(m_findButton, &QPushButton::clicked, this, [this] { emit findRequested(m_edit->text()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

QString FindDialog::findText() const { return m_edit->text(); }

void FindDialog::setFindText(const QString& text) { m_edit->setText(text); }

void FindDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    emit closed();
}

} // namespace kavro::app
