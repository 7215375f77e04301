/*
 * Builds the demo's day and month tables once, in the constructor, from the first of the Jalali
 * month six years before today up to today, and answers lookups on them afterwards. Each day's
 * yymmdd text, yyyymmdd key, weekday and working flag are stored, so later lookups only index into
 * days_. Months open as the loop crosses into a new month, and their lastDay and workingDays grow
 * with each day, so the current month ends at today. Days outside the range still get texts by
 * converting from first_, and Jalali-date lookups are clamped into the range.
 */
#include "Calendar.h"

#include <cstdio>
#include <stdexcept>

namespace demo {

namespace {

// The last two digits of a non-negative number.
void writeTwoDigits(char* out, int value)
{
    // value / 10 % 10 keeps only the tens digit, so a year such as 1405 writes "05" and the yy
    // texts drop the century.
    out[0] = char('0' + value / 10 % 10);
    out[1] = char('0' + value % 10);
}

// yymmdd and a terminating zero.
std::array<char, 7> sixDigits(const jalali::Date& date)
{
    // Zero-initialised, so the seventh character stays the terminating zero.
    std::array<char, 7> six{};
    writeTwoDigits(six.data(), date.year);
    writeTwoDigits(six.data() + 2, date.month);
    writeTwoDigits(six.data() + 4, date.day);
    return six;
}

}  // namespace

bool isHoliday(const jalali::Date& d)
{
    if (d.month == 1 && (d.day <= 4 || d.day == 12 || d.day == 13))
        return true;
    if (d.month == 3 && (d.day == 14 || d.day == 15))
        return true;
    if (d.month == 11 && d.day == 22)
        return true;
    if (d.month == 12 && d.day == 29)
        return true;
    return false;
}

Calendar::Calendar(const QDate& today)
{
    if (!today.isValid())
        throw std::runtime_error("no valid today");
    const jalali::Date t = jalali::fromGregorian(today.year(), today.month(), today.day());
    // Months counted from year zero, less 72, which is six years. For today 1405/09/22 that is
    // 1405 * 12 + 8 - 72 = 16796, which gives 1399/09/01.
    const int startIndex = t.year * 12 + (t.month - 1) - 72;
    const jalali::Date start{startIndex / 12, startIndex % 12 + 1, 1};
    const std::int64_t first = jalali::dayNumber(start);
    const std::int64_t last = jalali::dayNumber(t);
    days_.reserve(static_cast<std::size_t>(last - first + 1));
    int gy = 0, gm = 0, gd = 0;
    jalali::toGregorian(start, gy, gm, gd);
    first_ = QDate(gy, gm, gd);
    for (std::int64_t n = first; n <= last; ++n) {
        CalendarDay day;
        day.jalali = jalali::fromDayNumber(n);
        // Dates follow from first_ by adding the offset, so only the start date is converted back
        // to Gregorian.
        day.date = first_.addDays(n - first);
        day.six = sixDigits(day.jalali);
        day.key = day.jalali.year * 10000 + day.jalali.month * 100 + day.jalali.day;
        day.weekday = jalali::weekday(day.jalali);
        day.working = day.weekday != 6 && !isHoliday(day.jalali);
        // A new month opens on its first day in the range. Every later day moves its lastDay, so
        // the final month's lastDay ends at today.
        if (months_.empty() || months_.back().year != day.jalali.year || months_.back().month != day.jalali.month) {
            CalendarMonth m;
            m.year = day.jalali.year;
            m.month = day.jalali.month;
            writeTwoDigits(m.yymm.data(), m.year);
            writeTwoDigits(m.yymm.data() + 2, m.month);
            m.yymm[4] = '\0';
            std::snprintf(m.slashed.data(), m.slashed.size(), "%04d/%02d", m.year, m.month);
            m.key = m.year * 100 + m.month;
            m.firstDay = static_cast<int>(days_.size());
            m.fullWorkingDays = workingDaysOf(m.year, m.month);
            months_.push_back(m);
        }
        day.month = static_cast<int>(months_.size()) - 1;
        months_.back().lastDay = static_cast<int>(days_.size());
        // Counts only the days up to today, unlike fullWorkingDays, which covers the whole month.
        months_.back().workingDays += day.working;
        days_.push_back(day);
    }
}

int Calendar::workingDaysOf(int year, int month)
{
    int n = 0;
    const int length = jalali::daysInMonth(year, month);
    for (int d = 1; d <= length; ++d) {
        const jalali::Date j{year, month, d};
        n += jalali::weekday(j) != 6 && !isHoliday(j);
    }
    return n;
}

std::array<char, 7> Calendar::sixOf(int index) const
{
    if (index >= 0 && index < dayCount())
        return days_[static_cast<std::size_t>(index)].six;
    // Outside the stored days, index is taken as an offset from first_ and may be negative or past
    // today.
    const QDate date = first_.addDays(index);
    const jalali::Date j = jalali::fromGregorian(date.year(), date.month(), date.day());
    return sixDigits(j);
}

int Calendar::keyOf(int index) const
{
    if (index >= 0 && index < dayCount())
        return days_[static_cast<std::size_t>(index)].key;
    const QDate date = first_.addDays(index);
    const jalali::Date j = jalali::fromGregorian(date.year(), date.month(), date.day());
    return j.year * 10000 + j.month * 100 + j.day;
}

int Calendar::indexOf(const QDate& date) const { return static_cast<int>(first_.daysTo(date)); }

int Calendar::indexOf(const jalali::Date& date) const
{
    int y = 0, m = 0, d = 0;
    jalali::toGregorian(date, y, m, d);
    const int index = indexOf(QDate(y, m, d));
    // Clamped to 0..today(), so a date before the range maps to the first day and one after it
    // maps to today.
    return index < 0 ? 0 : index > today() ? today() : index;
}

int Calendar::workingDayFrom(int index) const
{
    // Returns dayCount() when no working day is left in the range.
    while (index < dayCount() && !days_[static_cast<std::size_t>(index)].working)
        ++index;
    return index;
}

int Calendar::nthWorkingDay(int month, int n) const
{
    const CalendarMonth& m = months_[static_cast<std::size_t>(month)];
    for (int d = m.firstDay; d <= m.lastDay; ++d) {
        // n counts down on each working day and the day where it reaches zero is returned. -1
        // follows when the month has fewer working days up to its lastDay.
        if (days_[static_cast<std::size_t>(d)].working && n-- == 0)
            return d;
    }
    return -1;
}

}  // namespace demo
