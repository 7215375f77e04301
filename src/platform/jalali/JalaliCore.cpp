#include "platform/jalali/JalaliCore.h"

namespace jalali {
namespace {

constexpr std::int64_t kGregorianOffset = 226894;  // Gregorian day number − Jalali day number

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Leap years among years 1..n. The residues 1, 5, …, 30 of the 33-year rule are
// exactly the r for which floor((8r + 29) / 33) steps up, so one division counts them.
std::int64_t leapYearsThrough(std::int64_t n)
{
    return floorDiv(8 * n + 29, 33);
}

std::int64_t firstDayOfYear(std::int64_t year)
{
    return 365 * (year - 1) + leapYearsThrough(year - 1) + 1;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Hinnant's algorithms).
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Gregorian day number 1 is 1 January of year 1.
constexpr std::int64_t kUnixEpochGregorianDay = 719163;

}  // namespace

bool isLeapYear(int year)
{
    return leapYearsThrough(year) - leapYearsThrough(year - 1) == 1;
}

int daysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    return isLeapYear(year) ? 30 : 29;
}

bool isValid(int year, int month, int day)
{
    return day >= 1 && day <= daysInMonth(year, month);
}

std::int64_t dayNumber(const Date& date)
{
    const int before = date.month <= 7 ? 31 * (date.month - 1) : 186 + 30 * (date.month - 7);
    return firstDayOfYear(date.year) + before + date.day - 1;
}

Date fromDayNumber(std::int64_t n)
{
    // The mean year is 12053/33 days; the estimate is off by at most one year.
    std::int64_t year = floorDiv(33 * (n - 1), 12053) + 1;
    while (firstDayOfYear(year + 1) <= n)
        ++year;
    while (firstDayOfYear(year) > n)
        --year;
    const int dayOfYear = static_cast<int>(n - firstDayOfYear(year));  // 0-based
    Date date;
    date.year = static_cast<int>(year);
    if (dayOfYear < 186) {
        date.month = dayOfYear / 31 + 1;
        date.day = dayOfYear % 31 + 1;
    } else {
        date.month = (dayOfYear - 186) / 30 + 7;
        date.day = (dayOfYear - 186) % 30 + 1;
    }
    return date;
}

Date fromGregorian(int year, int month, int day)
{
    const std::int64_t g = daysFromCivil(year, month, day) + kUnixEpochGregorianDay;
    return fromDayNumber(g - kGregorianOffset);
}

void toGregorian(const Date& date, int& year, int& month, int& day)
{
    const std::int64_t g = dayNumber(date) + kGregorianOffset;
    civilFromDays(g - kUnixEpochGregorianDay, year, month, day);
}

int weekday(const Date& date)
{
    // Day number 3 fell on a Saturday.
    return static_cast<int>(((dayNumber(date) - 3) % 7 + 7) % 7);
}

int expandTwoDigitYear(int twoDigitYear)
{
    return twoDigitYear < 50 ? 1400 + twoDigitYear : 1300 + twoDigitYear;
}

}  // namespace jalali
