/*
 * Turns a CellSet into the grid the pivot displays: row header columns, column header rows and
 * formatted value cells, without any widget. Each CellSet column is widened into one data column
 * per total, and columnOf and totalOf map back. The constructor parses every total's number format
 * once and precomputes, for each column level, where each header's span of data columns starts.
 * Header text, spans and values are then read cell by cell, and tabText and html both walk the
 * grid through those same accessors, so both exports match what the accessors report. formatCell
 * keeps exact values beyond a double's precision digit for digit.
 */
#include "platform/pivot/table/PivotGrid.h"

#include "platform/format/NumberFormat.h"

namespace platform::pivot::table {

namespace {

// A double holds every integer up to 2^53 exactly; exact units at or above this go through the
// integer path.
constexpr __int128 kExactInDouble = __int128(1) << 53;

QString grouped(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // Inserts a comma before each run of three digits counted from the right; example:
        // "1234567" gets commas before indices 1 and 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QString htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

}  // namespace

QString subtotalCaption(const QString& memberCaption)
{
    return QStringLiteral("جمع ") + memberCaption;
}

QString formatCell(const CellValue& value, const QString& numberFormat)
{
    return formatCell(value, platform::format::NumberFormat::parse(numberFormat));
}

QString formatCell(const CellValue& value, const std::optional<platform::format::NumberFormat>& format)
{
    if (value.isEmpty())
        return {};
    // Works on the magnitude and prepends the sign at the end, so rounding goes half away from
    // zero.
    const __int128 units = value.units() < 0 ? -value.units() : value.units();
    if (value.isExact() && units >= kExactInDouble) {
        // Beyond 2^53 a double would change the last digits of money: round the exact
        // units half away from zero to the format's decimals and group the digits.
        int scale = value.scale();
        __int128 rounded = units;
        const int decimals = format ? std::min(format->decimals(), scale) : scale;
        while (scale > decimals) {
            // Earlier steps drop digits; only the last adds 5, so the first dropped digit decides.
            // Example: units 12355 at scale 4 and 2 decimals go 1235, then (1235+5)/10 = 124,
            // giving "1.24".
            rounded = (rounded + (scale == decimals + 1 ? 5 : 0)) / 10;
            --scale;
        }
        QString digits = int128ToString(rounded);
        // Pads so at least one digit stays left of the point; example: "5" at scale 2 becomes
        // "005", giving whole "0" and fraction "05".
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, u'0') + digits;
        QString whole = digits.left(digits.size() - scale);
        QString fraction = scale > 0 ? digits.right(scale) : QString();
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
        // Grouping is enabled only when the format itself groups a thousand, probed by formatting
        // 1000.
        if (format && format->format(1000).contains(u','))
            whole = grouped(whole);
        return (value.units() < 0 ? QStringLiteral("-") : QString()) + whole +
            (fraction.isEmpty() ? QString() : QStringLiteral(".") + fraction);
    }
    return format ? format->format(value.toDouble()) : platform::format::PlainNumber(value.toDouble());
}

PivotGrid::PivotGrid(std::shared_ptr<const CellSet> cells, QStringList totalCaptions, QStringList numberFormats,
                     QStringList rowFieldCaptions)
        : cells_(std::move(cells)), captions_(std::move(totalCaptions)), formats_(std::move(numberFormats)),
          rowFieldCaptions_(std::move(rowFieldCaptions))
{
    if (!cells_)
        return;
    // A non-empty caller format overrides the cube's format for that total; otherwise the
    // CellSet's own format at the same index is used.
    for (qsizetype t = 0; t < cells_->totals.size(); ++t)
        parsed_.push_back(platform::format::NumberFormat::parse(
            t < formats_.size() && !formats_[t].isEmpty() ? formats_[t] : cells_->numberFormats.value(t)));
    const int n = dataColumns();
    for (size_t level = 0; level < cells_->columnLevels.size(); ++level) {
        std::vector<int> start(size_t(n), 0);
        for (int dc = 1; dc < n; ++dc) {
            const Header& a = cells_->columns[size_t(columnOf(dc - 1))];
            const Header& b = cells_->columns[size_t(columnOf(dc))];
            // Two neighbours share a header at this level only if both reach the level, neither is
            // the subtotal closing this level, and they agree on every member down to it.
            bool same = a.depth > int(level) && b.depth > int(level) && !(a.total && a.depth == int(level) + 1) &&
                !(b.total && b.depth == int(level) + 1);
            for (size_t l = 0; same && l <= level; ++l)
                same = a.members[l] == b.members[l];
            // One column with several totals spans its own totals.
            if (columnOf(dc - 1) == columnOf(dc))
                same = true;
            // Each entry holds the first data column of its run. A run continues only from its
            // left neighbour, so runs are contiguous. Example: with 2 totals, data columns 0 and 1
            // both start at 0.
            start[size_t(dc)] = same ? start[size_t(dc - 1)] : dc;
        }
        spanStart_.push_back(std::move(start));
    }
}

int PivotGrid::rowHeaderColumns() const
{
    return cells_ ? std::max(1, int(cells_->rowLevels.size())) : 1;
}

int PivotGrid::columnHeaderRows() const
{
    return cells_ ? int(cells_->columnLevels.size()) + 1 : 1;
}

int PivotGrid::rows() const
{
    return cells_ ? int(cells_->rows.size()) : 0;
}

int PivotGrid::dataColumns() const
{
    return cells_ ? int(cells_->columns.size()) * std::max<int>(1, int(cells_->totals.size())) : 0;
}

int PivotGrid::columnOf(int dataColumn) const
{
    return dataColumn / std::max<int>(1, int(cells_->totals.size()));
}

int PivotGrid::totalOf(int dataColumn) const
{
    return dataColumn % std::max<int>(1, int(cells_->totals.size()));
}

PivotGrid::Kind PivotGrid::rowKind(int row) const
{
    const Header& h = cells_->rows[size_t(row)];
    // Depth 0 marks the grand total row; any other row flagged as a total is a subtotal.
    return h.depth == 0 ? Kind::GrandTotal : h.total ? Kind::Subtotal : Kind::Member;
}

PivotGrid::Kind PivotGrid::columnKind(int dataColumn) const
{
    const Header& h = cells_->columns[size_t(columnOf(dataColumn))];
    return h.depth == 0 ? Kind::GrandTotal : h.total ? Kind::Subtotal : Kind::Member;
}

QString PivotGrid::rowHeaderText(int row, int level, bool repeat) const
{
    const Header& h = cells_->rows[size_t(row)];
    if (h.depth == 0)
        return level == 0 ? h.caption : QString();
    if (h.total)
        return level == h.depth - 1 ? subtotalCaption(h.caption) : QString();
    if (level >= h.depth)
        return {};
    // Without repeat, a member caption shows only on the first row of its group, the group being
    // rows that agree on every member down to this level.
    if (!repeat && row > 0) {
        const Header& before = cells_->rows[size_t(row - 1)];
        bool same = before.depth > level;
        for (int l = 0; same && l <= level; ++l)
            same = before.members[size_t(l)] == h.members[size_t(l)];
        if (same)
            return {};
    }
    const int member = h.members[size_t(level)];
    return cells_->rowLevels[size_t(level)].members[size_t(member)].caption;
}

QString PivotGrid::columnHeaderText(int headerRow, int dataColumn) const
{
    const int levels = int(cells_->columnLevels.size());
    // The last header row shows the totals' captions; a non-empty caller caption wins over the
    // total's own name.
    if (headerRow == levels) {
        const int t = totalOf(dataColumn);
        if (cells_->totals.isEmpty())
            return {};
        return t < captions_.size() && !captions_[t].isEmpty() ? captions_[t] : cells_->totals[t];
    }
    const Header& h = cells_->columns[size_t(columnOf(dataColumn))];
    if (h.depth == 0)
        return headerRow == 0 ? h.caption : QString();
    if (h.total)
        return headerRow == h.depth - 1 ? subtotalCaption(h.caption) : QString();
    if (headerRow >= h.depth)
        return {};
    const int member = h.members[size_t(headerRow)];
    return cells_->columnLevels[size_t(headerRow)].members[size_t(member)].caption;
}

std::pair<int, int> PivotGrid::columnSpan(int headerRow, int dataColumn) const
{
    const int n = dataColumns();
    // The totals' caption row has no span table, so each of its cells covers only its own data
    // column.
    if (headerRow >= int(spanStart_.size()))
        return {dataColumn, dataColumn};
    const auto& start = spanStart_[size_t(headerRow)];
    const int first = start[size_t(dataColumn)];
    int last = dataColumn;
    // Scans forward while the start stays the same; a column's span thus runs from its run's start
    // to the run's end.
    while (last + 1 < n && start[size_t(last + 1)] == first)
        ++last;
    return {first, last};
}

QString PivotGrid::rowFieldCaption(int level) const
{
    return level < rowFieldCaptions_.size() ? rowFieldCaptions_[level] : QString();
}

const CellValue& PivotGrid::value(int row, int dataColumn) const
{
    // Without totals the data area is one empty column.
    static const CellValue none;
    // dataColumns still counts one column per CellSet column when there are no totals, so those
    // cells read this shared empty value.
    if (cells_->totals.isEmpty())
        return none;
    return cells_->value(size_t(row), size_t(columnOf(dataColumn)), size_t(totalOf(dataColumn)));
}

QString PivotGrid::valueText(int row, int dataColumn) const
{
    if (cells_->totals.isEmpty())
        return {};
    return formatCell(value(row, dataColumn), parsed_[size_t(totalOf(dataColumn))]);
}

QString PivotGrid::tabText() const
{
    if (!cells_)
        return {};
    QStringList lines;
    const int heads = rowHeaderColumns(), n = dataColumns();
    for (int hr = 0; hr < columnHeaderRows(); ++hr) {
        QStringList fields;
        for (int c = 0; c < heads; ++c)
            fields << (hr == columnHeaderRows() - 1 ? rowFieldCaption(c) : QString());
        for (int dc = 0; dc < n;) {
            const int last = columnSpan(hr, dc).second;
            // A spanned header is written once and followed by empty fields, so each line still
            // has one field per data column.
            fields << columnHeaderText(hr, dc);
            for (int c = dc + 1; c <= last; ++c)
                fields << QString();
            dc = last + 1;
        }
        lines << fields.join(u'\t');
    }
    for (int r = 0; r < rows(); ++r) {
        QStringList fields;
        for (int c = 0; c < heads; ++c)
            fields << rowHeaderText(r, c);
        for (int dc = 0; dc < n; ++dc)
            fields << valueText(r, dc);
        lines << fields.join(u'\t');
    }
    // Every line, including the last, ends with CR LF.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString PivotGrid::html() const
{
    if (!cells_)
        return {};
    QString out = QStringLiteral("<table dir=\"rtl\" border=\"1\" cellspacing=\"0\">");
    const int heads = rowHeaderColumns(), n = dataColumns();
    for (int hr = 0; hr < columnHeaderRows(); ++hr) {
        out += QStringLiteral("<tr>");
        for (int c = 0; c < heads; ++c)
            out += QStringLiteral("<th>") + htmlEscaped(hr == columnHeaderRows() - 1 ? rowFieldCaption(c) : QString()) +
                QStringLiteral("</th>");
        for (int dc = 0; dc < n;) {
            const auto [first, last] = columnSpan(hr, dc);
            // dc is always the first column of its run, because runs are contiguous and the loop
            // jumps past each one; the colspan is therefore last - dc + 1.
            out += QStringLiteral("<th colspan=\"%1\">").arg(last - dc + 1) + htmlEscaped(columnHeaderText(hr, dc)) +
                QStringLiteral("</th>");
            (void)first;
            dc = last + 1;
        }
        out += QStringLiteral("</tr>");
    }
    for (int r = 0; r < rows(); ++r) {
        // Subtotal and grand total rows are drawn in bold.
        const bool bold = rowKind(r) != Kind::Member;
        out += QStringLiteral("<tr>");
        for (int c = 0; c < heads; ++c)
            out += QStringLiteral("<th>") + htmlEscaped(rowHeaderText(r, c)) + QStringLiteral("</th>");
        for (int dc = 0; dc < n; ++dc)
            out += (bold ? QStringLiteral("<td align=\"right\"><b>") : QStringLiteral("<td align=\"right\">")) +
                htmlEscaped(valueText(r, dc)) + (bold ? QStringLiteral("</b></td>") : QStringLiteral("</td>"));
        out += QStringLiteral("</tr>");
    }
    return out + QStringLiteral("</table>");
}

}  // namespace platform::pivot::table
