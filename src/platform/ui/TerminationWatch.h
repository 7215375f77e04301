#pragma once
// The end of the desktop session (logout, shutdown) reaches a program as SIGTERM or
// SIGHUP. The watch turns them into a Qt signal on the event loop, so that the program
// ends as its own Exit command does: windows unloaded, log rows written, connections
// closed.

#include <QObject>

class QSocketNotifier;

namespace platform::ui {

class TerminationWatch : public QObject {
    Q_OBJECT
public:
    // One watch at a time; it takes SIGTERM, SIGHUP and SIGINT until it goes, then
    // gives them back their former handling. A second signal while the first is being
    // handled ends the process at once (the program stopped answering).
    explicit TerminationWatch(QObject* parent = nullptr);
    ~TerminationWatch() override;
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

signals:
    // On the event loop, once per signal received.
    void requested(int signalNumber);

private:
    void readSignal();
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform::ui
