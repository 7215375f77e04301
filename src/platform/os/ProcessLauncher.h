#pragma once
// The service that starts other programs (the busy indicator, a file's default
// program), so that tests can see what would be started.

#include "platform/os/Service.h"

#include <QString>
#include <QStringList>

namespace platform {

// Starts another program in its own normal window without waiting for it.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // True when the program could be started.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
};

class DetachedProcessLauncher : public ProcessLauncher {
public:
    bool start(const QString& program, const QStringList& arguments) override;
};

template <>
struct ServiceDefault<ProcessLauncher> {
    static ProcessLauncher& instance();
};

inline ProcessLauncher& processLauncher() { return ServiceSlot<ProcessLauncher>::get(); }

}  // namespace platform
