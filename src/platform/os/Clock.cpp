/*
 * Reads local time and sets the real-time clock through a setter that can be swapped in,
 * clock_settime unless another is given, so tests can catch the call. A shared SystemClock is the
 * service default.
 */
#include "platform/os/Clock.h"

#include "platform/os/TextLog.h"

#include <cerrno>
#include <cstring>

namespace platform {

SystemClock::SystemClock(SetTimeFunction setTime) : setTime_(setTime ? setTime : &::clock_settime) {}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

SetClockResult SystemClock::setSystemDateTime(const QDateTime& local)
{
    SetClockResult result;
    if (!local.isValid()) {
        result.error = QStringLiteral("invalid date and time");
    } else {
        const qint64 ms = local.toMSecsSinceEpoch();
        struct timespec ts {};
        ts.tv_sec = static_cast<time_t>(ms / 1000);
        // For example, ms 1500 gives tv_sec 1 and tv_nsec 500000000.
        ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
        if (setTime_(CLOCK_REALTIME, &ts) == 0) {
            result.ok = true;
            return result;
        }
        // errno is read right after the failed setter call, before anything else can overwrite it.
        result.error = QString::fromLocal8Bit(std::strerror(errno));
    }
    // Only success returns early, so both an invalid date and a refused setting are logged.
    log().write(QStringLiteral("Setting the system clock to %1 failed: %2")
                    .arg(local.toString(Qt::ISODate), result.error));
    return result;
}

Clock& ServiceDefault<Clock>::instance()
{
    static SystemClock clock;
    return clock;
}

}  // namespace platform
