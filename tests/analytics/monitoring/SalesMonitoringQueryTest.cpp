// The sales monitoring's statements: each option and forecast choice against the table
// of the program's SQL texts (written out there), the layout, the check boxes' states
// and the column-settings key of each option.
#include "analytics/monitoring/SalesMonitoringQuery.h"
#include "sqltexts/SqlTexts.h"

#include <gtest/gtest.h>

namespace {

using analytics::MonitoringInputs;
using analytics::MonitoringOption;
using analytics::SalesMonitoringQuery;
using O = MonitoringOption;

// Checks every option against one table of expectations: its control name in both directions, its
// layout, which check boxes it enables, its settings key, and its statement with and without the
// forecast.
TEST(SalesMonitoringQuery, EveryOptionAndForecastChoice)
{
    // A null textWithForecast marks an option with no forecast text, so the plain row is expected
    // whether or not the forecast is asked for.
    struct Case {
        O option;
        const char* control;
        int layout;
        bool percent, estimate;  // Chk_Darsad and chk_Estimate enabled
        const char* text;        // the row of the SQL texts, without and with the forecast
        const char* textWithForecast;
    };
    // Layouts group the options: 1 for the five macro-sales options, 2 for invoice statistics, 3
    // for stock, 4 and 5 for the two special-product formats, and 6 and 7 for the cultural ones.
    // Only the first three enable the percentage box, and only the five of layout 1 enable the
    // forecast box.
    const Case cases[] = {
        {O::JustCity, "Opt_JustCity", 1, true, true, "ShowMacroSales.Opt_JustCity", "ShowMacroSales.Opt_JustCity.chk_Estimate"},
        {O::CityCustCat, "Opt_CityCustCat", 1, true, true, "ShowMacroSales.Opt_CityCustCat",
         "ShowMacroSales.Opt_CityCustCat.chk_Estimate"},
        {O::JustPtype, "Opt_JustPtype", 1, true, true, "ShowMacroSales.Opt_JustPtype", "ShowMacroSales.Opt_JustPtype.chk_Estimate"},
        {O::CityPtype, "Opt_CityPtype", 1, false, true, "ShowMacroSales.Opt_CityPtype", "ShowMacroSales.Opt_CityPtype.chk_Estimate"},
        {O::PtypeCity, "Opt_PtypeCity", 1, false, true, "ShowMacroSales.Opt_PtypeCity", "ShowMacroSales.Opt_PtypeCity.chk_Estimate"},
        {O::Year_City, "Opt_Year_City", 2, false, false, "ShowInvoiceStats.Opt_Year_City", nullptr},
        {O::Year_City_Seller, "Opt_Year_City_Seller", 2, false, false, "ShowInvoiceStats.Opt_Year_City_Seller", nullptr},
        {O::Year_SpeProduct, "Opt_Year_SpeProduct", 4, false, false, "ShowSpecialProducts", nullptr},
        {O::Year_SpeProduct2, "Opt_Year_SpeProduct2", 5, false, false, "ShowSpecialProductsII", nullptr},
        {O::Product_city, "Opt_Product_city", 3, false, false, "ShowStock.Opt_Product_city", nullptr},
        {O::City_Product, "Opt_City_Product", 3, false, false, "ShowStock.Opt_City_Product", nullptr},
        {O::JustProduct, "opt_JustProduct", 3, false, false, "ShowStock.opt_JustProduct", nullptr},
        {O::Cofee1, "OptCofee1", 6, false, false, "ShowCulturalSales", nullptr},
        {O::Cofee2, "OptCofee2", 7, false, false, "ShowCulturalStats", nullptr},
    };
    // Adding an option without a row here fails this count before any case runs.
    ASSERT_EQ(SalesMonitoringQuery::Options().size(), std::size(cases));
    for (const Case& c : cases) {
        // Every failure inside the loop is labelled with the control name, so one broken option
        // among the fourteen can be identified.
        SCOPED_TRACE(c.control);
        EXPECT_EQ(SalesMonitoringQuery::ControlName(c.option), QString::fromLatin1(c.control));
        // The lookup must match the exact spelling in the table. For example, JustProduct's
        // control starts with a lower-case "opt_" while Cofee1's has no underscore.
        EXPECT_EQ(SalesMonitoringQuery::OptionNamed(QString::fromLatin1(c.control)), c.option);
        EXPECT_EQ(SalesMonitoringQuery::Layout(c.option), c.layout);
        EXPECT_EQ(SalesMonitoringQuery::PercentEnabled(c.option), c.percent);
        EXPECT_EQ(SalesMonitoringQuery::EstimateEnabled(c.option), c.estimate);
        // For example, layout 3 gives "_3Frm_SalesMonitoring", so the three stock options share
        // one set of column settings.
        EXPECT_EQ(SalesMonitoringQuery::SettingsKey(c.layout), QStringLiteral("_%1Frm_SalesMonitoring").arg(c.layout));
        for (const bool estimate : {false, true}) {
            // Asking for the forecast on an option without a forecast row must still return the
            // plain text.
            const char* id = estimate && c.textWithForecast ? c.textWithForecast : c.text;
            // Row ids in the SQL texts carry the form's prefix, so "ShowStock.Opt_Product_city" is
            // looked up as "Frm_SalesMonitoring.ShowStock.Opt_Product_city".
            const sqltexts::SqlText* row = sqltexts::findText(QStringLiteral("Frm_SalesMonitoring.") + QString::fromLatin1(id));
            // A missing row ends the whole test here, not just this option, because the statement
            // could not be compared.
            ASSERT_NE(row, nullptr) << id;
            EXPECT_EQ(SalesMonitoringQuery::Statement(MonitoringInputs{c.option, estimate}), row->sql) << id;
        }
    }
    // Only a whole control name is accepted. A known name followed by more text gives no option.
    EXPECT_FALSE(SalesMonitoringQuery::OptionNamed(QStringLiteral("Opt_JustCity; drop table x")));
}

// Pins the macro-sales text independently of the table. It also shows how the statement is built.
TEST(SalesMonitoringQuery, TheMacroSalesTextByBranch)
{
    // The inner select splits each of the eight measures into a typeCode 0 column and a typeCode 1
    // column, with suffix 0 or 1 and heading -O or -F. The outer select sums them per city, giving
    // the city plus 16 columns, ordered by city.
    EXPECT_EQ(SalesMonitoringQuery::Statement(MonitoringInputs{O::JustCity, false}),
              QStringLiteral(
                  "Select CityName As [شركت/شعبه],sum(OAmount_Last0) as [تعداد-ماه گذشته-O],sum(NetPrice_OAmount_Last0) as "
                  "[ريال-ماه گذشته-O],sum(GrassWeight_Last0) as [وزن ناخالص ماه گذشته-O],sum(NetWeight_Last0) as [وزن خالص "
                  "ماه گذشته-O],sum(OAmount_Current0) as [تعداد-ماه جاري-O],sum(NetPrice_OAmount_Current0) as [ريال-ماه "
                  "جاري-O],sum(GrassWeight_Current0) as [وزن ناخالص-ماه جاري-O],sum(NetWeight_Current0) as [وزن خالص-ماه "
                  "جاري-O],sum(OAmount_Last1) as [تعداد-ماه گذشته-F],sum(NetPrice_OAmount_Last1) as [ريال-ماه گذشته-F],"
                  "sum(GrassWeight_Last1) as [وزن ناخالص ماه گذشته-F],sum(NetWeight_Last1) as [وزن خالص ماه گذشته-F],"
                  "sum(OAmount_Current1) as [تعداد-ماه جاري-F],sum(NetPrice_OAmount_Current1) as [ريال-ماه جاري-F],"
                  "sum(GrassWeight_Current1) as [وزن ناخالص-ماه جاري-F],sum(NetWeight_Current1) as [وزن خالص-ماه جاري-F] "
                  "From ( Select CityName,TypeName,PtypeDesc , CustCatDesc ,case when typeCode = 0 then OAmount_Last Else 0 "
                  "End as OAmount_Last0,case when typeCode = 0 then NetPrice_OAmount_Last Else 0 End as "
                  "NetPrice_OAmount_Last0,case when typeCode = 0 then GrassWeight_Last Else 0 End as GrassWeight_Last0,case "
                  "when typeCode = 0 then NetWeight_Last Else 0 End as NetWeight_Last0,case when typeCode = 0 then "
                  "OAmount_Current Else 0 End as OAmount_Current0,case when typeCode = 0 then NetPrice_OAmount_Current Else 0 "
                  "End as NetPrice_OAmount_Current0,case when typeCode = 0 then GrassWeight_Current Else 0 End as "
                  "GrassWeight_Current0,case when typeCode = 0 then NetWeight_Current Else 0 End as NetWeight_Current0,case "
                  "when typeCode = 1 then OAmount_Last Else 0 End as OAmount_Last1,case when typeCode = 1 then "
                  "NetPrice_OAmount_Last Else 0 End as NetPrice_OAmount_Last1,case when typeCode = 1 then GrassWeight_Last "
                  "Else 0 End as GrassWeight_Last1,case when typeCode = 1 then NetWeight_Last Else 0 End as "
                  "NetWeight_Last1,case when typeCode = 1 then OAmount_Current Else 0 End as OAmount_Current1,case when "
                  "typeCode = 1 then NetPrice_OAmount_Current Else 0 End as NetPrice_OAmount_Current1,case when typeCode = 1 "
                  "then GrassWeight_Current Else 0 End as GrassWeight_Current1,case when typeCode = 1 then NetWeight_Current "
                  "Else 0 End as NetWeight_Current1 from cumulative_SaleFact2 with(Nolock))  as T Group By CityName order by "
                  "CityName"));
    // Layout 1 reads the run-info table under its lower-case name.
    EXPECT_EQ(SalesMonitoringQuery::RunInfoStatement(1),
              QStringLiteral("Select * from cumulative_SaleFact_RunInfo with(Nolock) Where Code = 'cumulative_SaleFact'"));
    // Layout 4 differs only in the capital C of the table name; the code filter is the same.
    EXPECT_EQ(SalesMonitoringQuery::RunInfoStatement(4),
              QStringLiteral("Select * from Cumulative_SaleFact_RunInfo with(Nolock) Where Code = 'cumulative_SaleFact'"));
}

}  // namespace
