#pragma once
// The production and sales comparison tree, part 1 of 4: its query. The options of
// the window as plain values, the years taken at each run, and what the data view
// reads from vw_Production: the filter, the fields with their captions, the order;
// also the yearly totals' statement and header of frmReportTree_Sum, built from the
// tree's column order and the filter of its last run. Fixed pieces only: the years are
// written as integers, nothing else of the user reaches the text.

#include <QString>
#include <QStringList>

#include <vector>

namespace reports {

// optColSubject, optColTime
enum class TreeColumns { Subject, Period };
// optSalAll, optOldSal, optNowSal
enum class TreeYears { Both, Previous, Current };
// optAlertAll, optAlertRed, optAlertRedYellow, optAlertBlue
enum class TreeAlert { All, Red, RedYellow, Blue };
// optBrandAll, optBrandMirtash, optBrandNosar
enum class TreeBrand { Both, Mirtash, Nosar };

struct ReportTreeInputs {
    TreeColumns columns = TreeColumns::Subject;
    bool group = true;  // optGroup: a growth row under each product
    TreeYears years = TreeYears::Both;
    TreeAlert alert = TreeAlert::All;
    TreeBrand brand = TreeBrand::Both;
    // The Jalali years compared, taken from today at each run.
    int currentYear = 0;
    int previousYear = 0;

    // The defaults of the window for the Jalali year given (last year is the one before).
    static ReportTreeInputs ForYear(int currentYear);
};

// A field of the data view and its caption in the grid.
struct TreeField {
    QString name;
    QString caption;
};

struct ReportTreeQuery {
    static QString TableName();  // "vw_Production"
    static QString OrderBy();    // "ProductID, ProductName, Brand, JYear"
    // " 1 = 1 " and the part of each chosen option.
    static QString Filter(const ReportTreeInputs& inputs);
    // The fields in the order of the column choice, with their captions.
    static std::vector<TreeField> Fields(TreeColumns columns);
    // The statement the data view runs for these inputs.
    static QString Statement(const ReportTreeInputs& inputs);

    // The yearly totals of what the tree shows: one row per JYear. filter is the tree's
    // filter of its last run; empty (no run yet) stands for every row.
    static QString SumStatement(TreeColumns columns, const QString& filter);
    // The totals' captions as stored, "|" between them, the first (the fixed column) empty.
    static QString SumHeader(TreeColumns columns);
};

}  // namespace reports
