/*
 * Builds the SQL text and captions for the production and sales comparison tree over
 * vw_Production. Statement joins the names from Fields, the table, a WHERE filter built from the
 * alert, brand and year choices, and a product-then-year order. SumStatement adds up the same
 * figures per year under a filter text the caller passes in, and SumHeader captions its columns in
 * the matching order.
 */
#include "reports/tree/ReportTreeQuery.h"

namespace reports {

// The previous year is always one less than the current year, and other choices keep their
// defaults.
ReportTreeInputs ReportTreeInputs::ForYear(int currentYear)
{
    ReportTreeInputs inputs;
    inputs.currentYear = currentYear;
    inputs.previousYear = currentYear - 1;
    return inputs;
}

QString ReportTreeQuery::TableName()
{
    return QStringLiteral("vw_Production");
}

QString ReportTreeQuery::OrderBy()
{
    return QStringLiteral("ProductID, ProductName, Brand, JYear");
}

QString ReportTreeQuery::Filter(const ReportTreeInputs& inputs)
{
    // Starting from " 1 = 1 " lets each condition be appended with AND; when no choice narrows
    // anything, the filter matches every row.
    QString filter = QStringLiteral(" 1 = 1 ");
    // The thresholds are the same as ReportTreeDress::ClassOf's: blue from 130, red below 40, and
    // RedYellow below 60, which takes the red and yellow classes together.
    switch (inputs.alert) {
    case TreeAlert::Blue:
        filter += QStringLiteral(" AND StockPercent >= 130 ");
        break;
    case TreeAlert::Red:
        filter += QStringLiteral(" AND StockPercent < 40 ");
        break;
    case TreeAlert::RedYellow:
        filter += QStringLiteral(" AND StockPercent < 60 ");
        break;
    case TreeAlert::All:
        break;
    }
    // Like has no wildcard here, so a row matches only on the whole brand text.
    if (inputs.brand == TreeBrand::Nosar)
        filter += QStringLiteral(" AND Brand Like 'پخش نوسار' ");
    else if (inputs.brand == TreeBrand::Mirtash)
        filter += QStringLiteral(" AND Brand Like 'ميرتاش پخش' ");
    // With a single year, FormatTree finds only one of each product's two years, so writeGrowth
    // leaves the growth cells empty.
    if (inputs.years == TreeYears::Previous)
        filter += QStringLiteral(" AND JYear =  ") + QString::number(inputs.previousYear);
    else if (inputs.years == TreeYears::Current)
        filter += QStringLiteral(" AND JYear =  ") + QString::number(inputs.currentYear);
    return filter;
}

// Every choice begins with the same five columns. Subject lists production, then stocks, then
// sales; the other order pairs each production figure with its sales figure, with the stocks last.
std::vector<TreeField> ReportTreeQuery::Fields(TreeColumns columns)
{
    // Names are Latin-1 column keys and captions are decoded as UTF-8.
    const auto f = [](const char* name, const char* caption) {
        return TreeField{QString::fromLatin1(name), QString::fromUtf8(caption)};
    };
    std::vector<TreeField> fields{f("ProductID", "كد محصول"), f("ProductName", "نام محصول"),
                                  f("Brand", "مارك سازنده"), f("JYear", "سال"),
                                  f("S0", "موجودي اول دوره در كارخانجات")};
    if (columns == TreeColumns::Subject) {
        fields.insert(fields.end(), {f("P1", "توليد از اول سال تاكنون"), f("P2", "توليد از اول ماه تاكنون"),
                                     f("P3", "توليد در 20 روز گذشته"), f("P4", "توليد در 3 روز گذشته"),
                                     f("S1", "موجودي حال حاضر كارخانجات"), f("SaleStock", "موجودي انبارهاي فروش"),
                                     f("Desired", "ميزان مطلوب موجودي"), f("StockPercent", "درصد موجودي مطلوب"),
                                     f("F1", "فروش از ابتداي سال تاكنون"), f("F2", "فروش از اول ماه تاكنون"),
                                     f("F3", "فروش 20 روز گذشته"), f("F4", "فروش 3 روز گذشته")});
    } else {
        fields.insert(fields.end(), {f("P1", "توليد از اول سال تاكنون"), f("F1", "فروش از ابتداي سال تاكنون"),
                                     f("P2", "توليد از اول ماه تاكنون"), f("F2", "فروش از اول ماه تاكنون"),
                                     f("P3", "توليد در 20 روز گذشته"), f("F3", "فروش در 20 روز گذشته"),
                                     f("P4", "توليد در 3 روز گذشته"), f("F4", "فروش در 3 روز گذشته"),
                                     f("S1", "موجودي حال حاضر كارخانجات"), f("SaleStock", "موجودي انبارهاي فروش"),
                                     f("Desired", "ميزان مطلوب موجودي"), f("StockPercent", "درصد موجودي مطلوب")});
    }
    return fields;
}

QString ReportTreeQuery::Statement(const ReportTreeInputs& inputs)
{
    QStringList names;
    // The SELECT list follows Fields' order, so changing Fields changes the grid's column order.
    for (const TreeField& field : Fields(inputs.columns))
        names << field.name;
    // Ordering by product and then year keeps each product's year rows next to each other, which
    // FormatTree's per-product growth rows need.
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + TableName() +
           QStringLiteral(" WHERE ") + Filter(inputs) + QStringLiteral(" ORDER BY ") + OrderBy();
}

QString ReportTreeQuery::SumStatement(TreeColumns columns, const QString& filter)
{
    // A year whose desired stock sums to 0 has no percentage (NULL) rather than failing
    // the whole statement; before any run the filter is every row.
    const QString where = filter.trimmed().isEmpty() ? QStringLiteral(" 1 = 1 ") : filter;
    QString sql;
    // Each branch lists the same columns in the same order as the SumHeader text for that choice.
    if (columns == TreeColumns::Subject) {
        sql = QStringLiteral(" SELECT JYear, SUM(S0) AS S0, SUM(P1) AS P1, SUM(P2) AS P2, SUM(P3) AS P3, SUM(P4) AS P4, "
                             "SUM(S1) AS S1, SUM(SaleStock) AS SaleStock, ") +
              QStringLiteral(" SUM(Desired) AS Desired, convert(decimal(18,2) , ROUND(CONVERT(decimal(18,6), "
                             "SUM(SaleStock)) / NULLIF(SUM(Desired), 0) * 100.0, 2)) AS StockPercent, SUM(F1) AS F1, "
                             "SUM(F2) AS F2, SUM(F3) AS F3, SUM(F4) AS F4 ");
    } else {
        sql = QStringLiteral(" SELECT JYear, SUM(S0) AS S0, SUM(P1) AS P1, SUM(F1) AS F1, SUM(P2) AS P2, SUM(F2) AS F2, "
                             "SUM(P3) AS P3, SUM(F3) AS F3, SUM(P4) AS P4, SUM(F4) AS F4 , SUM(S1) AS S1, "
                             "SUM(SaleStock) AS SaleStock, ") +
              QStringLiteral(" SUM(Desired) AS Desired, convert(decimal(18,2) , ROUND(CONVERT(decimal(18,6), "
                             "SUM(SaleStock)) / NULLIF(SUM(Desired), 0) * 100.0, 2)) AS StockPercent");
    }
    // The filter text is inserted as it is. GROUP BY JYear gives one row per year in ascending
    // order, and FormatSumGrid scans those rows for the previous and current years.
    return sql + QStringLiteral(" FROM ") + TableName() + QStringLiteral(" ") + QStringLiteral(" WHERE ") + where +
           QStringLiteral(" ") + QStringLiteral(" GROUP BY JYear ") + QStringLiteral(" ORDER BY JYear ");
}

QString ReportTreeQuery::SumHeader(TreeColumns columns)
{
    // The leading "|" gives the first column an empty caption, so "سال" falls on the next column.
    if (columns == TreeColumns::Subject)
        return QStringLiteral(
            "|سال|مجموع موجودي اول دوره در كارخانجات|مجموع توليد از اول سال تا كنون|مجموع توليد از اول ماه تاكنون|"
            "مجموع توليد در 20 روز گذشته|مجموع توليد در 3 روز گذشته|مجموع موجودي حال حاضر كارخانجات|"
            "مجموع موجودي انبارهاي فروش|مجموع ميزان مطلوب موجودي|درصد موجودي مطلوب|مجموع فروش از اول سال تا كنون|"
            "مجموع فروش از اول ماه تاكنون|مجموع فروش 20 روز گذشته|مجموع فروش 3 روز گذشته");
    return QStringLiteral(
        "|سال|مجموع موجودي اول دوره در كارخانجات|مجموع توليد از اول سال تا كنون|مجموع فروش از اول سال تا كنون|"
        "مجموع توليد از اول ماه تاكنون|مجموع فروش از اول ماه تاكنون|مجموع توليد در 20 روز گذشته|"
        "مجموع فروش 20 روز گذشته|مجموع توليد در 3 روز گذشته|مجموع فروش 3 روز گذشته|"
        "مجموع موجودي حال حاضر كارخانجات|مجموع موجودي انبارهاي فروش|مجموع ميزان مطلوب موجودي|درصد موجودي مطلوب");
}

}  // namespace reports
