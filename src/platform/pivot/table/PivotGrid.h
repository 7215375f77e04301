#pragma once
// A CellSet laid out as the pivot shows it, without a window: tabular row headers
// (one column per level the rows show, outermost first), column header rows (one per
// column level, then the totals' captions), "جمع …" subtotals and "جمع كل", and the
// values formatted by their totals' number formats. The painter, the copy to the
// clipboard and the sheet all read it, so the three cannot disagree.

#include "platform/format/NumberFormat.h"
#include "platform/pivot/CellSet.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace platform::pivot::table {

class PivotGrid {
public:
    PivotGrid() = default;
    // captions and formats: one per total of the cells (empty: the total's name and
    // the cube's format).
    PivotGrid(std::shared_ptr<const CellSet> cells, QStringList totalCaptions, QStringList numberFormats,
              QStringList rowFieldCaptions);

    const CellSet* cells() const { return cells_.get(); }
    bool isEmpty() const { return !cells_; }

    // Row header columns: one per row level; one when the rows show no level.
    int rowHeaderColumns() const;
    // Column header rows: one per column level and one for the totals' captions.
    int columnHeaderRows() const;
    int rows() const;
    int dataColumns() const;             // columns × totals
    int columnOf(int dataColumn) const;  // the CellSet column
    int totalOf(int dataColumn) const;

    enum class Kind { Member, Subtotal, GrandTotal };
    // The row header text at (row, level): a member's caption on the first row of its
    // group (or on every row with repeat), "جمع …" on its subtotal, "جمع كل".
    QString rowHeaderText(int row, int level, bool repeat = false) const;
    Kind rowKind(int row) const;
    // The column header text at (header row, data column) and the span of data columns
    // it covers, from first to last.
    QString columnHeaderText(int headerRow, int dataColumn) const;
    std::pair<int, int> columnSpan(int headerRow, int dataColumn) const;
    Kind columnKind(int dataColumn) const;
    // Captions of the row fields, over the row header columns in the last header row.
    QString rowFieldCaption(int level) const;

    QString valueText(int row, int dataColumn) const;
    const CellValue& value(int row, int dataColumn) const;

    // The whole view as tab-separated lines (CR LF), and as an HTML table.
    QString tabText() const;
    QString html() const;

private:
    std::shared_ptr<const CellSet> cells_;
    QStringList captions_;
    QStringList formats_;
    QStringList rowFieldCaptions_;
    std::vector<std::vector<int>> spanStart_;                            // per column level, per data column
    std::vector<std::optional<platform::format::NumberFormat>> parsed_;  // per total, read once
};

// A value through a number format; exact values beyond a double's precision keep every
// digit.
QString formatCell(const CellValue& value, const QString& numberFormat);
QString formatCell(const CellValue& value, const std::optional<platform::format::NumberFormat>& format);
QString subtotalCaption(const QString& memberCaption);

}  // namespace platform::pivot::table
