/*
 * Checks the calendar helpers on real QComboBox widgets. FillYearCombo lists the Jalali years from
 * 1350 to the current one and shows it. JalaliMonthNumber refills the combo with the twelve month
 * names, selects the current month and returns the number of a given name. The clock double
 * decides the current date, and the date tables are set up before each test.
 */
#include "calendar/ui/CalendarCombos.h"

#include "support/Doubles.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text, not as bytes.
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Collects the item texts in combo order for comparison.
QStringList itemsOf(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

// Builds the inclusive range first..last as decimal texts.
QStringList years(int first, int last)
{
    QStringList items;
    for (int year = first; year <= last; ++year)
        items << QString::number(year);
    return items;
}

// The twelve Jalali month names in calendar order, as the combo is expected to hold them.
const QStringList kMonths = {
    QStringLiteral("فروردين"), QStringLiteral("ارديبهشت"), QStringLiteral("خرداد"),
    QStringLiteral("تير"),     QStringLiteral("مرداد"),    QStringLiteral("شهريور"),
    QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
    QStringLiteral("دي"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند"),
};

class CalendarCombosTest : public ::testing::Test {
protected:
    void SetUp() override { calendar::InitDateTables(); }
    testing_support::ServiceDoubles services;
};

TEST_F(CalendarCombosTest, FillYearComboListsTheYearsAndShowsTheCurrentOne)
{
    // 1 September 2013 falls in Jalali 1392, so the list runs 1350..1392 and the current index is
    // 1392 − 1350 = 42.
    services.clock.setToday(QDate(2013, 9, 1));  // 1392
    QComboBox in1392;
    calendar::FillYearCombo(&in1392);
    EXPECT_EQ(itemsOf(in1392), years(1350, 1392));
    EXPECT_EQ(in1392.currentText(), QStringLiteral("1392"));
    EXPECT_EQ(in1392.currentIndex(), 42);

    services.clock.setToday(QDate(2026, 12, 13));  // 1405
    QComboBox in1405;
    // An editable combo must show the current year as well.
    in1405.setEditable(true);
    calendar::FillYearCombo(&in1405);
    EXPECT_EQ(itemsOf(in1405), years(1350, 1405));
    EXPECT_EQ(in1405.currentText(), QStringLiteral("1405"));

    // A null combo must be ignored without a crash.
    calendar::FillYearCombo(static_cast<QComboBox*>(nullptr));
}

TEST_F(CalendarCombosTest, JalaliMonthNumberFillsTheComboAndSelectsTheCurrentMonth)
{
    services.clock.setToday(QDate(2026, 12, 13));  // 1405/09/22
    QComboBox combo;
    // The stale item must be gone afterwards, so the combo is cleared before it is filled.
    combo.addItem(QStringLiteral("old item"));
    // The seventh name returns 7, while the selection follows today's month: month 9 sits at index
    // 8.
    EXPECT_EQ(calendar::JalaliMonthNumber(&combo, QStringLiteral("مهر"), true), 7);
    EXPECT_EQ(itemsOf(combo), kMonths);
    EXPECT_EQ(combo.currentIndex(), 8);
    EXPECT_EQ(combo.currentText(), QStringLiteral("آذر"));

    services.clock.setToday(QDate(2013, 9, 1));  // 1392/06/10
    // An empty name returns 0, yet the combo is still refilled and set to month 6.
    EXPECT_EQ(calendar::JalaliMonthNumber(&combo, QString(), true), 0);
    EXPECT_EQ(itemsOf(combo), kMonths);
    EXPECT_EQ(combo.currentText(), QStringLiteral("شهريور"));
}

TEST_F(CalendarCombosTest, JalaliMonthNumberWithoutACombo)
{
    // Without a combo the month number is still returned.
    EXPECT_EQ(calendar::JalaliMonthNumber(static_cast<QComboBox*>(nullptr), QStringLiteral("اسفند"), true), 12);
    EXPECT_EQ(calendar::JalaliMonthNumber(static_cast<QComboBox*>(nullptr), QString(), true), 0);
}

}  // namespace
