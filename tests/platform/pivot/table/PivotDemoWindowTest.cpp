// The pivot's test window over the demo sales cube, through the real wiring: fields
// dropped on the zones, a member filter, every member opened, the chart bound to the
// view in each of its types, the view copied and written to a workbook.
#include "platform/chart/ChartControl.h"
#include "platform/pivot/table/PivotParts.h"
#include "platform/pivot/table/PivotTable.h"
#include "support/DemoServers.h"
#include "support/PivotTestWindow.h"
#include "support/XlsxReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::pivot;
using namespace platform::pivot::table;

TEST(PivotDemoWindow, TheSalesCubeIsBuiltFilteredOpenedChartedCopiedAndWritten)
{
    // The directory holds the copied demo servers and the written workbook, and it is removed when
    // the test ends.
    QTemporaryDir dir;
    testing_support::InstallDemoServer(testing_support::CopyDemoServers(dir.filePath(QStringLiteral("servers"))));
    // 256u << 20 is 268,435,456.
    CubeServer server(256u << 20);
    {
        // The window lives in its own scope so that it is destroyed before the session factory is
        // reset at the end.
        testing_support::PivotTestWindow window(server);
        window.resize(1200, 800);
        window.show();
        ASSERT_TRUE(window.open(QStringLiteral("Provider=MSOLAP.2;Data Source=embedded;Initial Catalog=Sale"),
                                QStringLiteral("Sale")));
        PivotTable& pivot = window.pivot();
        // The pivot must be idle before fields are dropped onto the zones.
        ASSERT_TRUE(pivot.waitForIdle());

        // Dragged from the field list onto the zones.
        ASSERT_TRUE(pivot.zone(Axis::Rows)->dropAt(QStringLiteral("F"), QStringLiteral("D_Shop"), 0));
        // Index 0 places each field set first in its zone.
        ASSERT_TRUE(pivot.zone(Axis::Columns)->dropAt(QStringLiteral("F"), QStringLiteral("Sal"), 0));
        ASSERT_TRUE(pivot.addTotal(QStringLiteral("ريال قطعي")));
        // The columns checked below come back as only "1400" and the grand total, so this filter
        // keeps that one member of level 1 of Sal.
        pivot.setMemberFilter({QStringLiteral("Sal"), 1, {QStringLiteral("1400")}, false});
        // Opening every D_Shop member is what brings the depth-2 branch rows into the cells.
        pivot.expandAll(QStringLiteral("D_Shop"));
        // The pivot must be idle again before lastError and cells are read.
        ASSERT_TRUE(pivot.waitForIdle());
        ASSERT_EQ(pivot.lastError(), QString());
        EXPECT_EQ(pivot.fieldSets(Axis::Rows), QStringList({"D_Shop"}));
        EXPECT_EQ(pivot.fieldSets(Axis::Columns), QStringList({"Sal"}));

        const auto cells = pivot.cells();
        ASSERT_TRUE(cells);
        QStringList columns;
        for (const Header& h : cells->columns)
            columns << h.caption;
        EXPECT_EQ(columns, QStringList({"1400", "جمع كل"}));
        // The branches under their companies: the rows the chart takes as categories.
        std::vector<size_t> branches;
        // Only non-total rows at depth 2 count as branches; the company rows and the subtotal rows
        // are skipped.
        for (size_t r = 0; r < cells->rows.size(); ++r)
            if (!cells->rows[r].total && cells->rows[r].depth == 2)
                branches.push_back(r);
        ASSERT_GT(branches.size(), 1u);

        // The chart data has one row for the one total and the 1400 column, and one column per
        // branch; its indexes start at 1.
        const platform::chart::ChartData& data = window.chart().GetChartData();
        ASSERT_EQ(data.RowCount(), 1) << "one series: the year 1400 of the one total";
        EXPECT_EQ(data.RowLabel(1), QStringLiteral("1400"));
        ASSERT_EQ(size_t(data.ColumnCount()), branches.size());
        for (size_t i = 0; i < branches.size(); ++i) {
            EXPECT_EQ(data.ColumnLabel(int(i) + 1), cells->rows[branches[i]].caption);
            const CellValue& v = cells->value(branches[i], 0, 0);
            // An empty cell must reach the chart as no value; any other cell reaches it as its
            // double.
            EXPECT_EQ(data.value(1, int(i) + 1), v.isEmpty() ? std::nullopt : std::optional<double>(v.toDouble()));
        }

        // After this loop the chart is left at type 20, which the rejected type 5 must not change.
        for (int type : {1, 0, 14, 3, 2, 6, 20}) {
            EXPECT_TRUE(window.setChartType(type)) << type;
            EXPECT_EQ(window.chart().ChartType(), type);
            EXPECT_FALSE(window.chart().grab().isNull());
        }
        EXPECT_FALSE(window.setChartType(5)) << "not a type of the list";
        EXPECT_EQ(window.chart().ChartType(), 20);

        // Copied: a line per shown row, the grand total last.
        const QStringList lines = pivot.copyText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // SkipEmptyParts drops the empty piece after a trailing "\r\n", so the last line is the
        // grand total.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("جمع كل"))) << lines.last().toStdString();

        const QString path = dir.filePath(QStringLiteral("pivot.xlsx"));
        QString error;
        ASSERT_TRUE(window.writeSheet(path, &error)) << error.toStdString();
        // Every cell text of the read-back workbook is collected, whatever its reference.
        const testing_support::Workbook book = testing_support::readXlsx(path);
        QStringList texts;
        for (const auto& [ref, value] : book.cells)
            texts << value;
        EXPECT_TRUE(texts.contains(QStringLiteral("1400")));
        EXPECT_TRUE(texts.contains(cells->rows[branches.front()].caption));
    }
    // The demo server installed at the start is released only after the window that used it is
    // gone.
    db::setEmbeddedSessionFactory({});
}
