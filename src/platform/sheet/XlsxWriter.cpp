/*
 * Builds a one-sheet spreadsheet workbook in memory and writes it out as a zip of XML parts. Sheet
 * keeps its cells sparsely, row by row: each distinct text is stored once and referenced by index,
 * and each distinct style is stored once in a list that cells refer to by position. Setters ignore
 * negative positions; positions past the sheet limits set a sticky out-of-range flag that makes
 * Save fail later. Save validates the sheet, claims a unique temporary file beside the target,
 * lets the nested Parts struct stream every part through a ZipWriter, then renames the temporary
 * over the target. Parts numbers shared strings and cell formats in the order the sheet part first
 * uses them, so the sheet part must be written before the shared-strings and styles parts.
 */
#include "platform/sheet/XlsxWriter.h"

#include "platform/sheet/XlsxTheme.h"
#include "platform/sheet/ZipWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace platform::sheet {
namespace {

// Characters of a UTF-8 text: every byte that does not continue a sequence.
int utf8Length(const QByteArray& text)
{
    int n = 0;
    // A continuation byte has the form 10xxxxxx, so masking with 0xC0 and comparing with 0x80
    // skips it. The result counts code points, not UTF-16 units: "ab" followed by a two-byte
    // letter is 4 bytes and counts 3.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// A whole number that prints as its digits in every format below (and is exact in a
// double); negative zero prints as "-0" and is left to the general case.
bool printsAsInteger(double value)
{
    // The 1e15 bound keeps the value inside long long and below 15 significant digits, so the
    // integer path gives the same text as "%.15g". 3.0 passes and 3.5 fails; 1e15 itself fails
    // because "%.15g" writes it as "1e+15".
    return value == std::trunc(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value));
}

// A number as printf's "%.<precision>g" writes it (std::to_chars promises the same
// text), into p; returns the end. 32 characters are enough.
char* printNumber(char* p, double value, int precision)
{
    // Whole numbers go through the integer overload, which writes the digits the general form
    // would give for them: 42.0 becomes "42".
    if (printsAsInteger(value))
        return std::to_chars(p, p + 32, static_cast<long long>(value)).ptr;
    // The callers pass a precision of 15 or 16. The general format switches to an exponent the way
    // %g does: 0.0001 stays fixed, while 0.00001 becomes "1e-05".
    return std::to_chars(p, p + 32, value, std::chars_format::general, precision).ptr;
}

// The text of a number that column widths are measured with: "%.15g".
QByteArray numberText(double value)
{
    char buffer[32];
    // The length comes from the end pointer printNumber returns, because the buffer is never
    // NUL-terminated.
    return QByteArray(buffer, int(printNumber(buffer, value, 15) - buffer));
}

// Cuts a text to at most max code points, counting a surrogate pair as one, so the cut never
// splits a pair. With max 2 and a text of "a", a pair, "b", the result is "a" plus the pair, three
// UTF-16 units long. A text that is not longer than max comes back unchanged, and max 0 gives an
// empty text.
QString cutToCodePoints(const QString& text, int max)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // This is checked before the next code point is counted, so a longer text is cut after
        // exactly max code points.
        if (count == max)
            return text.left(i);
        // A high surrogate that ends the text, or that is not followed by a low surrogate, counts
        // as one code point on its own.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return text;
}

// Gives the word used in a written table style name and in Save's error about an unknown style.
const char* styleName(TableStyle::Kind kind)
{
    switch (kind) {
    case TableStyle::Light: return "Light";
    case TableStyle::Medium: return "Medium";
    case TableStyle::Dark: return "Dark";
    case TableStyle::None: break;
    }
    // Reached for None, and also for any value outside the enumeration.
    return "None";
}

// Reserves a name beside the target that no other file has, so that two exports to one
// folder never share a temporary file.
QString reserveTemporary(const QString& path, QString* why)
{
    // Makes up to 16 attempts with a random 24-bit hex suffix, such as "out.xlsx.tmp-3fa2c1".
    // NewOnly makes the open fail when that name already exists, so a successful open is what
    // claims the name.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = path + QStringLiteral(".tmp-") +
                                  QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16);
        QFile file(candidate);
        // The claimed file is left empty and closed when the QFile goes out of scope; Save reopens
        // it to write.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        // A failed open of a name that does not exist is not a collision (for example, a missing
        // folder or a denied permission). Another attempt would fail the same way, so the reason
        // is returned at once.
        if (!QFile::exists(candidate)) {
            *why = file.errorString();
            return QString();
        }
    }
    *why = QStringLiteral("no free temporary name");
    return QString();
}

}  // namespace

// Doubles each ampersand, because a header or footer uses "&" to start its codes and "&&" stands
// for the character itself: "A&B" becomes "A&&B".
QString HeaderFooterText(const QString& literal)
{
    QString out = literal;
    return out.replace(u'&', QStringLiteral("&&"));
}

// Columns count from 0: 0 gives "A", 25 gives "Z", 26 gives "AA", 701 gives "ZZ" and 702 gives
// "AAA". The loop works in long, so column + 1 cannot overflow. A negative column yields an empty
// name.
QString ColumnName(int column)
{
    QString name;
    // Bijective base 26: there is no zero digit, so "Z" is followed by "AA".
    for (long n = long(column) + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + int((n - 1) % 26)));
    return name;
}

// Accepts only the numbered built-in styles of each kind. Light also accepts 0, which table()
// treats like None by writing no style name.
bool IsKnownTableStyle(TableStyle style)
{
    switch (style.kind) {
    case TableStyle::None: return true;
    case TableStyle::Light: return style.number >= 0 && style.number <= 21;
    case TableStyle::Medium: return style.number >= 1 && style.number <= 28;
    case TableStyle::Dark: return style.number >= 1 && style.number <= 11;
    }
    // Reached only for a kind outside the enumeration.
    return false;
}

// Replaces with "_" the characters a sheet name cannot hold, cuts the name to the length limit,
// and then strips apostrophes. The result can therefore be shorter than the limit, and it can be
// empty (a name made only of apostrophes, for example). writeAll substitutes "Sheet1" for an empty
// name.
QString ValidSheetName(const QString& wanted)
{
    QString name = wanted;
    for (QChar& c : name) {
        switch (c.unicode()) {
        case u'[': case u']': case u':': case u'*': case u'?': case u'/': case u'\\':
            c = u'_';
            break;
        default:
            // Control characters below 0x20 are replaced as well.
            if (c.unicode() < 0x20)
                c = u'_';
        }
    }
    // The cut is made before the apostrophes are stripped, so an apostrophe brought to the end by
    // the cut is removed too.
    name = cutToCodePoints(name, kMaxSheetNameLength);
    // A name may not begin or end with an apostrophe.
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    // The comparison ignores case, so "history" becomes "history_".
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        name += u'_';
    return name;
}

void Sheet::SetName(const QString& name)
{
    // The cleaned name is what gets stored, so every later read sees that text rather than the
    // argument.
    name_ = ValidSheetName(name);
}

// Returns the storage of a cell, growing rows_ and that row's vector so that the position exists.
// Negative positions return null silently. Positions past kMaxRows or kMaxCols also return null
// but set outOfRange_, which makes Save refuse the sheet.
Sheet::Cell* Sheet::cellFor(int row, int col)
{
    if (row < 0 || col < 0)
        return nullptr;
    if (row >= kMaxRows || col >= kMaxCols) {
        outOfRange_ = true;
        return nullptr;
    }
    // Rows skipped over get empty vectors; they cost nothing until a cell is set in them.
    if (row >= int(rows_.size()))
        rows_.resize(std::size_t(row) + 1);
    std::vector<Cell>& cells = rows_[std::size_t(row)];
    if (col >= int(cells.size()))
        cells.resize(std::size_t(col) + 1);
    // colCount_ grows for every cell touched, even one that stays empty; AutofitColumns sizes its
    // table from it.
    colCount_ = std::max(colCount_, col + 1);
    return &cells[std::size_t(col)];
}

const Sheet::Cell* Sheet::cellAt(int row, int col) const
{
    // Unlike cellFor, this never grows storage or sets the out-of-range flag.
    if (row < 0 || col < 0 || row >= int(rows_.size()) || col >= int(rows_[std::size_t(row)].size()))
        return nullptr;
    const Cell& cell = rows_[std::size_t(row)][std::size_t(col)];
    // An empty cell counts as absent even when it carries a style.
    return cell.kind == Kind::Empty ? nullptr : &cell;
}

QString Sheet::cellText(const Cell& cell) const
{
    // Text cells hold an index into texts_, which stores the text as UTF-8.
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
    // An empty text replaces the whole cell, style included, with a default Cell instead of
    // storing an empty string.
    if (text.isEmpty()) {
        *cell = Cell();
        return;
    }
    cell->kind = Kind::Text;
    // Each distinct text is kept once: reports repeat their keys on every row.
    const QString kept = text.size() > kMaxTextLength ? cutToCodePoints(text, kMaxTextLength) : text;
    auto known = textIndex_.constFind(kept);
    if (known == textIndex_.cend()) {
        // The new index is the current size of texts_, taken before the push, which keeps
        // textIndex_ and texts_ aligned.
        known = textIndex_.insert(kept, std::uint32_t(texts_.size()));
        texts_.push_back(kept.toUtf8());
    }
    cell->text = known.value();
}

void Sheet::SetNumber(int row, int col, double value)
{
    // Infinity and NaN cannot be stored as numbers, so they are stored as the text QString::number
    // gives, such as "inf" or "nan".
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

// Compares with CellStyle's equality, so equal styles always get the same id and the cells that
// share a style share one format in the file. The search is linear over the distinct styles.
int Sheet::StyleId(const CellStyle& style)
{
    // Few styles, many cells: a linear look-up over the distinct styles is enough.
    auto found = std::find(styles_.begin(), styles_.end(), style);
    if (found == styles_.end()) {
        styles_.push_back(style);
        found = styles_.end() - 1;
    }
    return int(found - styles_.begin());
}

void Sheet::SetCellStyleId(int row, int col, int id)
{
    // Ids that StyleId has not handed out are ignored, so a cell never refers outside styles_.
    if (id < 0 || id >= int(styles_.size()))
        return;
    // This creates the cell if needed, so a style can sit on an empty cell; the writer writes such
    // a cell as a blank styled cell.
    if (Cell* cell = cellFor(row, col))
        cell->style = std::uint32_t(id);
}

void Sheet::SetCellStyle(int row, int col, const CellStyle& style)
{
    // Checking the position first keeps a rejected position from adding its style to styles_.
    if (cellFor(row, col))
        SetCellStyleId(row, col, StyleId(style));
}

CellStyle Sheet::CellStyleAt(int row, int col) const
{
    // Positions that were never created give the default CellStyle. An existing empty cell still
    // gives the style it holds.
    if (row < 0 || col < 0 || row >= int(rows_.size()) || col >= int(rows_[std::size_t(row)].size()))
        return CellStyle();
    return styles_[rows_[std::size_t(row)][std::size_t(col)].style];
}

// Ignores reversed ranges and single cells. A range that overlaps an earlier merge in any of its
// rows is dropped whole, without setting a flag. For example, after Merge(1,1,2,3) (B2:D3),
// Merge(2,3,3,4) is dropped, because in row 2 its columns 3..4 meet the earlier 1..3.
void Sheet::Merge(int firstRow, int firstCol, int lastRow, int lastCol)
{
    if (firstRow < 0 || firstCol < 0 || lastRow < firstRow || lastCol < firstCol ||
        (lastRow == firstRow && lastCol == firstCol))
        return;
    // Only the last row and column need checking, since the first ones are already known to be no
    // greater.
    if (lastRow >= kMaxRows || lastCol >= kMaxCols) {
        outOfRange_ = true;
        return;
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        const auto it = mergedInRow_.constFind(row);
        if (it == mergedInRow_.constEnd())
            continue;
        for (const auto& [first, last] : *it)
            if (firstCol <= last && first <= lastCol)
                return;
    }
    // mergedInRow_ keeps each row's merged column spans for the overlap test above. Nothing is
    // recorded until the whole range has passed that test.
    for (int row = firstRow; row <= lastRow; ++row)
        mergedInRow_[row].emplace_back(firstCol, lastCol);
    merges_.push_back(Range{firstRow, firstCol, lastRow, lastCol});
}

void Sheet::FreezePanes(int row, int col)
{
    // These are the numbers of frozen rows at the top and frozen columns at the side; negative
    // values mean none.
    freezeRow_ = std::max(row, 0);
    freezeCol_ = std::max(col, 0);
}

void Sheet::SetRowOutline(int row, int level, bool hidden, bool collapsed)
{
    // Rows outside the sheet are ignored without setting the out-of-range flag. outline_ grows
    // with default entries for the rows in between.
    if (row < 0 || row >= kMaxRows)
        return;
    if (row >= int(outline_.size()))
        outline_.resize(std::size_t(row) + 1);
    // The spreadsheet knows seven levels.
    outline_[std::size_t(row)] = RowOutline{std::clamp(level, 0, 7), hidden, collapsed};
}

void Sheet::SetColumnHidden(int col, bool hidden)
{
    // Columns outside the sheet are ignored; the vector grows with "not hidden" for the columns in
    // between.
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
    // -1 marks a width that was never set, and any negative width clears back to that. A width of
    // 0 counts as set. Widths above kMaxColumnWidth are capped.
    widths_[std::size_t(col)] = width < 0 ? -1 : std::min(width, kMaxColumnWidth);
}

double Sheet::ColumnWidth(int col) const
{
    // Returns -1 both for a column never set and for one outside the sheet.
    return col >= 0 && col < int(widths_.size()) ? widths_[std::size_t(col)] : -1;
}

void Sheet::SetTable(int firstRow, int firstCol, int lastRow, int lastCol, TableStyle style)
{
    // A reversed or negative range removes any table.
    if (firstRow < 0 || firstCol < 0 || lastCol < firstCol || lastRow < firstRow) {
        table_.reset();
        return;
    }
    // A table has at least one row below its header.
    table_ = TableRange{firstRow, firstCol, std::max(lastRow, firstRow + 1), lastCol, style};
    // The range is kept even when it reaches past the limits; the flag makes Save refuse it.
    if (table_->lastRow >= kMaxRows || lastCol >= kMaxCols)
        outOfRange_ = true;
}

// Builds the table's captions from the header row's cells: each is made one line, trimmed, and
// cut. An empty caption becomes a fixed word followed by the column number from 1. Duplicates,
// compared ignoring case, get 2, 3 and so on appended. For example, "Name", "name", "Name" become
// "Name", "name2", "Name3".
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
        // Cutting at 250 leaves five characters for a numbering suffix within the 255 limit.
        text = cutToCodePoints(text.trimmed(), 250);
        if (text.isEmpty())
            text = QStringLiteral("ستون%1").arg(i + 1);
        QString unique = text;
        // The loop retries until the case-folded candidate is free, because a suffixed name can
        // itself collide with a caption written that way.
        for (int n = 2; taken.contains(unique.toCaseFolded()); ++n)
            unique = text + QString::number(n);
        taken.insert(unique.toCaseFolded());
        headers.push_back(unique);
    }
    return headers;
}

void Sheet::AutofitColumns()
{
    // -1 marks a distinct text not measured yet, so each text's length is counted once however
    // many cells repeat it.
    std::vector<int> textLength(texts_.size(), -1);
    // -1 marks a column with no text or number; such a column keeps its width.
    std::vector<int> longest(std::size_t(colCount_), -1);
    for (const std::vector<Cell>& cells : rows_) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const Cell& cell = cells[c];
            int length = -1;
            if (cell.kind == Kind::Text) {
                int& known = textLength[cell.text];
                if (known < 0)
                    known = utf8Length(texts_[cell.text]);
                length = known;
            } else if (cell.kind == Kind::Number) {
                char buffer[32];
                // A number is measured by its "%.15g" text; 1234.5 counts 6.
                length = int(printNumber(buffer, cell.number, 15) - buffer);
            }
            longest[c] = std::max(longest[c], length);
        }
    }
    if (table_) {
        const std::vector<QString> headers = tableHeaders();
        for (std::size_t i = 0; i < headers.size(); ++i) {
            const std::size_t c = std::size_t(table_->firstCol) + i;
            // The table can reach past the widest row of cells, so the vector grows for its
            // columns.
            if (c >= longest.size())
                longest.resize(c + 1, -1);
            // A caption counts its UTF-16 length plus 2, so a header column ends up wider than its
            // caption.
            longest[c] = std::max(longest[c], int(headers[i].size()) + 2);
        }
    }
    for (std::size_t c = 0; c < longest.size(); ++c) {
        if (longest[c] < 0)
            continue;
        // The width is the longest length plus one, kept between the default and the maximum: a
        // longest text of 20 characters gives 21. A width set by hand earlier is overwritten.
        SetColumnWidth(int(c), std::clamp(longest[c] + 1.0, kDefaultColumnWidth, kMaxColumnWidth));
    }
}

namespace {

// The deflate level of the zip: the fastest, a third larger than the default level and
// several times quicker on a sheet's repetitive XML.
constexpr int kDeflateLevel = 1;
// Buffered XML goes to the zip once it reaches 512 KiB, so a large sheet never sits whole in
// memory.
constexpr std::size_t kFlushAt = std::size_t(1) << 19;
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

void append(std::string& out, const QByteArray& text)
{
    out.append(text.constData(), std::size_t(text.size()));
}

void appendNumber(std::string& out, long long value)
{
    // 24 characters hold any long long, sign included.
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A cell's text as element content: markup characters as entities; control characters,
// which XML cannot hold, as the spreadsheet's _xHHHH_; and the underscore of a text that
// reads like such an escape escaped itself, so that it comes back as written.
void appendText(std::string& out, const QByteArray& text)
{
    const char* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '_':
            // The test needs all seven characters, underscore to underscore, inside the text.
            if (i + 6 < n && (p[i + 1] == 'x' || p[i + 1] == 'X') && isHex(p[i + 2]) && isHex(p[i + 3]) &&
                isHex(p[i + 4]) && isHex(p[i + 5]) && p[i + 6] == '_')
                out += "_x005F_";
            else
                out += c;
            break;
        default:
            // The byte is compared unsigned, so the bytes of multi-byte UTF-8 characters, which
            // are 0x80 and above, pass through unchanged.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
                char escape[8];
                std::snprintf(escape, sizeof escape, "_x%04X_", unsigned(static_cast<unsigned char>(c)));
                out += escape;
            } else {
                out += c;
            }
        }
    }
}

// An attribute value: the markup characters and the quote mark as entities.
// The centre section's code of a header or footer, cut to what a spreadsheet takes:
// never after a lone "&" (half a code) nor inside a surrogate pair.
QString headerFooterCode(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString code = QStringLiteral("&C") + text;
    if (code.size() > kMaxHeaderFooterLength) {
        code.truncate(kMaxHeaderFooterLength);
        // A cut that falls between the two halves of a surrogate pair drops the dangling high
        // half.
        if (code.back().isHighSurrogate())
            code.chop(1);
        int amps = 0;
        for (qsizetype i = code.size(); i-- > 0 && code[i] == u'&';)
            ++amps;
        // An odd run of ampersands at the end has one unpaired "&", which would start a code.
        // Dropping it keeps the rest as literal pairs: a cut ending in "x&&&" becomes "x&&".
        if (amps % 2 == 1)
            code.chop(1);
    }
    return code;
}

void appendAttribute(std::string& out, const QByteArray& text)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // The line feed becomes a character reference because an XML reader would otherwise turn
        // it into a space when it normalizes attribute values.
        case '\n': out += "&#xA;"; break;
        default: out += c;
        }
    }
}

// A cell's reference ("AB12") onto the end of out: a report's workbook writes one for
// each end of thousands of merged ranges.
void appendCellName(std::string& out, int row, int col)
{
    char letters[8];
    int count = 0;
    // The cap of eight letters is more than any column inside the sheet limits needs.
    for (long n = long(col) + 1; n > 0 && count < 8; n = (n - 1) / 26)
        letters[count++] = char('A' + int((n - 1) % 26));
    while (count > 0)
        out += letters[--count];
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, row + 1).ptr);
}

std::string cellName(int row, int col)
{
    std::string name;
    appendCellName(name, row, col);
    return name;
}

// A column width in characters as the file holds it: the pixels the spreadsheet draws
// for it (7 a character and 5 of padding, the default font's), in 256ths of a character.
double fileWidth(double width)
{
    if (width <= 0)
        return 0;
    const double pixels =
        width < 1 ? double(std::uint16_t(width * 12 + 0.5)) : double(std::uint16_t(width * 7 + 0.5)) + 5;
    // The result is a whole number of 256ths, so appendDouble prints it exactly.
    return double(std::uint16_t(pixels / 7 * 256)) / 256;
}

void appendDouble(std::string& out, double value)
{
    char buffer[32];
    // Uses 16 significant digits; the widths from fileWidth never need more.
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16).ptr);
}

QByteArray colorText(std::uint32_t rgb)
{
    char buffer[12];
    // Prepends an opaque alpha and drops the top 8 bits of the value: 0x336699 gives "FF336699".
    std::snprintf(buffer, sizeof buffer, "FF%06X", unsigned(rgb & 0xFFFFFF));
    return QByteArray(buffer);
}

}  // namespace

// The parts of the workbook, written in the order the zip holds them. The sheet's
// cells are what the Sheet holds, with two changes a spreadsheet makes: a table's
// header row holds the table's (unique) captions, and a merged range whose top-left
// cell has a style of its own shows that style, blank, in its other cells.
struct Sheet::Parts {
    // Parts only reads the sheet; it must not outlive the Sheet or the ZipWriter it was given.
    const Sheet& sheet;
    ZipWriter& zip;
    // Holds the streamed part being built (the sheet or the shared strings). The other parts are
    // built as separate strings and written at once.
    std::string out;

    // These are the same captions AutofitColumns measured, in column order from the table's first
    // column.
    std::vector<QString> headers;               // the table's captions
    std::vector<std::vector<Cell>> mergedRows;  // the cells with the merges applied, when there are merges
    // Points at either sheet.rows_ or mergedRows; every cell read while writing goes through it.
    const std::vector<std::vector<Cell>>* rows = nullptr;

    // Shared strings in the order of first use: texts_ first, then the captions.
    std::vector<std::int32_t> sharedIndex;
    std::vector<QByteArray> headerTexts;
    // The text ids in order of first use; a text's position here is its shared-string number.
    std::vector<std::uint32_t> sharedOrder;
    // Counts every text cell written, repeats included, for the count attribute; uniqueCount is
    // sharedOrder.size().
    std::size_t sharedCount = 0;
    // This is decided here, before any writing, because the content types and the workbook
    // relationships are written before the sheet and must already know whether a shared-strings
    // part follows.
    bool hasStrings = false;
    // Cell formats in the order of first use; 0 is the general look.
    std::vector<std::int32_t> formatIndex;
    std::vector<std::uint32_t> formatOrder;

    Parts(const Sheet& s, ZipWriter& z) : sheet(s), zip(z)
    {
        // The extra 4096 bytes let a row's XML overshoot the flush point without a reallocation.
        out.reserve(kFlushAt + 4096);
        headers = sheet.tableHeaders();
        for (const QString& header : headers)
            headerTexts.push_back(header.toUtf8());
        sharedIndex.assign(sheet.texts_.size() + headerTexts.size(), -1);
        formatIndex.assign(sheet.styles_.size(), -1);
        // Style 0 is the general look, written as format 0; this needs styles_ to hold at least
        // one style.
        formatIndex[0] = 0;
        // A table always puts its captions as text in the header row.
        hasStrings = sheet.table_.has_value();
        for (const std::vector<Cell>& cells : sheet.rows_)
            for (const Cell& cell : cells)
                hasStrings = hasStrings || cell.kind == Kind::Text;
        rows = &sheet.rows_;
        // Only a merged range whose first cell has a fill writes its other cells: the
        // rows are copied for that alone.
        const bool filledMerge = std::any_of(sheet.merges_.begin(), sheet.merges_.end(), [&](const Range& m) {
            const std::uint32_t style = m.firstRow < int(sheet.rows_.size()) &&
                    m.firstCol < int(sheet.rows_[std::size_t(m.firstRow)].size())
                ? sheet.rows_[std::size_t(m.firstRow)][std::size_t(m.firstCol)].style
                : 0;
            return style != 0 && sheet.styles_[style].fill.has_value();
        });
        if (filledMerge) {
            mergedRows = sheet.rows_;
            for (const Range& m : sheet.merges_) {
                // first is null when the top-left cell is empty; then that cell is filled blank
                // like the rest.
                const Cell* first = sheet.cellAt(m.firstRow, m.firstCol);
                const std::uint32_t style =
                    m.firstRow < int(mergedRows.size()) && m.firstCol < int(mergedRows[std::size_t(m.firstRow)].size())
                    ? mergedRows[std::size_t(m.firstRow)][std::size_t(m.firstCol)].style
                    : 0;
                // The other cells show nothing of their own but a fill: without one
                // there is nothing to write for them.
                if (style == 0 || !sheet.styles_[style].fill)
                    continue;
                if (std::size_t(m.lastRow) >= mergedRows.size())
                    mergedRows.resize(std::size_t(m.lastRow) + 1);
                for (int r = m.firstRow; r <= m.lastRow; ++r) {
                    std::vector<Cell>& cells = mergedRows[std::size_t(r)];
                    if (std::size_t(m.lastCol) >= cells.size())
                        cells.resize(std::size_t(m.lastCol) + 1);
                    for (int c = m.firstCol; c <= m.lastCol; ++c) {
                        // A top-left cell that holds a value keeps it, and its style already
                        // matches.
                        if (r == m.firstRow && c == m.firstCol && first)
                            continue;
                        // Whatever the covered cells held is replaced, so a merged range writes
                        // only its top-left value.
                        cells[std::size_t(c)] = Cell{0, 0, style, Kind::Empty};
                    }
                }
            }
            rows = &mergedRows;
        }
    }

    void flush(bool always = false)
    {
        // Passing true ends a part, so nothing is left in out when the next part begins.
        if (always || out.size() >= kFlushAt) {
            zip.write(out.data(), out.size());
            out.clear();
        }
    }
    void part(const char* name, const std::string& content)
    {
        // The whole content of a part built as a string goes to the zip in one write.
        zip.begin(QString::fromLatin1(name));
        zip.write(content.data(), content.size());
    }

    std::uint32_t sharedString(std::uint32_t text)
    {
        // Each use counts. Ids used in the order 5, 2, 5 get the numbers 0, 1, 0, for a count of 3
        // and a uniqueCount of 2.
        ++sharedCount;
        std::int32_t& index = sharedIndex[text];
        if (index < 0) {
            index = std::int32_t(sharedOrder.size());
            sharedOrder.push_back(text);
        }
        return std::uint32_t(index);
    }
    const QByteArray& textOf(std::uint32_t text) const
    {
        // Ids past texts_ are header captions, in the order of headers.
        return text < sheet.texts_.size() ? sheet.texts_[text] : headerTexts[text - sheet.texts_.size()];
    }
    std::uint32_t format(std::uint32_t style)
    {
        std::int32_t& index = formatIndex[style];
        if (index < 0) {
            // Numbers start at 1, because format 0 is the general one that styles() writes first.
            index = std::int32_t(formatOrder.size()) + 1;
            formatOrder.push_back(style);
        }
        return std::uint32_t(index);
    }

    // The cell as the sheet shows it, null when nothing is written there.
    const Cell* shown(const std::vector<Cell>& cells, std::size_t r, std::size_t c, Cell& header) const
    {
        // Inside the table's header row, every column of the table comes back as a text cell whose
        // id points past texts_ to that column's caption. Its style is 0, so any style set on a
        // header cell is not written. The result points into the caller's header variable, so it
        // is valid only until the next call that uses it.
        if (sheet.table_ && int(r) == sheet.table_->firstRow && int(c) >= sheet.table_->firstCol &&
            int(c) <= sheet.table_->lastCol) {
            header = Cell{0, std::uint32_t(sheet.texts_.size()) + std::uint32_t(int(c) - sheet.table_->firstCol), 0,
                          Kind::Text};
            return &header;
        }
        if (c >= cells.size())
            return nullptr;
        const Cell& cell = cells[c];
        // An empty cell that carries a style is still written, as a blank styled cell.
        return cell.kind == Kind::Empty && cell.style == 0 ? nullptr : &cell;
    }

    std::size_t rowCount() const
    {
        // Rows with only an outline, and the table's header row, count even when no cells were set
        // there.
        std::size_t count = std::max(rows->size(), sheet.outline_.size());
        if (sheet.table_)
            count = std::max(count, std::size_t(sheet.table_->firstRow) + 1);
        return count;
    }
    std::size_t rowWidth(std::size_t r) const
    {
        std::size_t width = r < rows->size() ? (*rows)[r].size() : 0;
        if (sheet.table_ && int(r) == sheet.table_->firstRow)
            width = std::max(width, std::size_t(sheet.table_->lastCol) + 1);
        return width;
    }
    bool hasOptions(std::size_t r) const
    {
        if (r >= sheet.outline_.size())
            return false;
        const RowOutline& o = sheet.outline_[r];
        return o.level != 0 || o.hidden || o.collapsed;
    }

    // Where the sheet's content lies: its cells, the rows with an outline, merged
    // ranges, and hidden columns of a width of their own.
    QByteArray dimension() const
    {
        int rowMin = kMaxRows, rowMax = -1, colMin = kMaxCols, colMax = -1;
        auto take = [&](int r, int c, bool rowsToo, bool colsToo) {
            if (rowsToo) {
                rowMin = std::min(rowMin, r);
                rowMax = std::max(rowMax, r);
            }
            if (colsToo) {
                colMin = std::min(colMin, c);
                colMax = std::max(colMax, c);
            }
        };
        Cell header;
        for (std::size_t r = 0; r < rowCount(); ++r) {
            // This stands for the rows past the end of the stored rows, such as outline rows and a
            // table header row.
            const std::vector<Cell> none;
            const std::vector<Cell>& cells = r < rows->size() ? (*rows)[r] : none;
            for (std::size_t c = 0; c < rowWidth(r); ++c)
                if (shown(cells, r, c, header))
                    take(int(r), int(c), true, true);
            if (hasOptions(r))
                take(int(r), 0, true, false);
        }
        for (const Range& m : sheet.merges_) {
            take(m.firstRow, m.firstCol, true, true);
            take(m.lastRow, m.lastCol, true, true);
        }
        for (std::size_t c = 0; c < sheet.hiddenColumns_.size(); ++c) {
            const double width =
                c < sheet.widths_.size() && sheet.widths_[c] >= 0 ? sheet.widths_[c] : kDefaultColumnWidth;
            // A hidden column at the default width is written without any width of its own and
            // does not widen the range.
            if (sheet.hiddenColumns_[c] && width != kDefaultColumnWidth)
                take(0, int(c), false, true);
        }
        if (rowMax < 0 && colMax < 0)
            return "A1";
        if (rowMax < 0)
            rowMin = rowMax = 0;
        if (colMax < 0)
            colMin = colMax = 0;
        const std::string first = cellName(rowMin, colMin);
        const std::string last = cellName(rowMax, colMax);
        return QByteArray::fromStdString(first == last ? first : first + ':' + last);
    }

    // The elements follow the order the worksheet schema prescribes: sheetPr, dimension,
    // sheetViews, sheetFormatPr, cols, sheetData, mergeCells, printOptions, pageMargins,
    // pageSetup, headerFooter, tableParts. Moving one breaks the file for a reader that checks
    // that order.
    void writeSheet()
    {
        zip.begin(QStringLiteral("xl/worksheets/sheet1.xml"));
        out += kDeclaration;
        out += "<worksheet xmlns=\"";
        out += kMainNamespace;
        out += "\" xmlns:r=\"";
        out += kRelationships;
        out += "\">";
        int outlineLevel = 0;
        bool outlined = false;
        // Scans for the deepest outline level, and for whether any row has outline options at all.
        for (std::size_t r = 0; r < sheet.outline_.size(); ++r) {
            if (hasOptions(r)) {
                outlined = true;
                outlineLevel = std::max(outlineLevel, sheet.outline_[r].level);
            }
        }
        if (outlined) {
            out += "<sheetPr><outlinePr";
            // The attribute is written only when summary rows sit above their details, since below
            // is the default.
            if (!sheet.summaryBelow_)
                out += " summaryBelow=\"0\"";
            out += " summaryRight=\"0\"/></sheetPr>";
        }
        out += "<dimension ref=\"";
        append(out, dimension());
        // The sheetView element is left open here; writePanes closes it, either as "/>" or with
        // children and "</sheetView>".
        out += "\"/><sheetViews><sheetView";
        if (sheet.rightToLeft_)
            out += " rightToLeft=\"1\"";
        out += " tabSelected=\"1\" workbookViewId=\"0\"";
        writePanes();
        out += "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"";
        if (outlineLevel > 0) {
            out += " outlineLevelRow=\"";
            appendNumber(out, outlineLevel);
            out += '"';
        }
        out += "/>";
        writeColumns();
        writeRows();
        if (!sheet.merges_.empty()) {
            out += "<mergeCells count=\"";
            appendNumber(out, static_cast<long long>(sheet.merges_.size()));
            out += "\">";
            for (const Range& m : sheet.merges_) {
                out += "<mergeCell ref=\"";
                appendCellName(out, m.firstRow, m.firstCol);
                out += ':';
                appendCellName(out, m.lastRow, m.lastCol);
                out += "\"/>";
                // Thousands of merges can pile up here, so the buffer is flushed between them.
                flush();
            }
            out += "</mergeCells>";
        }
        const PageSetup& setup = sheet.pageSetup_;
        if (setup.gridlines)
            out += "<printOptions gridLines=\"1\"/>";
        out += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>";
        // Default writes no pageSetup element, leaving the orientation to the reader.
        if (setup.orientation != PageSetup::Default)
            out += setup.orientation == PageSetup::Landscape ? "<pageSetup orientation=\"landscape\"/>"
                                                             : "<pageSetup orientation=\"portrait\"/>";
        // The codes are element content, so they go through appendText below, which escapes each
        // "&" as "&amp;".
        const QString header = headerFooterCode(setup.centerHeader);
        const QString footer = headerFooterCode(setup.centerFooter);
        if (!header.isEmpty() || !footer.isEmpty()) {
            out += "<headerFooter>";
            if (!header.isEmpty()) {
                out += "<oddHeader>";
                appendText(out, header.toUtf8());
                out += "</oddHeader>";
            }
            if (!footer.isEmpty()) {
                out += "<oddFooter>";
                appendText(out, footer.toUtf8());
                out += "</oddFooter>";
            }
            out += "</headerFooter>";
        }
        // rId1 is the relationship that writeAll writes in the sheet's relationships part when
        // there is a table.
        if (sheet.table_)
            out += "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>";
        out += "</worksheet>";
        flush(true);
    }

    // Example: 2 frozen rows and 1 frozen column give xSplit 1, ySplit 2, top-left cell B3 and
    // bottomRight as the active pane, plus selections at B1 for the top-right pane and A3 for the
    // bottom-left pane.
    void writePanes()
    {
        const int rowsFrozen = sheet.freezeRow_, colsFrozen = sheet.freezeCol_;
        if (rowsFrozen == 0 && colsFrozen == 0) {
            out += "/>";
            return;
        }
        out += "><pane";
        if (colsFrozen > 0) {
            out += " xSplit=\"";
            appendNumber(out, colsFrozen);
            out += '"';
        }
        if (rowsFrozen > 0) {
            out += " ySplit=\"";
            appendNumber(out, rowsFrozen);
            out += '"';
        }
        out += " topLeftCell=\"" + cellName(rowsFrozen, colsFrozen) + "\" activePane=\"";
        if (rowsFrozen > 0 && colsFrozen > 0) {
            out += "bottomRight\" state=\"frozen\"/>";
            const std::string top = cellName(0, colsFrozen), left = cellName(rowsFrozen, 0);
            out += "<selection pane=\"topRight\" activeCell=\"" + top + "\" sqref=\"" + top + "\"/>";
            out += "<selection pane=\"bottomLeft\" activeCell=\"" + left + "\" sqref=\"" + left + "\"/>";
            out += "<selection pane=\"bottomRight\"/>";
        } else if (rowsFrozen > 0) {
            out += "bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\"/>";
        } else {
            out += "topRight\" state=\"frozen\"/><selection pane=\"topRight\"/>";
        }
        out += "</sheetView>";
    }

    void writeColumns()
    {
        // Writes one col element per column that has a width or is hidden; neighbouring columns
        // are not grouped into ranges.
        const std::size_t columns = std::max(sheet.widths_.size(), sheet.hiddenColumns_.size());
        bool opened = false;
        for (std::size_t c = 0; c < columns; ++c) {
            const double set = c < sheet.widths_.size() ? sheet.widths_[c] : -1;
            const bool hidden = c < sheet.hiddenColumns_.size() && sheet.hiddenColumns_[c];
            if (set < 0 && !hidden)
                continue;
            double width = set >= 0 ? set : kDefaultColumnWidth;
            // A hidden column of the default width is written without one.
            if (hidden && width == kDefaultColumnWidth)
                width = 0;
            if (!opened)
                out += "<cols>";
            opened = true;
            out += "<col min=\"";
            appendNumber(out, static_cast<long long>(c) + 1);
            out += "\" max=\"";
            appendNumber(out, static_cast<long long>(c) + 1);
            out += "\" width=\"";
            appendDouble(out, fileWidth(width));
            out += '"';
            if (hidden)
                out += " hidden=\"1\"";
            // A visible column set exactly to the default width gets no customWidth.
            if (width != kDefaultColumnWidth)
                out += " customWidth=\"1\"";
            out += "/>";
        }
        if (opened)
            out += "</cols>";
    }

    // Works in two passes: the first finds each 16-row block's span and builds the column-name
    // cache, and the second writes the rows. Rows with neither cells nor outline options are
    // skipped. A row with only options is written as an empty row element.
    void writeRows()
    {
        const std::size_t count = rowCount();
        if (count == 0) {
            out += "<sheetData/>";
            return;
        }
        // The first and last column holding a cell in each block of 16 rows: the
        // "spans" a spreadsheet reads its rows faster with.
        std::vector<std::pair<int, int>> spans((count + 15) / 16, {-1, -1});
        std::vector<std::string> names;
        Cell header;
        const std::vector<Cell> none;
        for (std::size_t r = 0; r < count; ++r) {
            const std::vector<Cell>& cells = r < rows->size() ? (*rows)[r] : none;
            std::pair<int, int>& span = spans[r / 16];
            for (std::size_t c = 0; c < rowWidth(r); ++c) {
                if (!shown(cells, r, c, header))
                    continue;
                if (span.first < 0 || int(c) < span.first)
                    span.first = int(c);
                span.second = std::max(span.second, int(c));
                // The column names are built once, up to the widest written column, and reused for
                // every cell reference.
                while (names.size() <= c)
                    names.push_back(ColumnName(int(names.size())).toStdString());
            }
        }

        out += "<sheetData>";
        char number[32];
        for (std::size_t r = 0; r < count; ++r) {
            const std::vector<Cell>& cells = r < rows->size() ? (*rows)[r] : none;
            const bool options = hasOptions(r);
            bool any = false;
            // The scan stops at the first cell to be written, which is all it needs to know.
            for (std::size_t c = 0; c < rowWidth(r) && !any; ++c)
                any = shown(cells, r, c, header) != nullptr;
            if (!any && !options)
                continue;
            // The row number's text is made once and then used in the row and in every cell
            // reference in it.
            const char* rowEnd = std::to_chars(number, number + sizeof number, r + 1).ptr;
            const std::string rowNumber(static_cast<const char*>(number), rowEnd);
            out += "<row r=\"";
            out += rowNumber;
            out += '"';
            if (any) {
                out += " spans=\"";
                // A row gives its whole block's span, so every row in a block of 16 reports the
                // same columns.
                appendNumber(out, spans[r / 16].first + 1);
                out += ':';
                appendNumber(out, spans[r / 16].second + 1);
                out += '"';
            }
            if (options) {
                const RowOutline& o = sheet.outline_[r];
                if (o.hidden)
                    out += " hidden=\"1\"";
                if (o.level > 0) {
                    out += " outlineLevel=\"";
                    appendNumber(out, o.level);
                    out += '"';
                }
                if (o.collapsed)
                    out += " collapsed=\"1\"";
            }
            if (!any) {
                out += "/>";
                continue;
            }
            out += '>';
            for (std::size_t c = 0; c < rowWidth(r); ++c) {
                const Cell* cell = shown(cells, r, c, header);
                if (!cell)
                    continue;
                out += "<c r=\"";
                out += names[c];
                out += rowNumber;
                out += '"';
                if (cell->style != 0) {
                    out += " s=\"";
                    // format() numbers the styles in the order cells first use them here; styles()
                    // reads that order, so it must run after this.
                    appendNumber(out, format(cell->style));
                    out += '"';
                }
                switch (cell->kind) {
                case Kind::Number: {
                    out += "><v>";
                    // Sixteen digits are written here, unlike the 15 used for measuring widths.
                    // 0.1 is written "0.1", and 1e20 is written "1E+20".
                    char* end = printNumber(number, cell->number, 16);
                    for (char* p = number; p < end; ++p)
                        if (*p == 'e')
                            *p = 'E';  // as "%G" writes it
                    out.append(number, end);
                    out += "</v></c>";
                    break;
                }
                case Kind::Text:
                    out += " t=\"s\"><v>";
                    appendNumber(out, sharedString(cell->text));
                    out += "</v></c>";
                    break;
                // An empty cell reaches here only with a style, so it is written as a self-closed
                // styled cell.
                case Kind::Empty: out += "/>"; break;
                }
            }
            out += "</row>";
            flush();
        }
        out += "</sheetData>";
    }

    void writeSharedStrings()
    {
        // Nothing is written without strings, which matches the content types and relationships
        // written earlier.
        if (!hasStrings)
            return;
        zip.begin(QStringLiteral("xl/sharedStrings.xml"));
        out += kDeclaration;
        out += "<sst xmlns=\"";
        out += kMainNamespace;
        out += "\" count=\"";
        // sharedCount and sharedOrder are only filled by writeRows, so this part must follow the
        // sheet part.
        appendNumber(out, static_cast<long long>(sharedCount));
        out += "\" uniqueCount=\"";
        appendNumber(out, static_cast<long long>(sharedOrder.size()));
        out += "\">";
        for (const std::uint32_t text : sharedOrder) {
            const QByteArray& t = textOf(text);
            // Blanks at either end are kept only when the text says so.
            const bool keep = !t.isEmpty() &&
                (std::isspace(static_cast<unsigned char>(t.front())) ||
                 std::isspace(static_cast<unsigned char>(t.back())));
            out += keep ? "<si><t xml:space=\"preserve\">" : "<si><t>";
            appendText(out, t);
            out += "</t></si>";
            flush();
        }
        out += "</sst>";
        flush(true);
    }

    // Font 0 is the plain font with the theme colour; other fonts are the distinct pairs of bold
    // and colour the formats use. Fill and number-format ids are offsets into their own lists. For
    // example, a first format that is bold, red, with the code "0.00" gets font 1, fill 0 and
    // numFmt 164. formatOrder is only complete after writeRows.
    std::string styles() const
    {
        // Fonts, fills and number formats as the formats in use need them, each once.
        std::vector<std::pair<bool, std::optional<std::uint32_t>>> fonts{{false, std::nullopt}};
        std::vector<std::uint32_t> fills;
        std::vector<QString> codes;
        std::string xfs = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
        for (const std::uint32_t s : formatOrder) {
            const CellStyle& style = sheet.styles_[s];
            std::size_t font = 0, fill = 0, code = 0;
            if (style.bold || style.font) {
                const std::pair<bool, std::optional<std::uint32_t>> key{style.bold, style.font};
                font = std::size_t(std::find(fonts.begin(), fonts.end(), key) - fonts.begin());
                if (font == fonts.size())
                    fonts.push_back(key);
            }
            if (style.fill) {
                fill = std::size_t(std::find(fills.begin(), fills.end(), *style.fill) - fills.begin());
                if (fill == fills.size())
                    fills.push_back(*style.fill);
                fill += 2;  // after the two fills every workbook has
            }
            if (!style.numberFormat.isEmpty()) {
                code = std::size_t(std::find(codes.begin(), codes.end(), style.numberFormat) - codes.begin());
                if (code == codes.size())
                    codes.push_back(style.numberFormat);
                code += 164;  // the first number of a format of the workbook's own
            }
            xfs += "<xf numFmtId=\"" + std::to_string(code) + "\" fontId=\"" + std::to_string(font) + "\" fillId=\"" +
                std::to_string(fill) + "\" borderId=\"0\" xfId=\"0\"";
            if (code)
                xfs += " applyNumberFormat=\"1\"";
            if (font)
                xfs += " applyFont=\"1\"";
            if (fill)
                xfs += " applyFill=\"1\"";
            // Every format after the general one sets an alignment, with vertical centring even
            // when horizontal is General.
            xfs += " applyAlignment=\"1\"><alignment";
            switch (style.align) {
            case CellStyle::Left: xfs += " horizontal=\"left\""; break;
            case CellStyle::Center: xfs += " horizontal=\"center\""; break;
            case CellStyle::Right: xfs += " horizontal=\"right\""; break;
            case CellStyle::General: break;
            }
            xfs += " vertical=\"center\"";
            if (style.wrap)
                xfs += " wrapText=\"1\"";
            xfs += "/></xf>";
        }

        std::string x = kDeclaration;
        x += "<styleSheet xmlns=\"";
        x += kMainNamespace;
        x += "\">";
        if (!codes.empty()) {
            x += "<numFmts count=\"" + std::to_string(codes.size()) + "\">";
            for (std::size_t i = 0; i < codes.size(); ++i) {
                x += "<numFmt numFmtId=\"" + std::to_string(164 + i) + "\" formatCode=\"";
                appendAttribute(x, codes[i].toUtf8());
                x += "\"/>";
            }
            x += "</numFmts>";
        }
        x += "<fonts count=\"" + std::to_string(fonts.size()) + "\">";
        for (const auto& [bold, color] : fonts) {
            x += "<font>";
            if (bold)
                x += "<b/>";
            x += "<sz val=\"11\"/>";
            if (color)
                x += "<color rgb=\"" + colorText(*color).toStdString() + "\"/>";
            else
                x += "<color theme=\"1\"/>";
            x += "<name val=\"Calibri\"/><family val=\"2\"/><scheme val=\"minor\"/></font>";
        }
        // The count includes the two fixed fills written next.
        x += "</fonts><fills count=\"" + std::to_string(fills.size() + 2) + "\">";
        x += "<fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>";
        for (const std::uint32_t fill : fills)
            x += "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + colorText(fill).toStdString() +
                "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
        x += "</fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
             "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
        // The count is the formats in use plus the general format 0.
        x += "<cellXfs count=\"" + std::to_string(formatOrder.size() + 1) + "\">" + xfs + "</cellXfs>";
        x += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
             "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
             "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
        return x;
    }

    std::string table() const
    {
        // Needs a table; writeAll calls this only when there is one.
        const TableRange& t = *sheet.table_;
        const std::string ref = cellName(t.firstRow, t.firstCol) + ':' + cellName(t.lastRow, t.lastCol);
        std::string x = kDeclaration;
        x += "<table xmlns=\"";
        x += kMainNamespace;
        x += "\" id=\"1\" name=\"Table1\" displayName=\"Table1\" ref=\"" + ref + "\" totalsRowShown=\"0\">";
        // The autofilter covers the whole table range, header row included.
        x += "<autoFilter ref=\"" + ref + "\"/><tableColumns count=\"" + std::to_string(headers.size()) + "\">";
        for (std::size_t i = 0; i < headers.size(); ++i) {
            x += "<tableColumn id=\"" + std::to_string(i + 1) + "\" name=\"";
            // The column names are the captions that shown() writes into the header row, and they
            // must match those cell texts exactly.
            appendAttribute(x, headerTexts[i]);
            x += "\"/>";
        }
        x += "</tableColumns><tableStyleInfo";
        // None, or a style number of 0, writes no name, so the table is written without a style.
        if (t.style.kind != TableStyle::None && t.style.number != 0)
            x += std::string(" name=\"TableStyle") + styleName(t.style.kind) + std::to_string(t.style.number) + '"';
        x += " showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"1\" showColumnStripes=\"0\"/></table>";
        return x;
    }

    std::string contentTypes() const
    {
        std::string x = kDeclaration;
        x += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/docProps/app.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
             "<Override PartName=\"/docProps/core.xml\" "
             "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
             "<Override PartName=\"/xl/theme/theme1.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        // Each override is present only when writeAll writes that part; hasStrings is known from
        // the constructor.
        if (sheet.table_)
            x += "<Override PartName=\"/xl/tables/table1.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>";
        if (hasStrings)
            x += "<Override PartName=\"/xl/sharedStrings.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
        x += "</Types>";
        return x;
    }

    std::string workbookRelationships() const
    {
        std::string x = kDeclaration;
        x += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "theme\" Target=\"theme/theme1.xml\"/>"
             "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "styles\" Target=\"styles.xml\"/>";
        // rId4 is written only when the shared-strings part is; the other three parts are always
        // written.
        if (hasStrings)
            x += "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        x += "</Relationships>";
        return x;
    }

    std::string workbook(const QByteArray& name) const
    {
        std::string x = kDeclaration;
        x += "<workbook xmlns=\"";
        x += kMainNamespace;
        x += "\" xmlns:r=\"";
        x += kRelationships;
        x += "\"><fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
             "<workbookPr defaultThemeVersion=\"124226\"/><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" "
             "windowWidth=\"16095\" windowHeight=\"9660\"/></bookViews><sheets><sheet name=\"";
        // The name is an attribute here, so apostrophes and quotes pass through as appendAttribute
        // leaves or escapes them.
        appendAttribute(x, name);
        x += "\" sheetId=\"1\" r:id=\"rId1\"/></sheets>";
        const PageSetup& setup = sheet.pageSetup_;
        if (setup.titleRows > 0 || setup.titleColumns > 0) {
            // The print titles: the sheet's name quoted, its apostrophes doubled.
            const QString quoted = QLatin1Char('\'') + QString::fromUtf8(name).replace(u'\'', QStringLiteral("''"))
                                   + QStringLiteral("'!");
            QStringList ranges;
            if (setup.titleColumns > 0)
                ranges << quoted + QStringLiteral("$A:$") + ColumnName(std::min(setup.titleColumns, kMaxCols) - 1);
            if (setup.titleRows > 0)
                ranges << quoted + QStringLiteral("$1:$") + QString::number(std::min(setup.titleRows, kMaxRows));
            x += "<definedNames><definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">";
            // The defined name is element content, so appendText escapes the markup characters of
            // the joined ranges.
            appendText(x, ranges.join(u',').toUtf8());
            x += "</definedName></definedNames>";
        }
        x += "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
        return x;
    }

    // Independent of the cells; it names the workbook's single sheet.
    static std::string application(const QByteArray& name)
    {
        std::string x = kDeclaration;
        x += "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
             "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
             "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
             "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr>"
             "</vt:variant><vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts>"
             "<vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>";
        appendText(x, name);
        x += "</vt:lpstr></vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate>"
             "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000"
             "</AppVersion></Properties>";
        return x;
    }

    static std::string core()
    {
        // The creation and modification times are both the moment of writing, in UTC.
        const std::string now =
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString();
        std::string x = kDeclaration;
        x += "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
             "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
             "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy><dcterms:created "
             "xsi:type=\"dcterms:W3CDTF\">" +
            now + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now +
            "</dcterms:modified></cp:coreProperties>";
        return x;
    }

    void writeAll()
    {
        // An empty sheet name is written as "Sheet1".
        const QByteArray name = (sheet.name_.isEmpty() ? QStringLiteral("Sheet1") : sheet.name_).toUtf8();
        part("[Content_Types].xml", contentTypes());
        part("_rels/.rels",
             std::string(kDeclaration) +
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                 "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
                 "metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                 "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>");
        part("xl/_rels/workbook.xml.rels", workbookRelationships());
        // The sheet part must come before the shared strings and the styles, because writing it
        // fills the shared-string and format numbering they use.
        writeSheet();
        part("xl/workbook.xml", workbook(name));
        if (sheet.table_)
            part("xl/tables/table1.xml", table());
        writeSharedStrings();
        // The theme is written as a C string, up to its terminating NUL.
        part("xl/theme/theme1.xml", kOfficeTheme);
        part("xl/styles.xml", styles());
        if (sheet.table_)
            part("xl/worksheets/_rels/sheet1.xml.rels",
                 std::string(kDeclaration) +
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/table\" Target=\"../tables/table1.xml\"/></Relationships>");
        part("docProps/core.xml", core());
        part("docProps/app.xml", application(name));
    }
};

// Writes the workbook to a temporary file beside path and renames it over path only after every
// write has succeeded, so a failed save leaves any existing file at path untouched. Each failure
// after the temporary name is claimed removes that file. error receives the reason when it is not
// null.
bool Sheet::Save(const QString& path, QString* error) const
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The out-of-range flag never clears, so one setter call past the limits blocks every save.
    if (outOfRange_)
        return fail(QStringLiteral("A sheet holds at most %1 rows and %2 columns").arg(kMaxRows).arg(kMaxCols));
    if (path.isEmpty())
        return fail(QStringLiteral("No file name"));
    // An unknown table style is rejected before any file is created.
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

    {
        QFile file(temporary);
        // Truncate reopens the empty file that reserveTemporary left.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return discard(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        // The inner block makes the zip and the file close before the rename.
        ZipWriter zip(file, kDeflateLevel);
        Parts parts(*this, zip);
        parts.writeAll();
        // A zip failure is reported with the zip's own error text, and the temporary file is
        // removed.
        if (!zip.finish())
            return discard(QStringLiteral("Cannot write %1: %2").arg(path, zip.error()));
        if (!file.flush())
            return discard(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        file.close();
        // Closing can fail after a successful flush, so the file's error state is checked once
        // more.
        if (file.error() != QFileDevice::NoError)
            return discard(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }

    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        // errno is read at once, before any other call can change it.
        const int code = errno;
        return discard(QStringLiteral("Cannot replace %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(code))));
    }
    return true;
}

}  // namespace platform::sheet
