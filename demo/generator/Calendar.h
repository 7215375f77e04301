#pragma once
// The days and months the demo business runs over: from the first day of the Jalali
// month six years before "today" up to today, so that the turn from 1399 to 1400 lies
// inside the data for any today up to the end of 1405. Every day carries its texts as
// the databases store them (six-digit yymmdd and the sortable yyyymmdd key), computed
// once.

#include "platform/jalali/JalaliCore.h"

#include <QDate>

#include <array>
#include <vector>

namespace demo {

struct CalendarDay {
    QDate date;
    jalali::Date jalali;
    std::array<char, 7> six{};   // "050922" and a terminating zero
    int key = 0;                 // 14050922
    int month = 0;               // index into Calendar::months
    int weekday = 0;             // 0 = Saturday … 6 = Friday
    bool working = false;        // not a Friday nor a public holiday
};

struct CalendarMonth {
    int year = 0, month = 0;     // Jalali
    std::array<char, 5> yymm{};  // "0509"
    std::array<char, 8> slashed{};  // "1405/09": year-month texts that sort across 1399 → 1400
    int key = 0;                 // 140509
    int firstDay = 0, lastDay = 0;  // day indexes, the last one capped at today
    int workingDays = 0;         // up to lastDay
    int fullWorkingDays = 0;     // of the whole month, also the days after today
};

class Calendar {
public:
    explicit Calendar(const QDate& today);

    const std::vector<CalendarDay>& days() const { return days_; }
    const std::vector<CalendarMonth>& months() const { return months_; }
    const CalendarDay& day(int index) const { return days_[static_cast<std::size_t>(index)]; }
    const CalendarMonth& month(int index) const { return months_[static_cast<std::size_t>(index)]; }
    int dayCount() const { return static_cast<int>(days_.size()); }
    int monthCount() const { return static_cast<int>(months_.size()); }
    int today() const { return dayCount() - 1; }
    int thisMonth() const { return monthCount() - 1; }
    // Index of a date inside the range; -1 before it, dayCount() or more after it.
    int indexOf(const QDate& date) const;
    // The day index of a Jalali date, clamped to the range.
    int indexOf(const jalali::Date& date) const;
    // The first working day at or after index (may be past today).
    int workingDayFrom(int index) const;
    // The nth working day (0-based) of a month, or -1 (also when it is after today).
    int nthWorkingDay(int month, int n) const;
    // The texts of any day index, also of days after today (due dates).
    std::array<char, 7> sixOf(int index) const;
    int keyOf(int index) const;
    // Working days of a Jalali month.
    static int workingDaysOf(int year, int month);

private:
    QDate first_;
    std::vector<CalendarDay> days_;
    std::vector<CalendarMonth> months_;
};

// Public holidays on which nobody sells or makes anything: Nowruz and the days around
// it, and a few fixed solar holidays.
bool isHoliday(const jalali::Date& date);

}  // namespace demo
