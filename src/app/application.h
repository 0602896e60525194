// The application object: hands every exception that reaches the event loop to a handler.
#pragma once

#include <QApplication>
#include <functional>
#include <string>

namespace kavro::app {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    // An exception thrown by any event handler of any window ends here instead of ending the program.
    bool notify(QObject* receiver, QEvent* event) override;

    // Receives the message of each such exception; without a handler the message is dropped.
    std::function<void(const std::string&)> onException;
};

} // namespace kavro::app
