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
// program ends. SAVE applies the values at once (the window's Run menu follows) and writes them into
// setup.ini; Cancel puts the saved values back into the edits and hides the dialog.
class EmulatorSettingsDialog final : public QDialog {
    Q_OBJECT

public:
    // Shows the values that settings read at start.
    explicit EmulatorSettingsDialog(Settings& settings, QWidget* parent = nullptr);

    // The open-file dialog of "OPEN" (no filter); an empty result means it was cancelled. Replaceable so
    // that tests can answer it.
    std::function<QString(QWidget* parent)> openFileHook;

    void browseProgram();
    void save();
    void cancel();

signals:
    // SAVE has changed the other emulator.
    void saved();

private:
    // The edits show the other emulator that the settings hold.
    void showSettings();

    Settings& m_settings;
    QLabel* m_programLabel = nullptr;
    QLineEdit* m_programEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QLabel* m_extensionLabel = nullptr;
    QLineEdit* m_extensionEdit = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace kavro::app
