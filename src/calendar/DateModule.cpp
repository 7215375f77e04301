/*
 * Converts dates between the Jalali and Gregorian calendars through day numbers: counts of days
 * from the first day of year 1 of each calendar, which differ by a fixed offset. Date texts are
 * six or eight Latin digits (yymmdd or yyyymmdd). They are read into parts, turned into a day
 * number, converted back into parts in the other calendar, and written with FormatDateDigits. The
 * month-length tables are indexed by month (1..12) and a leap flag (0 or 1); InitDateTables
 * rewrites them with the same values they start with. It also provides slash insertion and
 * removal, week-day names and the combo fillers.
 */
#include "calendar/DateModule.h"

#include "platform/jalali/JalaliCore.h"
#include "platform/jalali/JalaliText.h"
#include "platform/os/Clock.h"

#include <QDate>
#include <QStringList>

namespace calendar {
namespace {

constexpr int kGregorianOffset = 226894;  // Gregorian day number − Jalali day number

MonthDayTable jalaliTable = {{{0, 0},
                              {31, 31}, {31, 31}, {31, 31}, {31, 31}, {31, 31}, {31, 31},
                              {30, 30}, {30, 30}, {30, 30}, {30, 30}, {30, 30},
                              {29, 30}}};
MonthDayTable gregorianTable = {{{0, 0},
                                 {31, 31}, {28, 29}, {31, 31}, {30, 30}, {31, 31}, {30, 30},
                                 {31, 31}, {31, 31}, {30, 30}, {31, 31}, {30, 30}, {31, 31}}};

// C++ division truncates toward zero; this rounds toward negative infinity instead, so -1 / 33
// gives -1 rather than 0. This keeps cycle and year arithmetic right for day numbers before the
// epoch.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b)
{
    return a - b * floorDiv(a, b);
}

bool isLongStyle(const QString& style)
{
    return style.compare(QLatin1String("LONG"), Qt::CaseInsensitive) == 0;
}

int jalaliYearLength(int year)
{
    return 365 + IsJalaliLeap(year);
}

int gregorianYearLength(int year)
{
    return 365 + IsGregorianLeap(year);
}

// Sum of the lengths of months 1..month−1; months past 12 go on into the next years,
// the way a day past the month's end goes on into the next month.
int daysBeforeMonth(const MonthDayTable& table, int (*isLeap)(int), int year, int month)
{
    int days = 0;
    for (int i = 1; i < month; ++i)
        days += table[(i - 1) % 12 + 1][isLeap(year + (i - 1) / 12)];
    return days;
}

// The year and day of year of the day that lies dayOfYear days into year (1 = its
// first day), for any dayOfYear. The mean-year estimate of the callers can be one
// year off; this settles it.
void settleYear(int& year, int& dayOfYear, int (*yearLength)(int))
{
    while (dayOfYear < 1) {
        --year;
        dayOfYear += yearLength(year);
    }
    // The year length is read again after each step because the year changes. A day of year of 367
    // in a 366-day year gives day 1 of the next year.
    while (dayOfYear > yearLength(year)) {
        dayOfYear -= yearLength(year);
        ++year;
    }
}

void monthAndDay(const MonthDayTable& table, int leap, int dayOfYear, int& month, int& day)
{
    month = 1;
    // The loop stops at month 12, so any leftover days stay in the day of month rather than
    // running into a 13th month.
    while (month < 12 && table[month][leap] < dayOfYear) {
        dayOfYear -= table[month][leap];
        ++month;
    }
    day = dayOfYear;
}

// Estimate of the years completed before day n, with the mean year of 12053/33 days.
int yearsBefore(std::int64_t n)
{
    // The 33-year Jalali cycle has 8 leap years, giving 33·365+8 = 12053 days. Multiplying before
    // dividing keeps the estimate exact in integers.
    return static_cast<int>(floorDiv(33 * n, 12053));
}

struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
};

int digitsAt(const QString& text, qsizetype position, qsizetype length)
{
    int value = 0;
    for (qsizetype i = position; i < position + length; ++i) {
        const QChar c = text.at(i);
        // Any non-digit character, including a space or sign, rejects the whole text.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw DateTextError(text);
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// The parts as written: yyyymmdd or yymmdd.
DateParts readParts(const QString& text)
{
    DateParts parts;
    if (text.size() == 8) {
        parts.year = digitsAt(text, 0, 4);
        parts.month = digitsAt(text, 4, 2);
    } else if (text.size() == 6) {
        parts.year = digitsAt(text, 0, 2);
        parts.month = digitsAt(text, 2, 2);
    } else {
        throw DateTextError(text);
    }
    // The day is always the last two characters. This works for both lengths because only 6 and 8
    // get this far.
    parts.day = digitsAt(text, text.size() - 2, 2);
    return parts;
}

DateParts readJalali(const QString& text)
{
    // Six or eight Latin digits, read (and the two-digit year expanded) by the one reader.
    const std::optional<jalali::DigitDate> date = jalali::readDigitDate(text);
    if (!date)
        throw DateTextError(text);
    return DateParts{date->year, date->month, date->day};
}

DateParts readGregorian(const QString& text)
{
    DateParts parts = readParts(text);
    // Six-digit Gregorian texts are always taken as 19yy, so "990315" is 1999-03-15 and "050101"
    // is 1905, not 2005.
    if (text.size() == 6)
        parts.year += 1900;
    return parts;
}

int jalaliDayNumberOf(const QString& text)
{
    const DateParts parts = readJalali(text);
    return JalaliDayNumber(parts.year, parts.month, parts.day);
}

QString jalaliTextOfDayNumber(int jalaliDayNumber, const QString& style)
{
    int year = 0, month = 0, day = 0;
    // DayNumberToJalali takes a Gregorian day number, so the Jalali number is shifted up by the
    // offset first; the function then subtracts it again.
    DayNumberToJalali(jalaliDayNumber + kGregorianOffset, year, month, day);
    return FormatDateDigits(year, month, day, style);
}

void appendTwoDigits(QString& text, int value)
{
    // Only 0..9 get a leading zero. A negative value or one of 100 or more is written as it is,
    // which makes the text longer than the fixed layout.
    if (value >= 0 && value < 10)
        text += QLatin1Char('0');
    text += QString::number(value);
}

QString padMonthOrDay(const QString& part)
{
    // "1" becomes "01". An empty part becomes "0", and longer parts are left unchanged.
    return part.size() < 2 ? QLatin1Char('0') + part : part;
}

const QStringList& weekDayNames()
{
    // Index 0 is Saturday, matching the week-day arithmetic in JalaliWeekDay.
    static const QStringList names = {
        QStringLiteral("شنبه"),
        QStringLiteral("يكشنبه"),
        QStringLiteral("دوشنبه"),
        QStringLiteral("سه\u200Cشنبه"),
        QStringLiteral("چهارشنبه"),
        QStringLiteral("پنجشنبه"),
        QStringLiteral("جمعه"),
    };
    return names;
}

const QStringList& monthNames()
{
    static const QStringList names = {
        QStringLiteral("فروردين"), QStringLiteral("ارديبهشت"), QStringLiteral("خرداد"),
        QStringLiteral("تير"),     QStringLiteral("مرداد"),    QStringLiteral("شهريور"),
        QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
        QStringLiteral("دي"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند"),
    };
    return names;
}

}  // namespace

const MonthDayTable& JalaliMonthDays = jalaliTable;
const MonthDayTable& GregorianMonthDays = gregorianTable;

DateTextError::DateTextError(const QString& text)
    : std::invalid_argument("not a digit date text: \"" + text.toStdString() + "\""), text_(text)
{
}

void InitDateTables()
{
    jalaliTable[0] = {0, 0};
    for (int month = 1; month <= 6; ++month)
        jalaliTable[month] = {31, 31};
    for (int month = 7; month <= 11; ++month)
        jalaliTable[month] = {30, 30};
    jalaliTable[12] = {29, 30};

    static constexpr int kGregorianCommon[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 0; month <= 12; ++month)
        gregorianTable[month] = {kGregorianCommon[month], kGregorianCommon[month]};
    // Only the leap column of February differs; every other Gregorian month has the same length in
    // both columns.
    gregorianTable[2][1] = 29;
}

int IsGregorianLeap(int year)
{
    return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0;
}

int IsJalaliLeap(int year)
{
    // Of each 33-year cycle, years with these 8 remainders are leap. floorMod keeps negative years
    // on the same cycle.
    switch (floorMod(year, 33)) {
    case 1: case 5: case 9: case 13: case 17: case 22: case 26: case 30:
        return 1;
    default:
        return 0;
    }
}

int CountJalaliLeapYears(int n)
{
    // Counts the leap years among years 1..n: 8 for each whole cycle, plus those remainders of the
    // partial cycle that do not exceed it. For n = 30, that is 0 cycles plus 1, 5, 9, 13, 17, 22,
    // 26 and 30, giving 8.
    const std::int64_t cycles = floorDiv(n, 33);
    const std::int64_t rest = n - 33 * cycles;
    std::int64_t count = 8 * cycles;
    for (int k : {1, 5, 9, 13, 17}) {
        if (k > rest)
            break;
        ++count;
    }
    if (rest > 21) {
        for (int k : {22, 26, 30}) {
            if (k <= rest)
                ++count;
        }
    }
    return static_cast<int>(count);
}

int GregorianDayOfYear(int year, int month, int day)
{
    return day + daysBeforeMonth(GregorianMonthDays, &IsGregorianLeap, year, month);
}

int JalaliDayOfYear(int year, int month, int day)
{
    return day + daysBeforeMonth(JalaliMonthDays, &IsJalaliLeap, year, month);
}

int GregorianDayNumber(int year, int month, int day)
{
    const std::int64_t y = std::int64_t(year) - 1;
    // Proleptic Gregorian count with 1 January of year 1 as day 1: the days of the completed years
    // plus the day of the year.
    return static_cast<int>(365 * y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400)
                            + GregorianDayOfYear(year, month, day));
}

int JalaliDayNumber(int year, int month, int day)
{
    // 1 Farvardin of year 1 is day 1. For example, 1 Farvardin of year 2 is 365 + 0 + 1 = 366,
    // since year 1 is leap only from its own day count onward.
    return static_cast<int>(365 * (std::int64_t(year) - 1) + CountJalaliLeapYears(year - 1)
                            + JalaliDayOfYear(year, month, day));
}

void DayNumberToJalali(int gregorianDayNumber, int& year, int& month, int& day)
{
    const std::int64_t n = std::int64_t(gregorianDayNumber) - kGregorianOffset;
    const int completed = yearsBefore(n);
    // Subtracting the days of the estimated completed years may leave a day of year below 1 or
    // past the year's end. settleYear corrects this by moving one year at a time.
    int dayOfYear = static_cast<int>(n - CountJalaliLeapYears(completed) - 365 * std::int64_t(completed));
    year = completed + 1;
    settleYear(year, dayOfYear, &jalaliYearLength);
    JalaliMonthAndDay(year, dayOfYear, month, day);
}

void DayNumberToGregorian(int jalaliDayNumber, int& year, int& month, int& day)
{
    const std::int64_t g = std::int64_t(jalaliDayNumber) + kGregorianOffset;
    const int completed = yearsBefore(g);
    // The Jalali mean year is a little short of the Gregorian one, so from the 37th
    // century on the estimate can run a year ahead; settleYear takes it back.
    int dayOfYear = static_cast<int>(g - 365 * std::int64_t(completed) - floorDiv(completed, 4)
                                     + floorDiv(completed, 100) - floorDiv(completed, 400));
    year = completed + 1;
    settleYear(year, dayOfYear, &gregorianYearLength);
    GregorianMonthAndDay(year, dayOfYear, month, day);
}

void JalaliMonthAndDay(int year, int dayOfYear, int& month, int& day)
{
    monthAndDay(JalaliMonthDays, IsJalaliLeap(year), dayOfYear, month, day);
}

void GregorianMonthAndDay(int year, int dayOfYear, int& month, int& day)
{
    monthAndDay(GregorianMonthDays, IsGregorianLeap(year), dayOfYear, month, day);
}

int DateYearPart(const QString& text)
{
    return readParts(text).year;
}

int DateMonthPart(const QString& text)
{
    return readParts(text).month;
}

int DateDayPart(const QString& text)
{
    return readParts(text).day;
}

QString FormatDateDigits(int year, int month, int day, const QString& style)
{
    QString text = QString::number(year);
    // Short style keeps the last two digits of the year. For 1402, month 1, day 5, short gives
    // "020105" and LONG gives "14020105".
    if (!isLongStyle(style))
        text = text.right(2);
    text.reserve(8);
    appendTwoDigits(text, month);
    appendTwoDigits(text, day);
    return text;
}

QString GregorianToJalali(const QString& gregorianText, const QString& style)
{
    const DateParts parts = readGregorian(gregorianText);
    int year = 0, month = 0, day = 0;
    DayNumberToJalali(GregorianDayNumber(parts.year, parts.month, parts.day), year, month, day);
    return FormatDateDigits(year, month, day, style);
}

QString JalaliToGregorian(const QString& jalaliText, const QString& style)
{
    int year = 0, month = 0, day = 0;
    DayNumberToGregorian(jalaliDayNumberOf(jalaliText), year, month, day);
    return FormatDateDigits(year, month, day, style);
}

QString JalaliAddDays(const QString& jalaliText, int days, const QString& style)
{
    return jalaliTextOfDayNumber(jalaliDayNumberOf(jalaliText) + days, style);
}

QString JalaliSubtractDays(const QString& jalaliText, int days, const QString& style)
{
    return jalaliTextOfDayNumber(jalaliDayNumberOf(jalaliText) - days, style);
}

int JalaliDaysBetween(const QString& first, const QString& second)
{
    return jalaliDayNumberOf(second) - jalaliDayNumberOf(first);
}

QVariant JalaliWeekDay(const QString& jalaliText, const QString& style)
{
    // Jalali day number 3 (3 Farvardin 1) was a Saturday.
    const int weekDay = static_cast<int>(floorMod(std::int64_t(jalaliDayNumberOf(jalaliText)) - 3, 7));
    if (isLongStyle(style))
        return weekDayNames().at(weekDay);
    return weekDay;
}

QString JalaliToday(const QString& style)
{
    const QDate today = platform::clock().today();
    // Today's Gregorian date is written in the eight-digit form, so readGregorian does not take
    // its year as 19yy.
    return GregorianToJalali(FormatDateDigits(today.year(), today.month(), today.day(), QStringLiteral("LONG")),
                             style);
}

QString InsertDateSlashes(const QString& text)
{
    const QChar slash = QLatin1Char('/');
    // Texts shorter than 8 are laid out as yy/mm/dd and others as yyyy/mm/dd: "14020105" gives
    // "1402/01/05". Characters between the year and the last two digits beyond the fixed positions
    // are dropped.
    if (text.size() < 8)
        return text.left(2) + slash + text.mid(2, 2) + slash + text.right(2);
    return text.left(4) + slash + text.mid(4, 2) + slash + text.right(2);
}

QString RemoveDateSlashes(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype first = trimmed.indexOf(QLatin1Char('/'));
    const qsizetype second = first < 0 ? -1 : trimmed.indexOf(QLatin1Char('/'), first + 1);
    // Fewer than two slashes gives the text "#Error" rather than an exception. Spaces around each
    // part are trimmed, so " 1402 / 1 / 5 " gives "14020105".
    if (second < 0)
        return QStringLiteral("#Error");
    const QString year = trimmed.left(first).trimmed();
    const QString month = trimmed.mid(first + 1, second - first - 1).trimmed();
    const QString day = trimmed.mid(second + 1).trimmed();
    return year + padMonthOrDay(month) + padMonthOrDay(day);
}

void FillYearCombo(ComboList* combo)
{
    if (!combo)
        return;
    const QString currentYear = JalaliToday(QStringLiteral("Long")).left(4);
    const int lastYear = currentYear.toInt();
    // The list runs from 1350 up to the current Jalali year, which is also selected. The combo is
    // not cleared first, so a second call appends the years again.
    for (int year = 1350; year <= lastYear; ++year)
        combo->addItem(QString::number(year));
    combo->setText(currentYear);
}

int JalaliMonthNumber(ComboList* combo, const QString& name, bool selectCurrent)
{
    const QString wanted = name.trimmed();
    // The month name is matched without regard to case; an unknown or empty name gives 0. When a
    // combo is given, it is refilled with the twelve names first.
    if (!combo && wanted.isEmpty())
        return 0;
    const QStringList& names = monthNames();
    if (combo) {
        combo->clear();
        for (const QString& month : names)
            combo->addItem(month);
    }
    int number = 0;
    for (qsizetype i = 0; i < names.size() && number == 0; ++i) {
        if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            number = static_cast<int>(i) + 1;
    }
    if (combo && selectCurrent)
        combo->setCurrentIndex(JalaliToday().mid(2, 2).toInt() - 1);
    return number;
}

}  // namespace calendar
