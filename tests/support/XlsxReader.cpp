/*
 * Reads back files the program writes during tests: whole files, lines split at CR LF, and the
 * first sheet of an xlsx workbook. readXlsx gets the workbook's parts by name from unzip, which
 * walks the zip central directory and inflates deflated parts with zlib. It then reads the shared
 * strings, turns styles.xml into one Look per cell format through readLooks, takes the sheet name,
 * and reads the first worksheet's view, columns, rows, cells and merges, plus the first table
 * part, into a Workbook. A cell's "s" indexes the looks, and the value of a "t=s" cell indexes the
 * shared strings.
 */
#include "support/XlsxReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zlib.h>

#include <vector>

namespace testing_support {

namespace {

// Reads a little-endian unsigned integer of size bytes (at most 4) starting at at, taking the
// highest byte first and shifting it left. For example, the bytes 0x34 0x12 with size 2 give
// 0x1234. at..at+size must lie inside b.
quint32 le(const QByteArray& b, qsizetype at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// An absent attribute gives an empty string, so toInt() on it gives 0 and a comparison with "1" is
// false.
QString attribute(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

// The looks of styles.xml: per cell format (the "s" of a cell), its number format
// code, bold, fill and font colour.
struct Look {
    QString numberFormat;
    bool bold = false;
    QString fill;
    QString font;
};

// Fonts and fills are appended in document order, so their positions match fontId and fillId. Each
// xf inside cellXfs adds one Look in order, so a cell's "s" is its index. Only numFmt elements
// fill codes, so a format id with no numFmt entry gives an empty numberFormat.
std::vector<Look> readLooks(const QByteArray& stylesXml)
{
    std::map<int, QString> codes;
    struct Font {
        bool bold = false;
        QString color;
    };
    std::vector<Font> fonts;
    std::vector<QString> fills;
    std::vector<Look> looks;
    QXmlStreamReader xml(stylesXml);
    // Names the list the reader is inside. It is cleared at that list's end element, so a "color"
    // or "fill" element elsewhere does not attach to the last font or fill.
    QString section;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("fonts") || xml.name() == QLatin1String("fills") ||
                xml.name() == QLatin1String("cellXfs"))
                section.clear();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("numFmt")) {
            codes[attribute(xml, "numFmtId").toInt()] = attribute(xml, "formatCode");
        } else if (name == QLatin1String("fonts") || name == QLatin1String("fills") || name == QLatin1String("cellXfs")) {
            section = name.toString();
        } else if (section == QLatin1String("fonts") && name == QLatin1String("font")) {
            fonts.emplace_back();
        } else if (section == QLatin1String("fonts") && name == QLatin1String("b") && !fonts.empty()) {
            fonts.back().bold = true;
        } else if (section == QLatin1String("fonts") && name == QLatin1String("color") && !fonts.empty()) {
            fonts.back().color = attribute(xml, "rgb");
        } else if (section == QLatin1String("fills") && name == QLatin1String("fill")) {
            fills.emplace_back();
        } else if (section == QLatin1String("fills") && name == QLatin1String("fgColor") && !fills.empty()) {
            // A fill takes its fgColor's rgb, and a fill with no fgColor keeps an empty colour.
            fills.back() = attribute(xml, "rgb");
        } else if (section == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
            Look look;
            const int format = attribute(xml, "numFmtId").toInt();
            // count() is checked first because codes[format] on a missing id would insert an empty
            // entry. An xf with numFmtId 164 and a numFmt 164 gives that code, while numFmtId 0
            // with no numFmt entry gives "".
            look.numberFormat = codes.count(format) ? codes[format] : QString();
            const auto font = std::size_t(attribute(xml, "fontId").toInt());
            // A fontId or fillId outside the lists leaves the defaults: not bold, and no colours.
            if (font < fonts.size()) {
                look.bold = fonts[font].bold;
                look.font = fonts[font].color;
            }
            const auto fill = std::size_t(attribute(xml, "fillId").toInt());
            if (fill < fills.size())
                look.fill = fills[fill];
            looks.push_back(look);
        }
    }
    return looks;
}

}  // namespace

// An unreadable file gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The lines of a file, split at CR LF (so a lone LF inside a line would show).
QList<QByteArray> crlfLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    // Each CR LF ends a line and is dropped. "a\r\nb" gives "a" and "b", "a\r\n" gives only "a",
    // and "a\nb\r\n" gives the single line "a\nb".
    for (qsizetype at; (at = bytes.indexOf("\r\n", from)) >= 0; from = at + 2)
        lines << bytes.mid(from, at - from);
    if (from < bytes.size())
        lines << bytes.mid(from);
    return lines;
}

// The parts of a zip file (stored or deflated), by name.
std::map<QString, QByteArray> unzip(const QByteArray& zip)
{
    std::map<QString, QByteArray> parts;
    // Finds the end-of-central-directory record by its signature, searching from the end. Input
    // without one gives an empty map.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return parts;
    // The record holds the entry count at offset 10 and the central directory's start at offset
    // 16.
    const int entries = int(le(zip, end + 10, 2));
    qsizetype p = le(zip, end + 16, 4);
    // Each central header is 46 fixed bytes followed by the name, extra and comment fields. The
    // loop stops after the counted entries or when a header would run past the data.
    for (int e = 0; e < entries && p + 46 <= zip.size(); ++e) {
        const int method = int(le(zip, p + 10, 2));
        const quint32 packed = le(zip, p + 20, 4);
        const quint32 size = le(zip, p + 24, 4);
        const int nameLength = int(le(zip, p + 28, 2));
        const int extra = int(le(zip, p + 30, 2));
        const int comment = int(le(zip, p + 32, 2));
        const quint32 local = le(zip, p + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(p + 46, nameLength));
        // The data starts after the 30-byte local header plus the local name and extra lengths.
        // Those are read from the local header at 26 and 28 because they can differ from the
        // central ones.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        QByteArray content;
        // Method 0 is stored and copied as is. Method 8 is raw deflate, which is why the window
        // bits are negative: there is no zlib header. Any other method gives empty content.
        if (method == 0) {
            content = zip.mid(data, packed);
        } else if (method == 8) {
            // The output is sized from the uncompressed size in the central header, and inflation
            // fills it in one call.
            content.resize(size);
            z_stream s{};
            inflateInit2(&s, -MAX_WBITS);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            s.avail_in = packed;
            s.next_out = reinterpret_cast<Bytef*>(content.data());
            s.avail_out = size;
            inflate(&s, Z_FINISH);
            inflateEnd(&s);
        }
        parts[name] = content;
        p += 46 + nameLength + extra + comment;
    }
    return parts;
}

// Without a "xl/worksheets/sheet1.xml" part, for instance when the file is missing or is not a
// zip, the Workbook comes back with opened false and every field at its default.
Workbook readXlsx(const QString& path)
{
    Workbook book;
    const auto parts = unzip(readAll(path));
    if (!parts.count(QStringLiteral("xl/worksheets/sheet1.xml")))
        return book;
    book.opened = true;

    // Each si starts a new string and its t elements are joined, so split runs of text read as one
    // string. Strings are indexed by position.
    QStringList strings;
    if (parts.count(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader xml(parts.at(QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("si"))
                strings << QString();
            else if (xml.name() == QLatin1String("t") && !strings.isEmpty())
                strings.last() += xml.readElementText();
        }
    }
    std::vector<Look> looks;
    if (parts.count(QStringLiteral("xl/styles.xml")))
        looks = readLooks(parts.at(QStringLiteral("xl/styles.xml")));
    {
        // Each sheet element overwrites sheetName, so the name kept is that of the last sheet
        // listed.
        QXmlStreamReader xml(parts.at(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet"))
                book.sheetName = attribute(xml, "name");
    }
    {
        QXmlStreamReader xml(parts.at(QStringLiteral("xl/worksheets/sheet1.xml")));
        // ref and type are set by each c element and used by its v child.
        QString ref, type;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("sheetView")) {
                book.rightToLeft = attribute(xml, "rightToLeft") == QLatin1String("1");
            } else if (xml.name() == QLatin1String("outlinePr")) {
                // True unless the attribute is exactly "0", so an absent attribute keeps the
                // default of below.
                book.summaryBelow = attribute(xml, "summaryBelow") != QLatin1String("0");
            } else if (xml.name() == QLatin1String("pane")) {
                // Kept only for frozen panes. xSplit 2 with ySplit 1 gives "2,1", and a missing
                // side stays empty, as in ",1".
                if (attribute(xml, "state") == QLatin1String("frozen"))
                    book.pane = attribute(xml, "xSplit") + u',' + attribute(xml, "ySplit");
            } else if (xml.name() == QLatin1String("dimension")) {
                book.dimension = attribute(xml, "ref");
            } else if (xml.name() == QLatin1String("col")) {
                // One col element covers min..max. min 2, max 4, width 10 sets columns 2, 3 and 4
                // to 10.
                for (int c = attribute(xml, "min").toInt(); c <= attribute(xml, "max").toInt(); ++c) {
                    book.widths[c] = attribute(xml, "width").toDouble();
                    book.hiddenColumns[c] = attribute(xml, "hidden") == QLatin1String("1");
                }
            } else if (xml.name() == QLatin1String("row")) {
                Workbook::Row row;
                row.level = attribute(xml, "outlineLevel").toInt();
                row.hidden = attribute(xml, "hidden") == QLatin1String("1");
                row.collapsed = attribute(xml, "collapsed") == QLatin1String("1");
                // Only rows with an outline level, hidden or collapsed are stored, and plain rows
                // have no entry.
                if (row.level || row.hidden || row.collapsed)
                    book.rows[attribute(xml, "r").toInt()] = row;
            } else if (xml.name() == QLatin1String("c")) {
                ref = attribute(xml, "r");
                type = attribute(xml, "t");
                const auto style = std::size_t(attribute(xml, "s").toInt());
                // Style 0, which is also what a missing "s" gives, is skipped, so only cells with
                // a look of their own are recorded.
                if (style > 0 && style < looks.size()) {
                    const Look& look = looks[style];
                    if (!look.numberFormat.isEmpty())
                        book.numberFormats[ref] = look.numberFormat;
                    if (look.bold)
                        book.bold << ref;
                    if (!look.fill.isEmpty())
                        book.fills[ref] = look.fill;
                    if (!look.font.isEmpty())
                        book.fonts[ref] = look.font;
                }
            } else if (xml.name() == QLatin1String("v")) {
                const QString v = xml.readElementText();
                // A shared-string index outside the list gives an empty text. Every value of any
                // other type is kept as written and counted among the numbers.
                if (type == QLatin1String("s")) {
                    book.cells[ref] = strings.value(v.toInt());
                } else {
                    book.cells[ref] = v;
                    book.numbers << ref;
                }
            } else if (xml.name() == QLatin1String("mergeCell")) {
                book.merges << attribute(xml, "ref");
            }
        }
    }
    // Only the first table part is read, and it is optional.
    if (parts.count(QStringLiteral("xl/tables/table1.xml"))) {
        QXmlStreamReader xml(parts.at(QStringLiteral("xl/tables/table1.xml")));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("table"))
                book.tableRef = attribute(xml, "ref");
            else if (xml.name() == QLatin1String("tableColumn"))
                book.tableColumns << attribute(xml, "name");
            else if (xml.name() == QLatin1String("tableStyleInfo"))
                book.tableStyle = attribute(xml, "name");
        }
    }
    return book;
}

}  // namespace testing_support
