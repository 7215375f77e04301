#pragma once
// Real-time sales monitoring, part 1 of 4: its queries. The window's fourteen options and
// the forecast check box as plain values, which of the seven layouts each shows, the
// layout's statement on the company's summary tables, the build-time statement and the
// column-settings key. No user text reaches a statement: every piece is fixed.

#include <QString>

#include <optional>
#include <vector>

namespace analytics {

// The option buttons, in the window's order.
enum class MonitoringOption {
    JustCity,           // Opt_JustCity      layout 1
    CityCustCat,        // Opt_CityCustCat   layout 1
    JustPtype,          // Opt_JustPtype     layout 1
    CityPtype,          // Opt_CityPtype     layout 1
    PtypeCity,          // Opt_PtypeCity     layout 1
    Year_City,          // Opt_Year_City     layout 2
    Year_City_Seller,   // Opt_Year_City_Seller
    Year_SpeProduct,    // Opt_Year_SpeProduct   layout 4
    Year_SpeProduct2,   // Opt_Year_SpeProduct2  layout 5
    Product_city,       // Opt_Product_city  layout 3
    City_Product,       // Opt_City_Product  layout 3
    JustProduct,        // opt_JustProduct   layout 3
    Cofee1,             // OptCofee1         layout 6
    Cofee2,             // OptCofee2         layout 7
};

struct MonitoringInputs {
    MonitoringOption option = MonitoringOption::JustCity;
    bool estimate = false;  // chk_Estimate: the forecast beside the F figures (layout 1)
};

struct SalesMonitoringQuery {
    static const std::vector<MonitoringOption>& Options();
    // The option button's control name ("Opt_JustCity") and back.
    static QString ControlName(MonitoringOption option);
    static std::optional<MonitoringOption> OptionNamed(const QString& name);

    // 1 to 7.
    static int Layout(MonitoringOption option);
    // Whether the option leaves Chk_Darsad and chk_Estimate enabled.
    static bool PercentEnabled(MonitoringOption option);
    static bool EstimateEnabled(MonitoringOption option);
    // Layout 1's grouping columns (1 or 2).
    static int GroupingColumns(MonitoringOption option);

    // The layout's statement on the company database.
    static QString Statement(const MonitoringInputs& inputs);
    // The summaries' build time (layout 4 names the table with a capital C).
    static QString RunInfoStatement(int layout);
    // Which of the cultural products' tables the company database has.
    static QString CulturalTablesStatement();
    // The column-settings key of a layout: "_1Frm_SalesMonitoring".
    static QString SettingsKey(int layout);
};

}  // namespace analytics
