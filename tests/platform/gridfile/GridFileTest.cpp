// A grid written without a window: the dressed workbook and the PDF of a report run.
// Workbooks are read back through their zip parts and compared with what is written
// out here.
#include "platform/grid/GridData.h"
#include "platform/gridfile/GridPdf.h"
#include "platform/gridfile/GridWorkbook.h"
#include "support/Printers.h"
#include "support/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::grid;
using namespace platform::gridfile;
using namespace testing_support;

namespace {

// Sales of two branches, dressed as the sales windows dress theirs: totals above
// their groups, the branch merged, one column hidden, one frozen, a group collapsed.
void dressedSales(GridData& g)
{
    g.SetCols(5);
    g.SetRows(1);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.SetFormatString(QStringLiteral("|شعبه|فروشنده|مبلغ|كد"));
    g.SetColKey(4, QStringLiteral("Code"));
    g.AddItem(QStringLiteral("\tشمال\tعلي\t1200\t7"));
    g.AddItem(QStringLiteral("\tشمال\tرضا\t800\t8"));
    g.AddItem(QStringLiteral("\tجنوب\tحسن\t1500.5\t9"));
    for (int r = 1; r < g.Rows(); ++r)
        g.SetNumber(r, 3, g.ValueMatrix(r, 3));
    g.SetColFormat(3, QStringLiteral("#,#"));
    g.SetColHidden(4, true);
    g.SetSubtotalPosition(kSubtotalAbove);
    g.Subtotal(kAggSum, -1, 3, QStringLiteral("#,#"), RGB(254, 253, 224), RGB(255, 0, 0), true, QStringLiteral("سرجمع"));
    g.Subtotal(kAggSum, 1, 3, QStringLiteral("#,#"), RGB(254, 253, 224), RGB(0, 0, 255));
    g.SetMergeCells(kMergeFree);
    g.SetMergeCol(1, true);
    g.SetFrozenCols(1);
    g.SetOutlineBar(kOutlineComplete);
    g.SetOutlineCol(1);
    // Collapse the second branch's group.
    for (int r = 1; r < g.Rows(); ++r)
        if (g.IsSubtotal(r) && g.DisplayText(r, 1) == QStringLiteral("جنوب"))
            g.SetCollapsed(r, true);
}

TEST(GridWorkbook, KeepsWhatTheWindowShows)
{
    GridData g;
    dressedSales(g);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sales.xlsx"));
    QString error;
    ASSERT_TRUE(SaveGridAsWorkbook(g, path, QStringLiteral("فروش شعب"), &error)) << error.toStdString();
    const Workbook book = readXlsx(path);
    ASSERT_TRUE(book.opened);
    EXPECT_EQ(book.sheetName, QStringLiteral("فروش شعب"));
    EXPECT_TRUE(book.rightToLeft);
    // The empty selector column and the hidden code column are left out.
    const std::map<QString, QString> cells{
        {QStringLiteral("A1"), QStringLiteral("شعبه")}, {QStringLiteral("B1"), QStringLiteral("فروشنده")},
        {QStringLiteral("C1"), QStringLiteral("مبلغ")},   {QStringLiteral("A2"), QStringLiteral("سرجمع")},
        {QStringLiteral("C2"), QStringLiteral("3500.5")}, {QStringLiteral("A3"), QStringLiteral("شمال")},
        {QStringLiteral("C3"), QStringLiteral("2000")},   {QStringLiteral("B4"), QStringLiteral("علي")},
        {QStringLiteral("C4"), QStringLiteral("1200")},   {QStringLiteral("B5"), QStringLiteral("رضا")},
        {QStringLiteral("C5"), QStringLiteral("800")},    {QStringLiteral("A6"), QStringLiteral("جنوب")},
        {QStringLiteral("C6"), QStringLiteral("1500.5")}, {QStringLiteral("B7"), QStringLiteral("حسن")},
        {QStringLiteral("C7"), QStringLiteral("1500.5")},
    };
    EXPECT_EQ(book.cells, cells);
    EXPECT_EQ(book.numbers, (QStringList{QStringLiteral("C2"), QStringLiteral("C3"), QStringLiteral("C4"),
                                         QStringLiteral("C5"), QStringLiteral("C6"), QStringLiteral("C7")}));
    // Numbers keep the grid's format; totals their colours and bold.
    EXPECT_EQ(book.numberFormats.at(QStringLiteral("C4")), QStringLiteral("#,###;#,###"));
    EXPECT_EQ(book.fills.at(QStringLiteral("C2")), QStringLiteral("FFFEFDE0"));
    EXPECT_EQ(book.fonts.at(QStringLiteral("C2")), QStringLiteral("FFFF0000"));
    EXPECT_EQ(book.fonts.at(QStringLiteral("C3")), QStringLiteral("FF0000FF"));
    EXPECT_TRUE(book.bold.contains(QStringLiteral("C2")));
    EXPECT_TRUE(book.bold.contains(QStringLiteral("A1"))) << "captions in bold";
    EXPECT_FALSE(book.bold.contains(QStringLiteral("C4")));
    // The branch merged down its rows; the outline folded where the grid is collapsed.
    EXPECT_EQ(book.merges, (QStringList{QStringLiteral("A3:A5"), QStringLiteral("A6:A7")}));
    EXPECT_FALSE(book.summaryBelow);
    EXPECT_EQ(book.rows.size(), 5u);
    EXPECT_EQ(book.rows.at(3).level, 1);
    EXPECT_EQ(book.rows.at(4).level, 2);
    EXPECT_FALSE(book.rows.at(4).hidden);
    EXPECT_TRUE(book.rows.at(6).collapsed);
    EXPECT_EQ(book.rows.at(7).level, 2);
    EXPECT_TRUE(book.rows.at(7).hidden);
    // The captions and the frozen branch column stay in place.
    EXPECT_EQ(book.pane, QStringLiteral("1,1"));
}

}  // namespace

namespace {

TEST(GridPdf, SplitsLongGridsIntoPagesAndFailsCleanly)
{
    GridData g;
    dressedSales(g);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sales.pdf"));
    QString error;
    ASSERT_TRUE(SaveGridAsPdf(g, path, QStringLiteral("فروش شعب"), &error)) << error.toStdString();
    const QByteArray bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_TRUE(bytes.startsWith("%PDF"));

    // Five hundred rows take several pages.
    GridData big;
    big.SetCols(3);
    big.SetRows(1);
    big.SetFixedRows(1);
    big.SetFixedCols(0);
    big.SetFormatString(QStringLiteral("كد|نام|مبلغ"));
    for (int i = 0; i < 500; ++i)
        big.AddItem(QStringLiteral("%1\tكالا %1\t%2").arg(i).arg(i * 10));
    const QString many = dir.filePath(QStringLiteral("many.pdf"));
    ASSERT_TRUE(SaveGridAsPdf(big, many, QString(), &error)) << error.toStdString();
    QFile file(many);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    const int pages = int(QString::fromLatin1(pdf).count(page));
    // 500 rows of 20 pixels and a caption row on an A4 page of about 1,050 pixels.
    EXPECT_GE(pages, 9);
    EXPECT_LE(pages, 12);

    const QString blocked = dir.filePath(QStringLiteral("not-a-folder"));
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(SaveGridAsPdf(big, blocked + QStringLiteral("/x.pdf"), QString(), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
