/*
 * Provides the console defaults: a message goes to standard error and is answered with its default
 * button without reading any input, and exit flushes the output streams and ends the process at
 * once.
 */
#include "platform/os/Interaction.h"

#include <QList>

#include <cstdio>
#include <cstdlib>

namespace platform {

QList<int> mb::answersOf(int flags)
{
    switch (buttons(flags)) {
    case OkCancel: return {Ok, Cancel};
    case AbortRetryIgnore: return {Abort, Retry, Ignore};
    case YesNoCancel: return {Yes, No, Cancel};
    case YesNo: return {Yes, No};
    case RetryCancel: return {Retry, Cancel};
    // OkOnly and the unused button codes 6 and 7 give Ok alone.
    default: return {Ok};
    }
}

int ConsoleMessageBox::show(const QString& prompt, int flags, const QString& title)
{
    std::fprintf(stderr, "%s%s%s\n", qUtf8Printable(title), title.isEmpty() ? "" : ": ", qUtf8Printable(prompt));
    const QList<int> answers = mb::answersOf(flags);
    const int index = mb::defaultButtonIndex(flags);
    // A default button past the set falls back to the first answer: YesNo with DefaultButton3
    // gives index 2, past the two answers, so the result is Yes.
    return index < answers.size() ? answers[index] : answers.first();
}

void ImmediateProgramExit::exit(int code)
{
    requested_ = true;
    code_ = code;
    std::fflush(nullptr);
    // The process ends here, not at the event loop, so the caller's next line never runs.
    std::exit(code);
}

MessageBox& ServiceDefault<MessageBox>::instance()
{
    static ConsoleMessageBox box;
    return box;
}

ProgramExit& ServiceDefault<ProgramExit>::instance()
{
    static ImmediateProgramExit exit;
    return exit;
}

}  // namespace platform
