#pragma once
// The production and sales comparison tree, part 3 of 4: its run. Connection and
// inputs in, a filled and dressed grid out (the window's headless twin, called by the
// tests, the benchmark and the runner: reports --run frmReportTree …), and the time of
// the last build of the figures that the window's caption gives.

#include "grids/ReportRun.h"
#include "reports/tree/ReportTreeDress.h"
#include "reports/tree/ReportTreeQuery.h"

#include <QDateTime>

namespace datalib {
class CConnection;
}

namespace reports {

struct ReportTreeRun {
    // The inputs as the runner takes them: columns=subject|period, group=1|0,
    // years=both|previous|current, alert=all|red|redyellow|blue, brand=both|mirtash|nosar;
    // the years compared are today's and the one before.
    static const std::vector<grids::ReportInput>& Inputs();
    // Throws grids::ReportInputError for an input that is not one of its words.
    static ReportTreeInputs FromInputs(const grids::ReportInputs& inputs);
    // The current Jalali year of the workstation's clock.
    static int CurrentJalaliYear();

    // The fields' captions of the inputs' column order, for a fill without a data view.
    static void Fill(datalib::CConnection& connection, const ReportTreeInputs& inputs,
                     platform::grid::GridData& grid);
    // Fill and FormatTree; the colour counts. Throws db::Error when the database fails.
    static TreeCounts Run(datalib::CConnection& connection, const ReportTreeInputs& inputs,
                          platform::grid::GridData& grid);
    // The yearly totals of a filter of the tree, filled and dressed as frmReportTree_Sum
    // shows them (header included). Throws db::Error.
    static void RunSum(datalib::CConnection& connection, const ReportTreeInputs& inputs, const QString& filter,
                       platform::grid::GridData& grid);

    // The build time text of the caption: "yyyy/mm/dd ساعت: HH:mm:ss" of the text
    // _sp_GetLastExec gives; "نامعلوم" when it is no date, NULL or the call failed.
    static QString LastBuildText(const QString& lastExec, bool called);
    static QString LastBuildText(datalib::CConnection& connection);
    // "گزارش مقايسه  توليد و فروش - بر حسب اطلاعات بدست آمده در تاريخ: " + the text.
    static QString Caption(const QString& lastBuildText);

    static grids::ReportRun Runner();
};

}  // namespace reports
