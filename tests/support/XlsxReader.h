#pragma once
// Reading files that the program writes back in tests: whole files, CR LF lines, and
// what a spreadsheet shows of a workbook's first sheet (read from its zip parts).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

namespace testing_support {

QByteArray readAll(const QString& path);
// The lines of a file, split at CR LF (so a lone LF inside a line would show).
QList<QByteArray> crlfLines(const QByteArray& bytes);
// The parts of a zip file (stored or deflated), by name.
std::map<QString, QByteArray> unzip(const QByteArray& zip);

// What a spreadsheet shows of the workbook's first sheet.
struct Workbook {
    bool opened = false;
    QString sheetName;
    bool rightToLeft = false;
    QString dimension;
    std::map<QString, QString> cells;  // "B2" → its text (a number as written)
    QStringList numbers;               // the cells that hold numbers
    std::map<int, double> widths;      // 1-based column → width
    std::map<int, bool> hiddenColumns; // 1-based column → hidden
    QString tableRef;
    QString tableStyle;
    QStringList tableColumns;
    // The look of cells that have one of their own.
    std::map<QString, QString> numberFormats;  // "B2" → format code
    QStringList bold;                          // cells in bold
    std::map<QString, QString> fills;          // "B2" → "FFRRGGBB"
    std::map<QString, QString> fonts;          // "B2" → font colour "FFRRGGBB"
    QStringList merges;                        // "B2:B4"
    // Outline of rows: 1-based row → level, hidden, collapsed.
    struct Row {
        int level = 0;
        bool hidden = false;
        bool collapsed = false;
    };
    std::map<int, Row> rows;
    bool summaryBelow = true;
    QString pane;  // "xSplit,ySplit" of frozen panes, empty when none
};

Workbook readXlsx(const QString& path);

}  // namespace testing_support
