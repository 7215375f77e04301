#pragma once
// The engine's SQL functions and its collation, registered on each connection.

#include <QDateTime>

#include <optional>

struct sqlite3;

namespace db::embedded {

// "Now" of the statement that runs, so that GETDATE() is one value per statement as
// in SQL Server; when empty, the program's clock is read.
struct StatementClock {
    std::optional<QDateTime> now;
};

int registerFunctions(sqlite3* db, StatementClock* clock);

inline constexpr char kCollation[] = "TSQL";

// Date parts of DATEPART, DATEADD and DATEDIFF.
enum class DatePart : int { Year = 1, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Millisecond };
// nullopt for a name SQL Server does not know.
std::optional<DatePart> datePartFromName(const QString& name);

// Text comparison of the collation: case folded, trailing blanks ignored.
int compareText(const char* a, int na, const char* b, int nb);

}  // namespace db::embedded
