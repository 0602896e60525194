// The application object: hands every exception that reaches the event loop to a handler.
#include "app/kavro_application.h"

#include <exception>

TKavroApplication::TKavroApplication(int& argc, char** argv) : QApplication(argc, argv) { }

bool TKavroApplication::notify(QObject* receiver, QEvent* event)
{
    std::string message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    // The event counts as not handled, and the program goes on.
    if (OnException)
        OnException(message);
    return false;
}
