/*
 * Tests the Jalali calendar core. Fixed Gregorian/Jalali pairs are converted in both directions,
 * and leap years, month lengths and validity are checked against known cases. A day-by-day walk
 * from year 1 to year 3000 confirms that day numbers round-trip, that dates follow each other and
 * that weekdays cycle. Two-digit years are expanded into full years.
 */
#include "platform/jalali/JalaliCore.h"

#include <gtest/gtest.h>

namespace {

// A Gregorian date and the Jalali date expected for it.
struct Pair {
    int gy, gm, gd;
    int jy, jm, jd;
};

TEST(JalaliCore, KnownDates)
{
    const Pair pairs[] = {
        {2013, 3, 21, 1392, 1, 1},   {2013, 9, 1, 1392, 6, 10}, {2000, 2, 29, 1378, 12, 10},
        {2026, 3, 21, 1405, 1, 1},   {2026, 12, 13, 1405, 9, 22}, {2025, 3, 20, 1403, 12, 30},
        {1913, 3, 21, 1292, 1, 1},   {622, 3, 21, 1, 1, 1},
    };
    for (const Pair& p : pairs) {
        const jalali::Date j = jalali::fromGregorian(p.gy, p.gm, p.gd);
        EXPECT_EQ(j, (jalali::Date{p.jy, p.jm, p.jd})) << p.gy << '-' << p.gm << '-' << p.gd;
        int y = 0, m = 0, d = 0;
        jalali::toGregorian({p.jy, p.jm, p.jd}, y, m, d);
        // Packing year, month and day into one integer compares all three at once; year 1, month
        // 2, day 3 packs to 10203.
        EXPECT_EQ(y * 10000 + m * 100 + d, p.gy * 10000 + p.gm * 100 + p.gd);
    }
}

TEST(JalaliCore, LeapYearsAndMonthLengths)
{
    for (int year : {1391, 1395, 1399, 1403, 1408})
        EXPECT_TRUE(jalali::isLeapYear(year)) << year;
    for (int year : {1392, 1400, 1402, 1404, 1405})
        EXPECT_FALSE(jalali::isLeapYear(year)) << year;
    EXPECT_EQ(jalali::daysInMonth(1404, 6), 31);
    EXPECT_EQ(jalali::daysInMonth(1404, 7), 30);
    EXPECT_EQ(jalali::daysInMonth(1404, 12), 29);
    EXPECT_EQ(jalali::daysInMonth(1403, 12), 30);
    // An out-of-range month yields 0 instead of failing.
    EXPECT_EQ(jalali::daysInMonth(1404, 13), 0);
    EXPECT_FALSE(jalali::isValid(1404, 7, 31));
    EXPECT_FALSE(jalali::isValid(1404, 12, 30));
    EXPECT_TRUE(jalali::isValid(1403, 12, 30));
    EXPECT_FALSE(jalali::isValid(1404, 1, 0));
}

TEST(JalaliCore, DaysFollowEachOtherAcrossTheRange)
{
    // Starting one day before the first date gives the loop a predecessor on its first step. It
    // also exercises fromDayNumber below that date.
    jalali::Date previous = jalali::fromDayNumber(jalali::dayNumber({1, 1, 1}) - 1);
    int previousWeekday = jalali::weekday(previous);
    for (std::int64_t n = jalali::dayNumber({1, 1, 1}); n <= jalali::dayNumber({3000, 12, 29}); ++n) {
        const jalali::Date date = jalali::fromDayNumber(n);
        ASSERT_TRUE(jalali::isValid(date.year, date.month, date.day)) << n;
        ASSERT_EQ(jalali::dayNumber(date), n);
        const bool nextDay = date.day == previous.day + 1 && date.month == previous.month;
        // A new month must start on day 1, either in the next month of the same year or in month 1
        // of the next year.
        const bool nextMonth = date.day == 1 && (date.month == previous.month + 1 || (date.month == 1 && date.year == previous.year + 1));
        ASSERT_TRUE(nextDay || nextMonth) << date.year << '/' << date.month << '/' << date.day;
        // Weekdays advance by one each day and wrap from 6 to 0.
        ASSERT_EQ(jalali::weekday(date), (previousWeekday + 1) % 7);
        previous = date;
        previousWeekday = jalali::weekday(date);
    }
    EXPECT_EQ(jalali::weekday({1392, 1, 1}), 5);  // a Thursday
    EXPECT_EQ(jalali::weekday({1405, 9, 22}), 1);  // a Sunday
}

TEST(JalaliCore, TwoDigitYears)
{
    // Years 0–49 map to 1400 plus the value and 50–99 to 1300 plus the value; 49 and 50 sit on
    // either side of that boundary.
    const std::pair<int, int> cases[] = {{0, 1400}, {5, 1405}, {49, 1449}, {50, 1350}, {92, 1392}, {99, 1399}};
    for (auto [yy, year] : cases)
        EXPECT_EQ(jalali::expandTwoDigitYear(yy), year) << yy;
}

}  // namespace
