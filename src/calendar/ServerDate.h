#pragma once
// Today's date and time as the database server sees them, through the report
// connection. When the server returns no row the user is told and the program ends.

#include <QString>

#include <optional>

namespace calendar {

// Runs a query on the report connection. Errors of the connection itself are thrown
// and reach the caller of the server routines unchanged.
class ServerDateQuery {
public:
    virtual ~ServerDateQuery() = default;
    // The text of the named field in the first row of the query's result, or nullopt
    // when the result has no row.
    virtual std::optional<QString> firstRowField(const QString& sql, const QString& field) = 0;
};

// Installs the query the server routines use; returns the one installed before.
// Until one is installed they throw std::logic_error.
ServerDateQuery* SetServerDateQuery(ServerDateQuery* query);

// Today's Jalali date on the server: "Full" gives yyyy/mm/dd, "SysYear" yyyy and any
// other kind (compared exactly, case included) the six digits yymmdd. The server is
// asked once; the date is kept for the rest of the run, which ends when the day changes.
QString ServerJalaliDate(const QString& kind = QString());

// The server's Gregorian date as m/d/yyyy, asked on every call.
QString ServerGregorianDate();

// The server's time: "View" gives hh:mm, any other kind hh:mm:ss. Asked on every call.
QString ServerTime(const QString& kind = QString());

// Forgets the kept server date so that the next ServerJalaliDate asks again. For tests
// only: the program never calls it.
void ClearServerJalaliDateCacheForTests();

}  // namespace calendar
