/*
 * Checks the calendar date module: month-length tables and leap rules, and conversion of six- and
 * eight-digit date texts between the Gregorian and Jalali calendars. It also covers adding and
 * counting days, week days, digit formatting, slashes, and the DateTextError raised for text that
 * is not such a date. Several tests walk every day over long ranges and compare the module with
 * the day numbering of the jalali core. The last group drives JalaliToday, FillYearCombo and
 * JalaliMonthNumber through the clock double and a ComboList that records its calls.
 */
#include "calendar/DateModule.h"

#include "platform/jalali/JalaliCore.h"
#include "support/Doubles.h"

#include <QDate>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Texts in failure messages as text, not as bytes.
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace jalali {
// Prints a date as year/month/day in failure output. It lives in namespace jalali so that
// GoogleTest finds it by argument-dependent lookup.
[[maybe_unused]] static void PrintTo(const Date& date, std::ostream* os)
{
    *os << date.year << '/' << date.month << '/' << date.day;
}
}  // namespace jalali

namespace {

using namespace calendar;

class DateModuleTest : public ::testing::Test {
protected:
    // The module's tables must be initialised before any of its functions run.
    void SetUp() override { InitDateTables(); }
};

// ---- tables and leap years -------------------------------------------------------

TEST_F(DateModuleTest, MonthTablesHoldTheMonthLengths)
{
    // Tables are indexed [month][leap], and row 0 is unused so months count from 1. Only the
    // twelfth Jalali month and the Gregorian February change in leap years.
    const MonthDayTable jalaliExpected = {{{0, 0},
                                           {31, 31}, {31, 31}, {31, 31}, {31, 31}, {31, 31}, {31, 31},
                                           {30, 30}, {30, 30}, {30, 30}, {30, 30}, {30, 30},
                                           {29, 30}}};
    const MonthDayTable gregorianExpected = {{{0, 0},
                                              {31, 31}, {28, 29}, {31, 31}, {30, 30}, {31, 31}, {30, 30},
                                              {31, 31}, {31, 31}, {30, 30}, {31, 31}, {30, 30}, {31, 31}}};
    EXPECT_EQ(JalaliMonthDays, jalaliExpected);
    EXPECT_EQ(GregorianMonthDays, gregorianExpected);
}

TEST_F(DateModuleTest, LeapYears)
{
    // The leap checks return 1 or 0, the column index into the tables. 1900 shows the century rule
    // and 2000 its 400-year exception.
    EXPECT_EQ(IsJalaliLeap(1391), 1);
    EXPECT_EQ(IsJalaliLeap(1392), 0);
    EXPECT_EQ(IsJalaliLeap(1399), 1);
    EXPECT_EQ(IsJalaliLeap(1400), 0);
    EXPECT_EQ(IsJalaliLeap(1403), 1);
    EXPECT_EQ(IsJalaliLeap(1404), 0);
    EXPECT_EQ(IsGregorianLeap(2000), 1);
    EXPECT_EQ(IsGregorianLeap(1900), 0);
    EXPECT_EQ(IsGregorianLeap(2024), 1);
    EXPECT_EQ(IsGregorianLeap(2023), 0);
}

TEST_F(DateModuleTest, CountJalaliLeapYearsCountsTheLeapYearsUpToN)
{
    // The running sum over years 1..n must match for every n up to 2000, and n = 0 counts nothing.
    // For example, 21 gives 5 and 22 gives 6, so year 22 is leap.
    int count = 0;
    for (int n = 0; n <= 2000; ++n) {
        count += n > 0 ? IsJalaliLeap(n) : 0;
        ASSERT_EQ(CountJalaliLeapYears(n), count) << "n = " << n;
    }
    EXPECT_EQ(CountJalaliLeapYears(21), 5);
    EXPECT_EQ(CountJalaliLeapYears(22), 6);
    EXPECT_EQ(CountJalaliLeapYears(33), 8);
}

// ---- conversions of date texts ---------------------------------------------------

struct TextCase {
    const char* text;
    const char* style;
    const char* expected;
};

// Names a parameter case in failure output.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.text << " / \"" << c.style << "\"";
}

// Derives from DateModuleTest so the tables are set up for each parameter too.
class GregorianToJalaliTest : public DateModuleTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(GregorianToJalaliTest, Converts)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(GregorianToJalali(QString::fromLatin1(c.text), QString::fromLatin1(c.style)),
              QString::fromLatin1(c.expected));
}

// Output length follows the style, not the input. 2021-03-21 becomes "14000101" with LONG and
// "000101" with an empty style.
INSTANTIATE_TEST_SUITE_P(Cases, GregorianToJalaliTest, ::testing::Values(
    TextCase{"20130321", "LONG", "13920101"},
    TextCase{"20130901", "", "920610"},
    TextCase{"20130901", "LONG", "13920610"},
    TextCase{"20130901", "long", "13920610"},
    TextCase{"130321", "", "920101"},       // six digits are 1913: 1292/01/01
    TextCase{"20000229", "Long", "13781210"},
    TextCase{"20210321", "LONG", "14000101"},
    TextCase{"20210321", "", "000101"},
    TextCase{"20261213", "", "050922"},
    TextCase{"20260320", "LONG", "14041229"},
    TextCase{"36961230", "LONG", "30751010"}));

class JalaliToGregorianTest : public DateModuleTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(JalaliToGregorianTest, Converts)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(JalaliToGregorian(QString::fromLatin1(c.text), QString::fromLatin1(c.style)),
              QString::fromLatin1(c.expected));
}

// Six-digit output keeps only the last two year digits. In the rollover cases, 1392's last month
// has 29 days, so day 31 lands two days past 2014-03-20, on 2014-03-22. Month 13 day 5 is
// 1393/01/05. Month 0 adds no months, giving 1392/01/15 = 2013-04-04. Day 0 is the day before the
// first, 2013-03-20.
INSTANTIATE_TEST_SUITE_P(Cases, JalaliToGregorianTest, ::testing::Values(
    TextCase{"920101", "long", "20130321"},
    TextCase{"920101", "", "130321"},
    TextCase{"13781210", "LONG", "20000229"},
    // Two-digit years: 00–49 are 14yy, 50–99 are 13yy.
    TextCase{"000101", "LONG", "20210321"},
    TextCase{"991230", "LONG", "20210320"},
    TextCase{"050922", "LONG", "20261213"},
    TextCase{"490101", "LONG", "20700320"},
    TextCase{"500101", "LONG", "19710321"},
    // Month and day roll over without validation.
    TextCase{"13921231", "LONG", "20140322"},
    TextCase{"921305", "LONG", "20140325"},
    TextCase{"920015", "LONG", "20130404"},
    TextCase{"920100", "LONG", "20130320"},
    // The last day of some leap years from the 37th century on: the year estimate runs ahead.
    TextCase{"30751010", "LONG", "36961230"},
    TextCase{"30751011", "LONG", "36961231"}));

// One case that both adds and subtracts the same day count.
struct AddCase {
    const char* text;
    int days;
    const char* style;
    const char* added;
    const char* subtracted;
};

TEST_F(DateModuleTest, JalaliAddAndSubtractDays)
{
    // Output follows the style, so "13920101" with an empty style comes back in six digits. 1391
    // is leap, so 911229 + 1 is 911230, while 921229 + 1 moves to 930101. 365 days forward from
    // 920101 reach 930101, but backward land on 910102 because 1391 has 366 days. Negative counts
    // reverse direction, and the last two cases use the 16-bit limits.
    const AddCase cases[] = {
        {"911229", 1, "", "911230", "911228"},
        {"921229", 1, "", "930101", "921228"},
        {"920101", -1, "LONG", "13911230", "13920102"},
        {"920101", 365, "", "930101", "910102"},
        {"991230", 1, "", "000101", "991229"},
        {"000101", -1, "Long", "13991230", "14000102"},
        {"13920101", 0, "", "920101", "920101"},
        {"920101", 32767, "LONG", "14810916", "13020413"},
        {"920101", -32768, "LONG", "13020412", "14810917"},
    };
    for (const AddCase& c : cases) {
        // Labels failures with the case, since all cases share one test.
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.days) + " " + c.style);
        EXPECT_EQ(JalaliAddDays(QString::fromLatin1(c.text), c.days, QString::fromLatin1(c.style)),
                  QString::fromLatin1(c.added));
        EXPECT_EQ(JalaliSubtractDays(QString::fromLatin1(c.text), c.days, QString::fromLatin1(c.style)),
                  QString::fromLatin1(c.subtracted));
    }
}

TEST_F(DateModuleTest, JalaliDaysBetweenCountsFromFirstToSecond)
{
    // The result is second minus first, so swapping gives the negative. Six- and eight-digit texts
    // of one date give 0, and 991229 to 000101 is 2 because 1399 is leap.
    EXPECT_EQ(JalaliDaysBetween(QStringLiteral("920101"), QStringLiteral("930101")), 365);
    EXPECT_EQ(JalaliDaysBetween(QStringLiteral("930101"), QStringLiteral("920101")), -365);
    EXPECT_EQ(JalaliDaysBetween(QStringLiteral("910101"), QStringLiteral("920101")), 366);
    EXPECT_EQ(JalaliDaysBetween(QStringLiteral("920610"), QStringLiteral("13920610")), 0);
    EXPECT_EQ(JalaliDaysBetween(QStringLiteral("991229"), QStringLiteral("000101")), 2);
    EXPECT_EQ(JalaliDaysBetween(QStringLiteral("13991229"), QStringLiteral("14050922")), 2095);
}

TEST_F(DateModuleTest, JalaliWeekDay)
{
    // With a LONG style the QVariant holds the day's name. Without a style, or with an empty one,
    // it holds an int with 0 = Saturday … 6 = Friday, so 1392/01/01, a Thursday, gives 5.
    const QVariant name = JalaliWeekDay(QStringLiteral("920101"), QStringLiteral("LONG"));
    EXPECT_EQ(name.typeId(), QMetaType::QString);
    EXPECT_EQ(name.toString(), QStringLiteral("پنجشنبه"));

    const QVariant number = JalaliWeekDay(QStringLiteral("920101"));
    EXPECT_EQ(number.typeId(), QMetaType::Int);
    EXPECT_EQ(number.toInt(), 5);

    EXPECT_EQ(JalaliWeekDay(QStringLiteral("13920102"), QString()).toInt(), 6);
    EXPECT_EQ(JalaliWeekDay(QStringLiteral("920103"), QStringLiteral("Long")).toString(), QStringLiteral("شنبه"));
    EXPECT_EQ(JalaliWeekDay(QStringLiteral("920104"), QStringLiteral("long")).toString(), QStringLiteral("يكشنبه"));
    // The expected name contains a zero-width non-joiner, U+200C, which must match exactly.
    EXPECT_EQ(JalaliWeekDay(QStringLiteral("920106"), QStringLiteral("LONG")).toString(),
              QStringLiteral("سه\u200Cشنبه"));
    EXPECT_EQ(JalaliWeekDay(QStringLiteral("000101"), QStringLiteral("")).toInt(), 1);  // Sunday 21 March 2021
}

TEST_F(DateModuleTest, FormatDateDigits)
{
    // Short style keeps the last two year digits, so 1400 becomes "00". Month and day are padded
    // to two digits, and the default style is short.
    EXPECT_EQ(FormatDateDigits(1392, 6, 1, QStringLiteral("long")), QStringLiteral("13920601"));
    EXPECT_EQ(FormatDateDigits(1392, 6, 1, QString()), QStringLiteral("920601"));
    EXPECT_EQ(FormatDateDigits(1392, 12, 30), QStringLiteral("921230"));
    EXPECT_EQ(FormatDateDigits(1400, 1, 9, QStringLiteral("Short")), QStringLiteral("000109"));
    EXPECT_EQ(FormatDateDigits(1405, 9, 22, QStringLiteral("LONG")), QStringLiteral("14050922"));
}

TEST_F(DateModuleTest, DatePartsAreReadAsWritten)
{
    // Parts are the numbers as written: a six-digit year part is 92, not 1392, and "050922" gives
    // 5.
    EXPECT_EQ(DateYearPart(QStringLiteral("920610")), 92);
    EXPECT_EQ(DateMonthPart(QStringLiteral("920610")), 6);
    EXPECT_EQ(DateDayPart(QStringLiteral("920610")), 10);
    EXPECT_EQ(DateYearPart(QStringLiteral("13920610")), 1392);
    EXPECT_EQ(DateMonthPart(QStringLiteral("13920610")), 6);
    EXPECT_EQ(DateDayPart(QStringLiteral("13920610")), 10);
    EXPECT_EQ(DateYearPart(QStringLiteral("050922")), 5);
}

TEST_F(DateModuleTest, TextThatIsNoDigitDateIsAConversionError)
{
    // Texts that are not six or eight digits: wrong lengths, letters, spaces, signs, slashes and
    // dashes. Some have six characters, so length alone does not make a valid date.
    const char* const badTexts[] = {
        "", "92061", "1392061", "139206100", "92o610", "9206 1", "      ", "+92061", "-92061",
        "1392/6/1", "13920a10", "92-6-1",
    };
    using Reader = std::function<void(const QString&)>;
    const std::vector<std::pair<const char*, Reader>> readers = {
        {"GregorianToJalali", [](const QString& t) { GregorianToJalali(t); }},
        {"JalaliToGregorian", [](const QString& t) { JalaliToGregorian(t, QStringLiteral("LONG")); }},
        {"JalaliAddDays", [](const QString& t) { JalaliAddDays(t, 1); }},
        {"JalaliSubtractDays", [](const QString& t) { JalaliSubtractDays(t, 1); }},
        {"JalaliDaysBetween first", [](const QString& t) { JalaliDaysBetween(t, QStringLiteral("920101")); }},
        {"JalaliDaysBetween second", [](const QString& t) { JalaliDaysBetween(QStringLiteral("920101"), t); }},
        {"JalaliWeekDay", [](const QString& t) { JalaliWeekDay(t, QStringLiteral("LONG")); }},
        {"DateYearPart", [](const QString& t) { DateYearPart(t); }},
        {"DateMonthPart", [](const QString& t) { DateMonthPart(t); }},
        {"DateDayPart", [](const QString& t) { DateDayPart(t); }},
    };
    // Every reader must throw DateTextError for every bad text, and the error keeps the text and
    // quotes it in what(). Any other exception escapes the catch and fails the test.
    for (const char* bad : badTexts) {
        for (const auto& [name, read] : readers) {
            SCOPED_TRACE(std::string(name) + "(\"" + bad + "\")");
            try {
                read(QString::fromLatin1(bad));
                ADD_FAILURE() << "no DateTextError";
            } catch (const DateTextError& error) {
                EXPECT_EQ(error.text(), QString::fromLatin1(bad));
                EXPECT_NE(std::string(error.what()).find(std::string("\"") + bad + "\""), std::string::npos)
                    << error.what();
            }
        }
    }
}

TEST_F(DateModuleTest, DateTextErrorIsAnInvalidArgument)
{
    // The letter O in place of a zero must be catchable as std::invalid_argument.
    EXPECT_THROW(JalaliToGregorian(QStringLiteral("9201O1")), std::invalid_argument);
}

// ---- slashes ---------------------------------------------------------------------

TEST_F(DateModuleTest, InsertAndRemoveDateSlashes)
{
    // Slashes follow the length, yy/mm/dd or yyyy/mm/dd, and leading zeros are kept.
    EXPECT_EQ(InsertDateSlashes(QStringLiteral("920610")), QStringLiteral("92/06/10"));
    EXPECT_EQ(InsertDateSlashes(QStringLiteral("13920610")), QStringLiteral("1392/06/10"));
    EXPECT_EQ(InsertDateSlashes(QStringLiteral("040610")), QStringLiteral("04/06/10"));

    // Removal trims the text, ignores spaces around slashes and pads one-digit months and days
    // with zeros. The dash form, a missing day and the empty text give the marker "#Error" instead
    // of an exception.
    const std::pair<const char*, const char*> removals[] = {
        {" 1392/6/1 ", "13920601"},
        {"1392/06/10", "13920610"},
        {"92/6/10", "920610"},
        {"1392 / 12 /5", "13921205"},
        {"1392-06-01", "#Error"},
        {"1392/06", "#Error"},
        {"", "#Error"},
    };
    for (const auto& [text, expected] : removals)
        EXPECT_EQ(RemoveDateSlashes(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
}

// ---- every day, both ways --------------------------------------------------------

TEST_F(DateModuleTest, EveryDayOf1300To1500ConvertsBothWaysAndAdvancesTheWeekDay)
{
    // Walks from 1300/01/01 to the end of 1500 one day at a time with JalaliAddDays, while a QDate
    // starting at 1921-03-21 advances in step. Each day must format, convert both ways, and give
    // the expected week day and day count. ASSERT stops at the first divergence, since every later
    // day would fail too.
    const QString longStyle = QStringLiteral("LONG");
    const QString firstText = QStringLiteral("13000101");
    QDate expectedGregorian(1921, 3, 21);  // 1300/01/01
    int expectedWeekDay = JalaliWeekDay(firstText).toInt();
    QString text = firstText;
    int days = 0;
    for (int year = 1300; year <= 1500; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // The month length comes from the table column chosen by the year's leap flag.
            const int length = JalaliMonthDays[month][IsJalaliLeap(year)];
            for (int day = 1; day <= length; ++day, ++days) {
                const QString jalaliText = FormatDateDigits(year, month, day, longStyle);
                ASSERT_EQ(jalaliText, text) << "JalaliAddDays went astray";
                const QString gregorian = JalaliToGregorian(jalaliText, longStyle);
                ASSERT_EQ(gregorian, expectedGregorian.toString(QStringLiteral("yyyyMMdd"))) << jalaliText.toStdString();
                ASSERT_EQ(GregorianToJalali(gregorian, longStyle), jalaliText) << gregorian.toStdString();
                ASSERT_EQ(JalaliWeekDay(jalaliText).toInt(), expectedWeekDay) << jalaliText.toStdString();
                // Qt: 1 = Monday … 7 = Sunday; here 0 = Saturday … 6 = Friday.
                ASSERT_EQ(expectedWeekDay, (expectedGregorian.dayOfWeek() + 1) % 7);
                ASSERT_EQ(JalaliDaysBetween(firstText, jalaliText), days);

                // The next text comes from the module itself, so a wrong step shows as a mismatch
                // with FormatDateDigits on the following day.
                text = JalaliAddDays(jalaliText, 1, longStyle);
                expectedGregorian = expectedGregorian.addDays(1);
                expectedWeekDay = (expectedWeekDay + 1) % 7;
            }
        }
    }
    // 201 years of 365 or 366 days add up to 73414.
    EXPECT_EQ(days, 73414);
}

TEST_F(DateModuleTest, AgreesWithTheWidgetCalendarOnEveryDayOfYears1To3000)
{
    const jalali::Date first{1, 1, 1};
    const jalali::Date last{3000, 12, jalali::daysInMonth(3000, 12)};
    const QString longStyle = QStringLiteral("LONG");
    for (std::int64_t n = jalali::dayNumber(first); n <= jalali::dayNumber(last); ++n) {
        const jalali::Date expected = jalali::fromDayNumber(n);
        int gy = 0, gm = 0, gd = 0;
        jalali::toGregorian(expected, gy, gm, gd);

        ASSERT_EQ(JalaliDayNumber(expected.year, expected.month, expected.day), n);
        int y = 0, m = 0, d = 0;
        // DayNumberToJalali and GregorianDayNumber count from an origin 226894 days before the
        // core's. JalaliDayNumber and DayNumberToGregorian share the core's numbering, so the test
        // shifts only the first pair.
        DayNumberToJalali(static_cast<int>(n) + 226894, y, m, d);
        ASSERT_EQ((jalali::Date{y, m, d}), expected) << "day " << n;
        DayNumberToGregorian(static_cast<int>(n), y, m, d);
        ASSERT_EQ(y, gy) << "day " << n;
        ASSERT_EQ(m, gm) << "day " << n;
        ASSERT_EQ(d, gd) << "day " << n;
        ASSERT_EQ(GregorianDayNumber(gy, gm, gd), n + 226894);

        // Only four-digit years fit the eight-digit texts, so text conversions start at year 1000.
        if (expected.year >= 1000) {  // eight-digit texts
            const QString jalaliText = FormatDateDigits(expected.year, expected.month, expected.day, longStyle);
            const QString gregorianText = FormatDateDigits(gy, gm, gd, longStyle);
            ASSERT_EQ(JalaliToGregorian(jalaliText, longStyle), gregorianText);
            ASSERT_EQ(GregorianToJalali(gregorianText, longStyle), jalaliText);
        }
    }
}

TEST_F(DateModuleTest, AgreesWithTheWidgetCalendarAtEveryYearBoundaryFarBeyond)
{
    // The days around every Jalali and Gregorian new year, before year 1 and past 3000.
    for (int year = -3000; year <= 12000; ++year) {
        const std::int64_t jalaliNewYear = jalali::dayNumber({year, 1, 1});
        // The Gregorian new-year day number comes from the module, shifted back to the core's
        // origin.
        const std::int64_t gregorianNewYear = GregorianDayNumber(year, 1, 1) - 226894;
        for (std::int64_t start : {jalaliNewYear, gregorianNewYear}) {
            // Four days per boundary: two before it, the new-year day and the day after.
            for (std::int64_t n = start - 2; n <= start + 1; ++n) {
                const jalali::Date expected = jalali::fromDayNumber(n);
                int gy = 0, gm = 0, gd = 0;
                jalali::toGregorian(expected, gy, gm, gd);
                int y = 0, m = 0, d = 0;
                DayNumberToJalali(static_cast<int>(n) + 226894, y, m, d);
                ASSERT_EQ((jalali::Date{y, m, d}), expected) << "day " << n;
                DayNumberToGregorian(static_cast<int>(n), y, m, d);
                // The Gregorian result is packed into jalali::Date only to compare three numbers
                // at once with its printer.
                ASSERT_EQ((jalali::Date{y, m, d}), (jalali::Date{gy, gm, gd})) << "day " << n;
                ASSERT_EQ(JalaliDayNumber(expected.year, expected.month, expected.day), n);
            }
        }
    }
}

TEST_F(DateModuleTest, MonthAndDayOfADayBeyondTheYearStayInTheLastMonth)
{
    int month = 0, day = 0;
    // 1392 has 6 × 31 + 5 × 30 = 336 days before its last month, so day 365 is 12/29 and day 400
    // is 12/64. Days past the year's end are not carried into the next year.
    JalaliMonthAndDay(1392, 365, month, day);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 29);
    JalaliMonthAndDay(1392, 400, month, day);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 64);
    // 2000 is leap, so day 60 is 31 + 29, February 29. 2013 has 334 days before December, so day
    // 400 is 12/66.
    GregorianMonthAndDay(2000, 60, month, day);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(day, 29);
    GregorianMonthAndDay(2013, 400, month, day);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 66);
}

// ---- today and the combo routines -----------------------------------------------

class RecordingCombo : public ComboList {
public:
    void clear() override { calls << QStringLiteral("clear"); }
    void addItem(const QString& text) override { calls << QStringLiteral("add ") + text; }
    void setText(const QString& text) override { calls << QStringLiteral("text ") + text; }
    void setCurrentIndex(int index) override { calls << QStringLiteral("index %1").arg(index); }
    QStringList calls;
};

// Expected "add" entries for each year of the inclusive range.
QStringList yearItems(int first, int last)
{
    QStringList items;
    for (int year = first; year <= last; ++year)
        items << QStringLiteral("add %1").arg(year);
    return items;
}

// Expected "add" entries for the twelve month names in order.
const QStringList monthItems = {
    QStringLiteral("add فروردين"), QStringLiteral("add ارديبهشت"), QStringLiteral("add خرداد"),
    QStringLiteral("add تير"),     QStringLiteral("add مرداد"),    QStringLiteral("add شهريور"),
    QStringLiteral("add مهر"),     QStringLiteral("add آبان"),     QStringLiteral("add آذر"),
    QStringLiteral("add دي"),      QStringLiteral("add بهمن"),     QStringLiteral("add اسفند"),
};

class TodayTest : public DateModuleTest {
protected:
    // Adds the clock double to the table setup of DateModuleTest.
    testing_support::ServiceDoubles services;
};

TEST_F(TodayTest, JalaliTodayFollowsTheClock)
{
    services.clock.setToday(QDate(2013, 9, 1));
    EXPECT_EQ(JalaliToday(), QStringLiteral("920610"));
    EXPECT_EQ(JalaliToday(QStringLiteral("Long")), QStringLiteral("13920610"));

    services.clock.setToday(QDate(2026, 12, 13));
    EXPECT_EQ(JalaliToday(QString()), QStringLiteral("050922"));
    EXPECT_EQ(JalaliToday(QStringLiteral("LONG")), QStringLiteral("14050922"));

    // 1404 is not leap, so 2026-03-20 is its 12/29 and the next day starts 1405.
    services.clock.setToday(QDate(2026, 3, 20));
    EXPECT_EQ(JalaliToday(), QStringLiteral("041229"));
    services.clock.setToday(QDate(2026, 3, 21));
    EXPECT_EQ(JalaliToday(), QStringLiteral("050101"));
}

TEST_F(TodayTest, FillYearComboRunsFrom1350ToTheCurrentYear)
{
    services.clock.setToday(QDate(2013, 9, 1));
    RecordingCombo in1392;
    FillYearCombo(&in1392);
    // On a ComboList, FillYearCombo only adds the years and then sets the text to the current
    // year; it calls neither clear nor setCurrentIndex.
    EXPECT_EQ(in1392.calls, yearItems(1350, 1392) + QStringList{QStringLiteral("text 1392")});

    services.clock.setToday(QDate(2026, 12, 13));
    RecordingCombo in1405;
    FillYearCombo(&in1405);
    EXPECT_EQ(in1405.calls, yearItems(1350, 1405) + QStringList{QStringLiteral("text 1405")});

    // A null list must be ignored without a crash.
    FillYearCombo(nullptr);
}

TEST_F(TodayTest, JalaliMonthNumberFindsTheMonth)
{
    // Only the exact name matches after trimming, so surrounding spaces are dropped. A Latin
    // spelling, a two-letter prefix of the seventh name, and empty or blank texts give 0.
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("فروردين"), 1}, {QStringLiteral("مهر"), 7},    {QStringLiteral("آذر"), 9},
        {QStringLiteral(" دي "), 10},   {QStringLiteral("اسفند"), 12}, {QStringLiteral("Mehr"), 0},
        {QStringLiteral("مه"), 0},      {QString(), 0},                {QStringLiteral("   "), 0},
    };
    // The returned number depends only on the name, whatever the combo or the flag.
    for (const auto& [name, number] : cases) {
        EXPECT_EQ(JalaliMonthNumber(nullptr, name, false), number) << name.toStdString();
        EXPECT_EQ(JalaliMonthNumber(nullptr, name, true), number) << name.toStdString();
        RecordingCombo combo;
        EXPECT_EQ(JalaliMonthNumber(&combo, name, false), number) << name.toStdString();
    }
}

TEST_F(TodayTest, JalaliMonthNumberFillsTheComboAndSelectsTheCurrentMonth)
{
    services.clock.setToday(QDate(2013, 9, 1));  // 1392/06/10
    RecordingCombo in1392;
    EXPECT_EQ(JalaliMonthNumber(&in1392, QStringLiteral("تير"), true), 4);
    // The combo is cleared, refilled with the twelve names and set to the current month minus one,
    // so 1392/06/10 gives index 5.
    EXPECT_EQ(in1392.calls, QStringList{QStringLiteral("clear")} + monthItems + QStringList{QStringLiteral("index 5")});

    services.clock.setToday(QDate(2026, 12, 13));  // 1405/09/22
    RecordingCombo in1405;
    EXPECT_EQ(JalaliMonthNumber(&in1405, QString(), true), 0);
    EXPECT_EQ(in1405.calls, QStringList{QStringLiteral("clear")} + monthItems + QStringList{QStringLiteral("index 8")});

    RecordingCombo noSelection;
    JalaliMonthNumber(&noSelection, QString(), false);
    // With the flag false the list is still cleared and filled, but no index is set.
    EXPECT_EQ(noSelection.calls, QStringList{QStringLiteral("clear")} + monthItems);
}

}  // namespace
