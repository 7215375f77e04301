// Report documents on disk and the exports: ".rdf" round trip and refusals, text,
// PDF, workbook and RTF read back from the files, and paths that cannot be written.
#include "ReportFixture.h"

#include "platform/report/ReportExport.h"
#include "platform/report/ReportFile.h"
#include "support/Printers.h"
#include "support/XlsxReader.h"

#include <QDataStream>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// Builds a right-aligned Tahoma text item 240 units high at the given left edge, top and width;
// the exports place cells by these edges.
PageItem text(const char* t, int left, int top, int width, bool bold = false)
{
    PageItem item;
    item.text = QString::fromUtf8(t);
    item.rect = QRect(left, top, width, 240);
    item.family = QStringLiteral("Tahoma");
    item.bold = bold;
    item.align = Qt::AlignRight;
    return item;
}

// Two small pages: a title, a row of three cells (name, amount, code), a brace.
Document smallDocument()
{
    Document d;
    Page one;
    // Page one is taller than wide, and page two uses the same two numbers swapped.
    one.size = QSize(11906, 16838);
    one.items = {text("گزارش فروش", 3000, 600, 5000, true), text("نام", 7000, 1200, 3000, true),
                 text("1,234.50", 4000, 1200, 3000), text("0012", 1000, 1200, 3000),
                 text("a{b}\\c", 7000, 1500, 3000)};
    PageItem picture;
    picture.kind = PageItem::Kind::Image;
    picture.rect = QRect(500, 3000, 1440, 720);
    // A 20 by 10 pixel image drawn into a 1440 by 720 rectangle; the RTF check looks for both
    // pairs.
    picture.image = QImage(20, 10, QImage::Format_ARGB32);
    picture.image.fill(QColor(10, 120, 200));
    one.items.push_back(picture);
    Page two;
    two.size = QSize(16838, 11906);
    two.items = {text("صفحه 2", 7000, 600, 3000)};
    d.pages = {one, two};
    // The contents map names to page indexes 0 and 1, and the second name contains a backslash.
    d.contents = {{QStringLiteral("فروش"), 0}, {QStringLiteral("فروش\\تهران"), 1}};
    return d;
}

TEST(ReportDocumentFile, SavesAndLoadsTheSamePages)
{
    QTemporaryDir dir;
    auto report = report_fixture::Make();
    report->Run(false);
    // Both a report run by the fixture and the hand-made document must load back equal, written
    // each time to the same path.
    for (const Document& document : {report->Pages(), smallDocument()}) {
        const QString path = dir.filePath(QStringLiteral("r.rdf"));
        QString error;
        ASSERT_TRUE(SaveDocument(document, path, &error)) << error.toStdString();
        Document loaded;
        ASSERT_TRUE(LoadDocument(loaded, path, &error)) << error.toStdString();
        EXPECT_TRUE(loaded == document);
    }
}

TEST(ReportDocumentFile, RefusesFilesThatAreNotOursDamagedOrOfAnotherVersion)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.rdf"));
    ASSERT_TRUE(SaveDocument(smallDocument(), good));
    const QByteArray bytes = testing_support::readAll(good);

    QByteArray otherVersion = bytes;
    // Byte 5 is overwritten with 9, and the error names the 9 it read as the version.
    otherVersion[5] = 9;
    QByteArray hugeCount = bytes;
    // Four bytes at offset 6 are replaced so that the count read there is past its bound.
    hugeCount.replace(6, 4, QByteArray("\xFF\xFF\xFF\x00", 4));
    // The first item's left edge (after magic, version, page count, page size, item
    // count and kind) far past any paper: its right edge would not fit in an int.
    QByteArray farAway = bytes;
    farAway.replace(23, 4, QByteArray("\x7F\xFF\xFF\xF0", 4));
    const struct {
        const char* what;
        QByteArray content;
        const char* reason;
    } cases[] = {
        {"text", QByteArray("hello, this is not a report"), "not a report document"},
        {"empty", QByteArray(), "not a report document"},
        {"another version", otherVersion, "a report document of another version (9)"},
        {"cut short", bytes.left(bytes.size() / 2), "the report document is damaged"},
        {"a count past its bound", hugeCount, "the report document is damaged"},
        {"bytes after the end", bytes + "xx", "the report document is damaged"},
        {"a position beyond any paper", farAway, "the report document is damaged"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("bad.rdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        // The document starts out equal to `smallDocument`, so a failed load can be shown to leave
        // it untouched.
        Document document = smallDocument();
        QString error;
        EXPECT_FALSE(LoadDocument(document, path, &error)) << c.what;
        EXPECT_EQ(error, QString::fromUtf8(c.reason)) << c.what;
        EXPECT_TRUE(document == smallDocument()) << c.what << ": what was shown stays";
    }
}

TEST(ReportExports, TextIsTheLinesInReadingOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.txt"));
    ASSERT_TRUE(ExportText(smallDocument(), path));
    // A byte order mark comes first. The items on one line are joined by tabs from the rightmost
    // left edge down, lines end in CR LF, and a form feed separates the pages.
    EXPECT_EQ(testing_support::readAll(path),
              QStringLiteral("\xFEFF"
                             "گزارش فروش\r\n"
                             "نام\t1,234.50\t0012\r\n"
                             "a{b}\\c\r\n"
                             "\f"
                             "صفحه 2\r\n")
                  .toUtf8());
}

TEST(ReportExports, PdfHasEveryPageAndEmbedsItsFonts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    auto report = report_fixture::Make();
    report->Run(false);
    QString error;
    ASSERT_TRUE(ExportPdf(report->Pages(), path, QStringLiteral("فروش"), &error)) << error.toStdString();
    const QByteArray pdf = testing_support::readAll(path);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    int pages = 0;
    // Counts page objects; the lookahead keeps "/Pages" from counting.
    auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)")).globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        it.next();
        ++pages;
    }
    EXPECT_EQ(pages, 2);
    // Any of the three font file keys counts as an embedded font.
    EXPECT_TRUE(pdf.contains("/FontFile2") || pdf.contains("/FontFile3") || pdf.contains("/FontFile"))
        << "fonts embedded";
}

TEST(ReportExports, WorkbookCellsByLeftEdgeNumbersAsNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.xlsx"));
    QString error;
    ASSERT_TRUE(ExportXlsx(smallDocument(), path, &error)) << error.toStdString();
    const testing_support::Workbook book = testing_support::readXlsx(path);
    // Columns from the right: left edges 7000, 4000, 3000, 1000 → A, B, C, D.
    EXPECT_EQ(book.cells.at(QStringLiteral("C1")), QStringLiteral("گزارش فروش"));
    EXPECT_EQ(book.cells.at(QStringLiteral("A2")), QStringLiteral("نام"));
    // "1,234.50" is stored as the number 1234.5, and the format below keeps its separators and two
    // decimals.
    EXPECT_EQ(book.cells.at(QStringLiteral("B2")), QStringLiteral("1234.5"));
    EXPECT_EQ(book.cells.at(QStringLiteral("D2")), QStringLiteral("0012"));
    // The second page continues on the same sheet: row 3 holds "a{b}\c" and row 4 holds the second
    // page's line.
    EXPECT_EQ(book.cells.at(QStringLiteral("A4")), QStringLiteral("صفحه 2"));
    EXPECT_TRUE(book.numbers.contains(QStringLiteral("B2")));
    EXPECT_FALSE(book.numbers.contains(QStringLiteral("D2"))) << "a code keeps its zeros";
    EXPECT_EQ(book.numberFormats.at(QStringLiteral("B2")), QStringLiteral("#,##0.00"));
    EXPECT_TRUE(book.bold.contains(QStringLiteral("A2")));
    // An item runs over the columns whose left edges lie under it.
    EXPECT_EQ(book.merges, (QStringList{QStringLiteral("A1:C1"), QStringLiteral("C2:D2")}));
}

TEST(ReportExports, WorkbookReadsPrintedNumbersExactlyAndKeepsTheirLook)
{
    struct Case {
        const char* printed;
        const char* cell;    // as the workbook holds it
        bool number;
        const char* format;  // empty: the general format
    };
    const Case cases[] = {
        {"1,234", "1234", true, "#,##0"},
        {"(1,234.5)", "-1234.5", true, "\\(#,##0.0\\)"},
        {"-17", "-17", true, ""},
        {"  42 ", "42", true, ""},
        {"0.1", "0.1", true, "0.0"},
        {"123456789.123456", "123456789.123456", true, "0.000000"},
        {"12345678901234567890", "1.234567890123457E+19", true, ""},
        {"0012", "0012", false, ""},
        {"1.", "1.", false, ""},
        {"1,2-3", "1,2-3", false, ""},
        {"۱۲۳", "۱۲۳", false, ""},
    };
    Document d;
    Page page;
    page.size = QSize(11906, 16838);
    int y = 600;
    for (const Case& c : cases) {
        // Every item shares left edge 3000, so each case takes its own row in column A.
        page.items.push_back(text(c.printed, 3000, y, 3000));
        y += 400;
    }
    d.pages = {page};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("n.xlsx"));
    ASSERT_TRUE(ExportXlsx(d, path));
    const testing_support::Workbook book = testing_support::readXlsx(path);
    int row = 1;
    for (const Case& c : cases) {
        const QString cell = QStringLiteral("A%1").arg(row++);
        EXPECT_EQ(book.cells.at(cell), QString::fromUtf8(c.cell)) << c.printed;
        EXPECT_EQ(book.numbers.contains(cell), c.number) << c.printed;
        const auto format = book.numberFormats.find(cell);
        EXPECT_EQ(format == book.numberFormats.end() ? QString() : format->second, QString::fromUtf8(c.format))
            << c.printed;
    }
}

TEST(ReportExports, WorkbookKeepsDetailLinesWholeUnderAPageHeader)
{
    // Detail lines with columns at 7000, 5000 and 3000; a page header's items whose left
    // edges fall inside the detail's middle column.
    auto page = [](std::vector<PageItem> header) {
        Page p;
        p.size = QSize(11906, 16838);
        p.items = std::move(header);
        for (int y : {1000, 1400, 1800})
            for (const auto& [t, left] : {std::pair{"كالا", 7000}, {"12", 5000}, {"34", 3000}})
                p.items.push_back(text(t, left, y, 2000));
        return p;
    };
    struct Case {
        const char* what;
        std::vector<PageItem> header;
        QStringList cells;   // "B1=تاريخ"
        QStringList merges;
        QString dimension;
    };
    const Case cases[] = {
        {"one header item: into the column its edge lies in, no merges",
         {text("تاريخ", 5500, 300, 1000)},
         {"B1=تاريخ", "A2=كالا", "B2=12", "C2=34"},
         {},
         "A1:C4"},
        {"two header items in one column: their edges stay columns, the detail merges across them",
         {text("تاريخ", 5500, 300, 1000), text("1405", 5200, 300, 300)},
         {"B1=تاريخ", "C1=1405", "A2=كالا", "D2=12", "E2=34"},
         {"B2:D2", "B3:D3", "B4:D4"},
         "A1:E4"},
    };
    for (const Case& c : cases) {
        Document d;
        d.pages = {page(c.header)};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.xlsx"));
        ASSERT_TRUE(ExportXlsx(d, path)) << c.what;
        const testing_support::Workbook book = testing_support::readXlsx(path);
        QStringList cells;
        for (const auto& [ref, value] : book.cells)
            cells << ref + u'=' + value;
        for (const QString& expected : c.cells)
            EXPECT_TRUE(cells.contains(expected)) << c.what << ": " << expected.toStdString();
        EXPECT_EQ(book.merges, c.merges) << c.what;
        EXPECT_EQ(book.dimension, c.dimension) << c.what;
    }
}

TEST(ReportExports, RtfRightToLeftRowsEscapedTextAndPictures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.rtf"));
    ASSERT_TRUE(ExportRtf(smallDocument(), path));
    const QString rtf = QString::fromLatin1(testing_support::readAll(path));
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi")));
    EXPECT_TRUE(rtf.endsWith(QStringLiteral("}\r\n")));
    // Four table rows for the four text lines: three on page one and one on page two.
    EXPECT_EQ(rtf.count(QStringLiteral("\\trowd\\rtlrow")), 4) << "a row per printed line";
    EXPECT_EQ(rtf.count(QStringLiteral("\\row\r\n")), 4);
    EXPECT_EQ(rtf.count(QStringLiteral("\\page")), 1);
    // "نام" as Unicode escapes; braces and backslashes escaped.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\b \\u1606?\\u1575?\\u1605?\\b0\\cell")));
    EXPECT_TRUE(rtf.contains(QStringLiteral(" a\\{b\\}\\\\c\\cell")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\pict\\pngblip\\picw20\\pich10\\picwgoal1440\\pichgoal720 89504e47")));
    // Braces balance.
    int depth = 0;
    // The character after a backslash is skipped, so escaped braces do not count.
    for (int i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == u'\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == u'{' ? 1 : rtf[i] == u'}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
}

TEST(ReportExports, AFileThatCannotBeWrittenLeavesNothingAndKeepsAnOlderOne)
{
    QTemporaryDir dir;
    const Document document = smallDocument();
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/r"));
    using Writer = std::function<bool(const QString&, QString*)>;
    const std::pair<const char*, Writer> writers[] = {
        {".txt", [&](const QString& p, QString* e) { return ExportText(document, p, e); }},
        {".pdf", [&](const QString& p, QString* e) { return ExportPdf(document, p, QString(), e); }},
        {".xlsx", [&](const QString& p, QString* e) { return ExportXlsx(document, p, e); }},
        {".rtf", [&](const QString& p, QString* e) { return ExportRtf(document, p, e); }},
        {".rdf", [&](const QString& p, QString* e) { return SaveDocument(document, p, e); }},
    };
    for (const auto& [extension, write] : writers) {
        QString error;
        EXPECT_FALSE(write(missing + QString::fromLatin1(extension), &error)) << extension;
        EXPECT_FALSE(error.isEmpty()) << extension;
        // Each writer fails in a folder that does not exist, sets an error and leaves no file
        // behind.
        EXPECT_FALSE(QFile::exists(missing + QString::fromLatin1(extension)));
    }
    // A read-only folder: the older file there stays as it was.
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [extension, write] : writers) {
        const QString path = folder + QStringLiteral("/old") + QString::fromLatin1(extension);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older");
        old.close();
    }
    // The folder is made read-only for its owner; if it still reads as writable, write is restored
    // and the test is skipped.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(folder).isWritable()) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore a read-only folder";
    }
    for (const auto& [extension, write] : writers) {
        const QString path = folder + QStringLiteral("/old") + QString::fromLatin1(extension);
        QString error;
        EXPECT_FALSE(write(path, &error)) << extension;
        // Every failed write leaves the older content as it was.
        EXPECT_EQ(testing_support::readAll(path), QByteArray("older")) << extension;
    }
    // Write permission is given back so the temporary folder can delete its files.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
