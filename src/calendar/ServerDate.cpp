/*
 * Serves the database server's date and time through a ServerDateQuery held in a file-scope
 * pointer, which SetServerDateQuery swaps and query() requires. ServerJalaliDate asks the server
 * once, converts the answer to Jalali and keeps the yymmdd text in a file-scope cache that later
 * calls only format. The Gregorian date and the time are asked on every call. A query without a
 * row goes to failAndExit, which shows a critical message and ends the program.
 */
#include "calendar/ServerDate.h"

#include "calendar/DateModule.h"
#include "platform/jalali/JalaliCore.h"
#include "platform/os/Interaction.h"

#include <stdexcept>

namespace calendar {
namespace {

// Never deleted here: the object given to SetServerDateQuery has to stay alive while the server
// routines may run.
ServerDateQuery* currentQuery = nullptr;
QString serverJalaliDateCache;  // yymmdd, empty until the server was asked

ServerDateQuery& query()
{
    if (!currentQuery)
        throw std::logic_error("no query installed for the server date and time");
    return *currentQuery;
}

// Tells the user and ends the program; the caller returns an empty text right after.
void failAndExit(const QString& message)
{
    platform::MsgBox(message, platform::mb::Critical, QStringLiteral("خطا"));
    platform::programExit().exit(1);
}

const QString& dateFailedMessage()
{
    static const QString message = QStringLiteral("خطا در تهيه تاريخ سيستم");
    return message;
}

}  // namespace

ServerDateQuery* SetServerDateQuery(ServerDateQuery* query)
{
    ServerDateQuery* previous = currentQuery;
    currentQuery = query;
    return previous;
}

QString ServerJalaliDate(const QString& kind)
{
    // The cache is written only after the query and the conversion both succeed, so a failed or
    // throwing attempt leaves it empty and the next call asks the server again.
    if (serverJalaliDateCache.isEmpty()) {
        const std::optional<QString> sysDate =
            query().firstRowField(QStringLiteral("SELECT CONVERT(char(12), GETDATE(), 20) AS SysDate"),
                                  QStringLiteral("SysDate"));
        if (!sysDate) {
            failAndExit(dateFailedMessage());
            return QString();
        }
        // yyyy-mm-dd hh → yyyymmdd
        const QString gregorian = sysDate->left(4) + sysDate->mid(5, 2) + sysDate->mid(8, 2);
        // Characters 0–3, 5–6 and 8–9 of the server text are year, month and day. The default
        // style makes the conversion give six digits, yymmdd.
        serverJalaliDateCache = GregorianToJalali(gregorian);
    }

    const QString& date = serverJalaliDateCache;
    // The two leading digits are expanded the same way as six-digit Jalali texts: 03 becomes 1403
    // and 97 becomes 1397.
    const QString year = QString::number(jalali::expandTwoDigitYear(date.left(2).toInt()));
    if (kind == QLatin1String("Full"))
        return year + QLatin1Char('/') + date.mid(2, 2) + QLatin1Char('/') + date.mid(4, 2);
    if (kind == QLatin1String("SysYear"))
        return year;
    return date;
}

QString ServerGregorianDate()
{
    // The server builds this text without zero padding, so month and day may have one or two
    // digits each.
    const std::optional<QString> sysDate = query().firstRowField(
        QStringLiteral("SELECT cast(month(getdate()) as varchar(2)) + '/' +   cast(day(getdate()) as varChar(2) ) "
                       "+ '/'+  cast(year(getdate()) as varChar(4)) AS SysDate"),
        QStringLiteral("SysDate"));
    if (!sysDate) {
        failAndExit(dateFailedMessage());
        return QString();
    }
    return *sysDate;
}

QString ServerTime(const QString& kind)
{
    const std::optional<QString> sysTime = query().firstRowField(
        QStringLiteral("SELECT CONVERT(char(8),GETDATE(), 8) AS SysTime"), QStringLiteral("SysTime"));
    if (!sysTime) {
        failAndExit(QStringLiteral("خطا در تهيه ساعت سيستم"));
        return QString();
    }
    // Style 8 gives hh:mm:ss. View keeps characters 0–1 and 3–4, which drops the seconds.
    if (kind == QLatin1String("View"))
        return sysTime->left(2) + QLatin1Char(':') + sysTime->mid(3, 2);
    return *sysTime;
}

void ClearServerJalaliDateCacheForTests()
{
    serverJalaliDateCache.clear();
}

}  // namespace calendar
