// SymbolListDialog: the labels, macros and symbols of a page, filtered by what the user types; Enter
// (or a double click) chooses the line to go to.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "assembler/assembler.h"

class QLineEdit;
class QTreeWidget;

namespace kavro::app {

class SymbolListDialog final : public QDialog {
    Q_OBJECT

public:
    struct Entry {
        QString name;
        QString value; // "#8000 (32768)", the text of a DEFINE, "macro"
        int line = 0;  // from 1
    };
    static Entry entryOf(const assembler::Definition& definition);

    // Entries by line.
    SymbolListDialog(std::vector<Entry> entries, QWidget* parent);

    QLineEdit* filterEdit() const { return m_filter; }
    QTreeWidget* list() const { return m_list; }
    // The line of the chosen entry once accepted; 0 before.
    int chosenLine() const { return m_chosenLine; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the entries whose name holds the filter's text, in any letter case, and selects the first.
    void applyFilter();

    std::vector<Entry> m_entries;
    QLineEdit* m_filter = nullptr;
    QTreeWidget* m_list = nullptr;
    int m_chosenLine = 0;
};

} // namespace kavro::app
