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
#include <map>
#include <set>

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
    std::stable_sort(texts.begin(), texts.end(), [](const PageItem* a, const PageItem* b) {
        return a->rect.center().y() < b->rect.center().y();
    });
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
    for (auto& line : lines)
        std::stable_sort(line.begin(), line.end(),
                         [](const PageItem* a, const PageItem* b) { return a->rect.right() > b->rect.right(); });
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
bool numberOf(const QString& text, double& value, QString& format)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 40)
        return false;
    const bool parens = t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'));
    qsizetype i = parens ? 1 : 0;
    const qsizetype end = parens ? t.size() - 1 : t.size();
    if (i < end && t[i] == QLatin1Char('-'))
        ++i;
    const qsizetype firstDigit = i;
    bool grouped = false;
    int decimals = -1;
    for (; i < end; ++i) {
        const QChar ch = t[i];
        if (ch.unicode() >= '0' && ch.unicode() <= '9') {
            if (decimals >= 0)
                ++decimals;
        } else if (ch == QLatin1Char(',') && decimals < 0 && i > firstDigit) {
            grouped = true;
        } else if (ch == QLatin1Char('.') && decimals < 0 && i > firstDigit) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (firstDigit >= end || decimals == 0)
        return false;
    if (end - firstDigit > 1 && t[firstDigit] == QLatin1Char('0') && t[firstDigit + 1] != QLatin1Char('.'))
        return false;
    const auto parsed = platform::format::ParseNumber(t);
    if (!parsed)
        return false;
    value = *parsed;
    decimals = std::max(decimals, 0);
    if (!grouped && decimals == 0 && !parens) {
        format.clear();
        return true;
    }
    format = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    if (parens)
        format = QStringLiteral("\\(%1\\)").arg(format);
    return true;
}

std::optional<std::uint32_t> rgbOf(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    return std::uint32_t(color.rgb() & 0xFFFFFF);
}

}  // namespace

bool ExportXlsx(const Document& document, const QString& path, QString* error)
{
    // Columns: the distinct left edges of the text items, the rightmost first (the
    // sheet reads right to left).
    std::set<int, std::greater<int>> edges;
    for (const Page& page : document.pages)
        for (const PageItem& item : page.items)
            if (item.kind == PageItem::Kind::Text && !item.text.isEmpty())
                edges.insert(item.rect.left());
    std::map<int, int> columnOf;
    std::vector<int> lefts(edges.begin(), edges.end());
    for (std::size_t i = 0; i < lefts.size(); ++i)
        columnOf[lefts[i]] = int(i);

    platform::sheet::Sheet sheet;
    sheet.SetRightToLeft(true);
    std::map<int, int> widest;  // column -> twips
    std::vector<std::vector<std::vector<const PageItem*>>> pageLines;
    pageLines.reserve(document.pages.size());
    for (const Page& page : document.pages)
        pageLines.push_back(PrintedLines(page));
    int row = 0;
    for (const auto& lines : pageLines) {
        for (const auto& line : lines) {
            for (const PageItem* item : line) {
                const int col = columnOf.at(item->rect.left());
                double value = 0;
                QString format;
                platform::sheet::CellStyle style;
                if (numberOf(item->text, value, format)) {
                    sheet.SetNumber(row, col, value);
                    style.numberFormat = format;
                } else {
                    sheet.SetText(row, col, item->text);
                }
                style.bold = item->bold;
                if (item->fore.isValid() && item->fore != QColor(Qt::black))
                    style.font = rgbOf(item->fore);
                if (item->back.isValid())
                    style.fill = rgbOf(item->back);
                if (item->align & Qt::AlignHCenter)
                    style.align = platform::sheet::CellStyle::Center;
                else if (item->align & Qt::AlignLeft)
                    style.align = platform::sheet::CellStyle::Left;
                else if (item->align & Qt::AlignRight)
                    style.align = platform::sheet::CellStyle::Right;
                if (!(style == platform::sheet::CellStyle()))
                    sheet.SetCellStyle(row, col, style);
                widest[col] = std::max(widest[col], item->rect.width());
            }
            ++row;
        }
    }
    // Items that cover the left edges of other columns on their line are merged.
    row = 0;
    for (const auto& lines : pageLines) {
        for (const auto& line : lines) {
            std::set<int> used;
            for (const PageItem* item : line)
                used.insert(columnOf.at(item->rect.left()));
            for (const PageItem* item : line) {
                const int col = columnOf.at(item->rect.left());
                // Columns to the reading end of this one lie further left.
                int last = col;
                for (int c = col - 1; c >= 0; --c) {
                    const int edge = lefts[std::size_t(c)];
                    if (edge <= item->rect.left() || edge >= item->rect.right() || used.count(c))
                        break;
                    last = c;
                }
                if (last != col)
                    sheet.Merge(row, last, row, col);
            }
            ++row;
        }
    }
    for (std::size_t c = 0; c < lefts.size(); ++c) {
        const int nextEdge = c == 0 ? -1 : lefts[c - 1];
        const int twips = nextEdge > 0 ? nextEdge - lefts[c] : widest[int(c)];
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
