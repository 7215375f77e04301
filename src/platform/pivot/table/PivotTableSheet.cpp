// The pivot on a sheet, laid out so that its header rows and columns are the ones its
// printout repeats on every page.
#include "platform/format/NumberFormat.h"
#include "platform/pivot/table/PivotTable.h"
#include "platform/sheet/XlsxWriter.h"

namespace platform::pivot::table {

namespace {

constexpr std::uint32_t kHeaderFill = 0xD9EEFD;
constexpr std::uint32_t kTotalFill = 0xEEF5FC;

int includedFields(const PivotTable& table, Axis axis)
{
    if (const CellSet* cells = table.grid().cells())
        return int(axis == Axis::Rows ? cells->rowLevels.size() : cells->columnLevels.size());
    // No answer yet: the levels the layout asks for.
    int n = 0;
    for (const auto& item : axis == Axis::Rows ? table.layout().rows : table.layout().columns)
        n += item.levels + (item.expanded.isEmpty() ? 0 : 1);
    return n;
}

QString filterSelection(const PivotTable& table, const QString& fieldSet)
{
    const MemberFilter* f = table.layout().filterOf(fieldSet);
    if (!f)
        return QStringLiteral("همه");
    if (!f->exclude && f->members.size() == 1) {
        for (const auto& level : const_cast<PivotTable&>(table).members(fieldSet))
            for (const auto& m : level)
                if (m.key == f->members.first())
                    return m.caption;
    }
    return QStringLiteral("(چند مورد)");
}

}  // namespace

int PivotTable::TitleRowCount() const
{
    const int n = includedFields(*this, Axis::Columns);
    int count = n;
    if (n != 0 || dropZoneVisible(Axis::Columns))
        ++count;
    ++count;
    if (titleBarVisible())
        ++count;
    count += layout_.filterAxis.isEmpty() ? 1 : 2;
    return count;
}

int PivotTable::TitleColumnCount() const
{
    const int n = includedFields(*this, Axis::Rows);
    return n == 0 && dropZoneVisible(Axis::Rows) ? 1 : n;
}

void PivotTable::ToSheet(platform::sheet::Sheet& sheet) const
{
    using platform::sheet::CellStyle;
    sheet.SetRightToLeft(true);
    const PivotGrid& g = grid_;
    const int heads = g.isEmpty() ? 1 : g.rowHeaderColumns();
    const int columns = heads + g.dataColumns();
    CellStyle header;
    header.bold = true;
    header.fill = kHeaderFill;
    header.align = CellStyle::Center;
    CellStyle memberStyle;
    memberStyle.fill = kHeaderFill;
    memberStyle.font = 0x0000FF;
    CellStyle totalHeader = header;
    totalHeader.fill = kTotalFill;
    totalHeader.align = CellStyle::General;

    int row = 0;
    if (titleBarVisible()) {
        CellStyle title;
        title.bold = true;
        title.fill = 0x191970;
        title.font = 0xFFFFFF;
        title.align = CellStyle::Center;
        sheet.SetText(row, 0, titleBarCaption());
        for (int c = 0; c < std::max(1, columns); ++c)
            sheet.SetCellStyle(row, c, title);
        if (columns > 1)
            sheet.Merge(row, 0, row, columns - 1);
        ++row;
    }
    if (!layout_.filterAxis.isEmpty()) {
        // Each filter: its caption and what it lets through, then a blank row.
        int c = 0;
        for (const QString& fieldSet : layout_.filterAxis) {
            sheet.SetText(row, c, fieldSetCaption(fieldSet));
            sheet.SetCellStyle(row, c, header);
            sheet.SetText(row, c + 1, filterSelection(*this, fieldSet));
            c += 2;
        }
        row += 2;
    } else {
        if (dropZoneVisible(Axis::Filters))
            sheet.SetText(row, 0, dropZoneCaption(Axis::Filters));
        ++row;
    }
    const int columnFields = includedFields(*this, Axis::Columns);
    if (columnFields != 0 || dropZoneVisible(Axis::Columns)) {
        if (layout_.columns.empty()) {
            sheet.SetText(row, heads, dropZoneCaption(Axis::Columns));
        } else {
            int c = heads;
            for (const auto& item : layout_.columns) {
                sheet.SetText(row, c, fieldSetCaption(item.fieldSet));
                sheet.SetCellStyle(row, c++, header);
            }
        }
        ++row;
    }
    if (g.isEmpty()) {
        if (dropZoneVisible(Axis::Rows))
            sheet.SetText(row, 0, dropZoneCaption(Axis::Rows));
        return;
    }
    // Column headers, their spans merged.
    for (int hr = 0; hr < g.columnHeaderRows(); ++hr, ++row) {
        const bool totalsRow = hr == g.columnHeaderRows() - 1;
        for (int c = 0; c < heads; ++c) {
            if (totalsRow)
                sheet.SetText(row, c, g.rowFieldCaption(c));
            sheet.SetCellStyle(row, c, header);
        }
        for (int dc = 0; dc < g.dataColumns();) {
            const auto [from, to] = g.columnSpan(hr, dc);
            sheet.SetText(row, heads + from, g.columnHeaderText(hr, from));
            const CellStyle& style = totalsRow                  ? header
                : g.columnKind(from) != PivotGrid::Kind::Member ? totalHeader
                                                                : memberStyle;
            for (int c = from; c <= to; ++c)
                sheet.SetCellStyle(row, heads + c, style);
            if (to > from)
                sheet.Merge(row, heads + from, row, heads + to);
            dc = to + 1;
        }
    }
    // The rows.
    std::vector<QString> formats;
    for (const QString& t : g.cells()->totals)
        formats.push_back(totalNumberFormat(t));
    for (int r = 0; r < g.rows(); ++r, ++row) {
        const bool plain = g.rowKind(r) == PivotGrid::Kind::Member;
        for (int c = 0; c < heads; ++c) {
            sheet.SetText(row, c, g.rowHeaderText(r, c));
            sheet.SetCellStyle(row, c, plain ? memberStyle : totalHeader);
        }
        for (int dc = 0; dc < g.dataColumns(); ++dc) {
            const CellValue& v = g.value(r, dc);
            if (v.isEmpty())
                continue;
            CellStyle style;
            style.bold = !plain;
            if (!plain)
                style.fill = kTotalFill;
            const QString& pattern = formats[size_t(g.totalOf(dc))];
            const __int128 units = v.units() < 0 ? -v.units() : v.units();
            if (v.isExact() && units >= (__int128(1) << 53)) {
                // A double would change the last digits: the exact text.
                sheet.SetText(row, heads + dc, g.valueText(r, dc));
                style.align = CellStyle::Right;
            } else {
                const double value = v.toDouble();
                sheet.SetNumber(row, heads + dc, value);
                if (const auto format = platform::format::NumberFormat::parse(pattern))
                    style.numberFormat = format->spreadsheetFormat(value);
            }
            sheet.SetCellStyle(row, heads + dc, style);
        }
    }
    sheet.AutofitColumns();
    const int titleRows = TitleRowCount();
    const int titleColumns = TitleColumnCount();
    sheet.FreezePanes(titleRows, titleColumns);
    platform::sheet::PageSetup setup;
    setup.orientation = platform::sheet::PageSetup::Landscape;
    setup.gridlines = true;
    setup.titleRows = titleRows;
    setup.titleColumns = titleColumns;
    setup.centerHeader = platform::sheet::HeaderFooterText(titleBarCaption());
    setup.centerFooter = QStringLiteral("Page &P of &N");
    sheet.SetPageSetup(setup);
}

}  // namespace platform::pivot::table
