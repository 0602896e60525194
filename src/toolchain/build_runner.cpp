// BuildRunner: F9 and the Run menu: the persistent shell with its reader thread, the message pane and the
// emulator launch.
#include "toolchain/build_runner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

#include "platform/errors.h"
#include "qt/file_names.h"
#include "qt/qt_strings.h"
#include "toolchain/core/build_script.h"
#include "toolchain/core/detached_start.h"
#include "toolchain/core/emulator_launch.h"
#include "toolchain/core/output_reader.h"
#include "toolchain/core/shell_process.h"
#include "toolchain/message_pane.h"

namespace kavro::toolchain {

namespace {

// The editor's current directory, where untitled documents are saved, ending in '/'.
std::string currentFolder()
{
    std::string folder = std::filesystem::current_path().string();
    // The trailing '/' lets callers append a file name directly.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// A name or message of the pane's CP1251 text as the file system and the status bar take it.
std::string nativeName(const std::string& cp1251) { return qt::qStringToNative(qt::cp1251ToQString(cp1251)); }

} // namespace

// Only the pane is built here. The shell and its reader exist from start() on, and the build and
// note paths check for them until then.
BuildRunner::BuildRunner(std::string programFolder, ShowLine showLine, Log log, QWidget* paneParent)
    : m_programFolder(std::move(programFolder)), m_showLine(std::move(showLine)), m_log(std::move(log))
{
    m_pane = new QPlainTextEdit(paneParent);
    m_pane->setObjectName(QStringLiteral("messagePane"));
    m_pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pane->setTabChangesFocus(false);
    m_pane->setMinimumHeight(40);
    m_pane->resize(m_pane->width(), 100);
    m_pane->setContextMenuPolicy(Qt::CustomContextMenu);
    // A double click or Enter on a line that names a file and a line shows that line.
    m_pane->installEventFilter(this);
    // The text edit's mouse events arrive at its viewport, while key events arrive at the widget
    // itself, so each gets a filter. eventFilter tells the two apart by the watched object.
    m_pane->viewport()->installEventFilter(this);
}

BuildRunner::~BuildRunner() { stop(); }

void BuildRunner::start()
{
    // The order matters: the reader needs the shell's output descriptor. Its first callback posts
    // work to this object's event queue, so every chunk reaches appendOutput on the GUI thread
    // rather than the reader thread.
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
    // closeEmulator removes the entry it is given, so this loop empties the list.
    while (!m_emulators.empty())
        closeEmulator(m_emulators.back().get());
    if (m_shell)
        m_shell->terminate();
    // The reader is stopped and joined before either object is reset. This way the thread has
    // ended before the shell that owns the descriptor it reads is destroyed. stop() also copes
    // with a runner that was never started.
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
        // A chunk without a summary leaves the last one found in place.
        if (std::optional<BuildSummary> summary = m_summaryWatcher.add(chunk))
            m_lastSummary = std::move(summary);
        const ErrorJump jump = m_messages->showOutput(chunk);
        // Scanning before the jump puts this chunk's diagnostics into the list, so index 0 below
        // has something to point at.
        scanDiagnostics();
        // The throw lands in the catch below, so an unreadable line number is only logged.
        if (jump.kind == ErrorJump::Kind::BadNumber)
            throw platform::ConversionError("'" + jump.text + "' is not a valid integer value");
        // Only the first line reference of a build moves the editor. build() clears m_jumped
        // again.
        if (jump.kind != ErrorJump::Kind::Line || m_jumped)
            return;
        m_jumped = true;
        // F8 goes on from the line shown now.
        if (!m_diagnostics.empty())
            m_diagnosticIndex = 0;
        // A line that names no file is taken for one of the built document.
        const std::string fileName =
            jump.file.empty() ? m_lastBuildDocument : resolveDiagnosticFile(nativeName(jump.file), buildFolder());
        if (m_showLine)
            m_showLine(fileName, jump.line);
    } catch (const std::exception& e) {
        m_log(e.what());
    }
}

void BuildRunner::build(const BuildDocument& document)
{
    // When the start-up could not set up the shell, there is nothing to build with.
    if (!m_shell || !m_messages)
        return;
    // When saving fails, nothing is built and nothing is reported here.
    if (!document.save())
        return;
    // Everything from the previous build starts over. The scan offsets index the pane text, so
    // they return to zero together with it. Listeners then hear of the now empty list.
    m_messages->clear();
    m_lastBuildDocument = document.fileName();
    m_lastSummary.reset();
    m_summaryWatcher.clear();
    m_jumped = false;
    m_diagnostics.clear();
    m_diagnosticIndex = -1;
    m_scanned = 0;
    m_scannedLines = 0;
    if (onDiagnosticsChanged)
        onDiagnosticsChanged();
    // The script is written to disk before its command goes to the shell.
    BuildScript compBat(m_lastBuildDocument, m_programFolder, currentFolder());
    compBat.setListing(m_writeListing);
    compBat.write();
    // Unlike appendOutput, a refused send raises its error to the caller.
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
    // Speccy always takes the snapshot extension and passes true for tapes. Other emulators pass
    // false.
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
    // A snapshot that cannot be moved is only noted, and the run goes on.
    if (launch.moveSnapshot() == EmulatorLaunch::MoveResult::Failed)
        note("Run: the snapshot that the assembler left at " + launch.stray() + " could not be moved to " +
             launch.snapshot());
    std::optional<BuildSummary> last;
    // The build summary counts only for the document that was built last. Any other document is
    // planned without one.
    if (documentFileName == m_lastBuildDocument)
        last = m_lastSummary;
    const RunPlan plan = planRun(documentFileName, launch.snapshot(), extension, last, tapes);
    note(plan.note);
    if (plan.file.empty())
        return;
    const DetachedStart started = startDetached(emulator, {plan.file}, plan.folder);
    // A negative descriptor means the start failed, and started.error says why.
    if (started.output < 0) {
        note("Run: cannot start " + emulator + ": " + started.error);
        return;
    }
    watchEmulator(started.output);
}

// Pending output is scanned first so its diagnostics are kept. The note's own text is then
// skipped, so it never becomes a diagnostic but still counts in the pane's line numbers.
void BuildRunner::note(const std::string& line)
{
    if (!m_messages)
        return;
    scanDiagnostics();
    m_messages->showNote(line + "\n");
    m_messages->flush();
    skipScannedText();
}

// Before any build, or for a name without a folder, the editor's current folder is used.
std::string BuildRunner::buildFolder() const
{
    const std::size_t slash = m_lastBuildDocument.rfind('/');
    return slash == std::string::npos ? currentFolder() : m_lastBuildDocument.substr(0, slash + 1);
}

// The scan works incrementally. m_scanned is the byte offset already parsed, and m_scannedLines is
// the number of pane lines before it.
void BuildRunner::scanDiagnostics()
{
    if (!m_messages)
        return;
    const std::string& text = m_messages->text();
    // Only whole lines: a line still being written ends in a provisional line end.
    std::size_t end = text.size();
    // For example, take "A\nB\n" with line B still open: end is 4, rfind from 2 finds 1, and end
    // becomes 2, so only "A\n" is parsed. The guard end >= 2 keeps end - 2 from wrapping.
    if (m_messages->lineOpen() && end >= 2) {
        const std::size_t previous = text.rfind('\n', end - 2);
        end = previous == std::string::npos ? 0 : previous + 1;
    }
    if (end <= m_scanned)
        return;
    const std::size_t lastEnd = end - 1;
    std::vector<Diagnostic> found = diagnosticsOf(std::string_view(text).substr(m_scanned, lastEnd + 1 - m_scanned));
    const std::string folder = buildFolder();
    for (Diagnostic& d : found) {
        // diagnosticsOf numbers lines from the start of the slice. Adding the earlier lines turns
        // them into pane block numbers, which highlightPaneLine uses.
        d.textLine += m_scannedLines;
        d.file = resolveDiagnosticFile(nativeName(d.file), folder);
    }
    m_scannedLines += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(m_scanned),
                                                  text.begin() + static_cast<std::ptrdiff_t>(lastEnd + 1), '\n'));
    m_scanned = lastEnd + 1;
    if (found.empty())
        return;
    m_diagnostics.insert(m_diagnostics.end(), std::make_move_iterator(found.begin()),
                         std::make_move_iterator(found.end()));
    if (onDiagnosticsChanged)
        onDiagnosticsChanged();
}

void BuildRunner::skipScannedText()
{
    const std::string& text = m_messages->text();
    // std::min keeps the start inside the text when the text is shorter than the scanned offset.
    m_scannedLines += static_cast<int>(
        std::count(text.begin() + static_cast<std::ptrdiff_t>(std::min(m_scanned, text.size())), text.end(), '\n'));
    m_scanned = text.size();
}

bool BuildRunner::stepDiagnostic(int step)
{
    if (m_diagnostics.empty())
        return false;
    const int count = static_cast<int>(m_diagnostics.size());
    // The first step goes to the first diagnostic when moving forward and to the last when moving
    // back.
    if (m_diagnosticIndex < 0)
        m_diagnosticIndex = step > 0 ? 0 : count - 1;
    else
        m_diagnosticIndex = ((m_diagnosticIndex + step) % count + count) % count;
    const Diagnostic& d = m_diagnostics[static_cast<std::size_t>(m_diagnosticIndex)];
    highlightPaneLine(d.textLine);
    if (m_showLine)
        m_showLine(d.file, d.line);
    return true;
}

bool BuildRunner::openPaneLine(int paneLine)
{
    // Flushing puts all shown text into the document before the block lookup.
    if (m_messages)
        m_messages->flush();
    const QTextBlock block = m_pane->document()->findBlockByNumber(paneLine);
    if (!block.isValid())
        return false;
    // The chosen line itself is parsed, so this also works for a line the incremental scan has not
    // listed.
    const std::optional<Diagnostic> d = parseDiagnostic(qt::qStringToNative(block.text()));
    if (!d)
        return false;
    // F8 goes on from the line chosen here.
    for (std::size_t i = 0; i < m_diagnostics.size(); ++i)
        if (m_diagnostics[i].textLine == paneLine)
            m_diagnosticIndex = static_cast<int>(i);
    highlightPaneLine(paneLine);
    if (m_showLine)
        m_showLine(resolveDiagnosticFile(d->file, buildFolder()), d->line);
    return true;
}

void BuildRunner::highlightPaneLine(int paneLine)
{
    if (m_messages)
        m_messages->flush();
    const QTextBlock block = m_pane->document()->findBlockByNumber(paneLine);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_pane->setTextCursor(cursor);
    m_pane->ensureCursorVisible();
}

bool BuildRunner::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the event only when a line was opened. Otherwise the widget's own
    // double-click and Enter handling goes on.
    if (watched == m_pane->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            openPaneLine(m_pane->cursorForPosition(mouse->position().toPoint()).blockNumber()))
            return true;
    } else if (watched == m_pane && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier &&
            openPaneLine(m_pane->textCursor().blockNumber()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void BuildRunner::watchEmulator(int output)
{
    auto emulator = std::make_unique<EmulatorOutput>();
    emulator->fd = output;
    // The notifier belongs to this object. The lambda's raw pointer stays valid while the entry is
    // in m_emulators, and closeEmulator disables the notifier before removing that entry.
    emulator->notifier = new QSocketNotifier(output, QSocketNotifier::Read, this);
    EmulatorOutput* watched = emulator.get();
    connect(emulator->notifier, &QSocketNotifier::activated, this, [this, watched] { readEmulator(watched); });
    m_emulators.push_back(std::move(emulator));
}

void BuildRunner::readEmulator(EmulatorOutput* emulator)
{
    char buffer[4096];
    for (;;) {
        // Reading continues until the descriptor has nothing more. EAGAIN means it is drained for
        // now, while end of file or any other error ends the emulator's output.
        const ssize_t got = ::read(emulator->fd, buffer, sizeof buffer);
        if (got > 0) {
            emulator->partial.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        const bool ended = got == 0 || errno != EAGAIN;
        // Only whole lines are shown while the output lasts. For example, "ab\ncd" shows "ab\n"
        // and keeps "cd". With no '\n' at all, npos + 1 wraps to 0 and nothing is shown. At the
        // end, the rest is shown as it is.
        const std::size_t lineEnd = ended ? emulator->partial.size() : emulator->partial.rfind('\n') + 1;
        if (lineEnd > 0 && m_messages) {
            // This follows the same order as note(): scan pending output, show the text, then mark
            // it scanned so it is never parsed as a diagnostic.
            scanDiagnostics();
            m_messages->showNote(std::string_view(emulator->partial).substr(0, lineEnd));
            m_messages->flush();
            skipScannedText();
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
    // deleteLater, because the notifier's activated signal may be on the stack right now.
    emulator->notifier->deleteLater();
    ::close(emulator->fd);
    // Erasing destroys the entry, so the pointer is dangling from here on, and callers return
    // right after.
    std::erase_if(m_emulators, [emulator](const std::unique_ptr<EmulatorOutput>& e) { return e.get() == emulator; });
}

} // namespace kavro::toolchain
