// Termination requests from outside (SIGTERM, SIGINT, SIGHUP) turned into an ordinary close of the window.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace kavro::app {

// A terminal's Ctrl+C, its hang-up, or a plain `kill` would otherwise end the editor on the spot, losing
// its settings and recent list and never asking about unsaved pages. While an object of this class
// exists, each of these signals emits Received on the main thread instead; the handler only writes one
// byte to a pipe, which is all a signal handler may safely do. One object per process.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void received();

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kavro::app
