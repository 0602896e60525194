// The build and run commands of the main window: the persistent shell and its reader, F9, the message
// pane's output and Copy, and the emulator launches.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <filesystem>
#include <limits>

#include "app/emulator_settings_dialog.h"
#include "app/main_window.h"
#include "document/line_store.h"
#include "document/text_cursor.h"
#include "platform/errors.h"
#include "toolchain/core/build_script.h"
#include "toolchain/core/emulator_launch.h"
#include "toolchain/core/output_reader.h"
#include "toolchain/core/shell_process.h"
#include "toolchain/message_pane.h"
#include "view/editor_view.h"

namespace kavro::app {

namespace {

// The editor's current directory, where untitled documents are saved, ending in '/'.
std::string currentFolder()
{
    std::string folder = std::filesystem::current_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

void MainWindow::startShell()
{
    m_messageOutput = std::make_unique<toolchain::MessagePane>(m_messagePane);
    m_shellProcess = std::make_unique<toolchain::ShellProcess>();
    m_readThread = std::make_unique<toolchain::OutputReader>(
        m_shellProcess->outputFd(),
        [this](std::function<void()> task) { QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection); },
        [this](std::string_view chunk) { appendOutput(chunk); });
}

void MainWindow::stopShell()
{
    // The shell's whole process group goes first, so no build can hold the reader; the reader is woken
    // rather than waited for, so the exit never hangs on a build that runs or hangs.
    if (m_shellProcess)
        m_shellProcess->terminate();
    if (m_readThread) {
        m_readThread->stop();
        m_readThread->join();
    }
    m_readThread.reset();
    m_shellProcess.reset();
}

void MainWindow::appendOutput(std::string_view chunk)
{
    // Errors are logged here: this runs for the reader thread from the event queue, which no exception may leave.
    try {
        if (!m_messageOutput)
            return;
        const toolchain::ErrorJump jump = m_messageOutput->showOutput(chunk);
        if (jump.kind == toolchain::ErrorJump::Kind::BadNumber)
            throw platform::ConversionError("'" + jump.text + "' is not a valid integer value");
        if (jump.kind != toolchain::ErrorJump::Kind::Line || m_currentEditor == nullptr)
            return;
        // The assembler counts lines from 1.
        m_currentEditor->revealToken(jump.line, 1);
        // The lowest number names no line at all, and one less would not be a number.
        if (jump.line > std::numeric_limits<std::int32_t>::min())
            m_currentEditor->goToLine(1, jump.line - 1);
        m_currentEditor->textCursor()->selectToSameColumnOnNextLine();
    } catch (const std::exception& e) {
        logError(e.what());
    }
}

void MainWindow::build()
{
    // Without a document, or when the start-up could not set up the shell, there is nothing to build with.
    if (m_currentEditor == nullptr || !m_shellProcess || !m_messageOutput)
        return;
    saveFile();
    m_messageOutput->clear();
    const toolchain::BuildScript compBat(m_currentEditor->lines()->fileName(), m_programFolder, currentFolder());
    compBat.write();
    switch (m_shellProcess->send(compBat.command())) {
    case toolchain::ShellProcess::SendResult::Sent: break;
    case toolchain::ShellProcess::SendResult::Busy:
        throw platform::Error("The command shell does not take the build command");
    case toolchain::ShellProcess::SendResult::Gone: throw platform::Error("The command shell has ended");
    }
}

void MainWindow::copyMessages()
{
    // Paragraph ends come out of the pane as U+2029; plain text has line feeds.
    QString text = m_messagePane->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(text);
}

void MainWindow::runEmulator(const std::string& extension, const std::string& emulator)
{
    if (m_currentEditor == nullptr)
        return;
    const toolchain::EmulatorLaunch launch(m_currentEditor->lines()->fileName(), extension, m_programFolder,
                                           currentFolder());
    launch.moveSnapshot();
    toolchain::startDetached(emulator, launch.snapName(), launch.folder());
}

void MainWindow::runInSpeccy() { runEmulator(".sna", m_programFolder + "spec/Speccy"); }

void MainWindow::runInOtherEmulator()
{
    runEmulator(m_settings.otherEmulator().extension, m_settings.otherEmulator().program);
}

void MainWindow::showEmulatorSettings()
{
    m_emulatorSettings->show();
    m_emulatorSettings->raise();
    m_emulatorSettings->activateWindow();
}

} // namespace kavro::app
