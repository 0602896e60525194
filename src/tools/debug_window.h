// The debug window: the current editor control's undo stack, section tree and options, and the log of
// the program's exceptions that is written to a file at exit.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "tools/debug_log.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TLXCustomSyntaxMemo;

class TFormDebug final : public QWidget {
    Q_OBJECT

public:
    // currentControl answers the control that the pages look into; null when there is none.
    using TCurrentControl = std::function<TLXCustomSyntaxMemo*()>;

    explicit TFormDebug(TCurrentControl currentControl, QWidget* owner = nullptr);
    // Runs FormDestroy.
    ~TFormDebug() override;

    // The log file is named like the executable with the extension ".log" and goes into folder; when that
    // folder cannot be written, into fallbackFolder. Both end in '/'.
    void SetLogFolders(std::string folder, std::string fallbackFolder);
    std::string LogFileName() const;

    // Checks "Active" and "Save on exit" of the log.
    void SwitchLogOn();
    // Appends a message to the log while "Active" is checked.
    void AddLog(const std::string& text);
    // Fills the undo page from the current control, while its "Active" is checked.
    void RefreshUndo();
    // Sets the option list from the current control's options.
    void RefreshOptions();

    void CheckUndoListClick();
    void BtnSectionsClick();
    // The checked items replace all nine options of the current control.
    void ListOptionsClickCheck();
    // With "Save on exit" checked: closes the log with "Log Finished at " and writes its file. Runs once.
    void FormDestroy();

    const TDebugLog& Log() const { return FLog; }
    // The date and time as the log lines show them; tests replace it.
    std::function<std::string()> Now;

    QTabWidget* PageControl = nullptr;
    QCheckBox* CheckUndoList = nullptr;
    QLabel* LabelUndoCount = nullptr;
    QLabel* LabelUndoSize = nullptr;
    QTreeWidget* ListUndo = nullptr;
    QPlainTextEdit* MemoSections = nullptr;
    QPushButton* BtnSections = nullptr;
    QCheckBox* CheckLog = nullptr;
    QCheckBox* CheckSaveLog = nullptr;
    QPlainTextEdit* MemoLog = nullptr;
    QListWidget* ListOptions = nullptr;

signals:
    // The user closed the window.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreatePages();

    TCurrentControl FCurrentControl;
    TDebugLog FLog;
    std::string FLogFolder;
    std::string FLogFallbackFolder;
    bool FDestroyed = false;
    bool FRefreshingOptions = false;
};

// The system's short date and long time, as the log shows them.
std::string SystemDateTimeText();
