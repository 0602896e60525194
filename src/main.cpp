// KAVRO Editor: program entry.
#include <memory>

#include "app/kavro_application.h"
#include "app/main_window.h"

int main(int argc, char** argv)
{
    TKavroApplication app(argc, argv);
    TKavroApplication::setApplicationName(QStringLiteral("LXSyntaxDempApp"));
    // The application's title, which window captions begin with.
    app.setProperty("Title", QStringLiteral("KAVRO Editor"));

    auto formMain = std::make_unique<TFormMain>();
    app.OnException = [form = formMain.get()](const std::string& message) { form->EventsException(message); };
    formMain->show();
    const int exitCode = TKavroApplication::exec();

    // Destroying the window saves the recent list, and its debug window, destroyed last, writes the log file;
    // from then on nothing may reach the log.
    app.OnException = nullptr;
    formMain.reset();
    return exitCode;
}
