// TForm3: the "External emulator settings" dialog, which edits the other emulator's keys of setup.ini.
#include "app/emulator_settings.h"

#include <filesystem>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/file_names.h"
#include "editor/view/qt_strings.h"
#include "platform/profile_file.h"

// Builds a fixed 405 by 74 dialog with every widget at absolute pixel positions. It then fills the
// edits from the file named by FSetupFileName, which every later read and write uses.
TForm3::TForm3(std::string setupFileName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FSetupFileName(std::move(setupFileName))
{
    setObjectName(QStringLiteral("Form3"));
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
        // With auto-default off, pressing Enter in an edit does not press OPEN or SAVE.
        result->setAutoDefault(false);
        return result;
    };
    // First row: the program; second row: the extension, the menu caption and SAVE.
    lbl1 = label("lbl1", QStringLiteral("PATH"), 8, 10, 72);
    edt1 = edit("edt1", 80, 10, 257);
    btn1 = button("btn1", QStringLiteral("OPEN"), 342, 8);
    lbl2 = label("lbl2", QStringLiteral("EXTENSION"), 8, 44, 72);
    edt2 = edit("edt2", 80, 44, 49);
    lbl3 = label("lbl3", QStringLiteral("BUTTON NAME"), 136, 44, 86);
    edt3 = edit("edt3", 224, 44, 65);
    btn2 = button("btn2", QStringLiteral("SAVE"), 342, 42);

    // The default answer for OPEN is a file dialog with no filter. Its empty result on cancel
    // leaves PATH unchanged in btn1Click.
    OpenFile = [](QWidget* parent) { return QFileDialog::getOpenFileName(parent); };
    connect(btn1, &QPushButton::clicked, this, &TForm3::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TForm3::btn2Click);

    // The edits are filled last, once edt1 to edt3 exist.
    FormCreate();
}

void TForm3::FormCreate()
{
    const TProfileFile setup(FSetupFileName);
    // The caption goes through the Cp1251 conversion, and the path and extension through the
    // native one. btn2Click writes them back with the matching reverse conversions.
    edt3->setText(Cp1251ToQString(setup.ReadString("OtherEmul", "Name", "")));
    edt1->setText(NativeToQString(setup.ReadString("OtherEmul", "Path", "")));
    // ".sna" is what the extension shows when setup.ini has no FileEx key.
    edt2->setText(NativeToQString(setup.ReadString("OtherEmul", "FileEx", ".sna")));
}

void TForm3::btn1Click()
{
    // Only a chosen file replaces PATH.
    const QString name = OpenFile(this);
    if (!name.isEmpty())
        edt1->setText(name);
}

void TForm3::btn2Click()
{
    // setup.ini may belong in the user's configuration folder, which a fresh account does not have yet.
    std::error_code ignored;
    // Because an error_code is passed, a folder that cannot be made raises no exception here.
    std::filesystem::create_directories(std::filesystem::path(FSetupFileName).parent_path(), ignored);
    TProfileFile setup(FSetupFileName);
    setup.WriteString("OtherEmul", "Name", QStringToCp1251(edt3->text()));
    setup.WriteString("OtherEmul", "Path", QStringToNative(edt1->text()));
    setup.WriteString("OtherEmul", "FileEx", QStringToNative(edt2->text()));
    // close() only hides the modeless dialog, so the edits keep the saved values.
    close();
}
