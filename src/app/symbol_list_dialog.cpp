// The symbol list of a page.
#include "app/symbol_list_dialog.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "qt/qt_strings.h"

namespace kavro::app {

// Turns an assembler definition into a row: a DEFINE shows its text and a macro the word "macro".
// Any other kind shows its value in hex and decimal; for example, 10 gives "#000A (10)" and 32768
// gives "#8000 (32768)".
SymbolListDialog::Entry SymbolListDialog::entryOf(const assembler::Definition& definition)
{
    Entry entry;
    entry.name = qt::cp1251ToQString(definition.name);
    entry.line = definition.line;
    switch (definition.kind) {
    case assembler::DefinitionKind::Define: entry.value = qt::cp1251ToQString(definition.text); break;
    case assembler::DefinitionKind::Macro: entry.value = QStringLiteral("macro"); break;
    default:
        // The hex part takes the low 16 bits, padded to four digits with '0', and is upper-cased
        // before the decimal is filled in.
        entry.value = QStringLiteral("#%1 (%2)")
                          .arg(static_cast<unsigned>(definition.value) & 0xFFFF, 4, 16, QLatin1Char('0'))
                          .toUpper()
                          .arg(definition.value);
        // Outside 0..#FFFF the masked hex would not match the value, so only the decimal is shown;
        // for example, -1 gives "-1".
        if (definition.value < 0 || definition.value > 0xFFFF)
            entry.value = QString::number(definition.value);
        break;
    }
    return entry;
}

SymbolListDialog::SymbolListDialog(std::vector<Entry> entries, QWidget* parent)
    : QDialog(parent), m_entries(std::move(entries))
{
    setObjectName(QStringLiteral("symbolListDialog"));
    setWindowTitle(QStringLiteral("Symbols"));
    auto* layout = new QVBoxLayout(this);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("symbolFilter"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("symbolList"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Line")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_filter);
    layout->addWidget(m_list, 1);
    resize(420, 360);
    // The keys that move in the list work from the filter, where the typing goes.
    m_filter->installEventFilter(this);
    connect(m_filter, &QLineEdit::textChanged, this, &SymbolListDialog::applyFilter);
    // Double click and Enter in the filter both end in accept(), which acts on the current item.
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { accept(); });
    connect(m_filter, &QLineEdit::returnPressed, this, &SymbolListDialog::accept);
    // The list is filled once before any typing: with an empty filter every entry shows and the
    // first is selected.
    applyFilter();
    m_filter->setFocus();
}

void SymbolListDialog::applyFilter()
{
    // Rows are rebuilt from m_entries on every change of the filter text, keeping their given
    // order.
    m_list->clear();
    const QString text = m_filter->text();
    for (const Entry& entry : m_entries) {
        if (!text.isEmpty() && !entry.name.contains(text, Qt::CaseInsensitive))
            continue;
        auto* item = new QTreeWidgetItem(m_list, {entry.name, entry.value, QString::number(entry.line)});
        // The line is kept as item data, so accept() gets it without parsing the third column's
        // text.
        item->setData(0, Qt::UserRole, entry.line);
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

bool SymbolListDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The same key event goes to the list, which moves its selection while the focus stays
            // in the filter; returning true stops the line edit from handling it too.
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SymbolListDialog::accept()
{
    const QTreeWidgetItem* item = m_list->currentItem();
    if (item == nullptr)
        return; // nothing matches: Enter keeps the list open
    m_chosenLine = item->data(0, Qt::UserRole).toInt();
    QDialog::accept();
}

} // namespace kavro::app
