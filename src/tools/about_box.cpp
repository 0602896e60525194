// The about box: the product, its version and a comment, closed with "OK".
#include "tools/about_box.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kavro_version.h"

namespace kavro::tools {

// The MSWindowsFixedSizeDialogHint flag asks Windows for a frame without resize handles, which
// matches the fixed size set at the end.
AboutBox::AboutBox(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(this);
    m_productName = new QLabel(QStringLiteral("KAVRO Editor"), this);
    m_productName->setObjectName(QStringLiteral("productName"));
    QFont productFont = m_productName->font();
    productFont.setBold(true);
    m_productName->setFont(productFont);
    // KAVRO_VERSION_TEXT has to expand to a narrow string literal, because it is joined to
    // "Version " by literal concatenation at compile time.
    m_version = new QLabel(QStringLiteral("Version " KAVRO_VERSION_TEXT), this);
    m_version->setObjectName(QStringLiteral("version"));
    m_comments = new QLabel(QStringLiteral("An editor for Z80 assembly source for the ZX Spectrum."), this);
    m_comments->setObjectName(QStringLiteral("comments"));
    m_comments->setWordWrap(true);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    // As the default button, OK takes the Enter key, and clicking it accepts the dialog.
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_productName);
    layout->addWidget(m_version);
    // Stretch 1 gives the word-wrapped comment all the spare height, so the OK button stays at the
    // bottom.
    layout->addWidget(m_comments, 1);
    layout->addWidget(m_okButton, 0, Qt::AlignCenter);
    // The fixed size overrides the layout's size hints, so longer label text is clipped and the
    // box does not grow.
    setFixedSize(298, 160);
}

} // namespace kavro::tools
