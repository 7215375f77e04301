#pragma once
// The window implementations of the message box and program exit services, installed
// by the start-up.

#include "platform/os/Interaction.h"

namespace platform::ui {

// Message boxes as modal windows, right to left, with the standard flags.
class QtMessageBox : public MessageBox {
public:
    int show(const QString& prompt, int flags, const QString& title) override;
};

// Leaves the event loop (every nested one too); before the loop runs, start-up sees
// exitRequested and returns.
class QtProgramExit : public ProgramExit {
public:
    void exit(int code) override;
    bool exitRequested() const override { return requested_; }
    int exitCode() const override { return code_; }

private:
    bool requested_ = false;
    int code_ = 0;
};

// Installs the window implementations of the interaction services for this run.
void installWindowServices();

}  // namespace platform::ui
