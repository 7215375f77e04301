#pragma once
// The clock service: the local time every routine reads (tests fix it) and setting the
// system clock to the server's.

#include "platform/os/Service.h"

#include <QDateTime>
#include <QString>

#include <ctime>

namespace platform {

struct SetClockResult {
    bool ok = false;
    QString error;  // the system's reason when not ok
};

class Clock {
public:
    virtual ~Clock() = default;
    // Local wall-clock time.
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
    // Sets the system's clock to a local date and time. Needs the right to change the
    // clock; a refusal comes back in the result and is written to the log.
    virtual SetClockResult setSystemDateTime(const QDateTime& local) = 0;
};

class SystemClock : public Clock {
public:
    using SetTimeFunction = int (*)(clockid_t, const struct timespec*);
    explicit SystemClock(SetTimeFunction setTime = nullptr);
    QDateTime now() const override;
    SetClockResult setSystemDateTime(const QDateTime& local) override;

private:
    SetTimeFunction setTime_;
};

template <>
struct ServiceDefault<Clock> {
    static Clock& instance();
};

inline Clock& clock() { return ServiceSlot<Clock>::get(); }

}  // namespace platform
