// EmulatorSettingsDialog: the "External emulator settings" dialog, which edits the other emulator's keys of setup.ini.
#include "app/emulator_settings_dialog.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/settings.h"
#include "qt/file_names.h"
#include "qt/qt_strings.h"

namespace kavro::app {

EmulatorSettingsDialog::EmulatorSettingsDialog(const Settings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_settings(settings)
{
    setObjectName(QStringLiteral("emulatorSettings"));
    setWindowTitle(QStringLiteral("External emulator settings"));
    setModal(false);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(13);
    setFont(tahoma);
    setFixedSize(405, 74);

    const auto label = [this](const char* name, const QString& caption, int left, int top, int width) {
        auto* result = new QLabel(caption, this);
        result->setObjectName(QString::fromLatin1(name));
        result->setGeometry(left, top, width, 21);
        return result;
    };
    const auto edit = [this](const char* name, int left, int top, int width) {
        auto* result = new QLineEdit(this);
        result->setObjectName(QString::fromLatin1(name));
        result->setGeometry(left, top, width, 21);
        return result;
    };
    const auto button = [this](const char* name, const QString& caption, int left, int top) {
        auto* result = new QPushButton(caption, this);
        result->setObjectName(QString::fromLatin1(name));
        result->setGeometry(left, top, 57, 25);
        result->setAutoDefault(false);
        return result;
    };
    // First row: the program; second row: the extension, the menu caption and SAVE.
    m_programLabel = label("programLabel", QStringLiteral("PATH"), 8, 10, 72);
    m_programEdit = edit("programEdit", 80, 10, 257);
    m_browseButton = button("browseButton", QStringLiteral("OPEN"), 342, 8);
    m_extensionLabel = label("extensionLabel", QStringLiteral("EXTENSION"), 8, 44, 72);
    m_extensionEdit = edit("extensionEdit", 80, 44, 49);
    m_nameLabel = label("nameLabel", QStringLiteral("BUTTON NAME"), 136, 44, 86);
    m_nameEdit = edit("nameEdit", 224, 44, 65);
    m_saveButton = button("saveButton", QStringLiteral("SAVE"), 342, 42);

    openFileHook = [](QWidget* parent) { return QFileDialog::getOpenFileName(parent); };
    connect(m_browseButton, &QPushButton::clicked, this, &EmulatorSettingsDialog::browseProgram);
    connect(m_saveButton, &QPushButton::clicked, this, &EmulatorSettingsDialog::save);

    const OtherEmulator& emulator = m_settings.otherEmulator();
    m_nameEdit->setText(qt::cp1251ToQString(emulator.name));
    m_programEdit->setText(qt::nativeToQString(emulator.program));
    m_extensionEdit->setText(qt::nativeToQString(emulator.extension));
}

void EmulatorSettingsDialog::browseProgram()
{
    const QString name = openFileHook(this);
    if (!name.isEmpty())
        m_programEdit->setText(name);
}

void EmulatorSettingsDialog::save()
{
    m_settings.saveOtherEmulator({qt::qStringToCp1251(m_nameEdit->text()), qt::qStringToNative(m_programEdit->text()),
                                  qt::qStringToNative(m_extensionEdit->text())});
    close();
}

} // namespace kavro::app
