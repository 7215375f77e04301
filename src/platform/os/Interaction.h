#pragma once
// The two interactions that even non-window code needs: a message to the user and
// the end of the program. Their window implementations live in platform/ui; until
// those are installed a message goes to standard error and is answered with its
// default button, so command-line runs never block.

#include "platform/os/Service.h"

#include <QString>

namespace platform {

// Standard message-box flags and answers.
namespace mb {
// Plain integers, so that flags combine with | as callers write them.
constexpr int OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512, DefaultButton4 = 768;
constexpr int RightAligned = 0x80000, RtlReading = 0x100000;
// Answers.
constexpr int Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;

inline int buttons(int flags) { return flags & 0x7; }
inline int icon(int flags) { return flags & 0x70; }
inline int defaultButtonIndex(int flags) { return (flags & 0x300) >> 8; }
// The answer of each button of a button set, in display order.
QList<int> answersOf(int flags);
}  // namespace mb

class MessageBox {
public:
    virtual ~MessageBox() = default;
    // An empty title means the application's title. Returns one of the mb answers.
    virtual int show(const QString& prompt, int flags, const QString& title) = 0;
};

class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    // Ends the program as soon as control returns to the event loop (or, before the
    // loop runs, when start-up checks exitRequested). Callers return right after.
    virtual void exit(int code) = 0;
    virtual bool exitRequested() const = 0;
    virtual int exitCode() const = 0;
};

class ConsoleMessageBox : public MessageBox {
public:
    int show(const QString& prompt, int flags, const QString& title) override;
};

class ImmediateProgramExit : public ProgramExit {
public:
    void exit(int code) override;
    bool exitRequested() const override { return requested_; }
    int exitCode() const override { return code_; }

private:
    bool requested_ = false;
    int code_ = 0;
};

template <>
struct ServiceDefault<MessageBox> {
    static MessageBox& instance();
};
template <>
struct ServiceDefault<ProgramExit> {
    static ProgramExit& instance();
};

inline MessageBox& messageBox() { return ServiceSlot<MessageBox>::get(); }
inline ProgramExit& programExit() { return ServiceSlot<ProgramExit>::get(); }

// The message box as the program calls it.
inline int MsgBox(const QString& prompt, int flags = mb::OkOnly, const QString& title = QString())
{
    return messageBox().show(prompt, flags, title);
}

}  // namespace platform
