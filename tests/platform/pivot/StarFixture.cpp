/*
 * Builds the star schema that the cube tests query. The constructor creates an empty SQLite file
 * in a temporary directory, starts an embedded server over that directory, installs it, and runs
 * one SQL batch that creates and fills the dimension, fact and catalog tables. connection() parses
 * a fixed connection string to the Star catalog, and session() opens a new session from it on
 * every call. The destructor resets the embedded session factory. table() turns a CellSet into the
 * plain text that tests compare against.
 */
#include "StarFixture.h"

#include "platform/db/Session.h"

#include <sqlite3.h>

namespace pivot_test {

namespace {

// The dimension and fact rows come first, then the catalog rows describing the cubes. The three
// Amount rows of branch 1 on 13991229 sum to 9,300,000,000,000,003, which is past 2^53, so a
// double cannot hold that cell. Stock is set only on rows whose Qty and Amount are null; branch 1
// has 50, 40 and 30 on three dates. One fact has a null BranchID and one has 99, which DimBranch
// lacks. NoDim and Star..NoSuchTable are never created, Injected's fact table name carries a
// second statement, and one Calculated total names itself.
const char* const kStar = R"sql(
CREATE TABLE DimBranch (BranchID int, BranchName nvarchar(50), Region nvarchar(50));
INSERT INTO DimBranch VALUES (1, N'شعبه تهران', N'مركز'), (2, N'شعبه قم', N'مركز'), (3, N'شعبه تبريز', N'شمال غرب');
CREATE TABLE DimDate (DateKey int, Year int, YearText varchar(2), MonthKey int, MonthName nvarchar(30), DateText varchar(10));
INSERT INTO DimDate VALUES
  (13991229, 1399, '99', 139912, N'اسفند 1399', '1399/12/29'),
  (13991230, 1399, '99', 139912, N'اسفند 1399', '1399/12/30'),
  (14000101, 1400, '00', 140001, N'فروردين 1400', '1400/01/01'),
  (14000102, 1400, '00', 140001, N'فروردين 1400', '1400/01/02');
CREATE TABLE DimProduct (ProductID int, ProductName nvarchar(50));
INSERT INTO DimProduct VALUES (1, N'چاي'), (2, N'قند'), (3, N'نبات');
CREATE TABLE FactSale (BranchID int, DateKey int, ProductID int, Qty int, Amount decimal(19,0), Cost decimal(18,2),
                       Stock decimal(18,2), CustomerID int);
INSERT INTO FactSale VALUES
  (1, 13991229, 1, 1, 3100000000000001, 0, NULL, 501),
  (1, 13991229, 1, 1, 3100000000000001, 0, NULL, 502),
  (1, 13991229, 1, 1, 3100000000000001, 0, NULL, 501),
  (1, 13991229, 2, NULL, NULL, NULL, 50, NULL),
  (1, 13991230, 2, NULL, NULL, NULL, 40, NULL),
  (2, 13991229, 2, NULL, NULL, NULL, 7, NULL),
  (2, 13991230, 2, NULL, NULL, NULL, 9, NULL),
  (1, 14000101, 2, NULL, NULL, NULL, 30, NULL),
  (2, 14000101, 1, 4, 1000, 600, NULL, 503),
  (2, 14000102, 1, 2, 500, 300, NULL, 504),
  (3, 14000102, 3, 2, 0, 5, NULL, 505),
  (NULL, 14000101, 1, 1, 200, 100, NULL, 501),
  (99, 14000102, 1, 3, 300, 150, NULL, 506),
  (2, 13991230, 1, 5, 2500, 2000, NULL, 501),
  (3, 13991230, 1, 1, 100, 80, NULL, 507),
  (1, 14000102, 3, 6, 1200, 1000, NULL, 502);
CREATE TABLE FactEmpty (BranchID int, Qty int);

CREATE TABLE CubeDef (CubeName nvarchar(100), FactTable nvarchar(200), Executor nvarchar(20), FactServer nvarchar(200),
                      DataVersion int, TimeFieldSet nvarchar(100));
INSERT INTO CubeDef VALUES (N'Sales', N'FactSale', N'InProcess', N'', 1, N'D_Date'),
  (N'Empty', N'FactEmpty', N'Auto', NULL, 1, NULL),
  (N'NoFacts', N'Star..NoSuchTable', N'Auto', NULL, 1, NULL),
  (N'Injected', N'FactSale; DROP TABLE FactSale', N'Auto', NULL, 1, NULL);
CREATE TABLE CubeFieldSet (CubeName nvarchar(100), FieldSetName nvarchar(100), Caption nvarchar(100),
                           DimTable nvarchar(200), FactKey nvarchar(100), DimKey nvarchar(100), Ordinal int);
INSERT INTO CubeFieldSet VALUES
  (N'Sales', N'D_Shop', N'فروشگاه', N'DimBranch', N'BranchID', N'BranchID', 1),
  (N'Sales', N'D_Date', N'تاريخ', N'DimDate', N'DateKey', N'DateKey', 2),
  (N'Sales', N'D_Product', N'كالا', N'DimProduct', N'ProductID', N'ProductID', 3),
  (N'Sales', N'D_Bad', N'بد', N'NoDim', N'BranchID', N'BranchID', 4),
  (N'Empty', N'D_Shop', N'فروشگاه', N'DimBranch', N'BranchID', N'BranchID', 1);
CREATE TABLE CubeField (CubeName nvarchar(100), FieldSetName nvarchar(100), FieldName nvarchar(100), LevelNo int,
                        KeyExpr nvarchar(400), CaptionExpr nvarchar(400), OrderExpr nvarchar(400));
INSERT INTO CubeField VALUES
  (N'Sales', N'D_Shop', N'Region', 1, N'Region', NULL, NULL),
  (N'Sales', N'D_Shop', N'Branch', 2, N'BranchID', N'BranchName', N'BranchID'),
  (N'Sales', N'D_Date', N'Year', 1, N'YearText', N'concat(''سال '', YearText)', N'Year'),
  (N'Sales', N'D_Date', N'Month', 2, N'MonthKey', N'MonthName', N'MonthKey'),
  (N'Sales', N'D_Date', N'Day', 3, N'DateKey', N'DateText', N'DateKey'),
  (N'Sales', N'D_Product', N'Product', 1, N'ProductID', N'ProductName', N'ProductID'),
  (N'Sales', N'D_Product', N'Group', 2, N'GroupName', NULL, NULL),
  (N'Sales', N'D_Bad', N'Bad', 1, N'BranchID', NULL, NULL),
  (N'Empty', N'D_Shop', N'Region', 1, N'Region', NULL, NULL);
CREATE TABLE CubeTotal (CubeName nvarchar(100), TotalName nvarchar(100), Aggregate nvarchar(20), Expression nvarchar(400),
                        NumberFormat nvarchar(50), Ordinal int);
INSERT INTO CubeTotal VALUES
  (N'Sales', N'تعداد فروش', N'Sum', N'Qty', N'#,#', 1),
  (N'Sales', N'ريال خالص فروش', N'Sum', N'Amount', N'#,#', 2),
  (N'Sales', N'بهاي تمام شده', N'Sum', N'Cost', N'General', 3),
  (N'Sales', N'سود ناويژه', N'Calculated', N'[ريال خالص فروش] - [بهاي تمام شده]', N'#,#', 4),
  (N'Sales', N'درصد حاشيه سود', N'Calculated', N'[سود ناويژه] / [ريال خالص فروش] * 100', N'#,#.#', 5),
  (N'Sales', N'موجودي', N'LastChild', N'Stock', N'#,#', 6),
  (N'Sales', N'موجودي اول', N'FirstChild', N'Stock', N'#,#', 7),
  (N'Sales', N'تعداد مشتري', N'DistinctCount', N'CustomerID', N'#,#', 8),
  (N'Sales', N'ميانگين تعداد', N'Avg', N'Qty', N'#,#.##', 9),
  (N'Sales', N'تعداد رديف', N'Count', NULL, N'#,#', 10),
  (N'Sales', N'كمترين مبلغ', N'Min', N'Amount', N'#,#', 11),
  (N'Sales', N'بيشترين مبلغ', N'Max', N'Amount', N'#,#', 12),
  (N'Sales', N'مبلغ بد', N'Sum', N'NoColumn', N'#,#', 20),
  (N'Sales', N'نسبت, بد', N'Sum', N'Qty', N'#,#', 21),
  (N'Sales', N'ميانه', N'Median', N'Qty', N'#,#', 22),
  (N'Sales', N'نسبت گمشده', N'Calculated', N'[ناموجود] / [تعداد فروش]', N'#,#', 23),
  (N'Sales', N'تزريق', N'Sum', N'Qty; DROP TABLE FactSale', N'#,#', 24),
  (N'Sales', N'دور', N'Calculated', N'[دور] + 1', N'#,#', 25),
  (N'Empty', N'تعداد', N'Sum', N'Qty', N'#,#', 1);
)sql";

}  // namespace

StarFixture::StarFixture()
{
    sqlite3* file = nullptr;
    // The file name matches Initial Catalog=Star in the string that connection() parses.
    const QByteArray path = dir_.filePath(QStringLiteral("Star.sqlite")).toUtf8();
    // READWRITE | CREATE makes the file if it is absent; the handle is closed at once because only
    // the file on disk is needed.
    sqlite3_open_v2(path.constData(), &file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_close(file);
    // The server is rooted at the directory that holds Star.sqlite, and install() runs before
    // session(), which opens through the embedded data source.
    server_ = std::make_shared<db::embedded::EmbeddedServer>(dir_.path());
    db::embedded::EmbeddedServer::install(server_);
    // The whole script runs as one batch on a temporary session that is dropped when the statement
    // ends.
    session()->executeBatch(QString::fromUtf8(kStar));
}

StarFixture::~StarFixture()
{
    // The factory is reset to an empty value; this body runs before server_ and then dir_ are
    // destroyed, in reverse order of declaration.
    db::setEmbeddedSessionFactory({});
}

platform::pivot::CubeConnection StarFixture::connection(const platform::pivot::CubeCredentials& credentials) const
{
    // The result of parse is dereferenced without a check, so this fixed string must parse;
    // credentials default to an empty value.
    return *platform::pivot::CubeConnection::parse(
        QStringLiteral("Provider=MSOLAP.2;Persist Security Info=False;Data Source= embedded;Initial Catalog=Star"),
        credentials);
}

std::unique_ptr<db::Session> StarFixture::session() const
{
    // Each call opens a separate session, and the caller owns it.
    return connection().openSession();
}

QString table(const platform::pivot::CellSet& cells)
{
    // For example, a depth-2 subtotal row with two totals, the first of them empty, prints as "
    // Name*: - / 5".
    QStringList lines;
    QStringList columns;
    for (const auto& c : cells.columns)
        columns << c.caption + (c.total && c.depth > 0 ? QStringLiteral("*") : QString());
    lines << QStringLiteral("| ") + columns.join(QStringLiteral(" | "));
    for (size_t r = 0; r < cells.rows.size(); ++r) {
        const auto& row = cells.rows[r];
        // The indent is 2 × max(0, depth − 1) spaces, so depths 0 and 1 are not indented and depth
        // 3 gets four spaces; a depth-0 total gets no "*", so the grand total line stays plain.
        QString line = QString(2 * std::max(0, row.depth - 1), u' ') + row.caption
                       + (row.total && row.depth > 0 ? QStringLiteral("*") : QString()) + QStringLiteral(": ");
        QStringList values;
        for (size_t c = 0; c < cells.columns.size(); ++c) {
            QStringList totals;
            for (qsizetype t = 0; t < cells.totals.size(); ++t) {
                // The totals of a cell are read in the order of cells.totals, one value for each
                // index t.
                const auto& v = cells.value(r, c, size_t(t));
                totals << (v.isEmpty() ? QStringLiteral("-") : v.toString());
            }
            values << totals.join(QStringLiteral(" / "));
        }
        lines << line + values.join(QStringLiteral(" | "));
    }
    // The lines are joined with "\n" and the text has no trailing newline.
    return lines.join(u'\n');
}

}  // namespace pivot_test
