// EmulatorSettingsDialog: the "External emulator settings" dialog, which edits the other emulator's keys of setup.ini.
#include "app/emulator_settings_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/settings.h"
#include "qt/file_names.h"
#include "qt/qt_strings.h"

namespace kavro::app {

// The dialog keeps a reference to settings, so that object must outlive it. showSettings at the
// end fills the edits from it.
EmulatorSettingsDialog::EmulatorSettingsDialog(Settings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_settings(settings)
{
    setObjectName(QStringLiteral("emulatorSettings"));
    setWindowTitle(QStringLiteral("External emulator settings"));
    setModal(false);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(13);
    setFont(tahoma);

    const auto label = [this](const char* name, const QString& caption) {
        auto* result = new QLabel(caption, this);
        result->setObjectName(QString::fromLatin1(name));
        return result;
    };
    // minimumWidth, in pixels, keeps an edit from shrinking below that width when the grid packs
    // its row.
    const auto edit = [this](const char* name, int minimumWidth) {
        auto* result = new QLineEdit(this);
        result->setObjectName(QString::fromLatin1(name));
        result->setMinimumWidth(minimumWidth);
        return result;
    };
    const auto button = [this](const char* name, const QString& caption) {
        auto* result = new QPushButton(caption, this);
        result->setObjectName(QString::fromLatin1(name));
        // With auto-default off, Enter in an edit presses none of the three buttons.
        result->setAutoDefault(false);
        return result;
    };
    // First row: the program; second row: the extension and the menu caption; then SAVE and Cancel. The
    // layout sizes every label to its text in whatever font the desktop gives.
    m_programLabel = label("programLabel", QStringLiteral("PATH"));
    m_programEdit = edit("programEdit", 257);
    m_browseButton = button("browseButton", QStringLiteral("OPEN"));
    m_extensionLabel = label("extensionLabel", QStringLiteral("EXTENSION"));
    m_extensionEdit = edit("extensionEdit", 49);
    m_nameLabel = label("nameLabel", QStringLiteral("BUTTON NAME"));
    m_nameEdit = edit("nameEdit", 65);
    m_saveButton = button("saveButton", QStringLiteral("SAVE"));
    m_cancelButton = button("cancelButton", QStringLiteral("Cancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_programLabel, 0, 0);
    // The program edit spans columns 1 to 3, so it ends where the BUTTON NAME edit on the row
    // below ends, and OPEN takes column 4.
    grid->addWidget(m_programEdit, 0, 1, 1, 3);
    grid->addWidget(m_browseButton, 0, 4);
    grid->addWidget(m_extensionLabel, 1, 0);
    grid->addWidget(m_extensionEdit, 1, 1);
    grid->addWidget(m_nameLabel, 1, 2);
    grid->addWidget(m_nameEdit, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_cancelButton);
    // The button row spans all five columns. Its leading stretch pushes SAVE and Cancel to the
    // right.
    grid->addLayout(buttons, 2, 0, 1, 5);
    // Column 3, which holds the caption edit, takes any spare width.
    grid->setColumnStretch(3, 1);
    // SetFixedSize pins the dialog to the layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    openFileHook = [](QWidget* parent) { return QFileDialog::getOpenFileName(parent); };
    connect(m_browseButton, &QPushButton::clicked, this, &EmulatorSettingsDialog::browseProgram);
    connect(m_saveButton, &QPushButton::clicked, this, &EmulatorSettingsDialog::save);
    connect(m_cancelButton, &QPushButton::clicked, this, &EmulatorSettingsDialog::cancel);
    showSettings();
}

void EmulatorSettingsDialog::showSettings()
{
    const OtherEmulator& emulator = m_settings.otherEmulator();
    // The name uses the Cp1251 conversion and the program and extension the native one. save
    // writes them back with the matching reverse conversions.
    m_nameEdit->setText(qt::cp1251ToQString(emulator.name));
    m_programEdit->setText(qt::nativeToQString(emulator.program));
    m_extensionEdit->setText(qt::nativeToQString(emulator.extension));
}

void EmulatorSettingsDialog::browseProgram()
{
    // An empty result, meaning cancel, leaves PATH as it was.
    const QString name = openFileHook(this);
    if (!name.isEmpty())
        m_programEdit->setText(name);
}

void EmulatorSettingsDialog::save()
{
    // The values apply even when setup.ini cannot take them; that error then goes on to the log.
    try {
        // The three values go as one record, in the order name, program, extension.
        m_settings.saveOtherEmulator({qt::qStringToCp1251(m_nameEdit->text()),
                                      qt::qStringToNative(m_programEdit->text()),
                                      qt::qStringToNative(m_extensionEdit->text())});
    } catch (...) {
        // The same two steps as on success run before the rethrow. So listeners hear saved() and
        // the dialog hides even when writing fails.
        emit saved();
        close();
        throw;
    }
    emit saved();
    close();
}

void EmulatorSettingsDialog::cancel()
{
    // Refilling the edits before hiding drops any unsaved typing, so the next show starts from the
    // stored values.
    showSettings();
    close();
}

} // namespace kavro::app
