// BuildRunner: F9 and the Run menu: the persistent shell with its reader thread, the message pane and the
// emulator launch.
#include "toolchain/build_runner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextCursor>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

#include "platform/errors.h"
#include "toolchain/core/build_script.h"
#include "toolchain/core/detached_start.h"
#include "toolchain/core/emulator_launch.h"
#include "toolchain/core/output_reader.h"
#include "toolchain/core/shell_process.h"
#include "toolchain/message_pane.h"
#include "view/editor_view.h"

namespace kavro::toolchain {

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

BuildRunner::BuildRunner(std::string programFolder, CurrentEditor currentEditor, Log log, QWidget* paneParent)
    : m_programFolder(std::move(programFolder)), m_currentEditor(std::move(currentEditor)), m_log(std::move(log))
{
    m_pane = new QPlainTextEdit(paneParent);
    m_pane->setObjectName(QStringLiteral("messagePane"));
    m_pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pane->setTabChangesFocus(false);
    // Its height comes only from the settings, so the window lays it out with a fixed height and no splitter.
    m_pane->setFixedHeight(100);
    m_pane->setContextMenuPolicy(Qt::CustomContextMenu);
}

BuildRunner::~BuildRunner() { stop(); }

void BuildRunner::start()
{
    m_messages = std::make_unique<MessagePane>(m_pane);
    m_shell = std::make_unique<ShellProcess>();
    m_reader = std::make_unique<OutputReader>(
        m_shell->outputFd(),
        [this](std::function<void()> task) { QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection); },
        [this](std::string_view chunk) { appendOutput(chunk); });
    m_pane->clear();
    m_pane->setEnabled(true);
}

void BuildRunner::stop()
{
    while (!m_emulators.empty())
        closeEmulator(m_emulators.back().get());
    if (m_shell)
        m_shell->terminate();
    if (m_reader) {
        m_reader->stop();
        m_reader->join();
    }
    m_reader.reset();
    m_shell.reset();
}

void BuildRunner::appendOutput(std::string_view chunk)
{
    // Errors are logged here: this runs for the reader thread from the event queue, which no exception may leave.
    try {
        if (!m_messages)
            return;
        if (std::optional<BuildSummary> summary = m_summaryWatcher.add(chunk))
            m_lastSummary = std::move(summary);
        const ErrorJump jump = m_messages->showOutput(chunk);
        if (jump.kind == ErrorJump::Kind::BadNumber)
            throw platform::ConversionError("'" + jump.text + "' is not a valid integer value");
        if (jump.kind != ErrorJump::Kind::Line)
            return;
        if (view::EditorView* editor = m_currentEditor(); editor != nullptr)
            editor->showReportedLine(jump.line);
    } catch (const std::exception& e) {
        m_log(e.what());
    }
}

void BuildRunner::build(const BuildDocument& document)
{
    // When the start-up could not set up the shell, there is nothing to build with.
    if (!m_shell || !m_messages)
        return;
    if (!document.save())
        return;
    m_messages->clear();
    m_lastBuildDocument = document.fileName();
    m_lastSummary.reset();
    m_summaryWatcher.clear();
    const BuildScript compBat(m_lastBuildDocument, m_programFolder, currentFolder());
    compBat.write();
    switch (m_shell->send(compBat.command())) {
    case ShellProcess::SendResult::Sent: break;
    case ShellProcess::SendResult::Busy: throw platform::Error("The command shell does not take the build command");
    case ShellProcess::SendResult::Gone: throw platform::Error("The command shell has ended");
    }
}

void BuildRunner::copyMessages()
{
    // Paragraph ends come out of the pane as U+2029; plain text has line feeds.
    QString text = m_pane->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(text);
}

void BuildRunner::runInSpeccy(const std::string& documentFileName)
{
    run(documentFileName, ".sna", m_programFolder + "spec/Speccy", true);
}

void BuildRunner::runEmulator(const std::string& documentFileName, const std::string& extension,
                              const std::string& emulator)
{
    run(documentFileName, extension, emulator, false);
}

void BuildRunner::run(const std::string& documentFileName, const std::string& extension, const std::string& emulator,
                      bool tapes)
{
    const EmulatorLaunch launch(documentFileName, extension, m_programFolder, currentFolder());
    if (launch.moveSnapshot() == EmulatorLaunch::MoveResult::Failed)
        note("Run: the snapshot that the assembler left at " + launch.stray() + " could not be moved to " +
             launch.snapshot());
    std::optional<BuildSummary> last;
    if (documentFileName == m_lastBuildDocument)
        last = m_lastSummary;
    const RunPlan plan = planRun(documentFileName, launch.snapshot(), extension, last, tapes);
    note(plan.note);
    if (plan.file.empty())
        return;
    const DetachedStart started = startDetached(emulator, {plan.file}, plan.folder);
    if (started.output < 0) {
        note("Run: cannot start " + emulator + ": " + started.error);
        return;
    }
    watchEmulator(started.output);
}

void BuildRunner::note(const std::string& line)
{
    if (!m_messages)
        return;
    m_messages->showNote(line + "\n");
    m_messages->flush();
}

void BuildRunner::watchEmulator(int output)
{
    auto emulator = std::make_unique<EmulatorOutput>();
    emulator->fd = output;
    emulator->notifier = new QSocketNotifier(output, QSocketNotifier::Read, this);
    EmulatorOutput* watched = emulator.get();
    connect(emulator->notifier, &QSocketNotifier::activated, this, [this, watched] { readEmulator(watched); });
    m_emulators.push_back(std::move(emulator));
}

void BuildRunner::readEmulator(EmulatorOutput* emulator)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(emulator->fd, buffer, sizeof buffer);
        if (got > 0) {
            emulator->partial.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        const bool ended = got == 0 || errno != EAGAIN;
        const std::size_t lineEnd = ended ? emulator->partial.size() : emulator->partial.rfind('\n') + 1;
        if (lineEnd > 0 && m_messages) {
            m_messages->showNote(std::string_view(emulator->partial).substr(0, lineEnd));
            m_messages->flush();
        }
        emulator->partial.erase(0, lineEnd);
        if (ended)
            closeEmulator(emulator);
        return;
    }
}

void BuildRunner::closeEmulator(EmulatorOutput* emulator)
{
    // Its own signal may be what is running now.
    emulator->notifier->setEnabled(false);
    emulator->notifier->deleteLater();
    ::close(emulator->fd);
    std::erase_if(m_emulators, [emulator](const std::unique_ptr<EmulatorOutput>& e) { return e.get() == emulator; });
}

} // namespace kavro::toolchain
