#pragma once
// The program's application object: a QApplication whose event delivery is the last
// place an error can be caught. An exception that escaped every handler of a slot, a
// timer or an event goes to the installed handler (the start-up logs and shows it) and
// the event loop goes on, instead of the process ending without a word.

#include <QApplication>

#include <exception>
#include <functional>

namespace platform::ui {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // What becomes of an escaped exception; nullptr for a foreign one (not derived
    // from std::exception). Without a handler it is written to standard error.
    using EscapedErrorHandler = std::function<void(const std::exception* error)>;
    static void setEscapedErrorHandler(EscapedErrorHandler handler);
    // Calls deliver and hands whatever it throws to the handler; false then. The
    // event delivery's own guard, also for code that runs outside the event loop.
    static bool deliverSafely(const std::function<bool()>& deliver);
};

}  // namespace platform::ui
