#include "platform/os/Clock.h"

#include "support/Doubles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

int refuseWithPermissionError(clockid_t, const struct timespec*)
{
    errno = EPERM;
    return -1;
}

struct timespec lastSet;
int acceptAndRecord(clockid_t, const struct timespec* ts)
{
    lastSet = *ts;
    return 0;
}

TEST(SystemClock, RefusalIsReportedAndLoggedNotFatal)
{
    testing_support::MemoryTextLog log;
    platform::ScopedService<platform::TextLog> logScope(log);

    platform::SystemClock clock(&refuseWithPermissionError);
    const platform::SetClockResult result =
        clock.setSystemDateTime(QDateTime(QDate(2026, 12, 13), QTime(8, 30, 0)));

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, QStringLiteral("Operation not permitted"));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Operation not permitted"))) << log.lines[0].toStdString();
}

TEST(SystemClock, SetsTheRealtimeClockToTheLocalTime)
{
    platform::SystemClock clock(&acceptAndRecord);
    const QDateTime wanted(QDate(2026, 12, 13), QTime(8, 30, 15, 250));
    ASSERT_TRUE(clock.setSystemDateTime(wanted).ok);
    EXPECT_EQ(lastSet.tv_sec, wanted.toSecsSinceEpoch());
    EXPECT_EQ(lastSet.tv_nsec, 250000000L);
}

TEST(SystemClock, InvalidTimeIsRefusedWithoutCallingTheSystem)
{
    testing_support::MemoryTextLog log;
    platform::ScopedService<platform::TextLog> logScope(log);
    platform::SystemClock clock(&refuseWithPermissionError);
    EXPECT_FALSE(clock.setSystemDateTime(QDateTime()).ok);
    EXPECT_EQ(log.lines.size(), 1);
}

TEST(FileTextLog, AppendsTimestampedLines)
{
    testing_support::FakeClock fixed(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
    platform::ScopedService<platform::Clock> clockScope(fixed);
    QTemporaryDir dir;
    platform::FileTextLog log;
    log.write(QStringLiteral("nothing yet: no file"));
    log.setFileName(dir.filePath(QStringLiteral("reports.log")));
    log.write(QStringLiteral("first"));
    log.write(QStringLiteral("second\nline"));

    QFile file(log.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("2026-12-13 09:05:07 first\n2026-12-13 09:05:07 second line\n"));
}

}  // namespace
