#pragma once
// A small Jalali (Persian solar) calendar for widgets and the data library.
//
// Leap years follow the 33-year rule: year y is a leap year when y mod 33 is one of
// 1, 5, 9, 13, 17, 22, 26, 30. Day number 1 is 1 Farvardin of year 1, which is
// 21 March 622 in the proleptic Gregorian calendar.

#include <cstdint>

namespace jalali {

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

bool isLeapYear(int year);
// 0 when the month is outside 1..12.
int daysInMonth(int year, int month);
bool isValid(int year, int month, int day);

// Day count with 1 Farvardin 1 = day 1; valid for any valid date.
std::int64_t dayNumber(const Date& date);
Date fromDayNumber(std::int64_t dayNumber);

// Proleptic Gregorian conversions.
Date fromGregorian(int year, int month, int day);
void toGregorian(const Date& date, int& year, int& month, int& day);

// 0 = Saturday (شنبه) ... 6 = Friday (جمعه).
int weekday(const Date& date);

// Dates travel as two-digit years: 00–49 are 1400–1449 and 50–99 are 1350–1399.
int expandTwoDigitYear(int twoDigitYear);

}  // namespace jalali
