// DialogHooks: the dialogs that the main window and its documents run, replaceable so that tests can answer them.
#pragma once

#include <QMessageBox>
#include <functional>
#include <string>
#include <vector>

#include "app/core/recovery_store.h"
#include "app/recovery_dialog.h"

class QColor;
class QFont;
class QString;
class QWidget;

namespace kavro::app {

// File names are the file system's own (local 8-bit) names; an empty result means the dialog was cancelled.
struct DialogHooks {
    // Open dialog: initial folder, filter ("Name (*.ext)|*.ext|..."), default extension.
    std::function<std::string(QWidget* parent, const QString& folder, const QString& filter,
                              const QString& defaultSuffix)>
        openFile;
    // Save dialog with overwrite prompt: proposed file name, filter, default extension.
    std::function<std::string(QWidget* parent, const std::string& fileName, const QString& filter,
                              const QString& defaultSuffix)>
        saveFile;
    // Warning with Yes, No and Cancel.
    std::function<QMessageBox::StandardButton(QWidget* parent, const QString& text)> askYesNoCancel;
    // A plain message box.
    std::function<void(QWidget* parent, const QString& text)> showMessage;
    // A message that asks nothing and keeps nothing waiting: the window goes on (and a request to end the
    // program ends it) while it is shown.
    std::function<void(QWidget* parent, const QString& text)> showNotice;
    // An input box; false when cancelled.
    std::function<bool(QWidget* parent, const QString& caption, const QString& prompt, QString& value)> inputQuery;
    std::function<bool(QWidget* parent, QFont& font)> chooseFont;
    std::function<bool(QWidget* parent, QColor& color)> chooseColor;
    // The recovery files found at start: Recover, Discard or neither.
    std::function<RecoveryChoice(QWidget* parent, const std::vector<RecoveryStore::Found>& found)> offerRecovery;
};

} // namespace kavro::app
