// Workbooks as the spreadsheet reads them: the sheet's parts read back through their
// zip, compared with what is written out here.
#include "platform/sheet/XlsxWriter.h"
#include "support/XlsxReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::sheet::CellStyle;
using platform::sheet::Sheet;
using testing_support::readXlsx;

namespace {

class XlsxWriterTest : public ::testing::Test {
protected:
    // Saves into the fixture's temporary directory, failing the test on error, and returns the
    // path.
    QString save(const Sheet& sheet)
    {
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        QString error;
        EXPECT_TRUE(sheet.Save(path, &error)) << error.toStdString();
        return path;
    }
    // Returns one zip part by name, or an empty array when the workbook has no such part; the
    // empty-sheet test relies on that.
    QByteArray part(const QString& path, const char* name)
    {
        const auto parts = testing_support::unzip(testing_support::readAll(path));
        const auto found = parts.find(QString::fromLatin1(name));
        return found == parts.end() ? QByteArray() : found->second;
    }
    QTemporaryDir dir;
};

TEST_F(XlsxWriterTest, TextsAreEscapedSoThatTheyComeBackAsWritten)
{
    // & and angle brackets become entities, while quotes stay as they are. Control characters
    // become _xHHHH_, with \r as _x000D_, while \n and \t are kept. In text shaped like _x0041_
    // the underscore is written as _x005F_, but _x12_ lacks four hex digits and stays. A leading
    // or trailing space adds xml:space="preserve".
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {
        {"B & <c> \"q\"", "<si><t>B &amp; &lt;c&gt; \"q\"</t></si>"},
        {"a\x01"
         "b\x1F"
         "c",
         "<si><t>a_x0001_b_x001F_c</t></si>"},
        {"r\r\nn\tt", "<si><t>r_x000D_\nn\tt</t></si>"},
        // Text that reads like an escape keeps its underscore.
        {"d_x0041_e _x12_", "<si><t>d_x005F_x0041_e _x12_</t></si>"},
        {" lead", "<si><t xml:space=\"preserve\"> lead</t></si>"},
        {"trail\t", "<si><t xml:space=\"preserve\">trail\t</t></si>"},
        {"شعبه شمال", "<si><t>شعبه شمال</t></si>"},
    };
    Sheet sheet;
    int row = 0;
    for (const auto& c : cases)
        sheet.SetText(row++, 0, QString::fromUtf8(c.text));
    const QByteArray strings = part(save(sheet), "xl/sharedStrings.xml");
    for (const auto& c : cases)
        EXPECT_TRUE(strings.contains(c.stored)) << c.stored << "\nin " << strings.toStdString();
}

TEST_F(XlsxWriterTest, NumbersAreWrittenWithSixteenDigits)
{
    // Numbers keep sixteen significant digits. 0.1 + 0.2 is 0.30000000000000004 as a double and
    // shows 0.3, 1/3 gives sixteen 3s, and 123456789012345678 rounds to 1.234567890123457E+17.
    // 1e15 has exactly sixteen digits and stays plain, while larger and very small values take an
    // exponent with a sign and two digits.
    const std::pair<double, const char*> cases[] = {
        {1234.5, "1234.5"},
        {-20, "-20"},
        {0.1 + 0.2, "0.3"},
        {-0.0, "-0"},
        {1e20, "1E+20"},
        {1e-7, "1E-07"},
        {123456789012345678.0, "1.234567890123457E+17"},
        {1e15, "1000000000000000"},
        {999999999999999, "999999999999999"},
        {1.0 / 3, "0.3333333333333333"},
    };
    Sheet sheet;
    int row = 0;
    for (const auto& [value, text] : cases)
        sheet.SetNumber(row++, 1, value);
    const auto book = readXlsx(save(sheet));
    row = 1;
    for (const auto& [value, text] : cases) {
        const QString ref = QStringLiteral("B%1").arg(row++);
        EXPECT_EQ(book.cells.count(ref) ? book.cells.at(ref) : QString(), QString::fromLatin1(text)) << value;
        // The cell must be stored as a number, not as text.
        EXPECT_TRUE(book.numbers.contains(ref));
    }
}

TEST_F(XlsxWriterTest, ARepeatedTextIsStoredOnce)
{
    Sheet sheet;
    const QString keys[] = {QStringLiteral("شركت ۱"), QStringLiteral("شركت ۲"), QStringLiteral("شركت ۳")};
    // r % 3 cycles the three keys; the last cell, A3000, is r = 2999, and 2999 % 3 = 2.
    for (int r = 0; r < 3000; ++r)
        sheet.SetText(r, 0, keys[r % 3]);
    const QString path = save(sheet);
    // count is every use of a text, and uniqueCount is the number of distinct texts.
    EXPECT_TRUE(part(path, "xl/sharedStrings.xml").contains("count=\"3000\" uniqueCount=\"3\""));
    const auto book = readXlsx(path);
    EXPECT_EQ(book.cells.size(), 3000u);
    EXPECT_EQ(book.cells.at(QStringLiteral("A3000")), keys[2]);
}

TEST_F(XlsxWriterTest, AMergedRangeShowsItsFirstCellsLookOverAll)
{
    Sheet sheet;
    CellStyle total;
    total.bold = true;
    // The fill is read back with an opaque FF alpha in front, as FFFEFDE0.
    total.fill = 0xFEFDE0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            sheet.SetText(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    sheet.SetCellStyle(0, 0, total);
    sheet.Merge(0, 0, 1, 0);  // styled: the cell below shows the style, blank
    sheet.Merge(2, 0, 3, 0);  // plain: the cells keep what they hold
    sheet.Merge(0, 3, 1, 4);  // over nothing
    CellStyle bold;
    bold.bold = true;
    sheet.SetText(5, 0, QStringLiteral("b"));
    sheet.SetCellStyle(5, 0, bold);
    sheet.Merge(5, 0, 5, 2);  // without a fill the covered cells show nothing: none written
    const QString path = save(sheet);
    const auto book = readXlsx(path);
    // Merge takes zero-based first and last row and column, so (0, 3, 1, 4) is D1:E2 and (5, 0, 5,
    // 2) is A6:C6.
    EXPECT_EQ(book.merges, (QStringList{"A1:A2", "A3:A4", "D1:E2", "A6:C6"}));
    EXPECT_TRUE(book.bold.contains(QStringLiteral("A6")));
    EXPECT_FALSE(part(path, "xl/worksheets/sheet1.xml").contains("r=\"B6\""));
    EXPECT_EQ(book.cells.at(QStringLiteral("A1")), QStringLiteral("0,0"));
    EXPECT_EQ(book.cells.count(QStringLiteral("A2")), 0u);
    EXPECT_EQ(book.fills.at(QStringLiteral("A2")), QStringLiteral("FFFEFDE0"));
    EXPECT_TRUE(book.bold.contains(QStringLiteral("A2")));
    EXPECT_EQ(book.cells.at(QStringLiteral("A4")), QStringLiteral("3,0"));
    EXPECT_EQ(book.fills.count(QStringLiteral("A4")), 0u);
    // The dimension reaches column E and row 6 through the merges, including D1:E2, which covers
    // no cell.
    EXPECT_EQ(book.dimension, QStringLiteral("A1:E6"));
}

TEST_F(XlsxWriterTest, ColumnsOutlineAndPanes)
{
    Sheet sheet;
    sheet.SetText(0, 0, QStringLiteral("x"));
    sheet.SetColumnHidden(1, true);          // default width: hidden without one
    sheet.SetColumnWidth(2, 0.5);            // below one character
    sheet.SetColumnWidth(3, 300);            // at most 255
    sheet.SetRowOutline(5, 2, true, false);  // rows without cells keep their outline
    sheet.SetRowOutline(6, 1, false, true);
    sheet.FreezePanes(2, 0);
    const QString path = save(sheet);
    const auto book = readXlsx(path);
    // The reader numbers columns from 1, so column index 1 is read back as 2.
    EXPECT_EQ(book.widths.at(2), 0);
    EXPECT_TRUE(book.hiddenColumns.at(2));
    EXPECT_EQ(book.widths.at(3), 0.85546875);
    EXPECT_EQ(book.widths.at(4), 255.7109375);
    // Row index 5 is row 6, at level 2 and hidden; index 6 is row 7, at level 1 and collapsed.
    EXPECT_EQ(book.rows.at(6).level, 2);
    EXPECT_TRUE(book.rows.at(6).hidden);
    EXPECT_TRUE(book.rows.at(7).collapsed);
    EXPECT_EQ(book.pane, QStringLiteral(",2"));
    // Rows 6 and 7 count in the dimension even though they hold no cells.
    EXPECT_EQ(book.dimension, QStringLiteral("A1:A7"));
    const QByteArray xml = part(path, "xl/worksheets/sheet1.xml");
    // outlineLevelRow is the deepest outline level used, 2.
    EXPECT_TRUE(xml.contains("<sheetFormatPr defaultRowHeight=\"15\" outlineLevelRow=\"2\"/>"));
    EXPECT_TRUE(xml.contains(
        "<row r=\"6\" hidden=\"1\" outlineLevel=\"2\"/><row r=\"7\" outlineLevel=\"1\" collapsed=\"1\"/>"));
}

TEST_F(XlsxWriterTest, AnEmptySheetIsAWorkbookAllTheSame)
{
    // A default Sheet is named Sheet1, and with no cells its dimension is A1.
    const QString path = save(Sheet());
    const auto book = readXlsx(path);
    ASSERT_TRUE(book.opened);
    EXPECT_EQ(book.sheetName, QStringLiteral("Sheet1"));
    EXPECT_EQ(book.dimension, QStringLiteral("A1"));
    EXPECT_TRUE(book.cells.empty());
    EXPECT_TRUE(part(path, "xl/sharedStrings.xml").isEmpty()) << "no texts, no shared strings";
    // With no texts, neither the shared strings part nor its content type entry is written.
    EXPECT_FALSE(part(path, "[Content_Types].xml").contains("sharedStrings"));
}

}  // namespace
