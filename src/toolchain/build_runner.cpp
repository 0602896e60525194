// BuildRunner: F9 and the Run menu: the persistent shell with its reader thread, the message pane and the
// emulator launch.
#include "toolchain/build_runner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <filesystem>

#include "platform/errors.h"
#include "toolchain/core/build_script.h"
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
    document.save();
    m_messages->clear();
    const BuildScript compBat(document.fileName(), m_programFolder, currentFolder());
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
    runEmulator(documentFileName, ".sna", m_programFolder + "spec/Speccy");
}

void BuildRunner::runEmulator(const std::string& documentFileName, const std::string& extension,
                              const std::string& emulator)
{
    const EmulatorLaunch launch(documentFileName, extension, m_programFolder, currentFolder());
    launch.moveSnapshot();
    startDetached(emulator, launch.snapName(), launch.folder());
}

} // namespace kavro::toolchain
