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

#include "toolchain/core/diagnostics.h"
#include "toolchain/core/run_plan.h"

class QPlainTextEdit;
class QSocketNotifier;
class QWidget;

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
// into the message pane chunk by chunk. The first line the assembler reports is shown in the file it
// names (an included file too), and every error and warning of the build can be stepped through or
// reached from its pane line.
class BuildRunner final : public QObject {
    Q_OBJECT

public:
    // Shows line (from 1) of the file (a full name) in a page of its own, opening the file when no page
    // has it; the window says so when it cannot.
    using ShowLine = std::function<void(const std::string& fileName, std::int32_t line)>;
    // Where the errors go that happen while the output is shown, outside any command.
    using Log = std::function<void(const std::string& message)>;

    // programFolder holds the assembler (kavro/kavroplus) and the default emulator (spec/Speccy); it ends
    // in '/'. The message pane is made as a child of paneParent, for the window to lay out.
    BuildRunner(std::string programFolder, ShowLine showLine, Log log, QWidget* paneParent);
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

    // Setup > Write listing: the builds' command also writes NAME.lst beside the document.
    void setWriteListing(bool on) { m_writeListing = on; }
    // F9: saves the document, empties the pane, writes comp.bat and hands it to the shell.
    void build(const BuildDocument& document);
    // Shows one chunk of the shell's output in the pane and, when it completes the first reported line,
    // shows that line in the file it names; runs on the main thread for the reader thread.
    void appendOutput(std::string_view chunk);

    // The errors and warnings of the last build so far, in the order of the pane, each with the full name
    // of its file and its pane line.
    const std::vector<Diagnostic>& diagnostics() const { return m_diagnostics; }
    // Called when a build starts and whenever its output adds errors or warnings.
    std::function<void()> onDiagnosticsChanged;
    // F8 (step 1) and Shift+F8 (step -1): the next or previous error or warning of the last build, its
    // pane line highlighted and its line shown; round at the ends. False when the build reported none.
    bool stepDiagnostic(int step);
    // The pane line (from 0) as a link: when it reads NAME(LINE): error|warning: ..., shows that line of
    // that file. False when the line is of no such form.
    bool openPaneLine(int paneLine);
    // The folder of the last build's document, ending in '/', which relative names in the pane are read from.
    std::string buildFolder() const;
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
    // Reads the errors and warnings of the output's lines completed since the last look.
    void scanDiagnostics();
    // Passes over what the pane holds now without reading it (lines that are not the build's).
    void skipScannedText();
    void highlightPaneLine(int paneLine);
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    bool m_writeListing = false;
    ShowLine m_showLine;
    Log m_log;
    QPlainTextEdit* m_pane = nullptr;
    std::unique_ptr<MessagePane> m_messages;
    std::unique_ptr<ShellProcess> m_shell;
    std::unique_ptr<OutputReader> m_reader;
    // The document of the last build and, once its output has said so, what it wrote.
    std::string m_lastBuildDocument;
    std::optional<BuildSummary> m_lastSummary;
    SummaryWatcher m_summaryWatcher;
    bool m_jumped = false; // the first reported line of this build has been shown
    std::vector<Diagnostic> m_diagnostics;
    int m_diagnosticIndex = -1; // where F8 stands
    std::size_t m_scanned = 0;  // how much of the pane text has been read for diagnostics
    int m_scannedLines = 0;     // its lines
    std::vector<std::unique_ptr<EmulatorOutput>> m_emulators;
};

} // namespace kavro::toolchain
