// The pivot on a sheet, read back from the workbook and its parts: the title rows and
// columns and the print set-up.
#include "platform/pivot/table/PivotTable.h"
#include "platform/sheet/XlsxWriter.h"
#include "support/PivotTestWindow.h"
#include "support/Printers.h"
#include "support/XlsxReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::pivot;
using namespace platform::pivot::table;
using platform::sheet::Sheet;

namespace {

// Returns the bytes between the first `open` and the next `close` after it, and is used to pull
// one element's text out of the sheet XML. If `open` does not occur, the result is empty.
QByteArray between(const QByteArray& text, const QByteArray& open, const QByteArray& close)
{
    const qsizetype from = text.indexOf(open);
    if (from < 0)
        return {};
    // The search for `close` starts past the bytes of `open`, so a `close` inside `open` is never
    // taken.
    const qsizetype to = text.indexOf(close, from + open.size());
    return text.mid(from + open.size(), to - from - open.size());
}

}  // namespace

// Each test gets a small star built in a temporary folder, with the "Sales" cube opened on it
// through the cube server; the constructor waits until the pivot is idle before the test body
// runs.
class PivotSheetTest : public ::testing::Test {
protected:
    PivotSheetTest()
    {
        star_ = testing_support::makePivotStar(dir_.path(), testing_support::PivotStarSize::Small);
        EXPECT_TRUE(pivot_.open(testing_support::pivotStarConnectionText(), QStringLiteral("Sales")));
        pivot_.waitForIdle();
    }
    // Resets the embedded session factory to an empty value when each test's fixture goes away.
    ~PivotSheetTest() override { db::setEmbeddedSessionFactory({}); }

    // Declared first, so the folder exists before `star_` is built in its path and is destroyed
    // after everything that uses it.
    QTemporaryDir dir_;
    std::shared_ptr<db::embedded::EmbeddedServer> star_;
    CubeServer server_{64u << 20};
    // Declared after `server_`, which it is constructed from, so it is built after the server and
    // destroyed before it.
    PivotTable pivot_{server_};
};

TEST_F(PivotSheetTest, TitleRowsAndColumnsCountTheSheetsHeaders)
{
    pivot_.setTitleBarCaption(QStringLiteral("گزارش & فروش"));
    pivot_.addFieldSet(Axis::Filters, QStringLiteral("D_Product"));
    pivot_.addFieldSet(Axis::Columns, QStringLiteral("D_Date"));
    pivot_.addFieldSet(Axis::Rows, QStringLiteral("D_Shop"));
    pivot_.expandAll(QStringLiteral("D_Shop"));
    pivot_.addTotal(QStringLiteral("تعداد فروش"));
    ASSERT_TRUE(pivot_.waitForIdle());
    // Title, filter row and its blank row, the column fields' row, one column level,
    // the totals' row.
    EXPECT_EQ(pivot_.TitleRowCount(), 6);
    // The two title columns are the two row levels shown after `expandAll`: "منطقه" in A6 and
    // "شعبه" in B6.
    EXPECT_EQ(pivot_.TitleColumnCount(), 2);

    Sheet sheet;
    sheet.SetName(QStringLiteral("Pivot"));
    pivot_.ToSheet(sheet);
    const QString path = dir_.filePath(QStringLiteral("pivot.xlsx"));
    ASSERT_TRUE(sheet.Save(path));
    const auto book = testing_support::readXlsx(path);
    ASSERT_TRUE(book.opened);
    EXPECT_TRUE(book.rightToLeft);
    // The sheet puts the title in row 1, the filter caption and "همه" in row 2, the column field
    // in row 4, its members in row 5, the headers in row 6 and the data from row 7; only the cells
    // listed here are checked.
    const std::map<QString, QString> expected = {
        {"A1", "گزارش & فروش"}, {"A2", "كالا"},       {"B2", "همه"},   {"C4", "تاريخ"},        {"C5", "سال 1399"},
        {"D5", "سال 1400"},     {"E5", "جمع كل"},     {"A6", "منطقه"}, {"B6", "شعبه"},         {"C6", "تعداد فروش"},
        {"A7", "شمال غرب"},     {"B7", "شعبه تبريز"}, {"D7", "4"},     {"A8", "جمع شمال غرب"}, {"E8", "4"},
        {"A9", "مركز"},         {"B9", "شعبه تهران"}, {"C9", "2"},     {"D9", "-1"},           {"E9", "1"},
        {"A12", "جمع كل"},      {"E12", "10"},
    };
    for (const auto& [cell, text] : expected)
        EXPECT_EQ(book.cells.count(cell) ? book.cells.at(cell) : QStringLiteral("<none>"), text) << cell.toStdString();
    // The frozen pane sits at the two title columns and the six title rows counted above.
    EXPECT_EQ(book.pane, QStringLiteral("2,6"));
    const auto parts = testing_support::unzip(testing_support::readAll(path));
    // The print titles repeat columns A:B and rows 1:6, which are the same two counts.
    EXPECT_TRUE(parts.at(QStringLiteral("xl/workbook.xml")).contains("'Pivot'!$A:$B,'Pivot'!$1:$6"));
    const QByteArray s = parts.at(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(s.contains("<pageSetup orientation=\"landscape\"/>"));
    EXPECT_TRUE(s.contains("<printOptions gridLines=\"1\"/>"));
    // "&C" centres the title in the page header, and the title's own "&" is doubled there; both
    // are written as "&amp;" in the XML.
    EXPECT_EQ(QString::fromUtf8(between(s, "<oddHeader>", "</oddHeader>")),
              QStringLiteral("&amp;Cگزارش &amp;&amp; فروش"));
}

TEST_F(PivotSheetTest, TitleCountsFollowHiddenZonesAndAnEmptyFilterAxis)
{
    pivot_.addTotal(QStringLiteral("تعداد فروش"));
    ASSERT_TRUE(pivot_.waitForIdle());
    // Title bar, an empty filter axis (one row), the column zone row, the totals' row.
    EXPECT_EQ(pivot_.TitleRowCount(), 4);
    EXPECT_EQ(pivot_.TitleColumnCount(), 1);  // no row field, the row zone shown
    // The counts are read back without waiting for idle, so visibility changes them at once.
    pivot_.setTitleBarVisible(false);
    pivot_.setDropZoneVisible(Axis::Columns, false);
    pivot_.setDropZoneVisible(Axis::Rows, false);
    // Hiding the title bar and the column zone takes two of the four rows away, which leaves the
    // filter row and the totals' row.
    EXPECT_EQ(pivot_.TitleRowCount(), 2);
    // With no row field and the row zone hidden, no title column is left.
    EXPECT_EQ(pivot_.TitleColumnCount(), 0);
}
