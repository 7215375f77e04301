#pragma once
// The one reader of Jalali dates written as digits, as they travel between windows and
// into SQL: six digits yymmdd, eight digits yyyymmdd, or the parts with separators
// ("1405/09/23", "05/9/3"). A two-digit year is expanded by the program's rule (00–49
// → 14yy, 50–99 → 13yy), here and nowhere else. Also the sortable key of such a text,
// so that dates compare in the right order across 1399 → 1400.

#include "platform/jalali/JalaliCore.h"

#include <QString>

#include <optional>

namespace jalali {

// What a reader accepts besides plain Latin digits in the six- or eight-digit form.
struct DigitForm {
    // "/", "." and the Arabic decimal separator between the parts; the year then has
    // two or four digits, the month and day one or two.
    bool separators = false;
    // Persian and Arabic-Indic digits, read as the Latin ones.
    bool nativeDigits = false;
};

struct DigitDate {
    int year = 0;  // expanded: 1405, never 5
    int month = 0;
    int day = 0;
    int yearDigits = 0;  // as written: 2 or 4
};

// The parts as written, nothing checked of the month or the day (callers that need a
// real date ask isValid). nullopt when the text is not of the form.
std::optional<DigitDate> readDigitDate(const QString& text, DigitForm form = DigitForm());

// yyyymmdd as a number (14050923): the order of the dates, whatever the text's form.
inline int sortKey(const DigitDate& date)
{
    return date.year * 10000 + date.month * 100 + date.day;
}

}  // namespace jalali
