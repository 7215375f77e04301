// Writes one small Persian grid in every export format into a folder, for
// tools/check-exports to open with a real spreadsheet program:
//   tab.xls     tab-separated text (the direct export and format I)
//   html.xls    the HTML table (formats II and III)
//   sheet.xlsx  the spreadsheet (format IV)
// Usage: grid_export_sample <folder>
#include "grids/GridExport.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace platform::grid;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: grid_export_sample <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));

    FlexGrid grid;
    grid.SetCols(5);
    grid.SetRows(4);
    grid.SetFormatString(QStringLiteral("|شركت|كالا|تعداد|مبلغ"));
    grid.SetColDataType(3, kTypeLong);
    grid.SetColDataType(4, kTypeDouble);
    grid.SetColFormat(4, QStringLiteral("#,#.##"));
    const char* rows[][4] = {
        {"شركت نمونه", "پیچ ۱۰ میلی‌متری", "12", "1234.5"},
        {"شركت نمونه", "گيره", "3", "20"},
        {"كارخانه ك", "مهره", "7", "0.25"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            grid.SetTextMatrix(r + 1, c + 1, QString::fromUtf8(rows[r][c]));
    grid.Subtotal(kAggSum, -1, 3, QString(), kNoColor, kNoColor, true, QStringLiteral("جمع"));
    grid.Subtotal(kAggSum, -1, 4, QStringLiteral("#,#.##"), kNoColor, kNoColor, true, QStringLiteral("جمع"));

    QString error;
    bool ok = grid.SaveGrid(dir.filePath(QStringLiteral("tab.xls")), kSaveTabText, true, &error);
    ok = ok && grids::SaveGridAsHtml(grid, dir.filePath(QStringLiteral("html.xls")), &error);
    ok = ok && grids::SaveGridAsXlsx(grid, dir.filePath(QStringLiteral("sheet.xlsx")), grid.Rows(), grid.Cols(), 1,
                                     QStringLiteral("فروش"), &error);
    if (!ok) {
        std::fprintf(stderr, "grid_export_sample: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
