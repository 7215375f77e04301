// The report engine: the fixture report's pages (page count, footers, sums, contents,
// a wrapping name), values with output formats, data from SQL on a session and a
// server that is gone, sliced runs stopped, and layouts that cannot fit a page.
#include "ReportFixture.h"

#include "platform/db/Error.h"
#include "platform/report/ReportExport.h"
#include "support/Doubles.h"
#include "support/FakeSession.h"
#include "support/Printers.h"

#include <QCoreApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// Turns a page into text lines: the items of each line that PrintedLines yields have their texts
// joined by a tab, so a detail row reads "مشتري 1\t100" and a footer reads "صفحه 1 از 2\t42,000".
QStringList pageLines(const Page& page)
{
    QStringList lines;
    for (const auto& line : PrintedLines(page)) {
        QStringList texts;
        for (const PageItem* item : line)
            texts << item->text;
        lines << texts.join(u'\t');
    }
    return lines;
}

TEST(ReportLayout, TheFixtureReportsPagesFootersSumsAndContents)
{
    auto report = report_fixture::Make();
    report->Run(false);
    const Document& document = report->Pages();
    ASSERT_EQ(document.pages.size(), 2u) << "the second region keeps its header with its first row on page 2";
    EXPECT_FALSE(report->IsRunning());

    const QStringList first = pageLines(document.pages[0]);
    const QStringList second = pageLines(document.pages[1]);
    // Each page opens with the region and branch headers and then the first detail row; row 1 of
    // the first region is 100 × 1.
    EXPECT_EQ(first.mid(0, 3), (QStringList{QStringLiteral("شمال"), QStringLiteral("ساري"), QStringLiteral("مشتري 1\t100")}));
    // The page-1 sum, 42,000, is the two north branches at 100 × (1 + … + 20) = 21,000 each; the
    // region count is 2 branches × 20 rows = 40.
    EXPECT_EQ(first.mid(first.size() - 4), (QStringList{
                                               QStringLiteral("مشتري 20\t2,000"),
                                               QStringLiteral("جمع شعبه\t21,000"),
                                               QStringLiteral("جمع منطقه\t42,000\t40"),
                                               QStringLiteral("صفحه 1 از 2\t42,000"),
                                           }));
    EXPECT_EQ(second.mid(0, 3), (QStringList{QStringLiteral("جنوب"), QStringLiteral("بوشهر"), QStringLiteral("مشتري 1\t200")}));
    // In the south the amounts double: 200 × 210 = 42,000 a branch, and 84,000 for the region and
    // for the page. The grand sum, 42,000 + 84,000 = 126,000, comes before the page footer.
    EXPECT_EQ(second.mid(second.size() - 5), (QStringList{
                                                 QStringLiteral("مشتري 20\t4,000"),
                                                 QStringLiteral("جمع شعبه\t42,000"),
                                                 QStringLiteral("جمع منطقه\t84,000\t40"),
                                                 QStringLiteral("جمع كل\t126,000"),
                                                 QStringLiteral("صفحه 2 از 2\t84,000"),
                                             }));
    // The first branch's sum and the page sum of page 1 do not leak into the second.
    EXPECT_TRUE(first.contains(QStringLiteral("جمع شعبه\t21,000")));
    // Both north branches hold the same amounts, so exactly two branch footers on page 1 read
    // 21,000.
    EXPECT_EQ(first.count(QStringLiteral("جمع شعبه\t21,000")), 2);

    // Each entry pairs the path built by the Format callbacks with a zero-based page index: the
    // north is on index 0, and the south, which starts page 2, is on index 1.
    EXPECT_EQ(document.contents, (std::vector<ContentsEntry>{
                                     {QStringLiteral("شمال"), 0},
                                     {QStringLiteral("شمال\\ساري"), 0},
                                     {QStringLiteral("شمال\\گرگان"), 0},
                                     {QStringLiteral("جنوب"), 1},
                                     {QStringLiteral("جنوب\\بوشهر"), 1},
                                     {QStringLiteral("جنوب\\بندرعباس"), 1},
                                 }));

    // The long name wraps in its box, which grows: its lines follow one another and
    // together give the name; the next row starts below the last of them.
    std::vector<const PageItem*> nameLines;
    const PageItem* nextRow = nullptr;
    for (const PageItem& item : document.pages[0].items) {
        // The length check keeps empty or very short texts, which kLongName contains anyway, out
        // of the name's lines.
        if (item.control == QLatin1String("txtName") && report_fixture::kLongName.contains(item.text) && item.text.size() > 3)
            nameLines.push_back(&item);
        if (!nextRow && item.text == QStringLiteral("مشتري 6"))
            nextRow = &item;
    }
    ASSERT_GE(nameLines.size(), 2u);
    QStringList parts;
    for (const PageItem* line : nameLines) {
        parts << line->text;
        EXPECT_LE(line->rect.width(), 4500);
    }
    // Joining the lines with single spaces must give back the whole name, so wrapping breaks only
    // at spaces and drops no word.
    EXPECT_EQ(parts.join(u' '), report_fixture::kLongName);
    ASSERT_NE(nextRow, nullptr);
    // Row 6 must start at or below the last name line, so the grown box pushes the next row down
    // instead of overlapping it.
    EXPECT_GE(nextRow->rect.top(), nameLines.back()->rect.bottom());
}

TEST(ReportLayout, FormatsValuesByTheirOutputFormat)
{
    // "#,#" groups thousands and rounds to a whole number, so 1234.5 shows 1,235. Zero and a null
    // value show nothing, a numeric text is formatted like a number, and other text passes through
    // unchanged.
    const struct {
        db::Value value;
        const char* format;
        const char* shown;
    } cases[] = {
        {db::Value::text(QStringLiteral("050415")), "##/##/##", "05/04/15"},
        {db::Value::integer(50415), "##/##/##", "05/04/15"},  // a number loses its leading zero
        {db::Value::real(1234.5), "#,#", "1,235"},
        {db::Value::real(1234.5), "#,#.00", "1,234.50"},
        {db::Value::text(QStringLiteral("1234.5")), "#,#", "1,235"},
        {db::Value::real(0), "#,#", ""},
        {db::Value::text(QStringLiteral("كالا")), "#,#", "كالا"},
        {db::Value::real(12.5), "General", "12.5"},  // not a format: as it stands
        {db::Value(), "#,#", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatValue(c.value, QString::fromLatin1(c.format)), QString::fromUtf8(c.shown))
            << c.value.toString().toStdString() << " " << c.format;
}

TEST(ReportLayout, ReadsSqlOnTheGivenSession)
{
    testing_support::FakeSessionScript script;
    // The fake session returns the fixture rows for any batch and records each batch it gets. The
    // test then checks that the SQL was sent once, unchanged, and gave the same two pages.
    script.onBatch = [](const QString&) {
        return std::vector<db::Recordset>{report_fixture::Rows()};
    };
    testing_support::FakeSession session(script);
    auto report = report_fixture::Make();
    report->DataControl1.SetSource(&session, QStringLiteral("SELECT * FROM #Sales"));
    report->Run(false);
    EXPECT_EQ(script.batches, QStringList{QStringLiteral("SELECT * FROM #Sales")});
    EXPECT_EQ(report->Pages().pages.size(), 2u);
}

TEST(ReportLayout, AServerThatIsGoneIsToldAndTheRestShows)
{
    testing_support::ServiceDoubles services;
    testing_support::FakeSessionScript script;
    // Every batch throws a db::Error, the way a lost connection would.
    script.onBatch = [](const QString&) -> std::vector<db::Recordset> {
        throw db::Error(QStringLiteral("Communication link failure"));
    };
    testing_support::FakeSession session(script);
    auto report = report_fixture::Make();
    report->DataControl1.SetSource(&session, QStringLiteral("SELECT * FROM Sales"));
    report->Run(false);
    // The error reaches the user once, through the message service double, under the report's own
    // first line.
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt, QStringLiteral("خطا در اتصال به سرور\nCommunication link failure"));
    ASSERT_EQ(report->Pages().pages.size(), 1u);
    // With no rows the grand sum is zero, which "#,#" shows as nothing, so the report footer
    // prints its label alone.
    EXPECT_EQ(pageLines(report->Pages().pages[0]),
              (QStringList{QStringLiteral("جمع كل"), QStringLiteral("صفحه 1 از 1")}));
}

TEST(ReportLayout, RowsThroughFetchData)
{
    Report report;
    report.Detail().Add(ControlKind::TextBox, QStringLiteral("txt"), 0, 0, 3000, 300).dataField = QStringLiteral("N");
    int n = 0;
    // FetchData is called once per row: calls 1 to 3 give rows, and the fourth sets eof because n
    // becomes 4, so that call's field value is not printed.
    report.FetchData = [&](bool& eof) {
        eof = ++n > 3;
        report.Fields[QStringLiteral("N")] = db::Value::integer(n);
    };
    report.Run(false);
    ASSERT_EQ(report.Pages().pages.size(), 1u);
    EXPECT_EQ(pageLines(report.Pages().pages[0]), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// Bands that cannot fit: the layout clips them and always ends.
TEST(ReportLayout, ClipsWhatNoPageHoldsAndEnds)
{
    // Neither case leaves room for a full detail row: 40000 is taller than the 16838 paper, and
    // 2000 minus 900 + 900 leaves only 200 for a 300-high row.
    struct Case {
        const char* what;
        int paperHeight, headerHeight, footerHeight, detailHeight;
    } cases[] = {
        {"a band taller than the page", 16838, 600, 600, 40000},
        {"a page smaller than its header and footer", 2000, 900, 900, 300},
    };
    for (const Case& c : cases) {
        Report report;
        report.page.paperHeight = c.paperHeight;
        report.PageHeader().height = c.headerHeight;
        report.PageFooter().height = c.footerHeight;
        report.PageFooter().Add(ControlKind::PageNumber, QStringLiteral("pg"), 0, 0, 2000, c.footerHeight);
        report.Detail().height = c.detailHeight;
        Control& text = report.Detail().Add(ControlKind::TextBox, QStringLiteral("txt"), 0, 0, 3000, c.detailHeight);
        text.dataField = QStringLiteral("N");
        db::Recordset rows({{QStringLiteral("N"), db::Type::Integer}},
                           {{db::Value::integer(1)}, {db::Value::integer(2)}, {db::Value::integer(3)}});
        report.DataControl1.SetRecordset(rows);
        report.Run(false);
        // Three rows must give three pages, so the layout neither loops forever nor drops a row.
        EXPECT_EQ(report.Pages().pages.size(), 3u) << c.what << ": a row per page";
        for (const Page& page : report.Pages().pages)
            for (const PageItem& item : page.items)
                EXPECT_LE(item.rect.top(), page.size.height()) << c.what;
    }
}

TEST(ReportLayout, AnEmptyReportHasOnePageWithItsFrame)
{
    auto report = report_fixture::Make();
    // Same fields as the fixture, but no rows.
    report->DataControl1.SetRecordset(db::Recordset(report_fixture::Rows().fields(), {}));
    report->Run(false);
    ASSERT_EQ(report->Pages().pages.size(), 1u);
    // Even with no rows, the page footer closes the single page as page 1 of 1.
    EXPECT_EQ(pageLines(report->Pages().pages[0]).last(), QStringLiteral("صفحه 1 از 1"));
}

// One integer column N holding 0 to count - 1.
db::Recordset manyRows(int count)
{
    std::vector<db::Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({db::Value::integer(i)});
    return db::Recordset({{QStringLiteral("N"), db::Type::Integer}}, std::move(rows));
}

std::unique_ptr<Report> longReport()
{
    auto report = std::make_unique<Report>();
    report->Detail().Add(ControlKind::TextBox, QStringLiteral("txt"), 0, 0, 3000, 300).dataField = QStringLiteral("N");
    report->PageFooter().height = 300;
    report->PageFooter().Add(ControlKind::PageNumber, QStringLiteral("pg"), 0, 0, 3000, 300).text =
        QStringLiteral("صفحه {n} از {m}");
    // 5000 rows at 20 per slice keep the run going long after the first page is done.
    report->DataControl1.SetRecordset(manyRows(5000));
    report->rowsPerSlice = 20;
    return report;
}

TEST(ReportRun, TheFirstPageShowsAtOnceAndStopKeepsThePagesMade)
{
    auto report = longReport();
    QSignalSpy pages(report.get(), &Report::pageAdded);
    QSignalSpy finished(report.get(), &Report::finished);
    // Run(true) lays out in slices between events, and the first page is finished before it
    // returns.
    report->Run(true);
    EXPECT_TRUE(report->IsRunning());
    EXPECT_EQ(pages.count(), 1) << "page 1 is complete when Run returns";
    // Two passes of the event loop let a few slices run before Stop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    report->Stop();
    // The finished signal may already have fired before wait starts, so a count of one is accepted
    // when wait times out.
    ASSERT_TRUE(finished.wait(2000) || finished.count() == 1);
    EXPECT_FALSE(report->IsRunning());
    EXPECT_TRUE(report->Stopped());
    const std::size_t made = report->Pages().pages.size();
    EXPECT_GE(made, 1u);
    // Fewer than 100 pages means the stop came well before all 5000 rows were laid out.
    EXPECT_LT(made, 5000u / 50);
    // The last page made is closed and counted like the others.
    const QString count = QString::number(made);
    // Stopping still closes the last page, and its footer counts only the pages actually made;
    // with three pages, for example, it reads 3 of 3.
    EXPECT_EQ(pageLines(report->Pages().pages.back()).last(), QStringLiteral("صفحه %1 از %2").arg(made).arg(count));
    // The 20 ms wait gives any leftover slice time to run.
    QTest::qWait(20);
    EXPECT_EQ(report->Pages().pages.size(), made) << "nothing more after the stop";
}

TEST(ReportRun, ASecondRunStartsAfresh)
{
    auto report = report_fixture::Make();
    report->Run(false);
    const Document once = report->Pages();
    // The same rows are set again, and the second run must give a document equal to the first,
    // with no pages or contents left over.
    report->DataControl1.SetRecordset(report_fixture::Rows());
    report->Run(false);
    EXPECT_EQ(report->Pages(), once);
}

}  // namespace

namespace {

TEST(ReportLayout, CustomDrawnControlsBecomePictures)
{
    Report report;
    report.ReportHeader().height = 1440;
    Control& chart = report.ReportHeader().Add(ControlKind::Custom, QStringLiteral("Chart1"), 0, 0, 1440, 1440);
    // Only the left half of the box is filled, so the image must be red on the left and fully
    // transparent on the right.
    chart.paint = [](QPainter& painter, const QRectF& box) {
        painter.fillRect(QRectF(box.left(), box.top(), box.width() / 2, box.height()), Qt::red);
    };
    report.Run(false);
    const PageItem* picture = nullptr;
    for (const PageItem& item : report.Pages().pages.at(0).items)
        if (item.control == QLatin1String("Chart1"))
            picture = &item;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->kind, PageItem::Kind::Image);
    EXPECT_EQ(picture->rect, QRect(567, 567, 1440, 1440));
    ASSERT_FALSE(picture->image.isNull());
    EXPECT_EQ(picture->image.pixelColor(10, 10), QColor(Qt::red)) << "the left half drawn";
    EXPECT_EQ(picture->image.pixelColor(picture->image.width() - 10, 10).alpha(), 0) << "the right half not";
}

}  // namespace
