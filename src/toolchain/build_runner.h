// BuildRunner: F9 and the Run menu: the persistent shell with its reader thread, the message pane and the
// emulator launch.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolchain/core/run_plan.h"

class QPlainTextEdit;
class QSocketNotifier;
class QWidget;
namespace kavro::view {
class EditorView;
}

namespace kavro::toolchain {

class MessagePane;
class OutputReader;
class ShellProcess;

// The document a build is for, as the window hands it over.
struct BuildDocument {
    // Saves the document as File > Save does; false when it was not saved (the save dialog of an untitled
    // page was cancelled, or the file could not be written, which the save has shown). Then nothing is
    // built: the file on disk is not what the page shows, or there is no file at all.
    std::function<bool()> save;
    // The document's file name, asked after the save: a first save gives an untitled document its full name.
    std::function<std::string()> fileName;
};

// One shell lives from start() to stop(), so that it stays in the folder of the last build as a console
// would. A build writes comp.bat beside the document and has the shell source it; the shell's output goes
// into the message pane chunk by chunk, and the first line the assembler reports is shown in the editor
// that is current when the report arrives.
class BuildRunner final : public QObject {
    Q_OBJECT

public:
    // The editor that shows a reported line; null when no page is open.
    using CurrentEditor = std::function<view::EditorView*()>;
    // Where the errors go that happen while the output is shown, outside any command.
    using Log = std::function<void(const std::string& message)>;

    // programFolder holds the assembler (kavro/kavroplus) and the default emulator (spec/Speccy); it ends
    // in '/'. The message pane is made as a child of paneParent, for the window to lay out.
    BuildRunner(std::string programFolder, CurrentEditor currentEditor, Log log, QWidget* paneParent);
    // Stops the shell.
    ~BuildRunner() override;

    // The message pane: coloured plain text, which unlike a full rich-text view lays out only the lines in
    // sight, so that a build that prints 100,000 lines shows at once.
    QPlainTextEdit* pane() const { return m_pane; }

    // Starts the shell and its reader and empties the pane. Until then a build does nothing.
    void start();
    // Ends the shell's whole process group first, so that no build can hold the reader, then wakes the
    // reader rather than waiting for it: an exit never hangs on a build that runs or hangs.
    void stop();

    // F9: saves the document, empties the pane, writes comp.bat and hands it to the shell.
    void build(const BuildDocument& document);
    // Shows one chunk of the shell's output in the pane and, when it completes the first reported line,
    // shows that line in the current editor; runs on the main thread for the reader thread.
    void appendOutput(std::string_view chunk);
    // The pane's selection on the clipboard as plain text.
    void copyMessages();

    // Run: starts the emulator on what the last build of the document wrote for it, in that file's folder
    // with its bare name: the snapshot (.sna for Speccy, the extension set up for another emulator) or, for
    // Speccy, a tape when the build wrote no snapshot. Before the document has been built, the snapshot
    // beside it (moved there first when the assembler left it in the program folder). The pane says what
    // runs, or why nothing does; the emulator's own messages follow in the pane.
    void runInSpeccy(const std::string& documentFileName);
    void runEmulator(const std::string& documentFileName, const std::string& extension, const std::string& emulator);

private:
    void run(const std::string& documentFileName, const std::string& extension, const std::string& emulator,
             bool tapes);
    void note(const std::string& line);
    // Shows what the emulator writes to the pipe, line by line, until it closes it.
    void watchEmulator(int output);

    struct EmulatorOutput {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        std::string partial; // the line not yet ended
    };
    void readEmulator(EmulatorOutput* emulator);
    void closeEmulator(EmulatorOutput* emulator);

    std::string m_programFolder;
    CurrentEditor m_currentEditor;
    Log m_log;
    QPlainTextEdit* m_pane = nullptr;
    std::unique_ptr<MessagePane> m_messages;
    std::unique_ptr<ShellProcess> m_shell;
    std::unique_ptr<OutputReader> m_reader;
    // The document of the last build and, once its output has said so, what it wrote.
    std::string m_lastBuildDocument;
    std::optional<BuildSummary> m_lastSummary;
    SummaryWatcher m_summaryWatcher;
    std::vector<std::unique_ptr<EmulatorOutput>> m_emulators;
};

} // namespace kavro::toolchain
