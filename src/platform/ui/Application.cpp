/*
 * Routes any exception that reaches QApplication::notify to a process-wide handler, held in a
 * function-local static, or else prints it to standard error. The delivery then returns false and
 * the event loop carries on.
 */
#include "platform/ui/Application.h"

#include <cstdio>

namespace platform::ui {

namespace {

// A function-local static, so the handler exists on first use whatever the order of static
// initialisation.
Application::EscapedErrorHandler& handler()
{
    static Application::EscapedErrorHandler value;
    return value;
}

void escaped(const std::exception* error)
{
    if (handler()) {
        // A handler that throws in turn must not end the program either.
        try {
            handler()(error);
            return;
        } catch (...) {
        }
    }
    std::fprintf(stderr, "An error escaped its handler: %s\n", error ? error->what() : "(not a std::exception)");
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    return deliverSafely([&] { return QApplication::notify(receiver, event); });
}

void Application::setEscapedErrorHandler(EscapedErrorHandler value)
{
    handler() = std::move(value);
}

bool Application::deliverSafely(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& error) {
        escaped(&error);
    } catch (...) {
        escaped(nullptr);
    }
    return false;
}

}  // namespace platform::ui
