// The application object: hands every exception that reaches the event loop to a handler.
#include "app/application.h"

#include <exception>

namespace kavro::app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { }

bool Application::notify(QObject* receiver, QEvent* event)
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
    if (onException)
        onException(message);
    return false;
}

} // namespace kavro::app
