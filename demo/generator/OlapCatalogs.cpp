// The analytical windows' side of the demo server: the OLAP metadata databases (the
// cubes each user may open, the chart types) and the cube catalogs the windows name,
// each a database with its cube definitions (CubeDef, CubeFieldSet, CubeField,
// CubeTotal) beside its star tables.
//
// The star tables are summed from the complete company, Anbar and ProductPlanning
// files, never from a second source, so a cube's month agrees with every other
// report's month. They are filled inside SQLite (INSERT … SELECT from the attached
// files), which keeps the stored form of every value the facts have.
//
// Field set and total names are the ones the windows' default layouts look for; a
// window tries its whole list on every cube, so each cube carries only what its facts
// can answer. Missing on purpose (the windows then skip those placements):
//   Sale: the starred totals, "تعداد فروش", "مبلغ خالص فروش", "ريال خالص فروش",
//         "ريال خالص مرجوعي"; the field sets D_Time_estimate, D_Anbar, D_TimeMahName;
//   Warehouses: "موجودي"; Anbar_Mojoodi: "مانده روز قبل", "مانده پايان روز";
//   Tolid: "توليد تا روز قبل", "توليد تاكنون" (balances and running totals that a sum
//         over document lines would get wrong);
//   Payroll: the starred totals.

#include "Calendar.h"
#include "Databases.h"
#include "SqliteFile.h"

#include <sqlite3.h>

namespace demo {

namespace {

// --- cube definitions -----------------------------------------------------------

struct FieldDef {
    // Written as CubeField.FieldName. Within a field set the levels take LevelNo 1, 2, … in the
    // order they are listed, so the first entry is the top level.
    const char* name;
    // Written as CubeField.KeyExpr. In every set shown here it is a column of the set's dimension
    // table, or of the fact table when the set has no table.
    const char* key;
    // Written as CaptionExpr, and OrderExpr likewise. writeCubes stores an empty string as NULL
    // rather than as an empty text.
    const char* caption;  // empty: the key
    const char* order;    // empty: captions in Persian order
};

// Unique within a cube, since CubeFieldSet's primary key is cube name plus set name. Each cube
// here that names a time field set names one of its own sets.
struct FieldSetDef {
    const char* name;
    const char* caption;
    // Held as bytes so that a catalog prefix such as "Sale.dbo." can be joined to the table name.
    // writeCubes writes an empty table as a NULL DimTable.
    QByteArray table;  // empty: the levels are columns of the fact table
    // The fact column joined to tableKey of the dimension table, written as CubeFieldSet.FactKey
    // and DimKey.
    const char* factKey;
    const char* tableKey;
    std::vector<FieldDef> fields;
};

// Calculated totals refer to other totals by this name in square brackets. Renaming a total
// therefore breaks every expression that uses it, such as the realization percentages in the Sale
// cube.
struct TotalDef {
    const char* name;
    // "Sum", "DistinctCount" or "Calculated" in this file. For Calculated the expression combines
    // other totals; otherwise it names a fact column.
    const char* aggregate;
    const char* expression;
    // Stored as CubeTotal.NumberFormat. One column can be offered twice with different formats, as
    // FinalBox and PreBox are in the Sale cube.
    const char* format;
};

struct CubeSpec {
    const char* name;
    // May carry another catalog's prefix, as "Sale.dbo.SaleFact" does. The cube then reads that
    // catalog's star, and this file holds no fact table for it.
    QString factTable;
    // "Auto" or "PushDown" here, written unchanged to CubeDef.Executor.
    const char* executor;
    const char* timeFieldSet;  // empty: none
    std::vector<FieldSetDef> fieldSets;
    std::vector<TotalDef> totals;
};

// Field sets on the catalog's own dimension tables; `prefix` names another catalog's
// ("Sale.dbo.") when a cube reads that catalog's star.
FieldSetDef timeYmd(const char* name, const char* caption, const char* factKey, const QByteArray& prefix = {})
{
    // Three levels, year, month and day. Each is ordered by its numeric key (JYear, MonthKey,
    // DateKey), so the order follows the calendar rather than the captions. With prefix
    // "Sale.dbo." the dimension table becomes "Sale.dbo.DimDate".
    return {name,
            caption,
            prefix + "DimDate",
            factKey,
            "DateKey",
            {{"Year", "JYear", "YearText", "JYear"},
             {"Month", "MonthKey", "MonthName", "MonthKey"},
             {"Day", "DateKey", "DateText", "DateKey"}}};
}

FieldSetDef timeYm(const char* name, const char* caption, const char* factKey, const QByteArray& prefix = {})
{
    // The same year and month levels as timeYmd without the day level. It is used by the cubes
    // whose facts are monthly (TavaromFact, PayrollFact) and by Buy.
    return {
        name,    caption,   prefix + "DimDate",
        factKey, "DateKey", {{"Year", "JYear", "YearText", "JYear"}, {"Month", "MonthKey", "MonthName", "MonthKey"}}};
}

FieldSetDef company(const char* name, const QByteArray& prefix = {})
{
    // One level over DimCompany, joined on CompanyNo in both the fact and the dimension table.
    return {name,        "شركت",      prefix + "DimCompany",
            "CompanyNo", "CompanyNo", {{"Company", "CompanyNo", "CompanyName", "CompanyNo"}}};
}

FieldSetDef branch(const char* name, const QByteArray& prefix = {})
{
    // DimBranch repeats each branch's company number and name, so the company level and the branch
    // level both come from the one table joined on BranchID.
    return {name,
            "شعبه",
            prefix + "DimBranch",
            "BranchID",
            "BranchID",
            {{"Company", "CompanyNo", "CompanyName", "CompanyNo"}, {"Branch", "BranchID", "BranchName", "BranchID"}}};
}

FieldSetDef product(const char* name, const char* factKey = "ProductCode", const QByteArray& prefix = {})
{
    // factKey has a default, so Sale_buy and Anbar_Mojoodi pass "ProductCode" explicitly only to
    // reach the prefix argument. The group level uses GroupCode, which is text in DimProduct.
    return {
        name,
        "كالا",
        prefix + "DimProduct",
        factKey,
        "ProductCode",
        {{"Group", "GroupCode", "GroupName", "GroupCode"}, {"Product", "ProductCode", "ProductName", "ProductCode"}}};
}

FieldSetDef custCat(const char* name, const QByteArray& prefix = {})
{
    // One level over the customer groups, joined on CustCatID. Facts with a NULL CustCatID find no
    // group here.
    return {name,        "گروه مشتري", prefix + "DimCustCat",
            "CustCatID", "CustCatID",  {{"Category", "CustCatID", "CustCatDesc", "CustCatID"}}};
}

FieldSetDef warehouse(const char* name, const QByteArray& prefix = {})
{
    // The Kind level has neither caption nor order, so both are stored as NULL.
    return {name,      "انبار",   prefix + "DimAnbar",
            "AnbarSN", "AnbarSN", {{"Kind", "NoeAnbar", "", ""}, {"Anbar", "AnbarSN", "AnbarName", "AnbarSN"}}};
}

// --- writing --------------------------------------------------------------------

// The files the stars are summed from, attached for the length of one block of
// statements (SQLite attaches only outside a transaction).
template <typename Fill>
void withSources(const BuildContext& context, SqliteFile& file, const QStringList& databases, Fill fill)
{
    // Requires a transaction to be open on the file. It commits that transaction, because
    // attaching needs no open transaction. It leaves a new transaction open on return, so the
    // caller's later writes run as they did before the call.
    file.exec(QStringLiteral("COMMIT"));
    // Each name is used twice: once for the file that context.pathOf finds, and once as the schema
    // alias in SQL, as in "Anbar.aKala". The name must therefore be Latin-1 and a valid alias.
    for (const QString& name : databases)
        attachDatabase(file.handle(), context.pathOf(name), name.toLatin1().constData(), QStringLiteral("cube catalogs"));
    file.exec(QStringLiteral("BEGIN"));
    // Everything fill writes is committed in one transaction while the sources are attached.
    fill();
    // SQLite refuses to detach a database inside a transaction, so the fill is committed first.
    file.exec(QStringLiteral("COMMIT"));
    for (const QString& name : databases)
        file.exec(QStringLiteral("DETACH DATABASE %1").arg(name));
    file.exec(QStringLiteral("BEGIN"));
}

// The distributors' and the maker's company databases with their numbers.
QStringList companyFiles(const BuildContext& context)
{
    // Follows the order of context.business->companies. Each entry is both a file name and an
    // attach alias for withSources.
    QStringList names;
    for (const CompanyModel& c : context.business->companies)
        names << c.database;
    return names;
}

// Scans the companies linearly. If no company has that database, it throws GeneratorError naming
// the database, and the catalog being written stops.
int companyNoOf(const BuildContext& context, const QString& database)
{
    for (const CompanyModel& c : context.business->companies)
        if (c.database == database)
            return c.companyNo;
    throw GeneratorError(QStringLiteral("cube catalogs: no company database %1").arg(database));
}

QString monthName(int month)
{
    // month must be 1 to 12, because it indexes this array at month - 1.
    static const char* const names[] = {"فروردين", "ارديبهشت", "خرداد", "تير", "مرداد", "شهريور",
                                        "مهر",     "آبان",     "آذر",   "دي",  "بهمن",  "اسفند"};
    return QString::fromUtf8(names[month - 1]);
}

// The catalog tables and the common dimensions every catalog carries: days, companies,
// branches, products, customer groups, towns and warehouses.
void writeDimensions(const BuildContext& context, SqliteFile& file)
{
    // Every catalog calls writeDimensions first, so each file carries its own catalog tables and
    // its own copy of the dimensions. The primary keys of CubeDef, CubeFieldSet, CubeField and
    // CubeTotal reject a repeated cube, set, level or total name.
    file.schema(QStringLiteral(
        "CREATE TABLE CubeDef (CubeName nvarchar(100) NOT NULL PRIMARY KEY, FactTable nvarchar(200) NOT NULL, "
        "  Executor nvarchar(20) NULL, FactServer nvarchar(200) NULL, DataVersion int NOT NULL, "
        "  TimeFieldSet nvarchar(100) NULL);"
        "CREATE TABLE CubeFieldSet (CubeName nvarchar(100) NOT NULL, FieldSetName nvarchar(100) NOT NULL, "
        "  Caption nvarchar(100) NULL, DimTable nvarchar(200) NULL, FactKey nvarchar(100) NOT NULL, "
        "  DimKey nvarchar(100) NULL, Ordinal int NOT NULL, PRIMARY KEY (CubeName, FieldSetName));"
        "CREATE TABLE CubeField (CubeName nvarchar(100) NOT NULL, FieldSetName nvarchar(100) NOT NULL, "
        "  FieldName nvarchar(100) NOT NULL, LevelNo int NOT NULL, KeyExpr nvarchar(400) NOT NULL, "
        "  CaptionExpr nvarchar(400) NULL, OrderExpr nvarchar(400) NULL, PRIMARY KEY (CubeName, FieldSetName, "
        "LevelNo));"
        "CREATE TABLE CubeTotal (CubeName nvarchar(100) NOT NULL, TotalName nvarchar(100) NOT NULL, "
        "  Aggregate nvarchar(20) NOT NULL, Expression nvarchar(400) NULL, NumberFormat nvarchar(50) NULL, "
        "  Ordinal int NOT NULL, PRIMARY KEY (CubeName, TotalName));"
        // Jalali days of the data; the keys are numbers, so 1399 comes before 1400.
        "CREATE TABLE DimDate (DateKey int NOT NULL PRIMARY KEY, JYear smallint NOT NULL, YearText varchar(4) NOT "
        "NULL, "
        "  MonthKey int NOT NULL, MonthName nvarchar(30) NOT NULL, MonthText varchar(7) NOT NULL, "
        "  DateText varchar(10) NOT NULL);"
        "CREATE TABLE DimCompany (CompanyNo int NOT NULL PRIMARY KEY, CompanyName nvarchar(100) NOT NULL);"
        "CREATE TABLE DimBranch (BranchID int NOT NULL PRIMARY KEY, BranchName nvarchar(100) NOT NULL, "
        "  CompanyNo int NOT NULL, CompanyName nvarchar(100) NOT NULL);"
        "CREATE TABLE DimProduct (ProductCode int NOT NULL PRIMARY KEY, ProductName nvarchar(200) NOT NULL, "
        "  GroupCode varchar(10) NOT NULL, GroupName nvarchar(100) NOT NULL);"
        "CREATE TABLE DimCustCat (CustCatID int NOT NULL PRIMARY KEY, CustCatDesc nvarchar(100) NOT NULL);"
        "CREATE TABLE DimCity (CityID int NOT NULL PRIMARY KEY, CityName nvarchar(50) NOT NULL, "
        "  ProvID int NOT NULL, ProvName nvarchar(50) NOT NULL);"
        "CREATE TABLE DimAnbar (AnbarSN int NOT NULL PRIMARY KEY, AnbarName nvarchar(100) NOT NULL, "
        "  NoeAnbar nvarchar(20) NOT NULL);"));
    {
        // Built from context.today like dataVersionOf's calendar, so DimDate has one row for each
        // day that days() yields. The newest of them equals the data version.
        const Calendar calendar(context.today);
        TableWriter w(file, QStringLiteral("DimDate"),
                      {"DateKey", "JYear", "YearText", "MonthKey", "MonthName", "MonthText", "DateText"});
        for (const CalendarDay& d : calendar.days()) {
            const auto& j = d.jalali;
            const QByteArray year = QByteArray::number(j.year);
            // MonthName is the name from monthName, a space and the year. It is used as the month
            // caption in timeYmd and timeYm.
            const QByteArray month = (monthName(j.month) + QLatin1Char(' ') + QString::number(j.year)).toUtf8();
            // Zero-padded: year 1402 with month 7 gives "1402/07", and day 5 then makes DateText
            // "1402/07/05".
            const QByteArray monthText =
                QStringLiteral("%1/%2").arg(j.year).arg(j.month, 2, 10, QLatin1Char('0')).toUtf8();
            const QByteArray dateText = monthText + QStringLiteral("/%1").arg(j.day, 2, 10, QLatin1Char('0')).toUtf8();
            // MonthKey is year * 100 + month, for example 1402 * 100 + 7 = 140207. Numeric order
            // on it is therefore chronological across years.
            w.put({d.key, j.year, year, j.year * 100 + j.month, month, monthText, dateText});
        }
    }
    // The writer above has gone out of scope by this point, and only Base_Branches and Anbar are
    // attached for these copies.
    withSources(context, file, {QStringLiteral("Base_Branches"), QStringLiteral("Anbar")}, [&] {
        // The inserts have no column lists, so each SELECT must list its columns in the CREATE
        // TABLE order. For example, DimProduct takes KalaCode as ProductCode, then Dsc, then the
        // group's code and description from aGorooheKala.
        file.exec(QStringLiteral(
            "INSERT INTO DimCompany SELECT CompanyID, CompanyName FROM Base_Branches.Companies;"
            "INSERT INTO DimBranch SELECT b.BranchID, b.BranchName, b.CompanyID, c.CompanyName "
            "  FROM Base_Branches.Branches b JOIN Base_Branches.Companies c ON c.CompanyID = b.CompanyID;"
            "INSERT INTO DimProduct SELECT k.KalaCode, k.Dsc, g.GorooheKalaCode, g.Dsc "
            "  FROM Anbar.aKala k JOIN Anbar.aGorooheKala g ON g.GorooheKalaSN = k.GorooheKalaID;"
            "INSERT INTO DimCustCat SELECT CustCatID, CustCatDesc FROM Base_Branches.CustCat;"
            "INSERT INTO DimCity SELECT c.CityID, c.CName, p.ProvID, p.ProvName "
            "  FROM Base_Branches.Cities c JOIN Base_Branches.Provinces p ON p.ProvID = c.ProvID;"
            "INSERT INTO DimAnbar SELECT AnbarSN, Dsc, NoeAnbar FROM Anbar.aAnbar;"));
    });
}

void writeCubes(SqliteFile& file, const std::vector<CubeSpec>& cubes, int dataVersion)
{
    // All four writers stay open for the whole loop, so each cube's rows go to all four tables in
    // step.
    TableWriter defs(file, QStringLiteral("CubeDef"),
                     {"CubeName", "FactTable", "Executor", "FactServer", "DataVersion", "TimeFieldSet"});
    TableWriter sets(file, QStringLiteral("CubeFieldSet"),
                     {"CubeName", "FieldSetName", "Caption", "DimTable", "FactKey", "DimKey", "Ordinal"});
    TableWriter fields(file, QStringLiteral("CubeField"),
                       {"CubeName", "FieldSetName", "FieldName", "LevelNo", "KeyExpr", "CaptionExpr", "OrderExpr"});
    TableWriter totals(file, QStringLiteral("CubeTotal"),
                       {"CubeName", "TotalName", "Aggregate", "Expression", "NumberFormat", "Ordinal"});
    // Turns an empty C string into a NULL cell and any other string into its text. Field sets,
    // levels and totals use it so that "none" is stored as NULL.
    const auto optional = [](const char* t) { return *t ? Cell(t) : nil(); };
    for (const CubeSpec& cube : cubes) {
        const QByteArray factTable = cube.factTable.toUtf8();
        // FactServer is always NULL. Every cube written by one call gets the same DataVersion.
        defs.put({cube.name, factTable, cube.executor, nil(), dataVersion, optional(cube.timeFieldSet)});
        // Field set ordinals start again at 1 for each cube. Totals are numbered separately, also
        // from 1, after the reset below.
        int ordinal = 0;
        for (const FieldSetDef& s : cube.fieldSets) {
            sets.put({cube.name, s.name, s.caption, s.table.isEmpty() ? nil() : Cell(s.table), s.factKey, s.tableKey,
                      ++ordinal});
            // LevelNo starts again at 1 for each field set, giving for timeYmd Year = 1, Month = 2
            // and Day = 3.
            int level = 0;
            for (const FieldDef& f : s.fields)
                fields.put({cube.name, s.name, f.name, ++level, f.key, optional(f.caption), optional(f.order)});
        }
        ordinal = 0;
        for (const TotalDef& t : cube.totals)
            totals.put({cube.name, t.name, t.aggregate, optional(t.expression), t.format, ++ordinal});
    }
}

// The catalogs' data version: the day the facts were generated for, so that a new
// generation is never answered from columns loaded from the last one.
int dataVersionOf(const BuildContext& context)
{
    // The key of the last day the calendar yields, which is also the largest DateKey in DimDate.
    // The calendar must yield at least one day.
    return Calendar(context.today).days().back().key;
}

// --- the catalogs ---------------------------------------------------------------

// Sales: a fact per line of a final invoice (on its final day) and of an open
// pre-invoice (on its order day), per return (on its day) and per approved forecast of
// a company and product (on the first of the month, with no branch).
void writeSaleCatalog(const BuildContext& context, SqliteFile& file)
{
    // The dimensions come first because writeDimensions also creates the catalog tables that
    // writeCubes fills at the end.
    writeDimensions(context, file);
    // One wide table serves all four kinds of fact. Each row fills only its own kind's columns and
    // leaves the rest NULL, so a Sum such as ReturnBox covers only returns. Forecast rows also
    // leave BranchID, CustCatID and Saledoctype NULL.
    file.schema(QStringLiteral(
        "CREATE TABLE DimChannel (Saledoctype int NOT NULL PRIMARY KEY, Saledoctypedesc nvarchar(50) NOT NULL);"
        "CREATE TABLE SaleFact (FactID INTEGER PRIMARY KEY, CompanyNo int NOT NULL, BranchID int NULL, "
        "  ProductCode int NULL, DateKey int NOT NULL, CustCatID int NULL, Saledoctype int NULL, "
        "  FinalBox decimal(18,3) NULL, PreBox decimal(18,3) NULL, GrossRial decimal(18,0) NULL, "
        "  NetRial decimal(18,0) NULL, Discount decimal(18,0) NULL, CostRial decimal(18,0) NULL, "
        "  NetAmount decimal(18,0) NULL, ReturnBox decimal(18,3) NULL, ReturnRial decimal(18,0) NULL, "
        "  ReturnCost decimal(18,0) NULL, EstBox decimal(18,3) NULL, EstRial decimal(18,0) NULL);"));
    const QStringList companies = companyFiles(context);
    // The key of the calendar's last month. It is compared with pPishBini.JYearMonth below, so
    // both must share the year * 100 + month form.
    const int thisMonth = Calendar(context.today).months().back().key;
    withSources(
        context, file,
        QStringList{QStringLiteral("Base_Branches"), QStringLiteral("Anbar"), QStringLiteral("ProductPlanning")} +
            companies,
        [&] {
            file.exec(QStringLiteral(
                "INSERT INTO DimChannel SELECT Saledoctype, Saledoctypedesc FROM Base_Branches.SaleDocTypes;"));
            // Each company's file is read under its own alias (%2), and its number is written into
            // every fact as a literal (%1). Each pass adds that company's invoice lines first and
            // its returns second.
            for (const QString& c : companies) {
                const int no = companyNoOf(context, c);
                // Status 2 rows are dated FinalDay and fill the final columns; status 1 rows are
                // dated OrderDay and fill only PreBox. The invoice discount and NetAmount go on
                // row 1 only, so a three-row invoice with NetAmount 900 sums to 900, not 2700.
                // LEFT JOINs keep lines whose product or customer is missing, with NULL keys.
                file.exec(
                    QStringLiteral(
                        "INSERT INTO SaleFact (CompanyNo, BranchID, ProductCode, DateKey, CustCatID, Saledoctype, "
                        "FinalBox, PreBox, "
                        "  GrossRial, NetRial, Discount, CostRial, NetAmount) "
                        "SELECT %1, d.BranchID, p.ProductCode, CASE WHEN d.Status = 2 THEN d.FinalDay ELSE d.OrderDay "
                        "END, "
                        "  cu.CustCatID, d.Saledoctype, CASE WHEN d.Status = 2 THEN r.Box END, CASE WHEN d.Status = 1 "
                        "THEN r.Box END, "
                        "  CASE WHEN d.Status = 2 THEN r.GrossRial END, CASE WHEN d.Status = 2 THEN r.NetRial END, "
                        "  CASE WHEN d.Status = 2 THEN r.RowDiscount + CASE WHEN r.RowNo = 1 THEN d.InvoiceDiscount "
                        "ELSE 0 END END, "
                        "  CASE WHEN d.Status = 2 THEN r.CostRial END, CASE WHEN d.Status = 2 AND r.RowNo = 1 THEN "
                        "d.NetAmount END "
                        "FROM %2.SaleDoc d JOIN %2.SaleDocRow r ON r.SaleDocID = d.SaleDocID "
                        "  LEFT JOIN %2.Products p ON p.ProductID = r.ProductID LEFT JOIN %2.Customers cu ON "
                        "cu.CustomerID = d.CustomerID "
                        "WHERE d.Status IN (1, 2) ORDER BY d.SaleDocID, r.SaleDocRowID;"
                        "INSERT INTO SaleFact (CompanyNo, BranchID, ProductCode, DateKey, CustCatID, Saledoctype, "
                        "ReturnBox, "
                        "  ReturnRial, ReturnCost) "
                        "SELECT %1, s.BranchID, p.ProductCode, s.ReturnDay, cu.CustCatID, s.Saledoctype, s.Box, "
                        "s.NetRial, s.CostRial "
                        "FROM %2.SaleReturn s LEFT JOIN %2.Products p ON p.ProductID = s.ProductID "
                        "  LEFT JOIN %2.Customers cu ON cu.CustomerID = s.CustomerID ORDER BY s.SaleReturnID;")
                        .arg(no)
                        .arg(c));
            }
            // Read once, not per company, since CompanyNO comes from pPishBini itself. Each
            // approved forecast is dated on the first of its month, so 140207 gives DateKey
            // 14020701. Months after thisMonth are left out.
            file.exec(QStringLiteral("INSERT INTO SaleFact (CompanyNo, ProductCode, DateKey, EstBox, EstRial) "
                                     "SELECT f.CompanyNO, k.KalaCode, f.JYearMonth * 100 + 1, f.Tedad, f.Rial "
                                     "FROM ProductPlanning.pPishBini f JOIN Anbar.aKala k ON k.KalaSN = f.KalaSN "
                                     "WHERE f.Approved = 1 AND f.JYearMonth <= %1 ORDER BY f.PishBiniSN;")
                          .arg(thisMonth));
        });

    // Sits on DimChannel, which only the Sale catalog has.
    const FieldSetDef channel{"D_SaleDocType", "نوع فروش",
                              "DimChannel",    "Saledoctype",
                              "Saledoctype",   {{"Channel", "Saledoctype", "Saledoctypedesc", "Saledoctype"}}};
    // A single month level captioned by MonthText, such as "1402/07", instead of the month's name.
    // It still shares DimDate and its keys with "Sal".
    const FieldSetDef month{"D_TimeSal", "سال و ماه", "DimDate",
                            "DateKey",   "DateKey",   {{"Month", "MonthKey", "MonthText", "MonthKey"}}};
    // The two Calculated totals refer by name to the totals over FinalBox, EstBox, NetRial and
    // EstRial. Those totals must keep their names for the percentages to resolve.
    CubeSpec sale{"Sale",
                  QStringLiteral("SaleFact"),
                  "Auto",
                  "Sal",
                  {timeYmd("Sal", "تاريخ", "DateKey"), company("D_Companies"), month, branch("D_Shop"),
                   product("D_SupplierProduct"), custCat("D_CustCategories"), channel},
                  {{"كارتن قطعي", "Sum", "FinalBox", "#,#.##"},
                   {"واحد بزرگ قطعي", "Sum", "FinalBox", "General"},
                   {"مبلغ قطعي", "Sum", "GrossRial", "#,#"},
                   {"ريال قطعي", "Sum", "NetRial", "#,#"},
                   {"سرجمع مبلغ قطعي", "Sum", "NetAmount", "#,#"},
                   {"كارتن پيش فاكتور", "Sum", "PreBox", "#,#.##"},
                   {"واحد بزرگ پيش فاكتور", "Sum", "PreBox", "General"},
                   {"تعداد مرجوعي", "Sum", "ReturnBox", "#,#.##"},
                   {"ريال مرجوعي", "Sum", "ReturnRial", "#,#"},
                   {"تخفيف فروش", "Sum", "Discount", "#,#"},
                   {"كارتن پيش بيني", "Sum", "EstBox", "#,#.##"},
                   {"ريال پيش بيني", "Sum", "EstRial", "#,#"},
                   {"درصد تحقق تعدادي", "Calculated", "[كارتن قطعي] / [كارتن پيش بيني] * 100", "#,#.#"},
                   {"درصد تحقق ريالي", "Calculated", "[ريال قطعي] / [ريال پيش بيني] * 100", "#,#.#"}}};
    writeCubes(file, {sale}, dataVersionOf(context));
}

// Sales against the cost of goods, net of returns.
std::vector<TotalDef> grossProfitTotals()
{
    // Shared by Sale_buy and Sale_Buy_Tavarom, whose facts both have FinalBox, NetRial, CostRial,
    // ReturnBox, ReturnRial and ReturnCost. Gross profit is net sales minus net returns minus cost
    // sold plus cost returned: 1000 - 100 - 600 + 60 = 360, and the margin is 360 / 900 * 100 =
    // 40.
    return {
        {"تعداد فروش", "Sum", "FinalBox", "#,#.##"},
        {"ريال خالص فروش", "Sum", "NetRial", "#,#"},
        {"بهاي تمام شده كالاي فروش رفته", "Sum", "CostRial", "#,#"},
        {"تعداد مرجوعي", "Sum", "ReturnBox", "#,#.##"},
        {"ريال خالص مرجوعي", "Sum", "ReturnRial", "#,#"},
        {"بهاي تمام شده كالاي مرجوع شده", "Sum", "ReturnCost", "#,#"},
        {"سود ناويژه", "Calculated",
         "[ريال خالص فروش] - [ريال خالص مرجوعي] - [بهاي تمام شده كالاي فروش رفته] + [بهاي تمام شده كالاي مرجوع شده]",
         "General"},
        {"درصد حاشيه سود", "Calculated", "[سود ناويژه] / ([ريال خالص فروش] - [ريال خالص مرجوعي]) * 100", "General"}};
}

// Gross profit, on the sales catalog's star.
void writeSaleBuyCatalog(const BuildContext& context, SqliteFile& file)
{
    // No fact table is written here. Every field set carries the prefix, so the cube reads both
    // its star and its dimensions from the Sale catalog.
    writeDimensions(context, file);
    const QByteArray sale = "Sale.dbo.";
    CubeSpec cube{"Sale_buy",
                  QStringLiteral("Sale.dbo.SaleFact"),
                  "Auto",
                  "Sal",
                  {timeYmd("Sal", "تاريخ", "DateKey", sale), company("D_Companies", sale), branch("D_Shop", sale),
                   product("D_SupplierProduct", "ProductCode", sale)},
                  grossProfitTotals()};
    writeCubes(file, {cube}, dataVersionOf(context));
}

// Gross profit in rials of the data's first month: the sales star's months divided by
// the month's price index (aTavarom, 100 in the first month).
void writeSaleBuyTavaromCatalog(const BuildContext& context, SqliteFile& file)
{
    writeDimensions(context, file);
    // One row per month, company, branch and product, with fewer columns than SaleFact: no
    // channel, customer group, pre-invoice or forecast.
    file.schema(QStringLiteral(
        "CREATE TABLE TavaromFact (FactID INTEGER PRIMARY KEY, CompanyNo int NOT NULL, BranchID int NULL, "
        "  ProductCode int NULL, DateKey int NOT NULL, FinalBox decimal(18,3) NULL, NetRial decimal(18,0) NULL, "
        "  CostRial decimal(18,0) NULL, ReturnBox decimal(18,3) NULL, ReturnRial decimal(18,0) NULL, "
        "  ReturnCost decimal(18,0) NULL);"));
    // Cartons keep three places (whole ones stored as integers, as the writer stores
    // them); rials are rounded to the rial.
    const auto cartons = [](const char* column) {
        // Rounded to three places, then stored as an integer when whole. A sum of 12.0 becomes 12
        // and 12.5 stays 12.5.
        const QString sum = QStringLiteral("ROUND(SUM(f.%1), 3)").arg(QLatin1String(column));
        return QStringLiteral("CASE WHEN %1 = CAST(%1 AS INTEGER) THEN CAST(%1 AS INTEGER) ELSE %1 END").arg(sum);
    };
    const auto rials = [](const char* column) {
        // The month's sum times 100 divided by its index, rounded. A sum of 2,500,000 at index 125
        // becomes 2,000,000, and an index of 100 leaves the sum unchanged.
        return QStringLiteral("CAST(ROUND(SUM(f.%1) * 100.0 / t.Shakhes) AS INTEGER)").arg(QLatin1String(column));
    };
    // Attaches the Sale catalog's own file, so the Sale catalog must already be written and
    // finished when this runs.
    withSources(context, file, {QStringLiteral("Sale"), QStringLiteral("Anbar")}, [&] {
        // DateKey / 100 is integer division, so 14020715 gives month 140207 and the new DateKey
        // 14020701. The inner join drops months that have no aTavarom row. EstBox IS NULL leaves
        // out the forecast rows, which carry EstBox.
        file.exec(
            QStringLiteral("INSERT INTO TavaromFact (CompanyNo, BranchID, ProductCode, DateKey, FinalBox, NetRial, "
                           "  CostRial, ReturnBox, ReturnRial, ReturnCost) "
                           "SELECT f.CompanyNo, f.BranchID, f.ProductCode, f.DateKey / 100 * 100 + 1, %1, %2, %3, "
                           "  %4, %5, %6 "
                           "FROM Sale.SaleFact f JOIN Anbar.aTavarom t ON t.JYearMonth = f.DateKey / 100 "
                           "WHERE f.EstBox IS NULL "
                           "GROUP BY f.DateKey / 100, f.CompanyNo, f.BranchID, f.ProductCode "
                           "ORDER BY f.DateKey / 100, f.CompanyNo, f.BranchID, f.ProductCode;")
                .arg(cartons("FinalBox"), rials("NetRial"), rials("CostRial"), cartons("ReturnBox"),
                     rials("ReturnRial"), rials("ReturnCost")));
    });
    // Uses timeYm, since every fact falls on the first of its month and a day level would add
    // nothing.
    CubeSpec cube{
        "Sale_Buy_Tavarom",
        QStringLiteral("TavaromFact"),
        "Auto",
        "Sal",
        {timeYm("Sal", "تاريخ", "DateKey"), company("D_Companies"), branch("D_Shop"), product("D_SupplierProduct")},
        grossProfitTotals()};
    writeCubes(file, {cube}, dataVersionOf(context));
}

// Purchases: a fact per purchase invoice line, on the invoice's day, at the buying branch.
void writeBuyCatalog(const BuildContext& context, SqliteFile& file)
{
    // The fact columns are NOT NULL, so a purchase line with NULL in any of them stops the insert.
    writeDimensions(context, file);
    file.schema(QStringLiteral(
        "CREATE TABLE DimSupplier (SupplierKey int NOT NULL PRIMARY KEY, SuppName nvarchar(100) NOT NULL);"
        "CREATE TABLE BuyFact (FactID INTEGER PRIMARY KEY, CompanyNo int NOT NULL, BranchID int NOT NULL, "
        "  SupplierKey int NOT NULL, DateKey int NOT NULL, Quantity decimal(18,3) NOT NULL, GrossRial decimal(18,0) "
        "NOT NULL, "
        "  RowDiscount decimal(18,0) NOT NULL, InvoiceDiscountShare decimal(18,0) NOT NULL, NetRial decimal(18,0) NOT "
        "NULL);"));
    const QStringList companies = companyFiles(context);
    withSources(context, file, companies, [&] {
        for (const QString& c : companies) {
            // Suppliers are numbered per company.
            const int no = companyNoOf(context, c);
            // Each company's suppliers are added to DimSupplier before its purchase lines, under
            // keys company * 1000 + SupplierId. Company 3's supplier 45 becomes 3045; keys stay
            // distinct only while supplier ids stay below 1000.
            file.exec(
                QStringLiteral(
                    "INSERT INTO DimSupplier SELECT %1 * 1000 + SupplierId, SuppName FROM %2.Suppliers;"
                    "INSERT INTO BuyFact (CompanyNo, BranchID, SupplierKey, DateKey, Quantity, GrossRial, RowDiscount, "
                    "  InvoiceDiscountShare, NetRial) "
                    "SELECT %1, d.BranchID, %1 * 1000 + d.SupplierId, d.DocDay, r.Quantity, r.GrossRial, "
                    "r.RowDiscount, "
                    "  r.InvoiceDiscountShare, r.NetRial "
                    "FROM %2.PurchaseDoc d JOIN %2.PurchaseDocRow r ON r.PurchaseDocID = d.PurchaseDocID "
                    "ORDER BY d.PurchaseDocID, r.PurchaseDocRowID;")
                    .arg(no)
                    .arg(c));
        }
    });
    // One level with no order expression, so OrderExpr is stored as NULL.
    const FieldSetDef supplier{"D_Supplier",  "تامين كننده", "DimSupplier",
                               "SupplierKey", "SupplierKey", {{"Supplier", "SupplierKey", "SuppName", ""}}};
    // The only cube here without a company field set. It has branches (which carry their company
    // as the top level), suppliers and year-month time.
    CubeSpec cube{"Buy",
                  QStringLiteral("BuyFact"),
                  "Auto",
                  "D_TimeSalMah",
                  {timeYm("D_TimeSalMah", "سال و ماه", "DateKey"), branch("D_Shop"), supplier},
                  {{"تعداد خريد", "Sum", "Quantity", "#,#.##"},
                   {"ريال ناخالص خريد", "Sum", "GrossRial", "#,#"},
                   {"تخفيف خريد", "Sum", "RowDiscount", "#,#"},
                   {"تخفيف كل فاكتور", "Sum", "InvoiceDiscountShare", "#,#"},
                   {"ريال خالص خريد", "Sum", "NetRial", "#,#"}}};
    writeCubes(file, {cube}, dataVersionOf(context));
}

// Collections: a fact per receipt that came in, on its day.
void writePaymentCatalog(const BuildContext& context, SqliteFile& file)
{
    writeDimensions(context, file);
    file.schema(QStringLiteral(
        "CREATE TABLE PaymentFact (FactID INTEGER PRIMARY KEY, CompanyNo int NOT NULL, BranchID int NOT NULL, "
        "  CustCatID int NULL, DateKey int NOT NULL, Amount decimal(18,0) NOT NULL, Discount decimal(18,0) NOT "
        "NULL);"));
    const QStringList companies = companyFiles(context);
    withSources(context, file, companies, [&] {
        // Only receipts with a PayDay become facts, so receipts not yet in are not counted. The
        // LEFT JOIN keeps receipts whose customer is missing, with a NULL CustCatID.
        for (const QString& c : companies)
            file.exec(
                QStringLiteral("INSERT INTO PaymentFact (CompanyNo, BranchID, CustCatID, DateKey, Amount, Discount) "
                               "SELECT %1, r.BranchID, cu.CustCatID, r.PayDay, r.Amount, r.Discount "
                               "FROM %2.Receipt r LEFT JOIN %2.Customers cu ON cu.CustomerID = r.CustomerID "
                               "WHERE r.PayDay IS NOT NULL ORDER BY r.ReceiptID;")
                    .arg(companyNoOf(context, c))
                    .arg(c));
    });
    CubeSpec cube{"Payment",
                  QStringLiteral("PaymentFact"),
                  "Auto",
                  "D_Time_PayDate",
                  {timeYmd("D_Time_PayDate", "تاريخ وصول", "DateKey"), company("D_Companies"), branch("D_Shop"),
                   custCat("D_CustCategories")},
                  {{"دريافتيها", "Sum", "Amount", "#,#"}, {"تخفيفات", "Sum", "Discount", "General"}}};
    writeCubes(file, {cube}, dataVersionOf(context));
}

// The collection period: a fact per invoice (not cancelled) and per receipt, at the
// customer's branch, town and group.
void writeVosoulCatalog(const BuildContext& context, SqliteFile& file)
{
    // VosoulFact has no DateKey, so the three Vosoul cubes are written with no time field set and
    // their TimeFieldSet is NULL.
    writeDimensions(context, file);
    file.schema(QStringLiteral(
        "CREATE TABLE VosoulFact (FactID INTEGER PRIMARY KEY, CompanyNo int NOT NULL, BranchID int NOT NULL, "
        "  CityID int NULL, CustCatID int NULL, PreAmount decimal(18,0) NULL, InvoiceAmount decimal(18,0) NULL, "
        "  Paid decimal(18,0) NULL, Discount decimal(18,0) NULL, Unpaid decimal(18,0) NULL);"));
    const QStringList companies = companyFiles(context);
    withSources(context, file, companies, [&] {
        // Each invoice row fills PreAmount for status 1 and 2 but InvoiceAmount only for status 2.
        // Each receipt row fills Paid and Discount when it has a PayDay, and Unpaid otherwise: a
        // receipt of 500 with no PayDay adds 500 to Unpaid only.
        for (const QString& c : companies)
            file.exec(
                QStringLiteral(
                    "INSERT INTO VosoulFact (CompanyNo, BranchID, CityID, CustCatID, PreAmount, InvoiceAmount) "
                    "SELECT %1, d.BranchID, cu.CityID, cu.CustCatID, d.NetAmount, CASE WHEN d.Status = 2 THEN "
                    "d.NetAmount END "
                    "FROM %2.SaleDoc d LEFT JOIN %2.Customers cu ON cu.CustomerID = d.CustomerID "
                    "WHERE d.Status IN (1, 2) ORDER BY d.SaleDocID;"
                    "INSERT INTO VosoulFact (CompanyNo, BranchID, CityID, CustCatID, Paid, Discount, Unpaid) "
                    "SELECT %1, r.BranchID, cu.CityID, cu.CustCatID, CASE WHEN r.PayDay IS NOT NULL THEN r.Amount END, "
                    "  CASE WHEN r.PayDay IS NOT NULL THEN r.Discount END, CASE WHEN r.PayDay IS NULL THEN r.Amount "
                    "END "
                    "FROM %2.Receipt r LEFT JOIN %2.Customers cu ON cu.CustomerID = r.CustomerID ORDER BY r.ReceiptID;")
                    .arg(companyNoOf(context, c))
                    .arg(c));
    });
    // Province over city, both without order expressions. It is shared by the Vosoul and
    // VosoulCity cubes.
    const FieldSetDef city{"D_Cities", "شهر",
                           "DimCity",  "CityID",
                           "CityID",   {{"Province", "ProvID", "ProvName", ""}, {"City", "CityID", "CityName", ""}}};
    // The one list is used by all three Vosoul cubes, whose facts and column names are the same.
    const std::vector<TotalDef> totals{{"مبلغ پيش فاکتور", "Sum", "PreAmount", "#,#"},
                                       {"مبلغ فاکتور", "Sum", "InvoiceAmount", "#,#"},
                                       {"تخفيفات", "Sum", "Discount", "#,#"},
                                       {"مبلغ وصول", "Sum", "Paid", "#,#"},
                                       {"مانده وصول", "Sum", "Unpaid", "#,#"}};
    // The same facts three ways; the first is answered by the server, to show the push-down.
    writeCubes(file,
               {{"Vosoul",
                 QStringLiteral("VosoulFact"),
                 "PushDown",
                 "",
                 {company("D_Company"), branch("D_CompanyBranch"), city, custCat("D_CustCategories")},
                 totals},
                {"VosoulBranch",
                 QStringLiteral("VosoulFact"),
                 "Auto",
                 "",
                 {company("D_Company"), branch("D_CompanyBranch")},
                 totals},
                {"VosoulCity", QStringLiteral("VosoulFact"), "Auto", "", {company("D_Company"), city}, totals}},
               dataVersionOf(context));
}

// Warehouse documents: a fact per document line, its quantity in or out.
void writeWarehousesCatalog(const BuildContext& context, SqliteFile& file)
{
    writeDimensions(context, file);
    file.schema(QStringLiteral(
        "CREATE TABLE WarehouseFact (FactID INTEGER PRIMARY KEY, AnbarSN int NOT NULL, CompanyNo int NOT NULL, "
        "  BranchID int NULL, ProductCode int NULL, DateKey int NOT NULL, InQty decimal(18,3) NULL, "
        "  OutQty decimal(18,3) NULL, Rial decimal(18,0) NOT NULL);"));
    withSources(context, file, {QStringLiteral("Anbar")}, [&] {
        // Whether a line counts as incoming or outgoing depends on its document's
        // aTarakonesh.Input: 1 fills InQty and 0 fills OutQty, and any other value leaves both
        // NULL. Company and branch come from the warehouse, not from the document.
        file.exec(QStringLiteral(
            "INSERT INTO WarehouseFact (AnbarSN, CompanyNo, BranchID, ProductCode, DateKey, InQty, OutQty, Rial) "
            "SELECT s.AnbarSN, a.CompanyNO, a.BranchID, k.KalaCode, s.SanadDay, CASE WHEN t.Input = 1 THEN d.Tedad "
            "END, "
            "  CASE WHEN t.Input = 0 THEN d.Tedad END, d.Rial "
            "FROM Anbar.aSanad s JOIN Anbar.aSanadDetail d ON d.SanadSN = s.SanadSN "
            "  JOIN Anbar.aTarakonesh t ON t.TarakoneshID = s.TarakoneshID JOIN Anbar.aAnbar a ON a.AnbarSN = "
            "s.AnbarSN "
            "  LEFT JOIN Anbar.aKala k ON k.KalaSN = d.KalaSN ORDER BY s.SanadSN, d.SanadDetailSN;"));
    });
    const std::vector<TotalDef> totals{{"ورود به انبار", "Sum", "InQty", "#,#.##"},
                                       {"خروج از انبار", "Sum", "OutQty", "#,#.##"}};
    // Three cubes over one fact table. WarehouseProducts adds a second field set on DimProduct
    // (D_Product) beside D_Ptypes, and WarehouseStores swaps the products for the warehouses.
    writeCubes(
        file,
        {{"Warehouses",
          QStringLiteral("WarehouseFact"),
          "Auto",
          "Sal",
          {timeYmd("Sal", "تاريخ", "DateKey"), product("D_Ptypes"), company("D_Companies")},
          totals},
         {"WarehouseProducts",
          QStringLiteral("WarehouseFact"),
          "Auto",
          "Sal",
          {timeYmd("Sal", "تاريخ", "DateKey"), product("D_Ptypes"), company("D_Companies"), product("D_Product")},
          totals},
         {"WarehouseStores",
          QStringLiteral("WarehouseFact"),
          "Auto",
          "Sal",
          {timeYmd("Sal", "تاريخ", "DateKey"), company("D_Companies"), warehouse("D_Anbar")},
          totals}},
        dataVersionOf(context));
}

// The stock window's cube, on the warehouse catalog's star.
void writeAnbarCatalog(const BuildContext& context, SqliteFile& file)
{
    // This file holds dimensions but no star. Every field set and the fact table carry the
    // Warehouses catalog's prefix.
    writeDimensions(context, file);
    const QByteArray w = "Warehouses.dbo.";
    CubeSpec cube{"Anbar_Mojoodi",
                  QStringLiteral("Warehouses.dbo.WarehouseFact"),
                  "Auto",
                  "D_DateMjd",
                  {company("D_Companies", w), branch("D_CompanyBranch", w), timeYmd("D_DateMjd", "تاريخ", "DateKey", w),
                   product("D_Product", "ProductCode", w), warehouse("D_Anbar", w)},
                  {{"مقدار وارده", "Sum", "InQty", "#,#.##"}, {"مقدار صادره", "Sum", "OutQty", "#,#.##"}}};
    writeCubes(file, {cube}, dataVersionOf(context));
}

// Production: a fact per production run, at the factory's product warehouse.
void writeTolidCatalog(const BuildContext& context, SqliteFile& file)
{
    writeDimensions(context, file);
    file.schema(QStringLiteral(
        "CREATE TABLE TolidFact (FactID INTEGER PRIMARY KEY, CompanyNo int NOT NULL, AnbarSN int NOT NULL, "
        "  ProductCode int NULL, DateKey int NOT NULL, Tedad decimal(18,3) NOT NULL, Vazn decimal(18,3) NOT NULL);"));
    withSources(context, file, {QStringLiteral("Anbar"), QStringLiteral("ProductPlanning")}, [&] {
        // The company number is a constant in the query, not read from pTolid. The LEFT JOIN keeps
        // runs whose item has no aKala row, with a NULL ProductCode.
        file.exec(QStringLiteral(
            "INSERT INTO TolidFact (CompanyNo, AnbarSN, ProductCode, DateKey, Tedad, Vazn) "
            "SELECT 23, t.AnbarSN, k.KalaCode, t.TolidDay, t.Tedad, t.Vazn "
            "FROM ProductPlanning.pTolid t LEFT JOIN Anbar.aKala k ON k.KalaSN = t.KalaSN ORDER BY t.TolidSN;"));
    });
    CubeSpec cube{
        "Tolid",
        QStringLiteral("TolidFact"),
        "Auto",
        "D_DateMjd",
        {company("D_Company"), warehouse("D_aAnbar"), timeYmd("D_DateMjd", "تاريخ", "DateKey"), product("D_Product")},
        {{"توليد امروز", "Sum", "Tedad", "#,#.##"}, {"وزن توليد", "Sum", "Vazn", "#,#"}}};
    writeCubes(file, {cube}, dataVersionOf(context));
}

// Pay: a fact per employee and month paid (the first of the month as its day).
void writePayrollCatalog(const BuildContext& context, SqliteFile& file)
{
    writeDimensions(context, file);
    file.schema(QStringLiteral(
        "CREATE TABLE PayrollFact (FactID INTEGER PRIMARY KEY, CompanyNo int NOT NULL, BranchID int NOT NULL, "
        "  PersonnelKey int NOT NULL, Post nvarchar(100) NOT NULL, DateKey int NOT NULL, Paid decimal(18,0) NOT NULL, "
        "  WageBenefits decimal(18,0) NOT NULL, Deductions decimal(18,0) NOT NULL);"));
    const QStringList companies = companyFiles(context);
    withSources(context, file, companies, [&] {
        // PersonnelKey is company * 100000 + PersonnelID, so personnel 17 of company 2 becomes
        // 200017 and equal ids in different companies stay apart. The paid month becomes its first
        // day, so 140207 gives 14020701.
        for (const QString& c : companies)
            file.exec(
                QStringLiteral(
                    "INSERT INTO PayrollFact (CompanyNo, BranchID, PersonnelKey, Post, DateKey, Paid, WageBenefits, "
                    "Deductions) "
                    "SELECT %1, p.BranchID, %1 * 100000 + p.PersonnelID, p.Post, y.JYearMonth * 100 + 1, y.Paid, "
                    "  y.Wage + y.Benefits, y.Deductions "
                    "FROM %2.Payroll y JOIN %2.Personnel p ON p.PersonnelID = y.PersonnelID ORDER BY y.PayrollID;")
                    .arg(companyNoOf(context, c))
                    .arg(c));
    });
    // Counts distinct keys per cell. A person paid in three months counts once in each month and
    // once in their total.
    const TotalDef staff{"پرسنل در گردش", "DistinctCount", "PersonnelKey", "#,#"};
    writeCubes(file,
               {{"Payroll",
                 QStringLiteral("PayrollFact"),
                 "Auto",
                 "D_Time",
                 {company("D_Company"), timeYm("D_Time", "سال و ماه", "DateKey")},
                 {{"پرداختي", "Sum", "Paid", "#,#"},
                  {"مزد و مزايا", "Sum", "WageBenefits", "#,#"},
                  {"كسورات", "Sum", "Deductions", "#,#"},
                  staff}},
                {"PayrollBranch",
                 QStringLiteral("PayrollFact"),
                 "Auto",
                 "D_Time",
                 {company("D_Company"), branch("D_Shop"), timeYm("D_Time", "سال و ماه", "DateKey")},
                 {{"پرداختي", "Sum", "Paid", "#,#"}, staff}}},
               dataVersionOf(context));
}

// Headcount by month and post, on the payroll catalog's star.
void writePersonnelCatalog(const BuildContext& context, SqliteFile& file)
{
    writeDimensions(context, file);
    const QByteArray p = "Payroll.dbo.";
    // No dimension table, so DimTable is NULL and the single level is the fact table's Post
    // column. That column is both key and caption, with NULL caption and order.
    const FieldSetDef post{"D_Post", "سمت", "", "Post", "Post", {{"Post", "Post", "", ""}}};
    CubeSpec cube{"Personnel",
                  QStringLiteral("Payroll.dbo.PayrollFact"),
                  "Auto",
                  "D_Time",
                  {company("D_Company", p), timeYm("D_Time", "سال و ماه", "DateKey", p), post},
                  {{"پرسنل در گردش", "DistinctCount", "PersonnelKey", "#,#"}}};
    writeCubes(file, {cube}, dataVersionOf(context));
}

// --- the metadata databases -----------------------------------------------------

struct CubeRow {
    // Written to Cube.CubeID, and referenced by the grants in Grants and CubeDetail.
    int id;
    const char* farsiName;
    const char* cubeName;
    // Written as text, or as an integer parsed from the text when the database keeps RptType as a
    // number.
    const char* rptType;
};

// Grants: 42 and 69 every cube; 101 the two cubes named and one more inactive; 107
// one inactive cube only, so his windows open with empty lists.
struct Grants {
    // Cube ids given to user 101 as active rows, in this order.
    std::vector<int> active101;
    int inactive101;
    int inactive107;
};

// Every metadata database gets the same three tables. Only RptType's column type differs: int when
// numericReportType is set, text otherwise.
void writeMetadata(SqliteFile& file, bool numericReportType, const std::vector<CubeRow>& cubes, const Grants& grants)
{
    file.schema(
        QStringLiteral(
            "CREATE TABLE Cube (CubeID int NOT NULL PRIMARY KEY, FarsiName nvarchar(100) NOT NULL, "
            "  CubeName nvarchar(100) NOT NULL, OlapDataSource nvarchar(100) NOT NULL, RptType %1 NOT NULL);"
            "CREATE TABLE CubeDetail (CubeDetailID int NOT NULL PRIMARY KEY, CubeID int NOT NULL, userid int NOT NULL, "
            "  IsActive bit NOT NULL);"
            // ChartTypeValue is the chart layer's type number, kept as text: the windows read
            // it as a number and leave the chart as it is when it is none.
            "CREATE TABLE ChartTypes (ChartTypeID int NOT NULL PRIMARY KEY, ChartType nvarchar(50) NOT NULL, "
            "  ChartTypeValue nvarchar(20) NULL);")
            .arg(numericReportType ? QStringLiteral("int") : QStringLiteral("nvarchar(50)")));
    {
        // OlapDataSource is "embedded" for every cube. With numericReportType, "2" is stored as
        // the integer 2.
        TableWriter w(file, QStringLiteral("Cube"), {"CubeID", "FarsiName", "CubeName", "OlapDataSource", "RptType"});
        for (const CubeRow& c : cubes)
            w.row({integer(c.id), text(QString::fromUtf8(c.farsiName)), text(QString::fromUtf8(c.cubeName)),
                   text(QStringLiteral("embedded")),
                   numericReportType ? integer(QByteArray(c.rptType).toInt()) : text(QString::fromUtf8(c.rptType))});
    }
    {
        // Ids run consecutively across all grants. For OlapSale's seven cubes, users 42 and 69
        // take ids 1 to 14, user 101's active cubes 1 and 3 take 15 and 16, and the two inactive
        // grants take 17 and 18.
        TableWriter w(file, QStringLiteral("CubeDetail"), {"CubeDetailID", "CubeID", "userid", "IsActive"});
        int id = 0;
        for (const int user : {42, 69})
            for (const CubeRow& c : cubes)
                w.put({++id, c.id, user, 1});
        for (const int cube : grants.active101)
            w.put({++id, cube, 101, 1});
        w.put({++id, grants.inactive101, 101, 0});
        w.put({++id, grants.inactive107, 107, 0});
    }
    {
        // Rows 1 to 4 are the well-formed types. The rows after them are kept on purpose and must
        // not be removed as bad data.
        TableWriter w(file, QStringLiteral("ChartTypes"), {"ChartTypeID", "ChartType", "ChartTypeValue"});
        w.put({1, "ستوني", "1"});
        w.put({2, "خطي", "3"});
        w.put({3, "دايره اي", "14"});
        w.put({4, "ميله اي افقي", "20"});
        // Rows a deployment may hold by mistake: not a number, a number the chart has no
        // type for, one beyond 32 bits, none at all.
        w.put({5, "نوع نامعتبر", "abc"});
        w.put({6, "نوع ناشناخته", "999"});
        // 4294967297 is 2^32 + 1.
        w.put({7, "عدد بزرگ", "4294967297"});
        w.put({8, "بدون شماره", nil()});
    }
}

}  // namespace

// The eleven catalogs in the order writeOlapCatalogs writes them, then its four metadata
// databases. This list and that function must name the same fifteen files.
QStringList olapDatabaseNames()
{
    return {QStringLiteral("Sale"),          QStringLiteral("Sale_buy"),      QStringLiteral("Sale_Buy_Tavarom"),
            QStringLiteral("Buy"),           QStringLiteral("Payment"),       QStringLiteral("Vosoul"),
            QStringLiteral("Warehouses"),    QStringLiteral("Anbar_Mojoodi"), QStringLiteral("Tolid"),
            QStringLiteral("Payroll"),       QStringLiteral("Personnel"),     QStringLiteral("OlapSale"),
            QStringLiteral("OlapWarehouse"), QStringLiteral("OlapVosoul"),    QStringLiteral("OlapPersonnel")};
}

// Writes each catalog, then the four metadata databases. It calls done with each name once its
// file is finished, and returns the total rows changed across all fifteen connections.
qint64 writeOlapCatalogs(const BuildContext& context, const std::function<void(const QString&)>& done)
{
    using Writer = void (*)(const BuildContext&, SqliteFile&);
    // Order matters: Sale must come before Sale_Buy_Tavarom, which attaches the Sale file to read
    // SaleFact. The prefixed cubes (Sale_buy, Anbar_Mojoodi, Personnel) name other catalogs only
    // in text, so nothing is read from those while writing.
    const std::pair<const char*, Writer> catalogs[] = {
        {"Sale", writeSaleCatalog},
        {"Sale_buy", writeSaleBuyCatalog},
        {"Sale_Buy_Tavarom", writeSaleBuyTavaromCatalog},
        {"Buy", writeBuyCatalog},
        {"Payment", writePaymentCatalog},
        {"Vosoul", writeVosoulCatalog},
        {"Warehouses", writeWarehousesCatalog},
        {"Anbar_Mojoodi", writeAnbarCatalog},
        {"Tolid", writeTolidCatalog},
        {"Payroll", writePayrollCatalog},
        {"Personnel", writePersonnelCatalog},
    };
    qint64 rows = 0;
    const auto complete = [&](SqliteFile& file, const QString& name) {
        // sqlite3_total_changes64 counts the rows inserted, updated or deleted through this
        // connection since it opened. It is read before finish() while the handle is still in use.
        rows += sqlite3_total_changes64(file.handle());
        file.finish();
        done(name);
    };
    for (const auto& [name, write] : catalogs) {
        // Each catalog gets its own SqliteFile at the path context.pathOf gives for its name, and
        // that file is finished before the next one opens.
        SqliteFile file(context.pathOf(QString::fromLatin1(name)));
        write(context, file);
        complete(file, QString::fromLatin1(name));
    }

    // The cube lists of the windows: the sales group's (sales, purchasing, collections,
    // stock, production), the warehouses', the collection period's, personnel and pay.
    {
        // The grants {{1, 3}, 2, 1} give user 101 Sale and Buy as active and Sale_buy as inactive,
        // and user 107 only Sale, inactive.
        SqliteFile file(context.pathOf(QStringLiteral("OlapSale")));
        writeMetadata(file, false,
                      {{1, "فروش", "Sale", "Sale"},
                       {2, "سود ناويژه فروش", "Sale_buy", "Sale_buy"},
                       {3, "خريد", "Buy", "Buy"},
                       {4, "وصول", "Payment", "Payment"},
                       {5, "ورود و خروج انبارها", "Anbar_Mojoodi", "Anbar_Mojoodi"},
                       {6, "توليد", "Tolid", "Tolid"},
                       {7, "سود ناويژه به قيمت ثابت", "Sale_Buy_Tavarom", "Sale_Buy_Tavarom"}},
                      {{1, 3}, 2, 1});
        complete(file, QStringLiteral("OlapSale"));
    }
    {
        SqliteFile file(context.pathOf(QStringLiteral("OlapWarehouse")));
        // Lists the three Warehouses catalog cubes, all with report type "Warehouse". User 101 has
        // the first two active and the third inactive.
        writeMetadata(file, false,
                      {{1, "انبارها", "Warehouses", "Warehouse"},
                       {2, "انبارها به تفكيك كالا", "WarehouseProducts", "Warehouse"},
                       {3, "انبارها به تفكيك انبار", "WarehouseStores", "Warehouse"}},
                      {{1, 2}, 3, 1});
        complete(file, QStringLiteral("OlapWarehouse"));
    }
    {
        SqliteFile file(context.pathOf(QStringLiteral("OlapVosoul")));
        // User 101 has Vosoul and VosoulBranch active and VosoulCity inactive; user 107 has only
        // Vosoul, inactive.
        writeMetadata(file, false,
                      {{1, "دوره وصول", "Vosoul", "Vosoul"},
                       {2, "دوره وصول شعب", "VosoulBranch", "Vosoul"},
                       {3, "دوره وصول شهرها", "VosoulCity", "Vosoul"}},
                      {{1, 2}, 3, 1});
        complete(file, QStringLiteral("OlapVosoul"));
    }
    {
        SqliteFile file(context.pathOf(QStringLiteral("OlapPersonnel")));
        // The only metadata database written with numericReportType, so "1" and "2" are stored as
        // integers in an int RptType column.
        writeMetadata(
            file, true,
            {{1, "پرسنل", "Personnel", "1"}, {2, "حقوق", "Payroll", "2"}, {3, "حقوق شعب", "PayrollBranch", "2"}},
            {{1, 2}, 3, 1});
        complete(file, QStringLiteral("OlapPersonnel"));
    }
    // The sum of every file's change count, DDL excluded, since sqlite3_total_changes64 counts
    // only changed rows.
    return rows;
}

}  // namespace demo
