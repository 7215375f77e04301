#pragma once
// Jalali (Persian solar) and Gregorian calendar arithmetic by day counting, and the
// date texts in which the windows pass dates around.
//
// Digit date text: yymmdd or yyyymmdd, decimal digits only. A six-digit Jalali text
// has its year expanded with jalali::expandTwoDigitYear (00–49 → 14yy, 50–99 → 13yy);
// a six-digit Gregorian text is in 1900–1999. Month and day are never range-checked:
// 1392/12/31 simply counts on to 1393/01/02.
//
// Style arguments: "LONG" in any letter case gives eight digits, anything else six.

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace calendar {

// Days per month, indexed [month 0..12][leap 0..1]; row 0 is 0.
using MonthDayTable = std::array<std::array<std::int32_t, 2>, 13>;
extern const MonthDayTable& JalaliMonthDays;
extern const MonthDayTable& GregorianMonthDays;

// A date text whose year, month or day positions are not decimal digits, or whose
// length is neither six nor eight.
class DateTextError : public std::invalid_argument {
public:
    explicit DateTextError(const QString& text);
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Writes both month tables. They also hold their values from program load, so a
// read before this call is still right.
void InitDateTables();

int IsGregorianLeap(int year);  // 1 or 0
int IsJalaliLeap(int year);     // 1 or 0
// Jalali leap years among the years 1..n.
int CountJalaliLeapYears(int n);

// Day of the year; a day or month beyond its length counts on into the next.
int GregorianDayOfYear(int year, int month, int day);
int JalaliDayOfYear(int year, int month, int day);

// Gregorian day number: 1 January 1 = 1. Jalali day number: 1 Farvardin 1 = 1.
// Gregorian day number = Jalali day number + 226894.
int GregorianDayNumber(int year, int month, int day);
int JalaliDayNumber(int year, int month, int day);

// The Jalali date of a Gregorian day number, and the Gregorian date of a Jalali one.
void DayNumberToJalali(int gregorianDayNumber, int& year, int& month, int& day);
void DayNumberToGregorian(int jalaliDayNumber, int& year, int& month, int& day);

// Month and day of a day of the year. A day beyond the year stays in the last month.
void JalaliMonthAndDay(int year, int dayOfYear, int& month, int& day);
void GregorianMonthAndDay(int year, int dayOfYear, int& month, int& day);

// The parts of a digit date text as written (no century added). Throw DateTextError.
int DateYearPart(const QString& text);
int DateMonthPart(const QString& text);
int DateDayPart(const QString& text);

// yyyymmdd for "LONG", else yymmdd (the last two digits of the year).
QString FormatDateDigits(int year, int month, int day, const QString& style = QString());

// Conversions and arithmetic on digit date texts. All throw DateTextError.
QString GregorianToJalali(const QString& gregorianText, const QString& style = QString());
QString JalaliToGregorian(const QString& jalaliText, const QString& style = QString());
QString JalaliAddDays(const QString& jalaliText, int days, const QString& style = QString());
QString JalaliSubtractDays(const QString& jalaliText, int days, const QString& style = QString());
// Days from first to second: positive when second is later.
int JalaliDaysBetween(const QString& first, const QString& second);
// 0 = Saturday … 6 = Friday as an int; with "LONG" the Persian name as a QString.
QVariant JalaliWeekDay(const QString& jalaliText, const QString& style = QString());

// Today's Jalali date from the workstation clock (platform::clock()).
QString JalaliToday(const QString& style = QString());

// yymmdd → yy/mm/dd and yyyymmdd → yyyy/mm/dd; the parts are not checked.
QString InsertDateSlashes(const QString& text);
// "yyyy/m/d" (spaces allowed around parts) → yyyymmdd; "#Error" without two slashes.
QString RemoveDateSlashes(const QString& text);

// The part of a combo box that the year and month routines fill.
class ComboList {
public:
    virtual ~ComboList() = default;
    virtual void clear() = 0;
    virtual void addItem(const QString& text) = 0;
    // Shows the text (selects the equal item of a list that cannot be edited).
    virtual void setText(const QString& text) = 0;
    virtual void setCurrentIndex(int index) = 0;
};

// Adds the years "1350" up to the current Jalali year and shows the current year.
void FillYearCombo(ComboList* combo);

// The month number 1..12 of name (0 when it is no month). With a combo, first fills
// it with the twelve month names, and with selectCurrent selects the current month.
int JalaliMonthNumber(ComboList* combo, const QString& name, bool selectCurrent);

}  // namespace calendar
