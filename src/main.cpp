// KAVRO Editor: program entry.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/quit_signals.h"
#include "app/translator.h"

using namespace kavro::app;

namespace {

std::vector<std::string> arguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

// Prints what the command line asks for, when it asks only for text; returns the exit status then.
int printText(const CommandLine& commandLine)
{
    switch (commandLine.action) {
    case CommandLineAction::ShowHelp: std::cout << usageText(); return 0;
    case CommandLineAction::ShowVersion: std::cout << versionText(); return 0;
    case CommandLineAction::Refuse:
        std::cerr << "kavro-editor: " << commandLine.error << "\nTry 'kavro-editor --help' for more information.\n";
        return 2;
    case CommandLineAction::OpenEditor: break;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // --help and --version answer without a window, so they work where no display is.
    if (const auto args = arguments(argc, argv); asksForTextOnly(args))
        return printText(parseCommandLine(args));

    Application app(argc, argv);
    // The application object has taken its own options out of argv by now.
    const CommandLine commandLine = parseCommandLine(arguments(argc, argv));
    if (commandLine.action != CommandLineAction::OpenEditor)
        return printText(commandLine);

    QuitSignals quitSignals;
    Application::setApplicationName(QStringLiteral("LXSyntaxDempApp"));
    // Lets the desktop match the window to its menu entry and icon.
    Application::setDesktopFileName(QStringLiteral("kavro-editor"));
    // The application's title, which window captions begin with.
    app.setProperty("Title", QStringLiteral("KAVRO Editor"));

    // The messages in the language of the user's locale, from the first window on.
    const Translator translator(Translator::messagesLocale());
    auto formMain = std::make_unique<MainWindow>();
    app.onException = [form = formMain.get()](const std::string& message) { form->logError(message); };
    formMain->firstIdleHook = [form = formMain.get(), files = commandLine.files] {
        openCommandLineFiles(*form, files, std::cerr);
    };
    // A request to terminate closes the window as File > Exit does, so settings and recent files are kept.
    // A request that comes while a question is open waits for the answer to that question.
    QObject::connect(&quitSignals, &QuitSignals::received, formMain.get(), [form = formMain.get()] {
        if (QApplication::activeModalWidget() == nullptr)
            form->close();
    });
    formMain->show();
    const int exitCode = Application::exec();

    // Destroying the window saves the recent list, and its debug window, destroyed last, writes the log file;
    // from then on nothing may reach the log.
    app.onException = nullptr;
    formMain.reset();
    return exitCode;
}
