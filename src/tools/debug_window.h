// The debug window: the current editor control's undo stack, section tree and options, and the log of
// the program's exceptions that is written to a file at exit.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "tools/core/debug_log.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
namespace kavro::view {
class EditorView;
}

namespace kavro::tools {

class DebugWindow final : public QWidget {
    Q_OBJECT

public:
    // currentControl answers the control that the pages look into; null when there is none.
    using CurrentEditor = std::function<view::EditorView*()>;

    explicit DebugWindow(CurrentEditor currentControl, QWidget* owner = nullptr);
    // Finishes the log, which writes its file when "Save on exit" is checked.
    ~DebugWindow() override;

    // The log file is named like the executable with the extension ".log" and goes into folder; when that
    // folder cannot be written, into fallbackFolder. Both end in '/'.
    void setLogFolders(std::string folder, std::string fallbackFolder);
    std::string logFileName() const;

    // Checks "Active" and "Save on exit" of the log.
    void startLog();
    // Appends a message to the log while "Active" is checked.
    void appendLog(const std::string& text);
    // Fills the undo page from the current control, while its "Active" is checked.
    void refreshUndo();
    // Sets the option list from the current control's options.
    void refreshOptions();

    void setUndoListActive();
    void refreshSections();
    // The checked items replace all nine options of the current control.
    void applyOptions();
    // With "Save on exit" checked: closes the log with "Log Finished at " and writes its file. Runs once.
    void finishLog();

    const DebugLog& log() const { return m_log; }
    // The date and time as the log lines show them; tests replace it.
    std::function<std::string()> clock;

signals:
    // The user closed the window.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createPages();

    QTabWidget* m_pages = nullptr;
    QCheckBox* m_undoListCheck = nullptr;
    QLabel* m_undoCountLabel = nullptr;
    QLabel* m_undoSizeLabel = nullptr;
    QTreeWidget* m_undoList = nullptr;
    QPlainTextEdit* m_sectionsText = nullptr;
    QPushButton* m_sectionsButton = nullptr;
    QCheckBox* m_logCheck = nullptr;
    QCheckBox* m_saveLogCheck = nullptr;
    QPlainTextEdit* m_logText = nullptr;
    QListWidget* m_optionsList = nullptr;

    CurrentEditor m_currentControl;
    DebugLog m_log;
    std::string m_logFolder;
    std::string m_logFallbackFolder;
    bool m_destroyed = false;
    bool m_refreshingOptions = false;
};

// The system's short date and long time, as the log shows them.
std::string systemDateTimeText();

} // namespace kavro::tools
