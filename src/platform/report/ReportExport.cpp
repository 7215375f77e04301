#include "platform/report/ReportExport.h"

#include "platform/format/NumberFormat.h"
#include "platform/sheet/XlsxWriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <thread>
#include <unordered_map>

namespace platform::report {

namespace {

bool failWith(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failWith(error, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return failWith(error, why);
    }
    if (!file.commit())
        return failWith(error, file.errorString());
    return true;
}

}  // namespace

std::vector<std::vector<const PageItem*>> PrintedLines(const Page& page)
{
    std::vector<const PageItem*> texts;
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Kind::Text && !item.text.isEmpty())
            texts.push_back(&item);
    // Laid-out pages mostly hold their items top to bottom already.
    auto above = [](const PageItem* a, const PageItem* b) { return a->rect.center().y() < b->rect.center().y(); };
    if (!std::is_sorted(texts.begin(), texts.end(), above))
        std::stable_sort(texts.begin(), texts.end(), above);
    // Items whose middles lie within a third of a line of each other share a line.
    std::vector<std::vector<const PageItem*>> lines;
    int lineMiddle = 0;
    for (const PageItem* item : texts) {
        const int middle = item->rect.center().y();
        const int tolerance = std::max(20, item->rect.height() / 3);
        if (lines.empty() || middle - lineMiddle > tolerance) {
            lines.emplace_back();
            lineMiddle = middle;
        }
        lines.back().push_back(item);
    }
    auto before = [](const PageItem* a, const PageItem* b) { return a->rect.right() > b->rect.right(); };
    for (auto& line : lines)
        if (!std::is_sorted(line.begin(), line.end(), before))
            std::stable_sort(line.begin(), line.end(), before);
    return lines;
}

QString DocumentText(const Document& document)
{
    QString out;
    for (std::size_t p = 0; p < document.pages.size(); ++p) {
        if (p > 0)
            out += QLatin1Char('\f');
        for (const auto& line : PrintedLines(document.pages[p])) {
            QStringList texts;
            for (const PageItem* item : line)
                texts << QString(item->text).replace(QLatin1Char('\t'), QLatin1Char(' '));
            out += texts.join(QLatin1Char('\t'));
            out += QLatin1String("\r\n");
        }
    }
    return out;
}

bool ExportText(const Document& document, const QString& path, QString* error)
{
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += DocumentText(document).toUtf8();
    return writeFile(path, bytes, error);
}

bool ExportPdf(const Document& document, const QString& path, const QString& title, QString* error)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return failWith(error, QStringLiteral("A PDF needs the program's fonts: no GUI application is running"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failWith(error, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(kTwipsPerInch);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("management reports"));
        auto layoutOf = [](const Page& page) {
            const QSizeF inches(page.size.width() / double(kTwipsPerInch), page.size.height() / double(kTwipsPerInch));
            return QPageLayout(QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                               QPageLayout::Portrait, QMarginsF());
        };
        if (!document.pages.empty())
            writer.setPageLayout(layoutOf(document.pages.front()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return failWith(error, QStringLiteral("Cannot start the PDF document"));
        }
        for (std::size_t p = 0; p < document.pages.size(); ++p) {
            if (p > 0) {
                writer.setPageLayout(layoutOf(document.pages[p]));
                writer.newPage();
            }
            PaintPage(painter, document.pages[p]);
        }
        if (!painter.end()) {
            file.cancelWriting();
            return failWith(error, QStringLiteral("Cannot finish the PDF document"));
        }
    }
    if (!file.commit())
        return failWith(error, file.errorString());
    return true;
}

namespace {

// A number the page shows ("1,234.50", "-20", "(1,234)") and the spreadsheet format
// that shows it the same way; codes with leading zeros are not numbers.
// How a printed text reads as a number: not at all, or its value and the look of its
// digits (thousands grouped, decimals, negative in brackets), which gives its format.
struct NumberLook {
    bool number = false;
    bool grouped = false;
    bool parens = false;
    int decimals = 0;
};

NumberLook numberOf(const QString& text, double& value)
{
    // Blanks around the text do not count; the scan works on the text in place, since
    // a report's workbook reads every one of its hundred thousand items.
    const QChar* data = text.constData();
    qsizetype begin = 0, end = text.size();
    while (begin < end && data[begin].isSpace())
        ++begin;
    while (end > begin && data[end - 1].isSpace())
        --end;
    NumberLook look;
    if (begin == end || end - begin > 40)
        return look;
    look.parens = data[begin] == QLatin1Char('(') && data[end - 1] == QLatin1Char(')');
    qsizetype i = look.parens ? begin + 1 : begin;
    const qsizetype last = look.parens ? end - 1 : end;
    bool minus = false;
    if (i < last && data[i] == QLatin1Char('-')) {
        minus = true;
        ++i;
    }
    const qsizetype firstDigit = i;
    int decimals = -1;
    int digits = 0;
    std::uint64_t mantissa = 0;
    for (; i < last; ++i) {
        const char16_t u = data[i].unicode();
        if (u >= '0' && u <= '9') {
            if (decimals >= 0)
                ++decimals;
            if (++digits <= 18)
                mantissa = mantissa * 10 + (u - '0');
        } else if (u == ',' && decimals < 0 && i > firstDigit) {
            look.grouped = true;
        } else if (u == '.' && decimals < 0 && i > firstDigit) {
            decimals = 0;
        } else {
            return look;
        }
    }
    if (firstDigit >= last || decimals == 0)
        return look;
    // A leading zero makes a code ("0012"), not a number.
    if (last - firstDigit > 1 && data[firstDigit] == QLatin1Char('0') && data[firstDigit + 1] != QLatin1Char('.'))
        return look;
    look.decimals = std::max(decimals, 0);
    // Up to 2^53 the digits and the power of ten are exact doubles, and their quotient
    // is the correctly rounded value, as the text parser gives; longer texts go to it.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits <= 18 && mantissa < (std::uint64_t(1) << 53) && look.decimals <= 22) {
        value = double(mantissa) / kPowers[look.decimals];
        if (minus)
            value = -value;
        if (look.parens)
            value = -value;
    } else {
        const auto parsed = platform::format::ParseNumber(text.mid(begin, end - begin));
        if (!parsed)
            return look;
        value = *parsed;
    }
    look.number = true;
    return look;
}

// The spreadsheet's format for a number's look; empty for plain digits.
QString formatOf(const NumberLook& look)
{
    if (!look.grouped && look.decimals == 0 && !look.parens)
        return QString();
    QString format = look.grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (look.decimals > 0)
        format += QLatin1Char('.') + QString(look.decimals, QLatin1Char('0'));
    if (look.parens)
        format = QStringLiteral("\\(%1\\)").arg(format);
    return format;
}

std::optional<std::uint32_t> rgbOf(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    return std::uint32_t(color.rgb() & 0xFFFFFF);
}

}  // namespace

namespace {

// What the workbook needs of a printed item, read once on the thread that groups its
// page: its edges, whether it reads as a number, and the key of its look.
struct PreparedItem {
    const PageItem* item = nullptr;
    int left = 0;
    int right = 0;
    NumberLook look;
    double value = 0;
    std::uint64_t styleKey = 0;
};

// The look's key: number format, bold, alignment, text and ground colours.
std::uint64_t styleKeyOf(const PageItem& item, const NumberLook& look)
{
    static const QColor black(Qt::black);
    const bool foreShown = item.fore.isValid() && item.fore != black;
    const bool backShown = item.back.isValid();
    const int align = item.align & Qt::AlignHCenter ? 1 : item.align & Qt::AlignLeft ? 2 : item.align & Qt::AlignRight ? 3 : 0;
    return (look.number ? std::uint64_t(1 + look.grouped + 2 * look.parens + 4 * look.decimals) : 0) |
        std::uint64_t(item.bold) << 8 | std::uint64_t(align) << 9 |
        (foreShown ? std::uint64_t(1) << 11 | std::uint64_t(*rgbOf(item.fore)) << 12 : 0) |
        (backShown ? std::uint64_t(1) << 36 | std::uint64_t(*rgbOf(item.back)) << 37 : 0);
}

platform::sheet::CellStyle styleOfKey(std::uint64_t key, const PreparedItem& p)
{
    platform::sheet::CellStyle style;
    if (p.look.number)
        style.numberFormat = formatOf(p.look);
    style.bold = (key >> 8) & 1;
    if ((key >> 11) & 1)
        style.font = std::uint32_t((key >> 12) & 0xFFFFFF);
    if ((key >> 36) & 1)
        style.fill = std::uint32_t((key >> 37) & 0xFFFFFF);
    switch ((key >> 9) & 3) {
    case 1: style.align = platform::sheet::CellStyle::Center; break;
    case 2: style.align = platform::sheet::CellStyle::Left; break;
    case 3: style.align = platform::sheet::CellStyle::Right; break;
    default: break;
    }
    return style;
}

}  // namespace

bool ExportXlsx(const Document& document, const QString& path, QString* error)
{
    // The printed lines of each page, their items read for the workbook; a long
    // report's pages are prepared on two threads.
    struct PreparedPage {
        std::vector<PreparedItem> items;  // in line order
        std::vector<std::size_t> lineSizes;
    };
    std::vector<PreparedPage> pages(document.pages.size());
    auto prepare = [&](std::size_t from, std::size_t to) {
        for (std::size_t p = from; p < to; ++p) {
            PreparedPage& page = pages[p];
            for (const auto& line : PrintedLines(document.pages[p])) {
                page.lineSizes.push_back(line.size());
                for (const PageItem* item : line) {
                    PreparedItem prepared;
                    prepared.item = item;
                    prepared.left = item->rect.left();
                    prepared.right = item->rect.right();
                    prepared.look = numberOf(item->text, prepared.value);
                    prepared.styleKey = styleKeyOf(*item, prepared.look);
                    page.items.push_back(prepared);
                }
            }
        }
    };
    const std::size_t half = document.pages.size() >= 16 ? document.pages.size() / 2 : 0;
    {
        std::thread other;
        if (half > 0)
            other = std::thread(prepare, half, document.pages.size());
        prepare(0, half > 0 ? half : document.pages.size());
        if (other.joinable())
            other.join();
    }

    // Columns: the left edges of the text items, the rightmost first (the sheet reads
    // right to left). An edge that more items run across than start at it (a page
    // header's date or page number over the detail lines' columns) makes no column of
    // its own: its items go into the column their left edge lies in, so that the
    // detail lines are not split into merged cells. It stays a column where that would
    // put two items of a line into one cell.
    std::vector<int> edges;  // few: every line repeats the same edges
    auto indexIn = [](const std::vector<int>& sorted, int left) {
        return std::size_t(std::lower_bound(sorted.begin(), sorted.end(), left, std::greater<int>()) - sorted.begin());
    };
    for (const PreparedPage& page : pages)
        for (const PreparedItem& p : page.items) {
            const auto at = edges.begin() + std::ptrdiff_t(indexIn(edges, p.left));
            if (at == edges.end() || *at != p.left)
                edges.insert(at, p.left);
        }
    // Each item's edge: what decides its column.
    std::vector<std::size_t> starting(edges.size(), 0), crossing(edges.size(), 0);
    std::vector<std::vector<std::uint32_t>> edgeOf(pages.size());
    for (std::size_t pg = 0; pg < pages.size(); ++pg) {
        edgeOf[pg].reserve(pages[pg].items.size());
        for (const PreparedItem& p : pages[pg].items) {
            const std::size_t own = indexIn(edges, p.left);
            edgeOf[pg].push_back(std::uint32_t(own));
            ++starting[own];
            // Edges further right than the item's own and left of its right side.
            for (std::size_t e = own; e-- > 0 && edges[e] < p.right;)
                ++crossing[e];
        }
    }
    std::vector<char> kept(edges.size());
    for (std::size_t e = 0; e < edges.size(); ++e)
        kept[e] = crossing[e] <= starting[e];
    std::vector<int> lefts;
    std::vector<int> columnOfEdge(edges.size());
    for (std::size_t round = 0; round <= edges.size(); ++round) {
        lefts.clear();
        for (std::size_t e = 0; e < edges.size(); ++e)
            if (kept[e])
                lefts.push_back(edges[e]);
        for (std::size_t e = 0; e < edges.size(); ++e)
            columnOfEdge[e] = int(indexIn(lefts, edges[e]));
        bool changed = false;
        auto keep = [&](std::uint32_t edge) {
            changed = changed || !kept[edge];
            kept[edge] = 1;
        };
        // Per column, the edge of the line's item that took it (none: -1).
        std::vector<std::int64_t> taken(lefts.size() + 1, -1);
        for (std::size_t pg = 0; pg < pages.size(); ++pg) {
            std::size_t next = 0;
            for (const std::size_t size : pages[pg].lineSizes) {
                for (std::size_t i = next; i < next + size; ++i) {
                    const std::uint32_t edge = edgeOf[pg][i];
                    const std::size_t col = std::size_t(columnOfEdge[edge]);
                    if (col == lefts.size()) {
                        keep(edge);
                    } else if (taken[col] >= 0) {
                        keep(edge);
                        keep(std::uint32_t(taken[col]));
                    }
                    taken[col] = edge;
                }
                for (std::size_t i = next; i < next + size; ++i)
                    taken[std::size_t(columnOfEdge[edgeOf[pg][i]])] = -1;
                next += size;
            }
        }
        if (!changed)
            break;
    }

    platform::sheet::Sheet sheet;
    sheet.SetRightToLeft(true);
    std::vector<int> widest(lefts.size(), 0);  // twips per column
    // Items of one look share a style: its number is worked out once per look.
    std::unordered_map<std::uint64_t, int> styleOfLook;
    std::uint64_t lastKey = ~std::uint64_t(0);
    int lastStyle = 0;
    int row = 0;
    std::vector<char> used(lefts.size(), 0);
    for (std::size_t pg = 0; pg < pages.size(); ++pg) {
        const PreparedPage& page = pages[pg];
        std::size_t next = 0;
        for (const std::size_t size : page.lineSizes) {
            // From the line's last column back, so that its row is made as wide as it
            // needs at the first cell.
            for (std::size_t i = next + size; i-- > next;) {
                const PreparedItem& p = page.items[i];
                const int col = columnOfEdge[edgeOf[pg][i]];
                used[std::size_t(col)] = 1;
                if (p.look.number)
                    sheet.SetNumber(row, col, p.value);
                else
                    sheet.SetText(row, col, p.item->text);
                if (p.styleKey != lastKey) {
                    auto known = styleOfLook.find(p.styleKey);
                    if (known == styleOfLook.end())
                        known = styleOfLook.emplace(p.styleKey, sheet.StyleId(styleOfKey(p.styleKey, p))).first;
                    lastKey = p.styleKey;
                    lastStyle = known->second;
                }
                if (lastStyle != 0)
                    sheet.SetCellStyleId(row, col, lastStyle);
                widest[std::size_t(col)] = std::max(widest[std::size_t(col)], p.right - p.left + 1);
            }
            // Items that cover the left edges of other columns on their line are merged.
            for (std::size_t i = next; i < next + size; ++i) {
                const PreparedItem& p = page.items[i];
                const int col = columnOfEdge[edgeOf[pg][i]];
                // Columns to the reading end of this one lie further left.
                int last = col;
                for (int c = col - 1; c >= 0; --c) {
                    const int edge = lefts[std::size_t(c)];
                    if (edge <= p.left || edge >= p.right || used[std::size_t(c)])
                        break;
                    last = c;
                }
                if (last != col)
                    sheet.Merge(row, last, row, col);
            }
            for (std::size_t i = next; i < next + size; ++i)
                used[std::size_t(columnOfEdge[edgeOf[pg][i]])] = 0;
            next += size;
            ++row;
        }
    }
    for (std::size_t c = 0; c < lefts.size(); ++c) {
        const int nextEdge = c == 0 ? -1 : lefts[c - 1];
        const int twips = nextEdge > 0 ? nextEdge - lefts[c] : widest[c];
        sheet.SetColumnWidth(int(c), std::clamp(twips / 15.0 / 7.0, 2.0, 100.0));
    }
    QString why;
    if (!sheet.Save(path, &why))
        return failWith(error, why);
    return true;
}

namespace {

QString rtfEscaped(const QString& text)
{
    QString out;
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}')) {
            out += QLatin1Char('\\');
            out += ch;
        } else if (u == '\t') {
            out += QLatin1String("\\tab ");
        } else if (u < 0x20) {
            out += QLatin1Char(' ');
        } else if (u < 0x80) {
            out += ch;
        } else {
            out += QStringLiteral("\\u%1?").arg(qint16(u));
        }
    }
    return out;
}

QString rtfPicture(const PageItem& item)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    item.image.save(&buffer, "PNG");
    return QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4 %5}")
        .arg(item.image.width())
        .arg(item.image.height())
        .arg(item.rect.width())
        .arg(item.rect.height())
        .arg(QString::fromLatin1(bytes.toHex()));
}

}  // namespace

bool ExportRtf(const Document& document, const QString& path, QString* error)
{
    QString out;
    out += QLatin1String("{\\rtf1\\ansi\\ansicpg1256\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset178 Tahoma;}}\r\n");
    out += QLatin1String("{\\colortbl;\\red0\\green0\\blue0;}\r\n");
    for (std::size_t p = 0; p < document.pages.size(); ++p) {
        const Page& page = document.pages[p];
        if (p > 0)
            out += QLatin1String("\\page\r\n");
        out += QStringLiteral("\\paperw%1\\paperh%2\r\n").arg(page.size.width()).arg(page.size.height());
        for (const PageItem& item : page.items)
            if (item.kind == PageItem::Kind::Image && !item.image.isNull())
                out += QLatin1String("\\pard\\rtlpar\\qr ") + rtfPicture(item) + QLatin1String("\\par\r\n");
        const int pageRight = page.size.width();
        for (const auto& line : PrintedLines(page)) {
            // A row of cells from the right; \cellx counts from the right edge in a
            // right-to-left row.
            out += QLatin1String("\\trowd\\rtlrow\\trgaph30");
            int previous = 0;
            for (const PageItem* item : line) {
                const int edge = std::max(previous + 30, pageRight - item->rect.left());
                out += QStringLiteral("\\cellx%1").arg(edge);
                previous = edge;
            }
            out += QLatin1String("\r\n");
            for (const PageItem* item : line) {
                const char* align = (item->align & Qt::AlignHCenter) ? "\\qc" : (item->align & Qt::AlignLeft) ? "\\ql" : "\\qr";
                out += QStringLiteral("\\pard\\intbl\\rtlpar%1\\fs%2%3 %4%5\\cell\r\n")
                           .arg(QLatin1String(align))
                           .arg(qRound(item->pointSize * 2))
                           .arg(item->bold ? QLatin1String("\\b") : QLatin1String(""))
                           .arg(rtfEscaped(item->text))
                           .arg(item->bold ? QLatin1String("\\b0") : QLatin1String(""));
            }
            out += QLatin1String("\\row\r\n");
        }
    }
    out += QLatin1String("}\r\n");
    return writeFile(path, out.toLatin1(), error);
}

}  // namespace platform::report
