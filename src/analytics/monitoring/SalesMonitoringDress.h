#pragma once
// Real-time sales monitoring, part 2 of 4: the dressing of its seven layouts on a grid
// filled from the layout's statement (column 0 the selector, the query's columns from
// 1): each inside the standard dressing, with its totals, frozen and merged key
// columns, formats, outline and colours; layout 1's forecast achievement on its total
// rows and its percentage display. DressScreen is what only the window's grid has.

#include "analytics/monitoring/SalesMonitoringQuery.h"

#include <QPixmap>
#include <QString>

namespace platform::grid {
class FlexGrid;
class GridData;
}  // namespace platform::grid

namespace analytics {

struct SalesMonitoringDress {
    // The layout's dressing; the picture goes into layout 1's achievement cells.
    static void Dress(platform::grid::GridData& grid, const MonitoringInputs& inputs, const QPixmap& percent);
    static void DressScreen(platform::grid::FlexGrid& grid, int layout);
    // No rows and no totals left: nothing of another company or layout stays shown.
    static void Empty(platform::grid::GridData& grid);

    // Layout 1, ShowMacroSales.
    static void ShowMacroSales(platform::grid::GridData& grid, const MonitoringInputs& inputs, const QPixmap& percent);
    // The picture in every data cell of the columns whose caption begins with "درصد".
    static void MarkPercentColumns(platform::grid::GridData& grid, const QPixmap& percent);
    // Each total row's four achievement cells from the row's own sums; 0 where the
    // forecast sum is 0, negative or empty. Nothing without the forecast columns.
    static void AchievementOfTotals(platform::grid::GridData& grid);
    // The percentage display (Chk_Darsad checked) on a dressed layout-1 grid: every data
    // cell of a measure column as its share of the grand total, the grand total made
    // again as a percentage. A column whose grand total is 0 shows empty cells; the
    // "درصد" columns keep their values.
    static void PercentDisplay(platform::grid::GridData& grid, const QPixmap& percent);

    static void ShowInvoiceStats(platform::grid::GridData& grid);                              // layout 2
    static void ShowStock(platform::grid::GridData& grid, MonitoringOption option);           // layout 3
    static void ShowSpecialProducts(platform::grid::GridData& grid);                           // layout 4
    static void ShowSpecialProductsII(platform::grid::GridData& grid);                         // layout 5
    static void ShowCulturalSales(platform::grid::GridData& grid);                             // layout 6
    static void ShowCulturalStats(platform::grid::GridData& grid);                             // layout 7

    // The explorer bar of a layout: 7 (sort and move from the header), 0 for 4 to 7.
    static int ExplorerBar(int layout);
    // The percent picture: a small "%" drawn once.
    static QPixmap PercentPicture();
    // The caption of the grand totals.
    static QString GrandCaption();  // "سرجمع"
};

}  // namespace analytics
