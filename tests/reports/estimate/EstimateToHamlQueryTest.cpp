// Plans against actuals: the choices as the procedure's call, written out.
#include "reports/estimate/EstimateToHamlQuery.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using reports::EstimateCompany;
using reports::EstimateInputs;
using reports::EstimateToHamlQuery;
using reports::EstimateUnit;

// Checks EstimateToHamlQuery, which turns an EstimateInputs into one stored-procedure call, gives
// a month's last day as a yymmdd string and refuses bad choices. base() is one valid set of
// choices. Each case starts from it and changes a few fields through a lambda, so a failing case
// shows which field moved which argument. Statement and Problem both take the current year as a
// second argument, and every call here passes 1405. Problem is empty for inputs it accepts. For
// inputs it refuses, Statement throws std::invalid_argument, so no text is built from refused
// choices.
EstimateInputs base()
{
    EstimateInputs inputs;
    inputs.year = 1405;
    inputs.month = 4;
    // The date is yymmdd with a two-digit year: 1405, month 4, day 31 gives "050431", and the call
    // passes it unquoted.
    inputs.toDate = QStringLiteral("050431");
    // Each brand id comes out with a space before it and " , " between ids, so {12, 15} becomes '
    // 12 , 15'.
    inputs.brands = {12, 15};
    return inputs;
}

TEST(EstimateToHamlQueryTest, ChoicesBecomeTheCall)
{
    // Copies base() before applying the change, so no case sees another case's edits.
    const auto with = [](auto change) {
        EstimateInputs inputs = base();
        change(inputs);
        return inputs;
    };
    // The expected calls fix the argument order: two-digit year, month, date, two 0/1 flags,
    // company (0 by default, 1 Mirtash, 2 Nosar), quoted brand list, four quoted product and group
    // bounds with '0' for none, then unit (1 for tonnes).
    const struct {
        const char* name;
        EstimateInputs inputs;
        const char* sql;
    } cases[] = {
        {"defaults", base(), "exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 05,4,050431,0,0,0,' 12 , 15','0','0','0','0',0"},
        {"mirtash", with([](EstimateInputs& i) { i.company = EstimateCompany::Mirtash; }),
         "exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 05,4,050431,0,0,1,' 12 , 15','0','0','0','0',0"},
        {"nosar, flags, tonnes", with([](EstimateInputs& i) {
             i.company = EstimateCompany::Nosar;
             i.onlyVeslan = true;
             i.hideWithoutPlans = true;
             i.unit = EstimateUnit::Tonnes;
         }),
         "exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 05,4,050431,1,1,2,' 12 , 15','0','0','0','0',1"},
        {"one brand and the ranges", with([](EstimateInputs& i) {
             // Esfand of 1405 has 29 days, so its last day is 051229, which matches MonthLastDay
             // below.
             i.month = 12;
             i.toDate = QStringLiteral("051229");
             // A single brand gets no separator, only its leading space: ' 3'.
             i.brands = {3};
             // Product and group bounds are passed as quoted decimal text.
             i.fromProduct = 5001001;
             i.toProduct = 5009002;
             i.fromGroup = 5001;
             i.toGroup = 5009;
         }),
         "exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 05,12,051229,0,0,0,' 3','5001001','5009002','5001','5009',0"},
        {"every brand of five", with([](EstimateInputs& i) { i.brands = {11, 12, 13, 14, 15}; }),
         "exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 05,4,050431,0,0,0,' 11 , 12 , 13 , 14 , 15','0','0','0','0',0"},
        {"the year 1400", with([](EstimateInputs& i) {
             // The year is cut to two digits, so 1400 gives "00" and 1399 gives "99". Both are
             // accepted when the current year is 1405.
             i.year = 1400;
             i.month = 12;
             i.toDate = QStringLiteral("001229");
         }),
         "exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 00,12,001229,0,0,0,' 12 , 15','0','0','0','0',0"},
        {"the year 1399", with([](EstimateInputs& i) {
             i.year = 1399;
             i.month = 12;
             i.toDate = QStringLiteral("991230");
         }),
         "exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 99,12,991230,0,0,0,' 12 , 15','0','0','0','0',0"},
    };
    // The case name is streamed after a failure to mark which row of the table broke.
    for (const auto& c : cases)
        EXPECT_EQ(EstimateToHamlQuery::Statement(c.inputs, 1405), QString::fromUtf8(c.sql)) << c.name;
}

TEST(EstimateToHamlQueryTest, EsfandEndsOnItsRealLastDay)
{
    // Esfand has 30 days in a leap year such as 1403 and 29 otherwise. Month 5 ends on day 31 and
    // month 7 on day 30.
    EXPECT_EQ(EstimateToHamlQuery::MonthLastDay(1403, 12), QStringLiteral("031230"));  // leap
    EXPECT_EQ(EstimateToHamlQuery::MonthLastDay(1404, 12), QStringLiteral("041229"));
    EXPECT_EQ(EstimateToHamlQuery::MonthLastDay(1405, 12), QStringLiteral("051229"));
    EXPECT_EQ(EstimateToHamlQuery::MonthLastDay(1399, 12), QStringLiteral("991230"));
    EXPECT_EQ(EstimateToHamlQuery::MonthLastDay(1392, 5), QStringLiteral("920531"));
    EXPECT_EQ(EstimateToHamlQuery::MonthLastDay(1405, 7), QStringLiteral("050730"));
}

TEST(EstimateToHamlQueryTest, UncheckedChoicesAreRefusedBeforeAnyText)
{
    // Two distinct messages: one for a year or month out of range, one for a missing or malformed
    // date.
    const QString yearMonth = QStringLiteral("انتخاب سال / ماه اجباري ميباشد");
    const QString noDate = QStringLiteral("تا تاريخ مشخص نشده است");
    const struct {
        int year;
        int month;
        const char* date;
        QString problem;
    } cases[] = {
        {1405, 4, "050431", QString()},      {0, 4, "050431", yearMonth},    {1349, 4, "050431", yearMonth},
        {1406, 4, "060431", yearMonth},      {1405, 0, "050431", yearMonth}, {1405, 13, "050431", yearMonth},
        {1405, 4, "", noDate},               {1405, 4, "05043", noDate},     {1405, 4, "05'431", noDate},
    };
    // Refused years are 0, 1349 and 1406, the year after the current 1405, even with a matching
    // date. Months 0 and 13 are refused too. Dates are refused when empty, five characters long,
    // or containing a quote.
    for (const auto& c : cases) {
        EstimateInputs inputs = base();
        inputs.year = c.year;
        inputs.month = c.month;
        inputs.toDate = QString::fromLatin1(c.date);
        EXPECT_EQ(EstimateToHamlQuery::Problem(inputs, 1405), c.problem) << c.year << " " << c.month << " " << c.date;
        // Statement is tried only on refused inputs, where it must throw before any text is
        // returned.
        if (!c.problem.isEmpty())
            EXPECT_THROW(EstimateToHamlQuery::Statement(inputs, 1405), std::invalid_argument);
    }
}

}  // namespace
