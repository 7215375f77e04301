// The grid exports: the direct tab-text export, the HTML table, the spreadsheet, and
// the export window that offers all four formats. Files are read back byte for byte
// (the .xlsx through its zip parts) and compared with texts written out here.
#include "datalib/CSystem.h"
#include "grids/Frm_ExportToExcel.h"
#include "grids/GridExport.h"
#include "platform/grid/FlexGrid.h"
#include "platform/sheet/XlsxWriter.h"
#include "support/Doubles.h"
#include "support/XlsxReader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace platform::grid;
using namespace testing_support;

namespace {

// ---------------------------------------------------------------- fixtures

const QString kSaved = QStringLiteral("فايل ذخيره شد");
// Checks the four ways a grid leaves the program, along with the helpers they share. The small
// routines (escaping, replacement, the number test, colours and the code page) are called on
// literal cases. SaveGridAsHtml and SaveGridAsXlsx write into a temporary folder whose files are
// read back whole, the workbook through readXlsx. SaveGridAsTabText and the Frm_ExportToExcel
// window run against ServiceDoubles, which supply the file name a dialog returns and record the
// dialog requests, message boxes and started programs. Each fixture test swaps in its own
// spreadsheet-program lookup, restores the previous one afterwards, and requires that no override
// cursor remains.
const QString kCannotSave = QStringLiteral("ذخيره فايل ممكن نيست");

class GridExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        datalib::CreateSystemObject();
        // The folder must exist before the blocker file can be made inside it.
        ASSERT_TRUE(dir.isValid());
        // A plain file standing where a folder should be: nothing can be written under
        // it, whoever runs the tests (permissions would not stop root).
        QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
        // Opening for writing creates the file; the QFile closes it when SetUp returns, and the
        // file stays.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        // A lookup that always names a program lets format IV proceed on any machine; the lookup
        // it replaces is kept for TearDown to put back.
        previousLookup = grids::SetSpreadsheetProgramLookup([] { return QStringLiteral("/usr/bin/localc"); });
    }
    void TearDown() override
    {
        grids::SetSpreadsheetProgramLookup(previousLookup);
        datalib::ReleaseSystemObject();
        // Checked after every fixture test, whatever path the export took, so no export may leave
        // its wait cursor set.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass was left on";
    }

    // A path inside the temporary folder, which QTemporaryDir removes along with its contents.
    QString path(const QString& name) const { return dir.filePath(name); }
    // Joins the name below the blocker file, so every export aimed here fails when creating its
    // file.
    QString unwritable(const QString& name) const { return dir.filePath(QStringLiteral("not-a-folder/") + name); }
    // The files of the folder, other than the blocker: what an export left behind.
    QStringList written() const
    {
        // Hidden files count too, so a temporary file left behind by a writer shows up here.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("not-a-folder"));
        return names;
    }

    testing_support::ServiceDoubles services;
    QTemporaryDir dir;
    grids::SpreadsheetProgramLookup previousLookup;
};

// Header row and three data rows: a code, a Persian name, an amount; the last row a total.
std::unique_ptr<FlexGrid> salesGrid()
{
    auto grid = std::make_unique<FlexGrid>();
    grid->SetCols(4);
    grid->SetRows(5);
    // Column 3 formats with "#,#": 1234.5 shows as 1,235 and 1214.5 as 1,215, as the tab-text
    // check expects.
    grid->SetColDataType(3, kTypeDouble);
    grid->SetColFormat(3, QStringLiteral("#,#"));
    // Row 3 has an empty name and amount, so every export meets empty cells.
    const char* rows[][3] = {
        {"كد", "نام", "مبلغ"},
        {"0012", "پيمان", "1234.5"},
        {"0013", "گلی ۱", "-20"},
        {"0014", "", ""},
        {"", "جمع", "1214.5"},
    };
    // Texts go into columns 1 to 3 and leave column 0 empty; row 0 is the header.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            grid->SetTextMatrix(r, c + 1, QString::fromUtf8(rows[r][c]));
    return grid;
}

// ---------------------------------------------------------------- small routines

TEST(HtmlText, EscapesMarkupAndShowsEmptyCellsAsBlank)
{
    // Markup characters become entities, an entity already written is escaped again, an empty cell
    // becomes &nbsp; and Persian text passes unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"A<B & C>", "A&lt;B &amp; C&gt;"},
        {"", "&nbsp;"},
        {"&amp;", "&amp;amp;"},
        {"<<>>", "&lt;&lt;&gt;&gt;"},
        {"نام", "نام"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(grids::HtmlEscape(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

TEST(HtmlText, ReplaceAllGoesOnAfterEachReplacement)
{
    // The search resumes after each inserted replacement: in "aaa" the first "aa" becomes "b" and
    // the lone "a" left over is kept, giving "ba".
    const struct {
        const char* text;
        const char* find;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"a-b-c", "-", "--", "a--b--c"},  // the inserted "-" is not replaced again
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},  // nothing to find: unchanged, and no endless loop
        {"abc", "z", "x", "abc"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.text);
        grids::ReplaceAll(text, QString::fromUtf8(c.find), QString::fromUtf8(c.replacement));
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.text << " / " << c.find;
    }
}

TEST(HtmlText, IsNumberTextAcceptsDigitsGroupsAndOnePointOnly)
{
    // Only digits, commas, at most one point and surrounding spaces pass; any sign, Persian digits
    // or brackets fail, while "1." and the empty text pass.
    const std::pair<const char*, bool> cases[] = {
        {"1,234.5", true}, {"12.3.4", false}, {"-5", false}, {"+5", false}, {"5+", false},
        {"5-", false},     {"", true},        {"  42  ", true}, {"1.", true}, {"12a", false},
        {"۱۲", false},     {"(12)", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(grids::IsNumberText(QString::fromUtf8(text)), expected) << text;
}

TEST(HtmlText, HtmlColorIsRedGreenBlueInQuotes)
{
    // A Windows colour keeps red in its lowest byte and blue in its highest, so the bytes are
    // reversed: 0x80FF00 is blue 0x80, green 0xFF and red 0, written #00FF80.
    const std::pair<WinColor, const char*> cases[] = {
        {255, "\"#FF0000\""},
        {RGB(0, 0, 255), "\"#0000FF\""},  // 0xFF0000 as a Windows colour
        {0, "\"#000000\""},
        {RGB(0x12, 0x34, 0x56), "\"#123456\""},
        // Begins with "8" in hexadecimal but is an ordinary colour, not a system one.
        {0x80FF00, "\"#00FF80\""},
        {0x800000, "\"#000080\""},
    };
    for (const auto& [color, expected] : cases)
        EXPECT_EQ(grids::HtmlColor(color), QString::fromLatin1(expected)) << std::hex << color;
}

TEST(HtmlText, SystemColorsTakeTheDesktopsCurrentColor)
{
    // The palette is restored as the last step; the checks in between are EXPECTs, which do not
    // return early, so a failure still reaches the restore.
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    palette.setColor(QPalette::Highlight, QColor(0xAB, 0xCD, 0xEF));
    QApplication::setPalette(palette);
    // These two values name system colours, so the palette's current colours come out rather than
    // their low bytes.
    EXPECT_EQ(grids::HtmlColor(0x8000000F), QStringLiteral("\"#123456\""));  // button face
    EXPECT_EQ(grids::HtmlColor(0x8000000D), QStringLiteral("\"#ABCDEF\""));  // highlight
    QApplication::setPalette(saved);
}

TEST(HtmlText, Windows1256KeepsItsLettersAndReferencesTheRest)
{
    // Characters in code page 1256 become one byte each, and ASCII markup passes through
    // unescaped. Every other character becomes a decimal reference to its code point: Persian yeh
    // is 1740 and digit one is 1777, and the emoji, two UTF-16 units, is a single &#128512;.
    const std::pair<const char*, QByteArray> cases[] = {
        {"abc <&>", "abc <&>"},
        {"ك", "\xDF"},   // Arabic kaf is in the code page
        {"ي", "\xED"},   // Arabic yeh
        {"گ", "\x90"},
        {"پ", "\x81"},
        {"€", "\x80"},
        {"ک", "\x98"},    // Persian kaf is in it too,
        {"ی", "&#1740;"},  // Persian yeh is not
        {"۱۴۰۵", "&#1777;&#1780;&#1776;&#1781;"},
        {"😀", "&#128512;"},
        {"كالای ۱", "\xDF\xC7\xE1\xC7&#1740; &#1777;"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(grids::ToWindows1256(QString::fromUtf8(text)), expected) << text;
}

// ---------------------------------------------------------------- the HTML table

class HtmlExportTest : public GridExportTest {
protected:
    // Header, an escaped text and a formatted number, empty cells, a coloured bold total.
    static std::unique_ptr<FlexGrid> dressedGrid()
    {
        auto grid = std::make_unique<FlexGrid>();
        grid->setFont(QFont(QStringLiteral("Tahoma")));
        grid->SetCols(3);
        grid->SetRows(4);
        // These colours appear in the TABLE tag and in the fixed cells' BGCOLOR and FONT COLOR.
        grid->SetBackColor(RGB(255, 255, 255));
        grid->SetGridColor(RGB(192, 192, 192));
        grid->SetBackColorFixed(RGB(236, 233, 216));
        grid->SetForeColorFixed(RGB(0, 0, 0));
        grid->SetColWidth(0, 300);
        grid->SetColWidth(1, 1500);
        grid->SetColWidth(2, 1200);
        // Column 2 formats with "#,#": 1234.5 shows as 1,235, and 0 shows as an empty cell,
        // written &nbsp;.
        grid->SetColDataType(2, kTypeDouble);
        grid->SetColFormat(2, QStringLiteral("#,#"));
        grid->SetTextMatrix(0, 1, QStringLiteral("Name"));
        grid->SetTextMatrix(0, 2, QStringLiteral("Amount"));
        grid->SetTextMatrix(1, 1, QStringLiteral("A<B & C>"));
        grid->SetNumber(1, 2, 1234.5);
        grid->SetNumber(2, 2, 0);
        grid->SetTextMatrix(3, 1, QStringLiteral("Total"));
        grid->SetNumber(3, 2, 5000);
        // Only cell (3, 1) gets colours and bold, so only that cell carries BGCOLOR, FONT COLOR
        // and <B>.
        grid->SetCellBackColor(3, 1, 3, 1, RGB(255, 0, 0));
        grid->SetCellForeColor(3, 1, 3, 1, RGB(0, 0, 255));
        grid->SetCellFontBold(3, 1, 3, 1, true);
        return grid;
    }

    // The lines between the TABLE tag's empty line and "</TABLE>".
    QList<QByteArray> bodyOf(const QString& file)
    {
        // Takes everything from the first "<TR>" up to, but not including, the last "</TABLE>":
        // every row's lines and none of the head. The result is empty when either marker is
        // missing or they are out of order.
        const QList<QByteArray> lines = crlfLines(readAll(file));
        const qsizetype first = lines.indexOf("<TR>");
        const qsizetype last = lines.lastIndexOf("</TABLE>");
        if (first < 0 || last < first)
            return {};
        return lines.mid(first, last - first);
    }
};

TEST_F(HtmlExportTest, WritesTheWholeFileAsTheSpreadsheetExpectsIt)
{
    auto grid = dressedGrid();
    QString error;
    ASSERT_TRUE(grids::SaveGridAsHtml(*grid, path("t.xls"), &error)) << error.toStdString();
    // Widths: 300 + 1500 + 1200 twips; 1.3 × 3000 / 15 = 260 pixels, shares 10/50/40 %.
    const QByteArray expected =
        "<HTML>\r\n"
        "<HEAD>\r\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=windows-1256\">\r\n"
        "<META NAME=\"Generator\" CONTENT=\"VSFlexGrid Pro\">\r\n"
        "<TITLE>VSFlexGrid Pro</TITLE>\r\n"
        "</HEAD>\r\n"
        "<BODY dir = rtl>\r\n"
        "\r\n"
        "<FONT FACE=\"Tahoma\" SIZE=1>\r\n"
        "<TABLE BORDER CELLSPACING=0 CELLPADDING=2 VALIGN=CENTER BGCOLOR=\"#FFFFFF\" BORDERCOLOR=\"#C0C0C0\" "
        "WIDTH=260>\r\n"
        "\r\n"
        "<TR>\r\n"
        "<TD WIDTH=\"10%\" BGCOLOR=\"#ECE9D8\" ALIGN=RIGHT BORDERCOLOR=\"#A0A0A0\"><FONT COLOR=\"#000000\">&nbsp;</FONT></TD>\r\n"
        "<TD WIDTH=\"50%\" BGCOLOR=\"#ECE9D8\" BORDERCOLOR=\"#A0A0A0\"><FONT COLOR=\"#000000\">Name</FONT></TD>\r\n"
        "<TD WIDTH=\"40%\" BGCOLOR=\"#ECE9D8\" BORDERCOLOR=\"#A0A0A0\"><FONT COLOR=\"#000000\">Amount</FONT></TD>\r\n"
        "</TR>\r\n"
        "<TR>\r\n"
        "<TD WIDTH=\"10%\" BGCOLOR=\"#ECE9D8\" ALIGN=RIGHT BORDERCOLOR=\"#A0A0A0\"><FONT COLOR=\"#000000\">&nbsp;</FONT></TD>\r\n"
        "<TD WIDTH=\"50%\">A&lt;B &amp; C&gt;</TD>\r\n"
        "<TD WIDTH=\"40%\" ALIGN=RIGHT>1,235</TD>\r\n"
        "</TR>\r\n"
        "<TR>\r\n"
        "<TD WIDTH=\"10%\" BGCOLOR=\"#ECE9D8\" ALIGN=RIGHT BORDERCOLOR=\"#A0A0A0\"><FONT COLOR=\"#000000\">&nbsp;</FONT></TD>\r\n"
        "<TD WIDTH=\"50%\" ALIGN=RIGHT>&nbsp;</TD>\r\n"
        "<TD WIDTH=\"40%\" ALIGN=RIGHT>&nbsp;</TD>\r\n"
        "</TR>\r\n"
        "<TR>\r\n"
        "<TD WIDTH=\"10%\" BGCOLOR=\"#ECE9D8\" ALIGN=RIGHT BORDERCOLOR=\"#A0A0A0\"><FONT COLOR=\"#000000\">&nbsp;</FONT></TD>\r\n"
        "<TD WIDTH=\"50%\" BGCOLOR=\"#FF0000\"><FONT COLOR=\"#0000FF\"><B>Total</B></FONT></TD>\r\n"
        "<TD WIDTH=\"40%\" ALIGN=RIGHT>5,000</TD>\r\n"
        "</TR>\r\n"
        "</TABLE>\r\n"
        "\r\n"
        "</BODY>\r\n"
        "</HTML>\r\n"
        "\r\n";
    // Byte for byte: a windows-1256 charset, CRLF line ends, a right-to-left body and a final
    // empty line; each cell of fixed column 0 is a right-aligned &nbsp; in the fixed colours.
    EXPECT_EQ(readAll(path("t.xls")), expected);
    // Only the target exists afterwards: no temporary file is left beside it.
    EXPECT_EQ(written(), QStringList{QStringLiteral("t.xls")});
}

TEST_F(HtmlExportTest, PersianTextIsInTheCodePageOrReferenced)
{
    FlexGrid grid;
    grid.SetCols(1);
    grid.SetRows(1);
    grid.SetFixedCols(0);
    grid.SetFixedRows(0);
    // Left-centre alignment adds no ALIGN attribute, and the only column takes 100 percent.
    grid.SetColAlignment(0, kAlignLeftCenter);
    grid.SetTextMatrix(0, 0, QStringLiteral("كالای ۱ 😀"));
    ASSERT_TRUE(grids::SaveGridAsHtml(grid, path("fa.xls")));
    EXPECT_EQ(bodyOf(path("fa.xls")),
              (QList<QByteArray>{"<TR>", "<TD WIDTH=\"100%\">\xDF\xC7\xE1\xC7&#1740; &#1777; &#128512;</TD>", "</TR>"}));
}

TEST_F(HtmlExportTest, AMergedBlockIsWrittenOnceWithItsRowSpan)
{
    FlexGrid grid;
    grid.SetCols(3);
    grid.SetRows(4);
    grid.SetFixedCols(0);
    for (int c = 0; c < 3; ++c) {
        grid.SetColWidth(c, 1500);
        grid.SetColAlignment(c, kAlignLeftCenter);
        grid.SetMergeCol(c, true);
    }
    // Free merging, with every column and rows 1 to 3 marked, lets equal neighbours join both down
    // and across.
    grid.SetMergeCells(kMergeFree);
    for (int r = 1; r < 4; ++r)
        grid.SetMergeRow(r, true);
    // Rows 1–2 × columns 0–1 hold one text; row 3 runs "Z Z" beside each other.
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c <= 1; ++c)
            grid.SetTextMatrix(r, c, QStringLiteral("X"));
    grid.SetTextMatrix(1, 2, QStringLiteral("a"));
    grid.SetTextMatrix(2, 2, QStringLiteral("b"));
    grid.SetTextMatrix(3, 0, QStringLiteral("Z"));
    grid.SetTextMatrix(3, 1, QStringLiteral("Z"));
    grid.SetTextMatrix(3, 2, QStringLiteral("c"));
    ASSERT_TRUE(grids::SaveGridAsHtml(grid, path("m.xls")));
    const QList<QByteArray> body = bodyOf(path("m.xls"));
    ASSERT_GE(body.size(), 5);
    // mid(5) skips row 0's five lines: <TR>, three cells and </TR>. With three 1500-twip columns,
    // two of them make 3000 / 4500 = 67 percent and one makes 33.
    EXPECT_EQ(body.mid(5), (QList<QByteArray>{
                               "<TR>",
                               "<TD WIDTH=\"67%\" ROWSPAN=2>X</TD>",
                               "<TD WIDTH=\"33%\">a</TD>",
                               "</TR>",
                               "<TR>",
                               "<TD WIDTH=\"33%\">b</TD>",
                               "</TR>",
                               "<TR>",
                               "<TD WIDTH=\"67%\" COLSPAN=2>Z</TD>",
                               "<TD WIDTH=\"33%\">c</TD>",
                               "</TR>",
                           }));
}

TEST_F(HtmlExportTest, HiddenRowsAndColumnsAreLeftOutButCountInTheTableWidth)
{
    FlexGrid grid;
    grid.SetCols(3);
    grid.SetRows(4);
    grid.SetFixedCols(0);
    grid.SetFixedRows(0);
    const int widths[] = {300, 1500, 1200};
    for (int c = 0; c < 3; ++c) {
        grid.SetColWidth(c, widths[c]);
        grid.SetColAlignment(c, kAlignLeftCenter);
        for (int r = 0; r < 4; ++r)
            grid.SetTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    // A hidden column, a hidden row and a row of height 0 are all left out of the body.
    grid.SetColHidden(1, true);
    grid.SetRowHidden(1, true);
    grid.SetRowHeight(2, 0);
    ASSERT_TRUE(grids::SaveGridAsHtml(grid, path("h.xls")));
    // 1.3 × (300 + 1500 + 1200) / 15: the hidden column's width counts.
    const QList<QByteArray> lines = crlfLines(readAll(path("h.xls")));
    ASSERT_GE(lines.size(), 9);
    // lines[9] is the TABLE tag: the HTML, HEAD, two META, TITLE, end-of-HEAD, BODY, empty and
    // FONT lines come before it.
    EXPECT_TRUE(lines[9].startsWith("<TABLE ") && lines[9].endsWith("\" WIDTH=260>")) << lines[9].toStdString();
    // Shares stay those of all three columns, so the two shown cells take 10 and 40 percent,
    // together only 50.
    EXPECT_EQ(bodyOf(path("h.xls")), (QList<QByteArray>{
                                         "<TR>",
                                         "<TD WIDTH=\"10%\">r0c0</TD>",
                                         "<TD WIDTH=\"40%\">r0c2</TD>",
                                         "</TR>",
                                         "<TR>",
                                         "<TD WIDTH=\"10%\">r3c0</TD>",
                                         "<TD WIDTH=\"40%\">r3c2</TD>",
                                         "</TR>",
                                     }));
}

TEST_F(HtmlExportTest, BooleanCellsAndAlignmentCodes)
{
    FlexGrid grid;
    grid.SetCols(1);
    grid.SetRows(3);
    grid.SetFixedCols(0);
    // A boolean column shows true as Y and false as &nbsp;, centred.
    grid.SetColDataType(0, kTypeBoolean);
    grid.SetTextMatrix(0, 0, QStringLiteral("OK"));
    grid.SetBool(1, 0, true);
    grid.SetBool(2, 0, false);
    ASSERT_TRUE(grids::SaveGridAsHtml(grid, path("b.xls")));
    const QList<QByteArray> body = bodyOf(path("b.xls"));
    // Nine lines, three per row for the header and the two data rows; the data cells are the fifth
    // and eighth lines.
    ASSERT_EQ(body.size(), 9);
    EXPECT_EQ(body[4], "<TD WIDTH=\"100%\" ALIGN=CENTER>Y</TD>");
    EXPECT_EQ(body[7], "<TD WIDTH=\"100%\" ALIGN=CENTER>&nbsp;</TD>");

    // The code divided by 3 picks left, centre or right, and its remainder picks top, centre or
    // bottom; left and vertical centre add nothing. For 5: 5 / 3 = 1 gives CENTER and 5 % 3 = 2
    // gives BOTTOM.
    const std::pair<int, const char*> codes[] = {
        {0, " VALIGN=TOP"}, {1, ""}, {2, " VALIGN=BOTTOM"}, {3, " ALIGN=CENTER VALIGN=TOP"}, {4, " ALIGN=CENTER"},
        {5, " ALIGN=CENTER VALIGN=BOTTOM"}, {6, " ALIGN=RIGHT VALIGN=TOP"}, {7, " ALIGN=RIGHT"},
        {8, " ALIGN=RIGHT VALIGN=BOTTOM"},
    };
    FlexGrid one;
    one.SetCols(1);
    one.SetRows(1);
    one.SetFixedCols(0);
    one.SetFixedRows(0);
    // 12 is number text, so only the date type keeps general alignment from putting it on the
    // right.
    one.SetTextMatrix(0, 0, QStringLiteral("12"));
    for (const auto& [code, attributes] : codes) {
        one.SetColAlignment(0, code);
        ASSERT_TRUE(grids::SaveGridAsHtml(one, path("a.xls")));
        // value(1) is the only cell line; a missing line gives an empty array, so the check fails
        // instead of reading past the list.
        EXPECT_EQ(bodyOf(path("a.xls")).value(1), "<TD WIDTH=\"100%\"" + QByteArray(attributes) + ">12</TD>") << code;
    }
    // General alignment: a date column never aligns, other columns by what the text is.
    one.SetColAlignment(0, kAlignGeneral);
    one.SetColDataType(0, kTypeDate);
    ASSERT_TRUE(grids::SaveGridAsHtml(one, path("a.xls")));
    EXPECT_EQ(bodyOf(path("a.xls")).value(1), "<TD WIDTH=\"100%\">12</TD>");
}

TEST_F(HtmlExportTest, TotalRowsIndentTheOutlineColumnByTheirLevel)
{
    FlexGrid grid;
    grid.SetCols(2);
    grid.SetRows(7);
    grid.SetBackColorFixed(RGB(236, 233, 216));
    grid.SetForeColorFixed(RGB(0, 0, 0));
    grid.SetColWidth(0, 300);
    grid.SetColWidth(1, 1200);
    grid.SetColAlignment(1, kAlignLeftCenter);
    grid.SetOutlineBar(kOutlineComplete);
    // The outline column is column 1, 1200 of 1500 twips, so its cells are the ones with WIDTH
    // 80%.
    grid.SetOutlineCol(1);
    const char* texts[] = {"Head", "a", "t1", "b", "g", "c", "t0"};
    for (int r = 0; r < 7; ++r)
        grid.SetTextMatrix(r, 1, QString::fromLatin1(texts[r]));
    grid.SetIsSubtotal(2, true);
    grid.SetRowOutlineLevel(2, 2);
    grid.SetIsSubtotal(4, true);
    grid.SetRowOutlineLevel(4, -1);
    grid.SetIsSubtotal(6, true);
    grid.SetRowOutlineLevel(6, 0);
    ASSERT_TRUE(grids::SaveGridAsHtml(grid, path("o.xls")));
    QList<QByteArray> outlineCells;
    // Keeping only the 80-percent cells picks column 1 from every row, header included.
    for (const QByteArray& line : bodyOf(path("o.xls")))
        if (line.startsWith("<TD WIDTH=\"80%\""))
            outlineCells << line;
    // Level 2 gives eight &nbsp, written without semicolons, and level 0 gives none, like the
    // grand total.
    const QByteArray eight = "&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp";
    EXPECT_EQ(outlineCells, (QList<QByteArray>{
                                "<TD WIDTH=\"80%\" BGCOLOR=\"#ECE9D8\" BORDERCOLOR=\"#A0A0A0\"><FONT COLOR=\"#000000\">"
                                "Head</FONT></TD>",
                                "<TD WIDTH=\"80%\">a</TD>",  // before the first total row: no indent
                                "<TD WIDTH=\"80%\">" + eight + "t1</TD>",
                                "<TD WIDTH=\"80%\">" + eight + "b</TD>",  // a data row keeps the latest indent
                                "<TD WIDTH=\"80%\">g</TD>",               // a grand total (level −1): none
                                "<TD WIDTH=\"80%\">c</TD>",
                                "<TD WIDTH=\"80%\">t0</TD>",
                            }));
}

TEST_F(HtmlExportTest, AFileThatCannotBeCreatedIsRefusedAndNothingIsLeft)
{
    auto grid = dressedGrid();
    QString error;
    EXPECT_FALSE(grids::SaveGridAsHtml(*grid, unwritable(QStringLiteral("t.xls")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(written().isEmpty());
}

// ---------------------------------------------------------------- the spreadsheet

TEST_F(GridExportTest, SpreadsheetLeavesRowOneAndColumnAEmptyAndCarriesTheGrid)
{
    auto grid = salesGrid();
    QString error;
    // 6000 rows are asked for but the grid has only five, so the table ends at row 6. The grid
    // starts at B2, leaving row 1 and column A empty, and empty cells are not written.
    ASSERT_TRUE(grids::SaveGridAsXlsx(*grid, path("s.xlsx"), 6000, 4, 1, QString(), &error)) << error.toStdString();
    const Workbook book = readXlsx(path("s.xlsx"));
    ASSERT_TRUE(book.opened);
    // The empty header of column 0 becomes "ستون" followed by its position, 1; an empty sheet name
    // gives Sheet1.
    const std::map<QString, QString> expected = {
        {"B2", "ستون1"}, {"C2", "كد"},    {"D2", "نام"},   {"E2", "مبلغ"},  //
        {"C3", "0012"},  {"D3", "پيمان"}, {"E3", "1234.5"},                    //
        {"C4", "0013"},  {"D4", "گلی ۱"}, {"E4", "-20"},                       //
        {"C5", "0014"},                                                         //
        {"D6", "جمع"},   {"E6", "1214.5"},
    };
    EXPECT_EQ(book.cells, expected);
    EXPECT_EQ(book.numbers, (QStringList{"E3", "E4", "E6"})) << "codes such as 0012 stay texts";
    EXPECT_EQ(book.tableRef, QStringLiteral("B2:E6"));
    EXPECT_EQ(book.tableColumns, (QStringList{"ستون1", "كد", "نام", "مبلغ"}));
    EXPECT_EQ(book.tableStyle, QStringLiteral("TableStyleLight1"));
    EXPECT_EQ(book.sheetName, QStringLiteral("Sheet1"));
    EXPECT_TRUE(book.rightToLeft);
    EXPECT_EQ(book.widths.count(1), 0u) << "column A keeps the default width";
    EXPECT_EQ(written(), QStringList{QStringLiteral("s.xlsx")});
}

TEST_F(GridExportTest, SpreadsheetColumnsEndAtTheLetterOfTheirCount)
{
    FlexGrid grid;
    grid.SetCols(60);
    grid.SetRows(2);
    // Column c holds the text c in row 1, so each grid column has a cell to land on.
    for (int c = 0; c < 60; ++c)
        grid.SetTextMatrix(1, c, QString::number(c));
    // The count given sets the table's last column to ColumnName(count), with A as 0, because the
    // table starts at B: 26 columns run to AA. At 70, more than the grid's 60, the table still
    // spans 70 headers.
    const std::pair<int, const char*> cases[] = {{1, "B2:B3"}, {25, "B2:Z3"}, {26, "B2:AA3"}, {52, "B2:BA3"},
                                                 {70, "B2:BS3"}};
    for (const auto& [cols, ref] : cases) {
        ASSERT_TRUE(grids::SaveGridAsXlsx(grid, path("c.xlsx"), 2, cols, 1, QString()));
        const Workbook book = readXlsx(path("c.xlsx"));
        EXPECT_EQ(book.tableRef, QString::fromLatin1(ref)) << cols;
        EXPECT_EQ(book.tableColumns.size(), cols);
        // The grid's last carried column is column cols − 1, in the sheet's column cols + 1.
        const QString last = platform::sheet::ColumnName(std::min(cols, 60)) + QStringLiteral("3");
        EXPECT_EQ(book.cells.count(last), 1u) << last.toStdString();
    }
    // Names count from 0: 26 is AA because A to Z use 0 to 25, and 16383, XFD, is the last column
    // a sheet allows.
    const std::pair<int, const char*> names[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"},
                                                 {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [column, name] : names)
        EXPECT_EQ(platform::sheet::ColumnName(column), QString::fromLatin1(name)) << column;
}

// A single typed column of 70,001 rows checks that the row count is cut neither to 16 bits nor to
// the count asked for.
TEST_F(GridExportTest, SpreadsheetCarriesEveryRowBeyondSixteenBitsAndBeyondTheAskedCount)
{
    FlexGrid grid;
    grid.SetCols(1);
    grid.SetFixedCols(0);
    constexpr int kRows = 70001;  // a header and 70,000 rows: more than 16 bits hold
    grid.SetRows(kRows);
    grid.SetColDataType(0, kTypeLong);
    grid.BeginUpdate();
    grid.SetTextMatrix(0, 0, QStringLiteral("n"));
    for (int r = 1; r < kRows; ++r)
        grid.SetNumber(r, 0, r);
    grid.EndUpdate();
    // Both counts, one just below the grid's rows and one far below, still carry the whole grid:
    // the header in row 2 and the value 70000 in row 70002.
    for (const qint32 asked : {qint32(70000), qint32(6000)}) {
        ASSERT_TRUE(grids::SaveGridAsXlsx(grid, path("big.xlsx"), asked, 1, 1, QString()));
        const Workbook book = readXlsx(path("big.xlsx"));
        EXPECT_EQ(book.tableRef, QStringLiteral("B2:B70002")) << asked;
        // kRows cells: the header and one number per data row, with none left empty.
        EXPECT_EQ(book.cells.size(), std::size_t(kRows)) << asked;
        EXPECT_EQ(book.cells.count(QStringLiteral("B70002")) ? book.cells.at(QStringLiteral("B70002")) : QString(),
                  QStringLiteral("70000"));
    }
}

TEST_F(GridExportTest, SpreadsheetKeepsEveryFixedRowOfATwoRowHeader)
{
    FlexGrid grid;
    grid.SetCols(2);
    grid.SetRows(3);
    // Two fixed rows: both are written, the first as the table's header and the second as its
    // first row.
    grid.SetFixedRows(2);
    grid.SetFixedCols(0);
    grid.SetTextMatrix(0, 0, QStringLiteral("فروش"));
    grid.SetTextMatrix(0, 1, QStringLiteral("فروش"));
    grid.SetTextMatrix(1, 0, QStringLiteral("نقد"));
    grid.SetTextMatrix(1, 1, QStringLiteral("نسيه"));
    grid.SetTextMatrix(2, 0, QStringLiteral("10"));
    grid.SetTextMatrix(2, 1, QStringLiteral("20"));
    ASSERT_TRUE(grids::SaveGridAsXlsx(grid, path("h2.xlsx"), 3, 2, 1, QString()));
    const Workbook book = readXlsx(path("h2.xlsx"));
    // The repeated header "فروش" is written as "فروش2" in the cell itself, since a table's headers
    // have to differ.
    const std::map<QString, QString> expected = {
        {"B2", "فروش"}, {"C2", "فروش2"}, {"B3", "نقد"}, {"C3", "نسيه"}, {"B4", "10"}, {"C4", "20"},
    };
    EXPECT_EQ(book.cells, expected);
    EXPECT_EQ(book.tableRef, QStringLiteral("B2:C4"));
}

TEST_F(GridExportTest, SpreadsheetNamesTheSheetWithinTheSpreadsheetsRules)
{
    auto grid = salesGrid();
    // Slash, brackets, colon, star, question mark and backslash become "_", surrounding quotes are
    // removed, and names are cut to 31 characters, the zero-width non-joiner counting as one.
    // "history" gets "_" added.
    const std::pair<const char*, const char*> cases[] = {
        {"فروش", "فروش"},
        {"فروش 1403/01 [كل]", "فروش 1403_01 _كل_"},
        {"a:b*c?d\\e", "a_b_c_d_e"},
        {"'quoted'", "quoted"},
        {"گزارش فروش ماهانه شركت‌ها در سال ۱۴۰۵", "گزارش فروش ماهانه شركت‌ها در سا"},
        {"history", "history_"},
    };
    for (const auto& [wanted, name] : cases) {
        ASSERT_TRUE(grids::SaveGridAsXlsx(*grid, path("n.xlsx"), 5, 4, 1, QString::fromUtf8(wanted)));
        EXPECT_EQ(readXlsx(path("n.xlsx")).sheetName, QString::fromUtf8(name)) << wanted;
    }
}

TEST_F(GridExportTest, SpreadsheetTableStylesByCode)
{
    auto grid = salesGrid();
    // Here 21 gives Light21, 128 gives Medium28 and 203 gives Dark3, while 22 and −4 fall back to
    // Light1.
    const std::pair<int, const char*> cases[] = {{1, "TableStyleLight1"},   {21, "TableStyleLight21"},
                                                 {109, "TableStyleMedium9"}, {128, "TableStyleMedium28"},
                                                 {203, "TableStyleDark3"},   {22, "TableStyleLight1"},
                                                 {-4, "TableStyleLight1"}};
    for (const auto& [code, style] : cases) {
        ASSERT_TRUE(grids::SaveGridAsXlsx(*grid, path("st.xlsx"), 5, 4, code, QString()));
        EXPECT_EQ(readXlsx(path("st.xlsx")).tableStyle, QString::fromLatin1(style)) << code;
    }
}

TEST_F(GridExportTest, SheetHeadersAreMadeUniqueAndColumnsFitTheirLongestText)
{
    platform::sheet::Sheet sheet;
    sheet.SetText(0, 0, QStringLiteral("نام"));
    sheet.SetText(0, 1, QStringLiteral("نام"));
    sheet.SetText(0, 3, QStringLiteral("Name"));
    sheet.SetText(0, 4, QStringLiteral("name"));
    sheet.SetText(1, 1, QString(40, u'ب'));
    sheet.SetNumber(1, 2, 1234.5);
    // The table covers row 0 alone, columns 0 to 4, in Medium style 2.
    sheet.SetTable(0, 0, 0, 4, {platform::sheet::TableStyle::Medium, 2});
    sheet.AutofitColumns();
    ASSERT_TRUE(sheet.Save(path("u.xlsx")));
    const Workbook book = readXlsx(path("u.xlsx"));
    // A repeat gets "2", compared regardless of case, so Name then name gives name2; an empty
    // header gets "ستون" with its 1-based position, column index 2 giving ستون3.
    EXPECT_EQ(book.tableColumns, (QStringList{"نام", "نام2", "ستون3", "Name", "name2"}));
    EXPECT_EQ(book.tableRef, QStringLiteral("A1:E2")) << "a header alone gets one row below it";
    EXPECT_EQ(book.tableStyle, QStringLiteral("TableStyleMedium2"));
    // The file holds a width with the cell's padding: 41 characters are 41.7109375 there,
    // the default 8.43 is 9.140625.
    EXPECT_EQ(book.widths.at(2), 41.7109375) << "40 characters and one of room";
    EXPECT_EQ(book.widths.at(1), 9.140625) << "a short column keeps the default width";
}

TEST_F(GridExportTest, SpreadsheetThatCannotBeWrittenLeavesNothingAndKeepsAnOldFile)
{
    auto grid = salesGrid();
    QString error;
    // The spreadsheet writer names the failing path in its error, while the HTML check asks only
    // for some text.
    EXPECT_FALSE(grids::SaveGridAsXlsx(*grid, unwritable(QStringLiteral("s.xlsx")), 5, 4, 1, QString(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not-a-folder/s.xlsx"))) << error.toStdString();
    EXPECT_TRUE(written().isEmpty());

    // An existing workbook is replaced whole, and no temporary file stays beside it.
    QFile old(path("s.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(grids::SaveGridAsXlsx(*grid, path("s.xlsx"), 5, 4, 1, QString()));
    EXPECT_TRUE(readXlsx(path("s.xlsx")).opened);
    EXPECT_EQ(written(), QStringList{QStringLiteral("s.xlsx")});

    platform::sheet::Sheet tooWide;
    // A cell at column index kMaxCols lies outside the sheet, so Save refuses and writes nothing.
    tooWide.SetText(0, platform::sheet::kMaxCols, QStringLiteral("x"));
    EXPECT_FALSE(tooWide.Save(path("w.xlsx"), &error));
    EXPECT_EQ(error, QStringLiteral("A sheet holds at most 1048576 rows and 16384 columns"));
    EXPECT_EQ(written(), QStringList{QStringLiteral("s.xlsx")});
}

// ---------------------------------------------------------------- the direct export

TEST_F(GridExportTest, TabTextAsksForANameWritesTheGridAndSaysSo)
{
    auto grid = salesGrid();
    // The dialog returns this path; the export asks once, with a filter of the form
    // description|pattern and no proposed name.
    services.files.paths = {path("g.xls")};
    grids::SaveGridAsTabText(*grid);

    ASSERT_EQ(services.files.requests.size(), 1);
    EXPECT_EQ(services.files.requests[0].filter, QStringLiteral("Excel Format (*.xls)|*.xls"));
    EXPECT_EQ(services.files.requests[0].defaultExtension, QStringLiteral(".xls"));
    EXPECT_EQ(services.files.requests[0].fileName, QString());
    // The file is UTF-8 with a byte-order mark, tabs between cells and CRLF after each row; each
    // row starts with a tab for the empty column 0, and amounts keep the column's #,# format.
    EXPECT_EQ(readAll(path("g.xls")), QStringLiteral("\uFEFF\tكد\tنام\tمبلغ\r\n"
                                                     "\t0012\tپيمان\t1,235\r\n"
                                                     "\t0013\tگلی ۱\t-20\r\n"
                                                     "\t0014\t\t\r\n"
                                                     "\t\tجمع\t1,215\r\n")
                                          .toUtf8());
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt, kSaved);
    EXPECT_EQ(services.messages.calls[0].flags, 0x100040);
    EXPECT_EQ(services.messages.calls[0].title, QStringLiteral("EXCEL"));
}

TEST_F(GridExportTest, TabTextCancelledWritesNothingAndSaysNothing)
{
    auto grid = salesGrid();
    // An empty name is what a cancelled dialog returns: nothing is written and no message is
    // shown.
    services.files.paths = {QString()};
    grids::SaveGridAsTabText(*grid);
    EXPECT_EQ(services.files.requests.size(), 1);
    EXPECT_TRUE(services.messages.calls.isEmpty());
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(GridExportTest, TabTextToAFolderThatCannotBeWrittenSaysWhy)
{
    auto grid = salesGrid();
    services.files.paths = {unwritable(QStringLiteral("g.xls"))};
    grids::SaveGridAsTabText(*grid);
    ASSERT_EQ(services.messages.calls.size(), 1);
    // The prompt is the refusal text, a line break, then the reason the file could not be made.
    EXPECT_TRUE(services.messages.calls[0].prompt.startsWith(kCannotSave + QLatin1Char('\n')))
        << services.messages.calls[0].prompt.toStdString();
    EXPECT_GT(services.messages.calls[0].prompt.size(), kCannotSave.size() + 1) << "a reason follows";
    EXPECT_EQ(services.messages.calls[0].flags, 0x100010);
    EXPECT_EQ(services.messages.calls[0].title, QStringLiteral("EXCEL"));
    EXPECT_TRUE(written().isEmpty());
}

// ---------------------------------------------------------------- the export window

class ExportWindowTest : public GridExportTest {
protected:
    // Each window test starts with a loaded form over the sales grid, given the same row count,
    // column count, style and sheet name arguments the spreadsheet export takes.
    void SetUp() override
    {
        GridExportTest::SetUp();
        grid = salesGrid();
        form = std::make_unique<grids::Frm_ExportToExcel>();
        form->inti(nullptr, grid.get(), 6000, 4, 1, QStringLiteral("فروش"));
        form->Load();
    }
    void exportAs(int format)
    {
        // The option is clicked before the export button, so the chosen format is set when the
        // export runs.
        form->Opt_export[std::size_t(format)]->click();
        form->cmdReportToExcel->click();
    }

    // grid is declared before form, so form, which holds a pointer to the grid, is destroyed
    // first.
    std::unique_ptr<FlexGrid> grid;
    std::unique_ptr<grids::Frm_ExportToExcel> form;
};

TEST_F(ExportWindowTest, OffersFourFormatsTheFirstChosen)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ارسال به اكسل"));
    const char* captions[] = {"فرمت I", "فرمت II", "فرمت III", "فرمت IV"};
    for (int i = 0; i < 4; ++i) {
        // The options are found by object name, numbered from 0 as Opt_export is indexed.
        auto* option = form->findChild<QRadioButton*>(QStringLiteral("Opt_export_%1").arg(i));
        ASSERT_NE(option, nullptr) << i;
        EXPECT_EQ(option->text(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(option->isChecked(), i == 0);
    }
    auto* button = form->findChild<QPushButton*>(QStringLiteral("cmdReportToExcel"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Export"));
    EXPECT_EQ(form->SelectedFormat(), 0);
    // The frame of the option buttons is tuned at load.
    EXPECT_NE(form->findChild<QWidget*>(QStringLiteral("FrameTuning_pic1")), nullptr);

    form->Opt_export[2]->click();
    EXPECT_EQ(form->SelectedFormat(), 2);
    form->Opt_export[3]->click();
    EXPECT_EQ(form->SelectedFormat(), 3);
}

TEST_F(ExportWindowTest, EachFormatWritesItsFileAndOpensTheLastThree)
{
    const struct {
        int format;
        const char* file;
        const char* filter;
        const char* extension;
        const char* starts;
        bool opened;
    } cases[] = {
        {0, "1.xls", "Excel Format (*.xls)|*.xls", ".xls", "\xEF\xBB\xBF\t", false},
        {1, "2.xls", "Excel Format (*.xls)|*.xls", ".xls", "<HTML>\r\n", true},
        {2, "3.xls", "Excel Format (*.xls)|*.xls", ".xls", "<HTML>\r\n", true},
        {3, "4.xlsx", "Excel Workbook (*.xlsx)|*.xlsx", ".xlsx", "PK", true},
    };
    for (const auto& c : cases) {
        // Fresh recorders and a fresh form for each case: the window closes after each export, and
        // every count below starts from zero.
        testing_support::ServiceDoubles doubles;
        form = std::make_unique<grids::Frm_ExportToExcel>();
        form->inti(nullptr, grid.get(), 6000, 4, 1, QStringLiteral("فروش"));
        form->Load();
        doubles.files.paths = {path(QString::fromLatin1(c.file))};
        exportAs(c.format);

        ASSERT_EQ(doubles.files.requests.size(), 1) << c.format;
        EXPECT_EQ(doubles.files.requests[0].filter, QString::fromLatin1(c.filter));
        EXPECT_EQ(doubles.files.requests[0].defaultExtension, QString::fromLatin1(c.extension));
        EXPECT_TRUE(readAll(path(QString::fromLatin1(c.file))).startsWith(c.starts)) << c.format;
        if (c.opened) {
            EXPECT_EQ(doubles.processes.started,
                      (QList<QStringList>{{QStringLiteral("xdg-open"), path(QString::fromLatin1(c.file))}}));
            EXPECT_TRUE(doubles.messages.calls.isEmpty()) << c.format;
        } else {
            EXPECT_TRUE(doubles.processes.started.isEmpty());
            ASSERT_EQ(doubles.messages.calls.size(), 1);
            EXPECT_EQ(doubles.messages.calls[0].prompt, kSaved);
        }
        EXPECT_FALSE(form->IsLoaded()) << "the window closes after the export";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(readXlsx(path("4.xlsx")).sheetName, QStringLiteral("فروش"));
}

TEST_F(ExportWindowTest, CancelledFileNameEndsEveryFormatSilently)
{
    for (int format = 0; format < 4; ++format) {
        testing_support::ServiceDoubles doubles;
        form = std::make_unique<grids::Frm_ExportToExcel>();
        form->inti(nullptr, grid.get(), 6000, 4, 1, QString());
        form->Load();
        doubles.files.paths = {QString()};
        exportAs(format);
        EXPECT_EQ(doubles.files.requests.size(), 1) << format;
        EXPECT_TRUE(doubles.messages.calls.isEmpty()) << format;
        EXPECT_TRUE(doubles.processes.started.isEmpty()) << format;
        EXPECT_FALSE(form->IsLoaded());
    }
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(ExportWindowTest, AnUnwritableFolderGivesTheMessageAndNoFileInEveryFormat)
{
    // The blocker makes every format fail when creating its file, and each shows the same refusal
    // prompt and flags.
    for (int format = 0; format < 4; ++format) {
        testing_support::ServiceDoubles doubles;
        form = std::make_unique<grids::Frm_ExportToExcel>();
        form->inti(nullptr, grid.get(), 6000, 4, 1, QString());
        form->Load();
        doubles.files.paths = {unwritable(QStringLiteral("x.xls"))};
        exportAs(format);
        ASSERT_EQ(doubles.messages.calls.size(), 1) << format;
        EXPECT_TRUE(doubles.messages.calls[0].prompt.startsWith(kCannotSave + QLatin1Char('\n'))) << format;
        EXPECT_EQ(doubles.messages.calls[0].flags, 0x100010);
        EXPECT_TRUE(doubles.processes.started.isEmpty()) << format;
        EXPECT_FALSE(form->IsLoaded());
    }
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(ExportWindowTest, FormatOneOnAGridOfItsHeaderAloneDoesNothing)
{
    grid->SetRows(1);
    exportAs(0);
    EXPECT_TRUE(services.files.requests.isEmpty());
    EXPECT_TRUE(services.messages.calls.isEmpty());
    EXPECT_TRUE(written().isEmpty());
    EXPECT_FALSE(form->IsLoaded());
}

TEST_F(ExportWindowTest, FormatFourWithoutASpreadsheetProgramSaysSoAndAsksNothing)
{
    // A lookup that finds no program stops format IV before the file dialog and shows a message
    // box instead.
    grids::SetSpreadsheetProgramLookup([] { return QString(); });
    exportAs(3);
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt, QStringLiteral("You need Microsoft Excel to use this function"));
    EXPECT_EQ(services.messages.calls[0].flags, 48);
    EXPECT_EQ(services.messages.calls[0].title, QStringLiteral("Print to Excel"));
    EXPECT_TRUE(services.files.requests.isEmpty());
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(ExportWindowTest, AFileThatCannotBeOpenedIsStillSavedAndTheUserIsTold)
{
    // The program start fails after the file is written, so the message gives the saved text and
    // the path.
    services.processes.result = false;
    services.files.paths = {path("h.xls")};
    exportAs(2);
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt, QStringLiteral("فايل ذخيره شد ولي باز نشد\n") + path("h.xls"));
    EXPECT_EQ(services.messages.calls[0].flags, 0x100030);
    EXPECT_EQ(written(), QStringList{QStringLiteral("h.xls")});
}

TEST_F(ExportWindowTest, ShowExportWindowHandsItsArgumentsToTheWindow)
{
    // The fixture's form is dropped, so the only modal window is the one ShowExportWindow opens.
    form.reset();
    QWidget owner;
    services.files.paths = {path("w.xlsx")};
    bool seen = false;
    // Runs from the event loop while ShowExportWindow waits, finds the modal export window, picks
    // format IV and exports.
    QTimer::singleShot(0, [&] {
        // If some other window is modal, nothing is clicked and seen stays false, which the check
        // after ShowExportWindow reports.
        auto* shown = qobject_cast<grids::Frm_ExportToExcel*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        seen = true;
        EXPECT_EQ(shown->parentWidget(), &owner);
        shown->Opt_export[3]->click();
        shown->cmdReportToExcel->click();
    });
    // Should the window not come up as expected, it is closed rather than waited on.
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    // Returns once the window closes; style 203 and the name "ماه" reach the workbook, and the
    // four columns of the five-row grid give B2:E6.
    grids::ShowExportWindow(&owner, grid.get(), 6000, 4, 203, QStringLiteral("ماه"));
    EXPECT_TRUE(seen);
    const Workbook book = readXlsx(path("w.xlsx"));
    EXPECT_EQ(book.sheetName, QStringLiteral("ماه"));
    EXPECT_EQ(book.tableStyle, QStringLiteral("TableStyleDark3"));
    EXPECT_EQ(book.tableRef, QStringLiteral("B2:E6"));
}

}  // namespace
