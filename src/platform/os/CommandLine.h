#pragma once
// The command line service: the program's words as one text, and wiping a secret from
// the process's argument memory.

#include "platform/os/Service.h"

#include <QList>
#include <QString>

namespace platform {

// The program's command line after the program name, as one text.
class CommandLine {
public:
    virtual ~CommandLine() = default;
    virtual QString text() const = 0;
};

// The process's own arguments. It keeps the argument vector so that a secret given
// on the command line can be wiped from the process's memory once read.
class ProcessCommandLine : public CommandLine {
public:
    ProcessCommandLine(int argc, char** argv);
    QString text() const override { return text_; }
    // Overwrites the bytes of argument i (1 = the first after the program name), so
    // that process listings no longer show it. The text read before stays as it was.
    void eraseArgument(int i);

private:
    int argc_;
    char** argv_;
    QString text_;
};

class FixedCommandLine : public CommandLine {
public:
    explicit FixedCommandLine(QString text = QString()) : text_(std::move(text)) {}
    QString text() const override { return text_; }

private:
    QString text_;
};

template <>
struct ServiceDefault<CommandLine> {
    static CommandLine& instance();
};

inline CommandLine& commandLine() { return ServiceSlot<CommandLine>::get(); }

// Splits a text into words, each a maximal run of characters other than space and tab.
// Slot i of wordSlots receives word i + 1; wordSlots past the last word become empty; words past the
// last slot are counted but not stored. Returns the number of words.
int SplitCommandLineWords(const QString& text, QList<QString>& wordSlots);

// The same on the program's command line.
int GetCommandLineWords(QList<QString>& wordSlots);

}  // namespace platform
