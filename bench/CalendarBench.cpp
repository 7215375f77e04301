// Jalali ↔ Gregorian conversion of date texts over every day of 1300–1500.
#include "calendar/DateModule.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// Collects each Jalali day of the years 1300 through 1500 as a LONG-style text. The last day of a
// month comes from the month table's column, which the year's leap flag picks.
QStringList jalaliDays1300To1500()
{
    QStringList days;
    for (int year = 1300; year <= 1500; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= calendar::JalaliMonthDays[month][calendar::IsJalaliLeap(year)]; ++day)
                days << calendar::FormatDateDigits(year, month, day, QStringLiteral("LONG"));
    return days;
}

void BM_ConvertEveryDayBothWays(benchmark::State& state)
{
    calendar::InitDateTables();
    // Built once outside the timed loop, so only the conversions are measured.
    const QStringList days = jalaliDays1300To1500();
    const QString longStyle = QStringLiteral("LONG");
    for (auto _ : state) {
        for (const QString& day : days) {
            QString gregorian = calendar::JalaliToGregorian(day, longStyle);
            QString jalali = calendar::GregorianToJalali(gregorian, longStyle);
            benchmark::DoNotOptimize(jalali);
        }
    }
    // Each iteration converts every day both ways, so items are iterations times the day count;
    // the rate counter divides the per-iteration day count by the measured time.
    state.SetItemsProcessed(state.iterations() * days.size());
    state.counters["days"] = static_cast<double>(days.size());
    state.counters["days_per_second"] =
        benchmark::Counter(static_cast<double>(days.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConvertEveryDayBothWays)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
