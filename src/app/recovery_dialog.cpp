// RecoveryDialog: the list of pages left unsaved, with Recover and Discard.
#include "app/recovery_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "qt/file_names.h"

namespace kavro::app {

namespace {

// Formats the time in the user's locale in its short date and time form.
QString timeText(std::int64_t secondsSinceEpoch)
{
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch), QLocale::ShortFormat);
}

// The phrases "unchanged since" and "changed on disk since" are meant to be read together with the
// time in the Written column. A value outside the four cases gives an empty text.
QString diskText(DiskChange change)
{
    switch (change) {
    case DiskChange::Untitled: return QStringLiteral("never saved");
    case DiskChange::Unchanged: return QStringLiteral("unchanged since");
    case DiskChange::Changed: return QStringLiteral("changed on disk since");
    case DiskChange::Missing: return QStringLiteral("missing on disk");
    }
    return {};
}

} // namespace

// A found file without a record is a damaged recovery file. Its row names the recovery file itself
// with the file's own time and, in the third column, what is wrong with it instead of the disk
// state.
QStringList RecoveryDialog::rowTexts(const RecoveryStore::Found& found)
{
    if (!found.record)
        return {qt::nativeToQString(found.fileName), timeText(found.fileTime),
                QStringLiteral("damaged: ") + QString::fromStdString(found.problem)};
    const RecoveryRecord& record = *found.record;
    // A page that was never saved has no document path, so it is shown as "untitled (name)" with
    // the name it had in the editor.
    const QString page = record.documentPath.empty()
        ? QStringLiteral("untitled (") + qt::nativeToQString(record.untitledName) + QLatin1Char(')')
        : qt::nativeToQString(record.documentPath);
    return {page, timeText(record.writtenAt), diskText(diskChangeOf(record))};
}

RecoveryDialog::RecoveryDialog(const std::vector<RecoveryStore::Found>& found, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("KAVRO Editor"));
    setObjectName(QStringLiteral("recoveryDialog"));
    // Only when at least one file is damaged does the introduction add the sentence about Discard
    // removing damaged files.
    const bool damaged = std::any_of(found.begin(), found.end(), [](const auto& f) { return !f.record; });
    QString intro = QStringLiteral("The editor ended without saving these pages. Recover opens them as modified "
                                   "pages; their files stay as they are until you save.");
    if (damaged)
        intro += QStringLiteral("\nDamaged recovery files are never used; Discard removes them.");
    auto* label = new QLabel(intro, this);
    label->setWordWrap(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("recoveryList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Page"), QStringLiteral("Written"), QStringLiteral("File on disk")});
    for (const RecoveryStore::Found& f : found) {
        auto* item = new QTreeWidgetItem(m_list, rowTexts(f));
        // Only the third column of a damaged row, the one holding the problem, turns red.
        if (!f.record)
            item->setForeground(2, QColor(Qt::red));
    }
    // The page column takes all spare width. Without turning off last-section stretching, the
    // third column would grow as well instead of keeping its content width.
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setStretchLastSection(false);
    m_list->resizeColumnToContents(1);
    m_list->resizeColumnToContents(2);

    auto* recover = new QPushButton(QStringLiteral("Recover"), this);
    recover->setObjectName(QStringLiteral("recoverButton"));
    recover->setDefault(true);
    auto* discard = new QPushButton(QStringLiteral("Discard"), this);
    discard->setObjectName(QStringLiteral("discardButton"));
    // Both buttons accept the dialog, so the exec result cannot tell them apart; m_choice does.
    // Closing the dialog any other way leaves m_choice at its initial Later.
    connect(recover, &QPushButton::clicked, this, [this] {
        m_choice = RecoveryChoice::Recover;
        accept();
    });
    connect(discard, &QPushButton::clicked, this, [this] {
        m_choice = RecoveryChoice::Discard;
        accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(recover);
    buttons->addWidget(discard);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(640, 280);
}

// The result of exec is not used; the answer comes from m_choice, which stays Later when neither
// button was clicked.
RecoveryChoice RecoveryDialog::ask(QWidget* parent, const std::vector<RecoveryStore::Found>& found)
{
    RecoveryDialog dialog(found, parent);
    dialog.exec();
    return dialog.choice();
}

} // namespace kavro::app
