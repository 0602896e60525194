// EmulatorSettingsDialog: the "External emulator settings" dialog, which edits the other emulator's keys of setup.ini.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavro::app {

// Modeless and created once at start; closing it only hides it, so what was typed stays until the
// program ends. Saved values apply from the next start: the running window keeps its menu caption.
class EmulatorSettingsDialog : public QDialog {
    Q_OBJECT

public:
    // setupFileName: setup.ini in the program's folder.
    explicit EmulatorSettingsDialog(std::string setupFileName, QWidget* parent = nullptr);

    // The open-file dialog of "OPEN" (no filter); an empty result means it was cancelled. Replaceable so
    // that tests can answer it.
    std::function<QString(QWidget* parent)> openFileHook;

    void loadFromSettings();
    void browseProgram();
    void save();

    QLabel* m_programLabel = nullptr;
    QLineEdit* m_programEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QLabel* m_extensionLabel = nullptr;
    QLineEdit* m_extensionEdit = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QPushButton* m_saveButton = nullptr;

private:
    std::string m_setupFileName;
};

} // namespace kavro::app
