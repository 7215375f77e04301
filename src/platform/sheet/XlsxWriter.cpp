#include "platform/sheet/XlsxWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform::sheet {
namespace {

// Characters of a UTF-8 text: every byte that does not continue a sequence.
int utf8Length(const QByteArray& text)
{
    int n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// The shortest text of a number as the file holds it.
QByteArray numberText(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return QByteArray(buffer);
}

QString cutToCodePoints(const QString& text, int max)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (count == max)
            return text.left(i);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return text;
}

const char* styleName(TableStyle::Kind kind)
{
    switch (kind) {
    case TableStyle::Light: return "Light";
    case TableStyle::Medium: return "Medium";
    case TableStyle::Dark: return "Dark";
    case TableStyle::None: break;
    }
    return "None";
}

// Reserves a name beside the target that no other file has, so that two exports to one
// folder never share a temporary file.
QString reserveTemporary(const QString& path, QString* why)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = path + QStringLiteral(".tmp-") +
                                  QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16);
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        if (!QFile::exists(candidate)) {
            *why = file.errorString();
            return QString();
        }
    }
    *why = QStringLiteral("no free temporary name");
    return QString();
}

}  // namespace

QString ColumnName(int column)
{
    QString name;
    // Bijective base 26: there is no zero digit, so "Z" is followed by "AA".
    for (long n = long(column) + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + int((n - 1) % 26)));
    return name;
}

bool IsKnownTableStyle(TableStyle style)
{
    switch (style.kind) {
    case TableStyle::None: return true;
    case TableStyle::Light: return style.number >= 0 && style.number <= 21;
    case TableStyle::Medium: return style.number >= 1 && style.number <= 28;
    case TableStyle::Dark: return style.number >= 1 && style.number <= 11;
    }
    return false;
}

QString ValidSheetName(const QString& wanted)
{
    QString name = wanted;
    for (QChar& c : name) {
        switch (c.unicode()) {
        case u'[': case u']': case u':': case u'*': case u'?': case u'/': case u'\\':
            c = u'_';
            break;
        default:
            if (c.unicode() < 0x20)
                c = u'_';
        }
    }
    name = cutToCodePoints(name, kMaxSheetNameLength);
    // A name may not begin or end with an apostrophe.
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        name += u'_';
    return name;
}

void Sheet::SetName(const QString& name)
{
    name_ = ValidSheetName(name);
}

Sheet::Cell* Sheet::cellFor(int row, int col)
{
    if (row < 0 || col < 0)
        return nullptr;
    if (row >= kMaxRows || col >= kMaxCols) {
        outOfRange_ = true;
        return nullptr;
    }
    if (row >= int(rows_.size()))
        rows_.resize(std::size_t(row) + 1);
    std::vector<Cell>& cells = rows_[std::size_t(row)];
    if (col >= int(cells.size()))
        cells.resize(std::size_t(col) + 1);
    colCount_ = std::max(colCount_, col + 1);
    return &cells[std::size_t(col)];
}

const Sheet::Cell* Sheet::cellAt(int row, int col) const
{
    if (row < 0 || col < 0 || row >= int(rows_.size()) || col >= int(rows_[std::size_t(row)].size()))
        return nullptr;
    const Cell& cell = rows_[std::size_t(row)][std::size_t(col)];
    return cell.kind == Kind::Empty ? nullptr : &cell;
}

QString Sheet::cellText(const Cell& cell) const
{
    if (cell.kind == Kind::Text)
        return QString::fromUtf8(texts_[cell.text]);
    if (cell.kind == Kind::Number)
        return QString::fromLatin1(numberText(cell.number));
    return QString();
}

void Sheet::SetText(int row, int col, const QString& text)
{
    Cell* cell = cellFor(row, col);
    if (!cell)
        return;
    if (text.isEmpty()) {
        *cell = Cell();
        return;
    }
    cell->kind = Kind::Text;
    cell->text = std::uint32_t(texts_.size());
    texts_.push_back(cutToCodePoints(text, kMaxTextLength).toUtf8());
}

void Sheet::SetNumber(int row, int col, double value)
{
    if (!std::isfinite(value)) {
        SetText(row, col, QString::number(value));
        return;
    }
    Cell* cell = cellFor(row, col);
    if (!cell)
        return;
    cell->kind = Kind::Number;
    cell->number = value;
}

void Sheet::SetCellStyle(int row, int col, const CellStyle& style)
{
    Cell* cell = cellFor(row, col);
    if (!cell)
        return;
    // Few styles, many cells: a linear look-up over the distinct styles is enough.
    auto found = std::find(styles_.begin(), styles_.end(), style);
    if (found == styles_.end()) {
        styles_.push_back(style);
        found = styles_.end() - 1;
    }
    cell->style = std::uint32_t(found - styles_.begin());
}

CellStyle Sheet::CellStyleAt(int row, int col) const
{
    if (row < 0 || col < 0 || row >= int(rows_.size()) || col >= int(rows_[std::size_t(row)].size()))
        return CellStyle();
    return styles_[rows_[std::size_t(row)][std::size_t(col)].style];
}

void Sheet::Merge(int firstRow, int firstCol, int lastRow, int lastCol)
{
    if (firstRow < 0 || firstCol < 0 || lastRow < firstRow || lastCol < firstCol ||
        (lastRow == firstRow && lastCol == firstCol))
        return;
    if (lastRow >= kMaxRows || lastCol >= kMaxCols) {
        outOfRange_ = true;
        return;
    }
    for (const Range& m : merges_)
        if (firstRow <= m.lastRow && m.firstRow <= lastRow && firstCol <= m.lastCol && m.firstCol <= lastCol)
            return;
    merges_.push_back(Range{firstRow, firstCol, lastRow, lastCol});
}

void Sheet::FreezePanes(int row, int col)
{
    freezeRow_ = std::max(row, 0);
    freezeCol_ = std::max(col, 0);
}

void Sheet::SetRowOutline(int row, int level, bool hidden, bool collapsed)
{
    if (row < 0 || row >= kMaxRows)
        return;
    if (row >= int(outline_.size()))
        outline_.resize(std::size_t(row) + 1);
    // The spreadsheet knows seven levels.
    outline_[std::size_t(row)] = RowOutline{std::clamp(level, 0, 7), hidden, collapsed};
}

void Sheet::SetColumnHidden(int col, bool hidden)
{
    if (col < 0 || col >= kMaxCols)
        return;
    if (col >= int(hiddenColumns_.size()))
        hiddenColumns_.resize(std::size_t(col) + 1, false);
    hiddenColumns_[std::size_t(col)] = hidden;
}

void Sheet::SetColumnWidth(int col, double width)
{
    if (col < 0 || col >= kMaxCols)
        return;
    if (col >= int(widths_.size()))
        widths_.resize(std::size_t(col) + 1, -1);
    widths_[std::size_t(col)] = width < 0 ? -1 : std::min(width, kMaxColumnWidth);
}

double Sheet::ColumnWidth(int col) const
{
    return col >= 0 && col < int(widths_.size()) ? widths_[std::size_t(col)] : -1;
}

void Sheet::SetTable(int firstRow, int firstCol, int lastRow, int lastCol, TableStyle style)
{
    if (firstRow < 0 || firstCol < 0 || lastCol < firstCol || lastRow < firstRow) {
        table_.reset();
        return;
    }
    // A table has at least one row below its header.
    table_ = TableRange{firstRow, firstCol, std::max(lastRow, firstRow + 1), lastCol, style};
    if (table_->lastRow >= kMaxRows || lastCol >= kMaxCols)
        outOfRange_ = true;
}

std::vector<QString> Sheet::tableHeaders() const
{
    std::vector<QString> headers;
    if (!table_)
        return headers;
    QSet<QString> taken;
    const int count = table_->lastCol - table_->firstCol + 1;
    headers.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const Cell* cell = cellAt(table_->firstRow, table_->firstCol + i);
        QString text = cell ? cellText(*cell) : QString();
        // A caption is one line of at most 255 characters.
        for (QChar& c : text)
            if (c == u'\r' || c == u'\n' || c == u'\t')
                c = u' ';
        text = cutToCodePoints(text.trimmed(), 250);
        if (text.isEmpty())
            text = QStringLiteral("ستون%1").arg(i + 1);
        QString unique = text;
        for (int n = 2; taken.contains(unique.toCaseFolded()); ++n)
            unique = text + QString::number(n);
        taken.insert(unique.toCaseFolded());
        headers.push_back(unique);
    }
    return headers;
}

void Sheet::AutofitColumns()
{
    std::vector<int> longest(std::size_t(colCount_), -1);
    for (const std::vector<Cell>& cells : rows_) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const Cell& cell = cells[c];
            int length = -1;
            if (cell.kind == Kind::Text)
                length = utf8Length(texts_[cell.text]);
            else if (cell.kind == Kind::Number)
                length = int(numberText(cell.number).size());
            longest[c] = std::max(longest[c], length);
        }
    }
    if (table_) {
        const std::vector<QString> headers = tableHeaders();
        for (std::size_t i = 0; i < headers.size(); ++i) {
            const std::size_t c = std::size_t(table_->firstCol) + i;
            if (c >= longest.size())
                longest.resize(c + 1, -1);
            longest[c] = std::max(longest[c], int(headers[i].size()) + 2);
        }
    }
    for (std::size_t c = 0; c < longest.size(); ++c) {
        if (longest[c] < 0)
            continue;
        SetColumnWidth(int(c), std::clamp(longest[c] + 1.0, kDefaultColumnWidth, kMaxColumnWidth));
    }
}

bool Sheet::Save(const QString& path, QString* error) const
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (outOfRange_)
        return fail(QStringLiteral("A sheet holds at most %1 rows and %2 columns").arg(kMaxRows).arg(kMaxCols));
    if (path.isEmpty())
        return fail(QStringLiteral("No file name"));
    if (table_ && !IsKnownTableStyle(table_->style))
        return fail(QStringLiteral("There is no table style %1 %2")
                        .arg(QLatin1String(styleName(table_->style.kind)))
                        .arg(table_->style.number));

    QString why;
    const QString temporary = reserveTemporary(path, &why);
    if (temporary.isEmpty())
        return fail(QStringLiteral("Cannot create %1: %2").arg(path, why));
    auto discard = [&](const QString& reason) {
        QFile::remove(temporary);
        return fail(reason);
    };

    const QByteArray temporaryName = QFile::encodeName(temporary);
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;  // tables need the whole sheet at hand
    lxw_workbook* workbook = workbook_new_opt(temporaryName.constData(), &options);
    if (!workbook)
        return discard(QStringLiteral("Cannot start the workbook %1").arg(path));

    // Whatever goes wrong below, the workbook is closed (which frees it) once.
    lxw_error failed = LXW_NO_ERROR;
    auto check = [&](lxw_error result) {
        if (failed == LXW_NO_ERROR && result != LXW_NO_ERROR)
            failed = result;
    };

    const QByteArray sheetName = name_.toUtf8();
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, name_.isEmpty() ? nullptr : sheetName.constData());
    if (!worksheet) {
        workbook_close(workbook);
        return discard(QStringLiteral("The sheet name \"%1\" is not accepted").arg(name_));
    }
    if (rightToLeft_)
        worksheet_right_to_left(worksheet);

    // One format of the workbook per style in use (the workbook owns them).
    std::vector<lxw_format*> formats(styles_.size(), nullptr);
    std::vector<QByteArray> numberFormats(styles_.size());
    for (std::size_t s = 1; s < styles_.size(); ++s) {
        const CellStyle& style = styles_[s];
        lxw_format* format = workbook_add_format(workbook);
        if (style.bold)
            format_set_bold(format);
        if (style.fill) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, lxw_color_t(*style.fill & 0xFFFFFF));
        }
        if (style.font)
            format_set_font_color(format, lxw_color_t(*style.font & 0xFFFFFF));
        if (!style.numberFormat.isEmpty()) {
            numberFormats[s] = style.numberFormat.toUtf8();
            format_set_num_format(format, numberFormats[s].constData());
        }
        switch (style.align) {
        case CellStyle::Left: format_set_align(format, LXW_ALIGN_LEFT); break;
        case CellStyle::Center: format_set_align(format, LXW_ALIGN_CENTER); break;
        case CellStyle::Right: format_set_align(format, LXW_ALIGN_RIGHT); break;
        case CellStyle::General: break;
        }
        if (style.wrap)
            format_set_text_wrap(format);
        format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        formats[s] = format;
    }
    auto writeCell = [&](std::size_t r, std::size_t c, const Cell& cell) {
        lxw_format* format = formats[cell.style];
        if (cell.kind == Kind::Number)
            check(worksheet_write_number(worksheet, lxw_row_t(r), lxw_col_t(c), cell.number, format));
        else if (cell.kind == Kind::Text)
            check(worksheet_write_string(worksheet, lxw_row_t(r), lxw_col_t(c), texts_[cell.text].constData(), format));
        else if (format)
            check(worksheet_write_blank(worksheet, lxw_row_t(r), lxw_col_t(c), format));
    };
    for (std::size_t r = 0; r < rows_.size() && failed == LXW_NO_ERROR; ++r) {
        const std::vector<Cell>& cells = rows_[r];
        for (std::size_t c = 0; c < cells.size(); ++c)
            writeCell(r, c, cells[c]);
    }
    for (const Range& m : merges_) {
        // The range takes the top-left cell's look; its value is written again over it.
        const Cell* first = cellAt(m.firstRow, m.firstCol);
        const std::uint32_t style =
            m.firstRow < int(rows_.size()) && m.firstCol < int(rows_[std::size_t(m.firstRow)].size())
                ? rows_[std::size_t(m.firstRow)][std::size_t(m.firstCol)].style
                : 0;
        check(worksheet_merge_range(worksheet, lxw_row_t(m.firstRow), lxw_col_t(m.firstCol), lxw_row_t(m.lastRow),
                                    lxw_col_t(m.lastCol), "", formats[style]));
        if (first)
            writeCell(std::size_t(m.firstRow), std::size_t(m.firstCol), *first);
    }
    const std::size_t columns = std::max(widths_.size(), hiddenColumns_.size());
    for (std::size_t c = 0; c < columns; ++c) {
        const double width = c < widths_.size() ? widths_[c] : -1;
        const bool hidden = c < hiddenColumns_.size() && hiddenColumns_[c];
        if (width < 0 && !hidden)
            continue;
        lxw_row_col_options columnOptions{};
        columnOptions.hidden = hidden ? LXW_TRUE : LXW_FALSE;
        check(worksheet_set_column_opt(worksheet, lxw_col_t(c), lxw_col_t(c),
                                       width >= 0 ? width : LXW_DEF_COL_WIDTH, nullptr, &columnOptions));
    }
    bool outlined = false;
    for (std::size_t r = 0; r < outline_.size(); ++r) {
        const RowOutline& o = outline_[r];
        if (o.level == 0 && !o.hidden && !o.collapsed)
            continue;
        outlined = true;
        lxw_row_col_options rowOptions{};
        rowOptions.level = std::uint8_t(o.level);
        rowOptions.hidden = o.hidden ? LXW_TRUE : LXW_FALSE;
        rowOptions.collapsed = o.collapsed ? LXW_TRUE : LXW_FALSE;
        check(worksheet_set_row_opt(worksheet, lxw_row_t(r), LXW_DEF_ROW_HEIGHT, nullptr, &rowOptions));
    }
    if (outlined)
        worksheet_outline_settings(worksheet, LXW_TRUE, summaryBelow_ ? LXW_TRUE : LXW_FALSE, LXW_FALSE, LXW_FALSE);
    if (freezeRow_ > 0 || freezeCol_ > 0)
        worksheet_freeze_panes(worksheet, lxw_row_t(freezeRow_), lxw_col_t(freezeCol_));

    if (table_ && failed == LXW_NO_ERROR) {
        const std::vector<QString> headers = tableHeaders();
        std::vector<QByteArray> headerTexts;
        headerTexts.reserve(headers.size());
        for (const QString& header : headers)
            headerTexts.push_back(header.toUtf8());
        std::vector<lxw_table_column> columns(headers.size());
        std::vector<lxw_table_column*> columnList;
        for (std::size_t i = 0; i < headers.size(); ++i) {
            columns[i] = lxw_table_column{};
            // The library only reads the caption.
            columns[i].header = const_cast<char*>(headerTexts[i].constData());
            columnList.push_back(&columns[i]);
        }
        columnList.push_back(nullptr);
        lxw_table_options tableOptions{};
        tableOptions.columns = columnList.data();
        if (table_->style.kind == TableStyle::None || table_->style.number == 0) {
            tableOptions.style_type = LXW_TABLE_STYLE_TYPE_LIGHT;
            tableOptions.style_type_number = 0;
        } else {
            tableOptions.style_type = table_->style.kind == TableStyle::Light    ? LXW_TABLE_STYLE_TYPE_LIGHT
                                      : table_->style.kind == TableStyle::Medium ? LXW_TABLE_STYLE_TYPE_MEDIUM
                                                                                 : LXW_TABLE_STYLE_TYPE_DARK;
            tableOptions.style_type_number = std::uint8_t(std::min(table_->style.number, 255));
        }
        const lxw_error added = worksheet_add_table(worksheet, lxw_row_t(table_->firstRow), lxw_col_t(table_->firstCol),
                                                    lxw_row_t(table_->lastRow), lxw_col_t(table_->lastCol),
                                                    &tableOptions);
        if (added != LXW_NO_ERROR) {
            workbook_close(workbook);
            return discard(QStringLiteral("The table is not accepted: %1").arg(QString::fromUtf8(lxw_strerror(added))));
        }
    }

    const lxw_error closed = workbook_close(workbook);
    if (failed != LXW_NO_ERROR)
        return discard(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromUtf8(lxw_strerror(failed))));
    if (closed != LXW_NO_ERROR)
        return discard(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromUtf8(lxw_strerror(closed))));

    if (std::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        return discard(QStringLiteral("Cannot replace %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(code))));
    }
    return true;
}

}  // namespace platform::sheet
