// RecoveryDialog: the question at start about the pages a copy of the editor left unsaved when it ended.
#pragma once

#include <QDialog>
#include <vector>

#include "app/core/recovery_store.h"

class QTreeWidget;

namespace kavro::app {

// What the user chose: Recover opens every readable file as a modified page, Discard removes them all;
// Later (the dialog closed) leaves them for the next start.
enum class RecoveryChoice : std::uint8_t {
    Recover,
    Discard,
    Later
};

// One row per file: the page's file (or its untitled name), when it was written and how the file on disk
// stands now; a damaged file is named with what is wrong and is never recovered.
class RecoveryDialog final : public QDialog {
    Q_OBJECT

public:
    RecoveryDialog(const std::vector<RecoveryStore::Found>& found, QWidget* parent = nullptr);

    RecoveryChoice choice() const { return m_choice; }
    // Runs the dialog and returns the choice.
    static RecoveryChoice ask(QWidget* parent, const std::vector<RecoveryStore::Found>& found);

    // The row's three texts, for the dialog and its tests.
    static QStringList rowTexts(const RecoveryStore::Found& found);

private:
    QTreeWidget* m_list = nullptr;
    RecoveryChoice m_choice = RecoveryChoice::Later;
};

} // namespace kavro::app
