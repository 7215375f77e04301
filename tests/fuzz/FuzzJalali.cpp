// Fuzz target of the Jalali date texts: the input is a digit date text (yymmdd or
// yyyymmdd, or yyyy/mm/dd as the date controls give it) followed, after a newline, by
// a second one. Every reader either throws DateTextError or answers, and a date that
// reads converts to the other calendar and back to the same day.

#include "calendar/DateModule.h"
#include "platform/jalali/JalaliCore.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char* what, const QString& text)
{
    std::fprintf(stderr, "fuzz_jalali: %s: %s\n", what, qPrintable(text));
    std::abort();
}

void readText(const QString& text, int days)
{
    using namespace calendar;
    for (const QString& style : {QString(), QStringLiteral("LONG")}) {
        try {
            DateYearPart(text);
            DateMonthPart(text);
            DateDayPart(text);
        } catch (const DateTextError&) {
        }
        try {
            GregorianToJalali(text, style);
        } catch (const DateTextError&) {
        }
        try {
            const QString gregorian = JalaliToGregorian(text, QStringLiteral("LONG"));
            // Back to the same day (a month or day past its end has counted on).
            const QString back = GregorianToJalali(gregorian, QStringLiteral("LONG"));
            if (JalaliDaysBetween(text, back) != 0)
                fault("Jalali to Gregorian and back is another day", text);
            const QString later = JalaliAddDays(text, days, style);
            if (style.isEmpty() && later.size() != 6)
                fault("a short date text that is not six digits", later);
            if (JalaliDaysBetween(text, JalaliAddDays(text, days, QStringLiteral("LONG"))) != days)
                fault("adding days is not as many days later", text);
            JalaliSubtractDays(text, days, style);
            const QVariant weekDay = JalaliWeekDay(text, style);
            if (style.isEmpty() && (weekDay.toInt() < 0 || weekDay.toInt() > 6))
                fault("a week day outside 0..6", text);
        } catch (const DateTextError&) {
        }
    }
    InsertDateSlashes(text);
    const QString digits = RemoveDateSlashes(text);
    try {
        JalaliToGregorian(digits);
    } catch (const DateTextError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString first = input.section(QLatin1Char('\n'), 0, 0);
    const QString second = input.section(QLatin1Char('\n'), 1, 1);
    // A day count as the windows use them: within a few centuries.
    int days = 0;
    for (QChar c : second)
        days = (days * 31 + c.unicode()) % 200000;
    readText(first, days);
    readText(second, -days);
    try {
        calendar::JalaliDaysBetween(first, second);
    } catch (const calendar::DateTextError&) {
    }

    // The calendar core under the texts: a valid date survives its day number and the
    // Gregorian calendar.
    if (size >= 4) {
        const int year = 1 + (data[0] | (data[1] << 8)) % 9999;
        const int month = data[2] % 14;
        const int day = data[3] % 33;
        if (jalali::isValid(year, month, day)) {
            const jalali::Date d{year, month, day};
            if (jalali::fromDayNumber(jalali::dayNumber(d)) != d)
                fault("a day number that is not its date", input);
            int gy = 0, gm = 0, gd = 0;
            jalali::toGregorian(d, gy, gm, gd);
            if (jalali::fromGregorian(gy, gm, gd) != d)
                fault("Gregorian and back is another date", input);
            if (jalali::weekday(d) < 0 || jalali::weekday(d) > 6)
                fault("a week day outside 0..6", input);
        }
    }
    return 0;
}
