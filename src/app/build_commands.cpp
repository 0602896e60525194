// The build and run commands of the main window: the persistent shell and its reader, F9, the message
// pane's output and Copy, and the emulator launches.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <filesystem>
#include <limits>

#include "app/build/comp_bat.h"
#include "app/build/emulator_launch.h"
#include "app/build/message_pane.h"
#include "app/build/read_thread.h"
#include "app/build/shell_process.h"
#include "app/emulator_settings.h"
#include "app/main_window.h"
#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/view/didari_revo.h"
#include "platform/errors.h"

namespace {

// The editor's current directory, where untitled documents are saved, ending in '/'.
std::string CurrentFolder()
{
    std::string folder = std::filesystem::current_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

void TFormMain::StartShell()
{
    FMessagePane = std::make_unique<TMessagePane>(mmo1);
    FShellProcess = std::make_unique<TShellProcess>();
    FReadThread = std::make_unique<TReadThread>(
        FShellProcess->OutputFd(),
        [this](std::function<void()> task) { QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection); },
        [this](std::string_view chunk) { ShowOutput(chunk); });
}

void TFormMain::StopShell()
{
    // The shell's whole process group goes first, so no build can hold the reader; the reader is woken
    // rather than waited for, so the exit never hangs on a build that runs or hangs.
    if (FShellProcess)
        FShellProcess->Terminate();
    if (FReadThread) {
        FReadThread->Stop();
        FReadThread->Join();
    }
    FReadThread.reset();
    FShellProcess.reset();
}

void TFormMain::ShowOutput(std::string_view chunk)
{
    // Errors are logged here: this runs for the reader thread from the event queue, which no exception may leave.
    try {
        if (!FMessagePane)
            return;
        const TErrorJump jump = FMessagePane->ShowOutput(chunk);
        if (jump.Kind == TErrorJump::TKind::BadNumber)
            throw EConvertError("'" + jump.Text + "' is not a valid integer value");
        if (jump.Kind != TErrorJump::TKind::Line || FActiveMemo == nullptr)
            return;
        // The assembler counts lines from 1.
        FActiveMemo->ShowToken(jump.Line, 1);
        // The lowest number names no line at all, and one less would not be a number.
        if (jump.Line > std::numeric_limits<std::int32_t>::min())
            FActiveMemo->GotoLine(1, jump.Line - 1);
        FActiveMemo->Range()->SelectLine();
    } catch (const std::exception& e) {
        EventsException(e.what());
    }
}

void TFormMain::Compile1Click()
{
    // Without a document, or when the start-up could not set up the shell, there is nothing to build with.
    if (FActiveMemo == nullptr || !FShellProcess || !FMessagePane)
        return;
    SaveFile();
    FMessagePane->Clear();
    const TCompBat compBat(FActiveMemo->Lines()->FileName(), FProgramFolder, CurrentFolder());
    compBat.Write();
    switch (FShellProcess->Send(compBat.Command())) {
    case TShellProcess::TSendResult::Sent: break;
    case TShellProcess::TSendResult::Busy: throw EKavroError("The command shell does not take the build command");
    case TShellProcess::TSendResult::Gone: throw EKavroError("The command shell has ended");
    }
}

void TFormMain::COPY3Click()
{
    // Paragraph ends come out of the pane as U+2029; plain text has line feeds.
    QString text = mmo1->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(text);
}

void TFormMain::RunEmulator(const std::string& extension, const std::string& emulator)
{
    if (FActiveMemo == nullptr)
        return;
    const TEmulatorLaunch launch(FActiveMemo->Lines()->FileName(), extension, FProgramFolder, CurrentFolder());
    launch.MoveSnapshot();
    StartDetached(emulator, launch.SnapName(), launch.Folder());
}

void TFormMain::Speccy1Click() { RunEmulator(".sna", FProgramFolder + "spec/Speccy"); }

void TFormMain::otherClick() { RunEmulator(FOtherEmulFileEx, FOtherEmulPath); }

void TFormMain::ExternalEmulator1Click()
{
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
}
