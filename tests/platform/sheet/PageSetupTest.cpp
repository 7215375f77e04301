// The sheet's print set-up read back from the workbook's parts: print titles,
// orientation, gridlines, and the header and footer with their 255-character cut.
#include "platform/sheet/XlsxWriter.h"
#include "support/Printers.h"
#include "support/XlsxReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::sheet::PageSetup;
using platform::sheet::Sheet;

namespace {

// Saves the sheet into the temporary directory, failing the test with the writer's error text, and
// returns every zip part keyed by name.
std::map<QString, QByteArray> savedParts(const Sheet& sheet, const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    QString error;
    EXPECT_TRUE(sheet.Save(path, &error)) << error.toStdString();
    return testing_support::unzip(testing_support::readAll(path));
}

// Returns what lies between the first open tag and the next close after it, or an empty array when
// the open tag is missing.
QByteArray between(const QByteArray& text, const QByteArray& open, const QByteArray& close)
{
    const qsizetype from = text.indexOf(open);
    if (from < 0)
        return {};
    const qsizetype to = text.indexOf(close, from + open.size());
    return text.mid(from + open.size(), to - from - open.size());
}

}  // namespace

TEST(SheetPageSetupTest, PrintTitlesOrientationGridlinesHeaderAndFooterAreWritten)
{
    QTemporaryDir dir;
    Sheet sheet;
    // The apostrophe in this name must come out doubled inside the quoted sheet reference.
    sheet.SetName(QStringLiteral("Pivot's"));
    sheet.SetText(0, 0, QStringLiteral("x"));
    PageSetup setup;
    setup.orientation = PageSetup::Landscape;
    setup.gridlines = true;
    // titleRows 6 and titleColumns 3 become rows $1:$6 and columns $A:$C, with the columns written
    // first.
    setup.titleRows = 6;
    setup.titleColumns = 3;
    // HeaderFooterText doubles the & so that it prints as a character, while the raw footer keeps
    // &P and &N as codes. XML escaping then turns each & into &amp;, so && is written as
    // &amp;&amp;.
    setup.centerHeader = platform::sheet::HeaderFooterText(QStringLiteral("سود & زيان"));
    setup.centerFooter = QStringLiteral("Page &P of &N");
    sheet.SetPageSetup(setup);
    const auto parts = savedParts(sheet, dir);
    const QByteArray book = parts.at(QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(book.contains("<definedNames><definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">"
                              "'Pivot''s'!$A:$C,'Pivot''s'!$1:$6</definedName></definedNames><calcPr"))
        << book.toStdString();
    const QByteArray s = parts.at(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(s.contains("<printOptions gridLines=\"1\"/><pageMargins")) << s.toStdString();
    EXPECT_TRUE(s.contains("<pageSetup orientation=\"landscape\"/>"));
    EXPECT_EQ(QString::fromUtf8(between(s, "<oddHeader>", "</oddHeader>")),
              QStringLiteral("&amp;Cسود &amp;&amp; زيان"));
    EXPECT_EQ(between(s, "<oddFooter>", "</oddFooter>"), QByteArray("&amp;CPage &amp;P of &amp;N"));
}

TEST(SheetPageSetupTest, NothingIsWrittenWithoutASetUp)
{
    QTemporaryDir dir;
    Sheet sheet;
    sheet.SetText(0, 0, QStringLiteral("x"));
    const auto parts = savedParts(sheet, dir);
    EXPECT_FALSE(parts.at(QStringLiteral("xl/workbook.xml")).contains("definedName"));
    const QByteArray s = parts.at(QStringLiteral("xl/worksheets/sheet1.xml"));
    // None of these three elements may appear when SetPageSetup was never called.
    for (const char* tag : {"printOptions", "pageSetup", "headerFooter"})
        EXPECT_FALSE(s.contains(tag)) << tag;
}

TEST(SheetPageSetupTest, HeaderAndFooterAreCutTo255CharactersNeverInsideACode)
{
    struct Case {
        const char* what;
        QString text;
        QString written;  // what follows "&C", unescaped
    };
    // The 255 limit includes the two characters of "&C", so 253 a's fill it exactly.
    const QString a252(252, u'a'), a253(253, u'a');
    const QString emoji = QString::fromUtf8("😀");
    // Keeping the && after a252 would make 2 + 254 = 256, so the pair is dropped whole; with 251
    // a's the pair fits at exactly 255 and only x is cut. The emoji is two UTF-16 units and would
    // also reach 256, so it is dropped whole rather than split.
    const std::vector<Case> cases = {
        {"short", QStringLiteral("abc"), QStringLiteral("abc")},
        {"exactly 255 with the code", a253, a253},
        {"longer", a253 + QStringLiteral("bcd"), a253},
        {"a doubled & at the edge stays whole", a252 + QStringLiteral("&&x"), a252},
        {"a doubled & inside the limit", QString(251, u'a') + QStringLiteral("&&x"),
         QString(251, u'a') + QStringLiteral("&&")},
        {"a surrogate pair at the edge", a252 + emoji, a252},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        Sheet sheet;
        sheet.SetText(0, 0, QStringLiteral("x"));
        PageSetup setup;
        setup.centerHeader = c.text;
        sheet.SetPageSetup(setup);
        const auto parts = savedParts(sheet, dir);
        // Undoing &amp; makes the size count header characters; QString::size counts UTF-16 units,
        // as the 255 limit does.
        const QString header = QString::fromUtf8(between(parts.at(QStringLiteral("xl/worksheets/sheet1.xml")),
                                                         "<oddHeader>", "</oddHeader>"))
                                   .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        EXPECT_EQ(header, QStringLiteral("&C") + c.written) << c.what;
        EXPECT_LE(header.size(), 255) << c.what;
    }
}
