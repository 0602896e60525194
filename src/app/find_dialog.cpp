// The modeless find dialog, with or without replacing.
#include "app/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavro::app {

// Builds the widgets that both modes share, and adds the replace row and its two buttons only in
// Replace mode. In Find mode m_replaceEdit and both replace buttons stay null.
FindDialog::FindDialog(QWidget* parent, Mode mode) : QDialog(parent)
{
    const bool replacing = mode == Mode::Replace;
    setWindowTitle(replacing ? QStringLiteral("Replace") : QStringLiteral("Find"));
    setModal(false);
    auto* label = new QLabel(QStringLiteral("Find what:"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("findEdit"));
    label->setBuddy(m_edit);
    m_matchCase = new QCheckBox(QStringLiteral("Match case"), this);
    m_matchCase->setObjectName(QStringLiteral("matchCaseBox"));
    m_matchCase->setChecked(true);
    m_wholeWord = new QCheckBox(QStringLiteral("Whole word"), this);
    m_wholeWord->setObjectName(QStringLiteral("wholeWordBox"));
    m_findButton = new QPushButton(QStringLiteral("Find Next"), this);
    m_findButton->setObjectName(QStringLiteral("findButton"));
    // Find Next is the default button, so Enter in the text field searches.
    m_findButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* fields = new QGridLayout;
    fields->addWidget(label, 0, 0);
    fields->addWidget(m_edit, 0, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findButton);
    if (replacing) {
        auto* replaceLabel = new QLabel(QStringLiteral("Replace with:"), this);
        m_replaceEdit = new QLineEdit(this);
        m_replaceEdit->setObjectName(QStringLiteral("replaceEdit"));
        replaceLabel->setBuddy(m_replaceEdit);
        // The replace row takes grid row 1. The check boxes sit on rows 2 and 3 in both modes, so
        // row 1 is left empty in Find mode.
        fields->addWidget(replaceLabel, 1, 0);
        fields->addWidget(m_replaceEdit, 1, 1);
        m_replaceButton = new QPushButton(QStringLiteral("Replace"), this);
        m_replaceButton->setObjectName(QStringLiteral("replaceButton"));
        m_replaceAllButton = new QPushButton(QStringLiteral("Replace All"), this);
        m_replaceAllButton->setObjectName(QStringLiteral("replaceAllButton"));
        buttons->addWidget(m_replaceButton);
        buttons->addWidget(m_replaceAllButton);
        // Each request carries the current text of both fields. The options are not part of the
        // signal; the receiver reads them through options().
        connect(m_replaceButton, &QPushButton::clicked, this,
                [this] { emit replaceRequested(m_edit->text(), m_replaceEdit->text()); });
        connect(m_replaceAllButton, &QPushButton::clicked, this,
                [this] { emit replaceAllRequested(m_edit->text(), m_replaceEdit->text()); });
    }
    fields->addWidget(m_matchCase, 2, 0, 1, 2);
    fields->addWidget(m_wholeWord, 3, 0, 1, 2);
    // Row 4 stretches, which keeps the fields at the top when the dialog grows.
    fields->setRowStretch(4, 1);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    // Stretch factor 1 gives the fields column all spare width, and the buttons keep their natural
    // width.
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    connect(m_findButton, &QPushButton::clicked, this, [this] { emit findRequested(m_edit->text()); });
    // Cancel only closes the dialog, which hides it and so reaches hideEvent.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

QString FindDialog::findText() const { return m_edit->text(); }

void FindDialog::setFindText(const QString& text) { m_edit->setText(text); }

// Empty in Find mode, where there is no replacement field.
QString FindDialog::replaceText() const { return m_replaceEdit != nullptr ? m_replaceEdit->text() : QString(); }

SearchOptions FindDialog::options() const { return {m_matchCase->isChecked(), m_wholeWord->isChecked()}; }

void FindDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // closed is emitted after every hide, whichever way the dialog was hidden, once the base class
    // has handled the event.
    emit closed();
}

} // namespace kavro::app
