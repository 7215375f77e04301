/*
 * Writes a grid as an HTML table encoded in Windows-1256. windows1256Table builds a reverse map
 * from UTF-16 units to code-page bytes through iconv, once. appendWindows1256 encodes with it and
 * writes numeric character references for anything the code page lacks. HtmlOut collects encoded
 * text and raw ASCII markup and writes them to a QSaveFile in slices. SaveGridAsHtml picks the
 * shown rows and columns and writes a TR for each row and a TD for each cell, with a width
 * percentage, colours, alignment, spans for merged ranges and outline indentation. It then commits
 * the file, so an existing file at path is replaced only when every write succeeded.
 */
#include "platform/gridfile/GridHtml.h"

#include "platform/grid/GridData.h"

#include <QHash>
#include <QSaveFile>

#include <iconv.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::gridfile {

using namespace platform::grid;

namespace {

// ---- Windows-1256

// Unicode (BMP) → Windows-1256 byte, -1 where the code page has no such character.
// Built from the code page's 256 bytes through iconv, so it holds exactly what
// round-trips; without iconv's tables only ASCII maps and the rest becomes references.
const std::array<std::int16_t, 0x10000>& windows1256Table()
{
    // The table is filled once under call_once and shared by every later call.
    static std::array<std::int16_t, 0x10000> table;
    static std::once_flag built;
    std::call_once(built, [] {
        table.fill(-1);
        // ASCII maps to itself, so the table works even if iconv cannot be opened.
        for (int c = 0; c < 0x80; ++c)
            table[std::size_t(c)] = std::int16_t(c);
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1256");
        // Returning from the lambda still marks the flag as done, so a failed iconv_open leaves an
        // ASCII-only table for good.
        if (cd == iconv_t(-1))
            return;
        for (int byte = 0x80; byte < 0x100; ++byte) {
            char in = char(byte);
            char out[8];
            char* inPtr = &in;
            char* outPtr = out;
            std::size_t inLeft = 1;
            std::size_t outLeft = sizeof out;
            // The conversion state is reset before each byte so no shift state carries over.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // A byte the code page does not define, or one that decodes to anything but a single
            // UTF-16 unit, stays unmapped at -1.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1) || outPtr - out != 2)
                continue;
            // The two output bytes form a little-endian UTF-16 unit.
            const unsigned unit = unsigned(static_cast<unsigned char>(out[0])) |
                                  (unsigned(static_cast<unsigned char>(out[1])) << 8);
            // When two bytes decode to the same character, the lower byte is the one used for
            // encoding.
            if (unit >= 0x80 && table[unit] < 0)
                table[unit] = std::int16_t(byte);
        }
        iconv_close(cd);
    });
    return table;
}

void appendWindows1256(QByteArray& out, QStringView text)
{
    const auto& table = windows1256Table();
    // Room for the worst case ("&#1114111;" per character), trimmed after.
    const qsizetype start = out.size();
    // Each UTF-16 unit needs at most 10 bytes. A surrogate pair uses two units for one reference,
    // which is 10 bytes at most.
    out.resize(start + text.size() * 10);
    char* p = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            *p++ = char(u);
            continue;
        }
        std::uint32_t codePoint = u;
        // A valid pair becomes a single reference for the whole code point, and both units are
        // consumed.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            codePoint = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(u)) {
            // A lone surrogate is written as the reference for U+FFFD.
            codePoint = 0xFFFD;  // a broken pair
        } else if (table[u] >= 0) {
            *p++ = char(table[u]);
            continue;
        }
        char digits[8];
        int n = 0;
        // Digits are collected least significant first and then written in reverse: 1604 becomes
        // "&#1604;". The loop always yields at least one digit, since every code point here is at
        // least 0x80.
        for (std::uint32_t v = codePoint; v; v /= 10)
            digits[n++] = char('0' + v % 10);
        *p++ = '&';
        *p++ = '#';
        while (n)
            *p++ = digits[--n];
        *p++ = ';';
    }
    // The buffer is cut back to what was actually written.
    out.truncate(p - out.constData());
}

// Lines in Windows-1256, each followed by CR LF, written in slices. A line is put
// together from markup (ASCII, copied as it is) and texts (encoded).
class HtmlOut {
public:
    // The spare room beyond one slice keeps the last line before a flush from forcing a
    // reallocation.
    explicit HtmlOut(QSaveFile& file) : file_(file) { buffer_.reserve(kSlice + 4096); }
    void line(QStringView text)
    {
        appendWindows1256(buffer_, text);
        endLine();
    }
    // The two markup overloads append bytes unencoded, so only ASCII should pass through them;
    // QStringView text goes through the encoder.
    HtmlOut& operator<<(const QByteArray& markup)
    {
        buffer_.append(markup);
        return *this;
    }
    HtmlOut& operator<<(const char* markup)
    {
        buffer_.append(markup);
        return *this;
    }
    HtmlOut& operator<<(QStringView text)
    {
        appendWindows1256(buffer_, text);
        return *this;
    }
    void endLine()
    {
        buffer_.append("\r\n", 2);
        // Flushing happens only at line ends, so a slice never splits a line and the buffer can
        // exceed kSlice by one line.
        if (buffer_.size() >= kSlice)
            flush();
    }
    void flush()
    {
        // QSaveFile records any write error, and commit then fails.
        if (!buffer_.isEmpty())
            file_.write(buffer_);
        // resize(0) empties the buffer but keeps its capacity for the next slice.
        buffer_.resize(0);
    }

private:
    static constexpr qsizetype kSlice = 1 << 20;
    QSaveFile& file_;
    QByteArray buffer_;
};

// Codes 0 to 8 follow code / 3 for horizontal and code % 3 for vertical. Code 1 (left, middle)
// needs no attributes because it is the HTML default. Any other code falls back to the data type:
// Boolean is centred, Date takes the default, and numeric-looking text goes right.
QString alignmentAttributes(int code, int dataType, const QString& shownText)
{
    switch (code) {
    case 0: return QStringLiteral(" VALIGN=TOP");
    case 1: return QString();
    case 2: return QStringLiteral(" VALIGN=BOTTOM");
    case 3: return QStringLiteral(" ALIGN=CENTER VALIGN=TOP");
    case 4: return QStringLiteral(" ALIGN=CENTER");
    case 5: return QStringLiteral(" ALIGN=CENTER VALIGN=BOTTOM");
    case 6: return QStringLiteral(" ALIGN=RIGHT VALIGN=TOP");
    case 7: return QStringLiteral(" ALIGN=RIGHT");
    case 8: return QStringLiteral(" ALIGN=RIGHT VALIGN=BOTTOM");
    default: break;
    }
    if (dataType == kTypeBoolean)
        return QStringLiteral(" ALIGN=CENTER");
    if (dataType == kTypeDate)
        return QString();
    return IsNumberText(shownText) ? QStringLiteral(" ALIGN=RIGHT") : QString();
}

QString colorAttribute(const char* name, const QColor& color)
{
    // Gives the attribute name followed by the quoted colour.
    return QLatin1String(name) + HtmlColor(FromQColor(color));
}

}  // namespace

void ReplaceAll(QString& text, const QString& find, const QString& replacement)
{
    // An empty search string would match at every position without advancing, so it is rejected up
    // front.
    if (find.isEmpty())
        return;
    qsizetype from = 0;
    while ((from = text.indexOf(find, from)) >= 0) {
        text.replace(from, find.size(), replacement);
        // The search resumes after the inserted text, so replacing "&" with "&amp;" never rescans
        // its own output.
        from += replacement.size();
    }
}

QString HtmlEscape(const QString& text)
{
    // An empty cell gets a non-breaking space so its TD still has content.
    if (text.isEmpty())
        return QStringLiteral("&nbsp;");
    bool markup = false;
    for (QChar c : text)
        markup = markup || c == u'&' || c == u'<' || c == u'>';
    // Text without special characters is returned unchanged, with no copy made.
    if (!markup)
        return text;
    QString escaped = text;
    // "&" is escaped first, so the entities added for "<" and ">" are not escaped again.
    ReplaceAll(escaped, QStringLiteral("&"), QStringLiteral("&amp;"));
    ReplaceAll(escaped, QStringLiteral("<"), QStringLiteral("&lt;"));
    ReplaceAll(escaped, QStringLiteral(">"), QStringLiteral("&gt;"));
    if (escaped.isEmpty())
        return QStringLiteral("&nbsp;");
    return escaped;
}

bool IsNumberText(const QString& text)
{
    // Every character must be a digit, a comma or a single point. Any sign fails, so "1,234.5"
    // passes while "-3" and "1.2.3" do not. Empty or blank text passes.
    const QString t = text.trimmed();
    bool point = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'+')
            return false;
        if (c == u'-' && i > 0)
            return false;
        if (c == u'.') {
            if (point)
                return false;
            point = true;
        }
        if (!(c.unicode() >= u'0' && c.unicode() <= u'9') && c != u',' && c != u'.')
            return false;
    }
    return true;
}

QString HtmlColor(WinColor color)
{
    // Only the high bit marks a system colour; an ordinary colour such as 0x80FF00
    // merely begins with "8" in hexadecimal.
    WinColor value = color;
    // A system colour is first resolved to its actual RGB value.
    if (value & kSystemColor)
        value = FromQColor(ToQColor(value));
    const QString h = QString::number(value & 0xFFFFFF, 16).toUpper().rightJustified(6, u'0');
    // The low byte comes first, so the pairs are reversed: 0x0000FF becomes "#FF0000", quotes
    // included.
    return QStringLiteral("\"#") + h.mid(4, 2) + h.mid(2, 2) + h.mid(0, 2) + QLatin1Char('"');
}

QByteArray ToWindows1256(const QString& text)
{
    QByteArray out;
    // One byte per character is reserved, which covers text that is all ASCII or all in the code
    // page.
    out.reserve(text.size());
    appendWindows1256(out, text);
    return out;
}

bool SaveGridAsHtml(const GridData& grid, const HtmlLook& look, const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QSaveFile file(path);
    // Nothing is written when the file cannot be opened, and the open error is reported.
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    HtmlOut out(file);
    const QLatin1Char Q('"');

    // The head declares the same charset the writer encodes in, and the body is laid out right to
    // left.
    out.line(QStringLiteral("<HTML>\r\n<HEAD>\r\n") + QStringLiteral("<META HTTP-EQUIV=") + Q +
             QStringLiteral("Content-Type") + Q + QStringLiteral(" CONTENT=") + Q +
             QStringLiteral("text/html;charset=windows-1256") + Q + QStringLiteral(">\r\n") +
             QStringLiteral("<META NAME=") + Q + QStringLiteral("Generator") + Q + QStringLiteral(" CONTENT=") + Q +
             QStringLiteral("VSFlexGrid Pro") + Q + QStringLiteral(">\r\n") +
             QStringLiteral("<TITLE>VSFlexGrid Pro</TITLE>\r\n</HEAD>\r\n<BODY dir = rtl>\r\n"));

    const int cols = grid.Cols();
    std::vector<double> twips(std::size_t(cols), 0);
    double total = 0;
    for (int c = 0; c < cols; ++c) {
        const int width = grid.ColWidth(c);
        // A negative ColWidth means no explicit width, so the shown pixel width is converted to
        // twips instead.
        twips[std::size_t(c)] = width >= 0 ? width : grid.ColumnPixels(c) * kTwipsPerPixel;
        total += twips[std::size_t(c)];
    }
    // b is the table width in pixels enlarged by 1.3. With 15 twips a pixel, 15000 twips give
    // 1300.
    const float b = float(1.3 * total / kTwipsPerPixel);
    const long W = long(std::floor(b));

    out.line(QStringLiteral("<FONT FACE=") + Q + look.fontFamily + Q + QStringLiteral(" SIZE=1>\r\n") +
             QStringLiteral("<TABLE BORDER CELLSPACING=0 CELLPADDING=2 VALIGN=CENTER") +
             colorAttribute(" BGCOLOR=", look.back) + colorAttribute(" BORDERCOLOR=", look.grid) +
             QStringLiteral(" WIDTH=") + QString::number(W) + QStringLiteral(">\r\n"));

    // The rows and columns the grid shows. A row under a collapsed node is not shown.
    std::vector<int> rows;
    rows.reserve(std::size_t(grid.Rows()));
    // Unlike the printout, fixed rows are written here as ordinary table rows.
    for (int r = 0; r < grid.Rows(); ++r)
        if (grid.RowHeight(r) != 0 && !grid.RowHidden(r) && grid.IsRowVisible(r))
            rows.push_back(r);
    std::vector<int> shownCols;
    for (int c = 0; c < cols; ++c)
        if (twips[std::size_t(c)] != 0 && !grid.ColHidden(c))
            shownCols.push_back(c);

    const bool merging = grid.MergeCells() != kMergeNever;
    const bool outline = grid.OutlineBar() > 0;
    const int outlineCol = grid.OutlineCol();
    const int fixedRows = grid.FixedRows();
    const int fixedCols = grid.FixedCols();
    auto ascii = [](const QString& markup) { return markup.toLatin1(); };
    const QByteArray fixedBack = ascii(colorAttribute(" BGCOLOR=", look.backFixed));
    const QByteArray fixedBorder = ascii(colorAttribute(" BORDERCOLOR=", look.gridFixed));
    const QByteArray fixedFore = ascii(colorAttribute(" COLOR=", look.foreFixed));
    // Cells of their own colour are few and share few colours.
    QHash<QRgb, QByteArray> backs;
    QHash<QRgb, QByteArray> fores;
    // Each distinct colour's attribute text is built once per file and then reused from its cache.
    auto cached = [&](QHash<QRgb, QByteArray>& cache, const char* name, const QColor& color) -> const QByteArray& {
        auto it = cache.find(color.rgb());
        if (it == cache.end())
            it = cache.insert(color.rgb(), ascii(colorAttribute(name, color)));
        return *it;
    };
    auto percent = [&](double rangeTwips) {
        // Each width is its share of b. With 15000 twips in total, a 3000-twip column gets
        // WIDTH="20%".
        const double w = b > 0 ? (1.3 * rangeTwips / kTwipsPerPixel) / double(b) : 0;
        return "<TD WIDTH=\"" + QByteArray::number(qlonglong(std::llround(w * 100))) + "%\"";
    };
    std::vector<QByteArray> singleWidth(static_cast<std::size_t>(cols));
    for (int c = 0; c < cols; ++c)
        singleWidth[std::size_t(c)] = percent(twips[std::size_t(c)]);
    std::vector<QByteArray> alignments(10);
    // These precomputed attributes cover codes 0 to 8; for those codes the data type and text do
    // not matter.
    for (int code = 0; code <= 8; ++code)
        alignments[std::size_t(code)] = ascii(alignmentAttributes(code, 0, QString()));
    const QByteArray alignRight = " ALIGN=RIGHT";
    const QByteArray alignCenter = " ALIGN=CENTER";
    const QByteArray fourSpaces = "&nbsp&nbsp&nbsp&nbsp";
    // indent is set only on subtotal rows in the outline column, so later cells in that column
    // reuse the last subtotal's indent.
    QByteArray indent;

    for (std::size_t ri = 0; ri < rows.size(); ++ri) {
        const int r = rows[ri];
        out << "<TR>";
        out.endLine();
        for (std::size_t ci = 0; ci < shownCols.size(); ++ci) {
            const int c = shownCols[ci];
            // Only the top-left cell of a merged range is written; it spans the rest.
            std::size_t lastCi = ci;
            std::size_t lastRi = ri;
            if (merging) {
                // A cell that merges with its shown neighbour to the left or above is skipped,
                // because that neighbour's TD spans it.
                if (ci > 0 && grid.MergesWithCol(r, c, shownCols[ci - 1]))
                    continue;
                if (ri > 0 && grid.MergesWithRow(r, rows[ri - 1], c))
                    continue;
                // Runs are extended by comparing adjacent shown columns and rows, so hidden ones
                // between them do not break a run.
                while (lastCi + 1 < shownCols.size() && grid.MergesWithCol(r, shownCols[lastCi + 1], shownCols[lastCi]))
                    ++lastCi;
                while (lastRi + 1 < rows.size() && grid.MergesWithRow(rows[lastRi + 1], rows[lastRi], c))
                    ++lastRi;
            }
            QByteArray span;
            if (lastCi > ci)
                span = " COLSPAN=" + QByteArray::number(qulonglong(lastCi - ci + 1));
            if (lastRi > ri)
                span = " ROWSPAN=" + QByteArray::number(qulonglong(lastRi - ri + 1));

            const QString shown = grid.DisplayText(r, c);
            const int dataType = grid.ColDataType(c);
            QString text = shown;
            // Boolean data cells are written as "Y" or empty, based on ValueMatrix; fixed rows
            // keep their display text.
            if (dataType == kTypeBoolean && r >= fixedRows)
                text = grid.ValueMatrix(r, c) == 0 ? QString() : QStringLiteral("Y");
            text = HtmlEscape(text);
            const bool outlined = outline && c == outlineCol;
            if (outlined && grid.IsSubtotal(r)) {
                const int level = grid.RowOutlineLevel(r);
                indent = level > 0 ? fourSpaces.repeated(level) : QByteArray();
            }

            // Fixed cells start with the fixed colours, and a cell's own colour takes precedence
            // over them.
            const bool fixed = c < fixedCols || r < fixedRows;
            const QByteArray* background = fixed ? &fixedBack : nullptr;
            if (const std::optional<QColor> back = grid.CellBackColor(r, c))
                background = &cached(backs, " BGCOLOR=", *back);
            const QByteArray* font = fixed ? &fixedFore : nullptr;
            if (const std::optional<QColor> fore = grid.CellForeColor(r, c))
                font = &cached(fores, " COLOR=", *fore);
            const bool bold = grid.CellFontBold(r, c);

            if (lastCi == ci) {
                out << singleWidth[std::size_t(c)];
            } else {
                // A column span takes the width share of all the shown columns it covers.
                double rangeTwips = 0;
                for (std::size_t k = ci; k <= lastCi; ++k)
                    rangeTwips += twips[std::size_t(shownCols[k])];
                out << percent(rangeTwips);
            }
            if (background)
                out << *background;
            // An alignment code outside 0 to 8 falls back by data type, the same way
            // alignmentAttributes does.
            const int code = grid.ColAlignment(c);
            if (code >= 0 && code <= 8)
                out << alignments[std::size_t(code)];
            else if (dataType == kTypeBoolean)
                out << alignCenter;
            else if (dataType != kTypeDate && IsNumberText(shown))
                out << alignRight;
            if (fixed)
                out << fixedBorder;
            out << span << ">";
            if (font)
                out << "<FONT" << *font << ">";
            if (bold)
                out << "<B>";
            if (outlined)
                out << indent;
            out << QStringView(text);
            if (bold)
                out << "</B>";
            if (font)
                out << "</FONT>";
            out << "</TD>";
            out.endLine();
        }
        out << "</TR>";
        out.endLine();
    }
    // line adds one more CR LF after the closing tags.
    out.line(u"</TABLE>\r\n\r\n</BODY>\r\n</HTML>\r\n");
    out.flush();
    // If any write failed, commit reports it and the file at path is left as it was.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

}  // namespace platform::gridfile
