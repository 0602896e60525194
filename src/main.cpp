// KAVRO Editor: program entry.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/kavro_application.h"
#include "app/main_window.h"
#include "app/quit_signals.h"

namespace {

std::vector<std::string> Arguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

// Prints what the command line asks for, when it asks only for text; returns the exit status then.
int PrintText(const TCommandLine& commandLine)
{
    switch (commandLine.Action) {
    case TCommandLineAction::ShowHelp: std::cout << UsageText(); return 0;
    case TCommandLineAction::ShowVersion: std::cout << VersionText(); return 0;
    case TCommandLineAction::Refuse:
        std::cerr << "kavro-editor: " << commandLine.Error << "\nTry 'kavro-editor --help' for more information.\n";
        return 2;
    case TCommandLineAction::OpenEditor: break;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // --help and --version answer without a window, so they work where no display is.
    if (const auto args = Arguments(argc, argv); AsksForTextOnly(args))
        return PrintText(ParseCommandLine(args));

    TKavroApplication app(argc, argv);
    // The application object has taken its own options out of argv by now.
    const TCommandLine commandLine = ParseCommandLine(Arguments(argc, argv));
    if (commandLine.Action != TCommandLineAction::OpenEditor)
        return PrintText(commandLine);

    TQuitSignals quitSignals;
    TKavroApplication::setApplicationName(QStringLiteral("LXSyntaxDempApp"));
    // Lets the desktop match the window to its menu entry and icon.
    TKavroApplication::setDesktopFileName(QStringLiteral("kavro-editor"));
    // The application's title, which window captions begin with.
    app.setProperty("Title", QStringLiteral("KAVRO Editor"));

    auto formMain = std::make_unique<TFormMain>();
    app.OnException = [form = formMain.get()](const std::string& message) { form->EventsException(message); };
    formMain->OnFirstIdle = [form = formMain.get(), files = commandLine.Files] {
        OpenCommandLineFiles(*form, files, std::cerr);
    };
    // A request to terminate closes the window as File > Exit does, so settings and recent files are kept.
    // A request that comes while a question is open waits for the answer to that question.
    QObject::connect(&quitSignals, &TQuitSignals::Received, formMain.get(), [form = formMain.get()] {
        if (QApplication::activeModalWidget() == nullptr)
            form->close();
    });
    formMain->show();
    const int exitCode = TKavroApplication::exec();

    // Destroying the window saves the recent list, and its debug window, destroyed last, writes the log file;
    // from then on nothing may reach the log.
    app.OnException = nullptr;
    formMain.reset();
    return exitCode;
}
