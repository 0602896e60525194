// TForm3: the "External emulator settings" dialog, which edits the other emulator's keys of setup.ini.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

// Modeless and created once at start; closing it only hides it, so what was typed stays until the
// program ends. Saved values apply from the next start: the running window keeps its menu caption.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    // setupFileName: setup.ini in the program's folder.
    explicit TForm3(std::string setupFileName, QWidget* parent = nullptr);

    // The open-file dialog of "OPEN" (no filter); an empty result means it was cancelled. Replaceable so
    // that tests can answer it.
    std::function<QString(QWidget* parent)> OpenFile;

    void FormCreate();
    void btn1Click();
    void btn2Click();

    QLabel* lbl1 = nullptr;
    QLineEdit* edt1 = nullptr;
    QPushButton* btn1 = nullptr;
    QLabel* lbl2 = nullptr;
    QLineEdit* edt2 = nullptr;
    QLabel* lbl3 = nullptr;
    QLineEdit* edt3 = nullptr;
    QPushButton* btn2 = nullptr;

private:
    std::string FSetupFileName;
};
