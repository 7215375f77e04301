/*
 * Builds the report the engine tests share: Rows makes an in-memory recordset of 80 rows, and Make
 * lays out region and branch groups, a growing detail row, sum footers and a page footer, then
 * hands that recordset to the report. Group footers are reached by the order their groups were
 * added, so index 0 is the region and index 1 the branch. The group Format callbacks read the
 * current Fields when they run and add contents entries from them. Amounts are chosen so every sum
 * is easy to check: each branch of the first region adds up to 100 × 210 = 21,000, and each branch
 * of the second to 42,000.
 */
#pragma once
// A small sales report for the engine's tests: regions and branches as nested groups
// with sums, a detail row whose name wraps, "صفحه n از m" and the page's sum below
// every page, the grand sum at the end, a contents entry per region and branch.

#include "platform/report/Report.h"

#include <memory>

namespace report_fixture {

inline const QString kLongName = QStringLiteral(
    "شركت پخش سراسري فرآورده‌هاي لبني و غذايي پاك و فروشگاه‌هاي زنجيره‌اي شهر و روستا");

// Two regions of two branches of 20 rows; amounts 100 × n in the first region and
// 200 × n in the second; the fifth row of the first branch has the long name.
inline db::Recordset Rows()
{
    const QList<db::Field> fields{{QStringLiteral("Region"), db::Type::Text},
                                  {QStringLiteral("Branch"), db::Type::Text},
                                  {QStringLiteral("Name"), db::Type::Text},
                                  {QStringLiteral("Amount"), db::Type::Integer}};
    std::vector<db::Row> rows;
    const char* regions[] = {"شمال", "جنوب"};
    const char* branches[2][2] = {{"ساري", "گرگان"}, {"بوشهر", "بندرعباس"}};
    for (int g = 0; g < 2; ++g)
        for (int b = 0; b < 2; ++b)
            for (int n = 1; n <= 20; ++n) {
                // This is the only long name; every other row reads "مشتري n", so it is the one
                // detail box that needs to wrap.
                const QString name = g == 0 && b == 0 && n == 5 ? kLongName : QStringLiteral("مشتري %1").arg(n);
                rows.push_back({db::Value::text(QString::fromUtf8(regions[g])),
                                db::Value::text(QString::fromUtf8(branches[g][b])), db::Value::text(name),
                                db::Value::integer((g + 1) * 100 * n)});
            }
    return db::Recordset(fields, std::move(rows));
}

inline std::unique_ptr<platform::report::Report> Make()
{
    using namespace platform::report;
    auto report = std::make_unique<Report>();
    // The lambdas below capture r, a reference to the heap object rather than to the unique_ptr,
    // so they stay valid after the pointer is returned.
    Report& r = *report;
    // Every control starts at the top of its band; control names are plain ASCII, so fromLatin1 is
    // enough.
    auto box = [](Band& band, ControlKind kind, const char* name, int left, int width, int height) -> Control& {
        return band.Add(kind, QString::fromLatin1(name), left, 0, width, height);
    };
    Band& region = r.AddGroup(QStringLiteral("Region"), 600, 600);
    region.keepTogether = true;
    box(region, ControlKind::TextBox, "txtRegion", 5000, 5000, 600).dataField = QStringLiteral("Region");
    Band& branch = r.AddGroup(QStringLiteral("Branch"), 300, 300);
    box(branch, ControlKind::TextBox, "txtBranch", 5000, 5000, 300).dataField = QStringLiteral("Branch");
    region.Format = [&r] { r.AddContents(r.Fields[QStringLiteral("Region")].toString()); };
    branch.Format = [&r] {
        r.AddContents(r.Fields[QStringLiteral("Region")].toString() + u'\\' + r.Fields[QStringLiteral("Branch")].toString());
    };

    Control& name = box(r.Detail(), ControlKind::TextBox, "txtName", 5500, 4500, 300);
    name.dataField = QStringLiteral("Name");
    // canGrow lets this 4500-wide box take as many lines as the long name needs.
    name.canGrow = true;
    Control& amount = box(r.Detail(), ControlKind::TextBox, "txtAmount", 2500, 2500, 300);
    amount.dataField = QStringLiteral("Amount");
    amount.outputFormat = QStringLiteral("#,#");

    // Each sum footer gets a label at left 8000 and its value at 5000, and the region count sits
    // at 2000. This matches the order label, sum, count in the tests' printed lines.
    auto sum = [&](Band& band, const char* label, const char* name, int height, SummaryScope scope) -> Control& {
        box(band, ControlKind::Label, "lbl", 8000, 2500, height).text = QString::fromUtf8(label);
        Control& c = box(band, ControlKind::TextBox, name, 5000, 2500, height);
        c.dataField = QStringLiteral("Amount");
        c.summary = SummaryFunc::Sum;
        c.summaryScope = scope;
        c.outputFormat = QStringLiteral("#,#");
        return c;
    };
    sum(r.GroupFooter(1), "جمع شعبه", "txtBranchSum", 300, SummaryScope::Group);
    sum(r.GroupFooter(0), "جمع منطقه", "txtRegionSum", 600, SummaryScope::Group);
    Control& count = box(r.GroupFooter(0), ControlKind::TextBox, "txtRegionCount", 2000, 2500, 600);
    count.dataField = QStringLiteral("Amount");
    count.summary = SummaryFunc::Count;
    count.summaryScope = SummaryScope::Group;
    r.ReportFooter().height = 300;
    sum(r.ReportFooter(), "جمع كل", "txtGrandSum", 300, SummaryScope::Report);

    r.PageFooter().height = 500;
    Control& page = box(r.PageFooter(), ControlKind::PageNumber, "txtPage", 6000, 4000, 500);
    page.text = QStringLiteral("صفحه {n} از {m}");
    Control& pageSum = box(r.PageFooter(), ControlKind::TextBox, "txtPageSum", 1000, 3000, 500);
    pageSum.dataField = QStringLiteral("Amount");
    pageSum.summary = SummaryFunc::Sum;
    pageSum.summaryScope = SummaryScope::Page;
    pageSum.outputFormat = QStringLiteral("#,#");

    // The recordset is set last; tests that want other data replace it before Run.
    r.DataControl1.SetRecordset(Rows());
    return report;
}

}  // namespace report_fixture
