// EmulatorSettingsDialog: the "External emulator settings" dialog, which edits the other emulator's keys of setup.ini.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavro::app {

class Settings;

// Modeless and created once at start; closing it only hides it, so what was typed stays until the
// program ends. Saved values apply from the next start: the running window keeps its menu caption.
class EmulatorSettingsDialog final : public QDialog {
    Q_OBJECT

public:
    // Shows the values that settings read at start; SAVE writes them into settings' setup.ini.
    explicit EmulatorSettingsDialog(const Settings& settings, QWidget* parent = nullptr);

    // The open-file dialog of "OPEN" (no filter); an empty result means it was cancelled. Replaceable so
    // that tests can answer it.
    std::function<QString(QWidget* parent)> openFileHook;

    void browseProgram();
    void save();

private:
    const Settings& m_settings;
    QLabel* m_programLabel = nullptr;
    QLineEdit* m_programEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QLabel* m_extensionLabel = nullptr;
    QLineEdit* m_extensionEdit = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QPushButton* m_saveButton = nullptr;
};

} // namespace kavro::app
