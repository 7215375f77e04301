// The embedded server's costs: how fast the front end translates the program's texts,
// and what it adds over SQLite itself when a 100,000-row SELECT is read into a recordset.
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/db/embedded/EmbeddedSession.h"
#include "platform/db/embedded/SqliteExtensions.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace {

// Matches the recursive insert's limit on Facts; both select benchmarks count it as the items of
// each iteration.
constexpr int kRows = 100000;

// On failure the message SQLite allocated is copied, freed and thrown as runtime_error, or '?' is
// thrown when there is none.
void exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

// Creates or opens the file, registers the extensions, runs the script and closes the handle, so
// the server later finds a finished file.
void makeDatabase(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db::embedded::registerSqliteExtensions(db);
    exec(db, sql);
    sqlite3_close(db);
}

// Databases with the tables the texts below read, and one table of 100,000 rows.
struct Servers {
    // Writes three database files into one temporary directory. Reporting holds the tables the
    // texts read plus Facts; Anbar and ProductPlanning hold the tables the cross-database texts
    // name. Only then is the embedded server created over the directory.
    Servers()
    {
        // Facts is filled by a recursive CTE counting 1 to 100000. Row i gets Qty i × 0.125,
        // Amount i × 1.5 + 0.25, Units i % 97, and a time from i % 24 and i % 60. For example, i =
        // 61 gives Units 61 and time 13:01:01.
        makeDatabase(dir.filePath(QStringLiteral("Reporting.sqlite")), R"(
            CREATE TABLE AppRep (AppRepID int, ApplicationID int, ReportName varchar(50));
            CREATE TABLE RepPar (AppRepID int, Title nvarchar(100), Sign nvarchar(100), Copies int, ISONo varchar(20),
                                 ExecDate char(8), CompanyID int);
            CREATE TABLE vw_Production (ProductID varchar(15), ProductName nvarchar(100), Brand nvarchar(50), JYear varchar(4),
                S0 decimal(18,3), P1 decimal(18,3), P2 decimal(18,3), P3 decimal(18,3), P4 decimal(18,3), S1 decimal(18,3),
                SaleStock decimal(18,3), Desired decimal(18,3), StockPercent decimal(18,2), F1 decimal(18,3), F2 decimal(18,3),
                F3 decimal(18,3), F4 decimal(18,3));
            CREATE TABLE CompanyAccess (CompanyAccessID decimal(18,3), CompanyDesc nvarchar(50), ServerIP varchar(30), DBName varchar(30));
            CREATE TABLE CompanyAccessUser (CompanyAccessID decimal(18,3), UserId int);
            CREATE TABLE cumulative_SaleFact2 (CityName nvarchar(50), TypeName nvarchar(50), PtypeDesc nvarchar(50),
                CustCatDesc nvarchar(50), typeCode int, OAmount_Last decimal(18,3), OAmount_Current decimal(18,3),
                NetPrice_OAmount_Last decimal(18,2), NetPrice_OAmount_Current decimal(18,2), GrassWeight_Last decimal(18,3),
                GrassWeight_Current decimal(18,3), NetWeight_Last decimal(18,3), NetWeight_Current decimal(18,3),
                EstNum_Last decimal(18,3), EstNum_Current decimal(18,3), EstPrice_Last decimal(18,2), EstPrice_Current decimal(18,2));
            CREATE TABLE cumulative_InvoiceInfo2 (OrderDate varchar(7), CityName nvarchar(50), ProvName nvarchar(50),
                CName nvarchar(50), SellerName nvarchar(50), Area nvarchar(50), Saledoctypedesc nvarchar(50), InvoiceCount int,
                Avg_Of_InvoiceRow decimal(18,3), Avg_Of_Ptype_InvoiceRow decimal(18,3));
            CREATE TABLE Facts (Code varchar(20), Name nvarchar(50), Qty decimal(18,3), Amount decimal(18,2), Units int, Day datetime);
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
              INSERT INTO Facts SELECT 'K' || i, 'کالاي شماره ' || i, i * 0.125, i * 1.5 + 0.25, i % 97,
                                       '2013-09-01 ' || printf('%02d:%02d:%02d.000', i % 24, i % 60, i % 60) FROM n;
        )");
        // These tables exist so the texts naming anbar..aGorooheKala, anbar..aKala and
        // productplanning.. tables have something to read.
        makeDatabase(dir.filePath(QStringLiteral("Anbar.sqlite")), R"(
            CREATE TABLE aGorooheKala (GorooheKalaCode varchar(10), Dsc nvarchar(50));
            CREATE TABLE aKala (KalaCode int, Dsc nvarchar(50), Forooshcode int);
        )");
        makeDatabase(dir.filePath(QStringLiteral("ProductPlanning.sqlite")), R"(
            CREATE TABLE pTolidTitle (TolidTitleID int, Shomare int, Version int, FactorySN int, fDate char(6), tDate char(6),
                                      Description nvarchar(100), Status int);
            CREATE TABLE pFactory (FactorySN int, Name nvarchar(50), AnbarSN int);
        )");
        server = std::make_shared<db::embedded::EmbeddedServer>(dir.path());
        // JToday is added to Reporting with two arguments. Its body ignores them and returns a
        // fixed text, so the text calling dbo.JToday gets the same value on every run.
        db::embedded::FunctionDefinition today;
        today.database = QStringLiteral("Reporting");
        today.name = QStringLiteral("JToday");
        today.argumentCount = 2;
        today.body = [](const std::vector<db::Value>&) { return db::Value::text(QStringLiteral("13920610")); };
        server->addFunction(today);
        // A single session, opened on Reporting, is shared by every benchmark.
        session = server->createSession();
        db::ConnectionInfo info;
        info.server = QStringLiteral("embedded");
        info.database = QStringLiteral("Reporting");
        session->open(info);
    }

    // Members are destroyed in reverse order: the session first, then the server, and the
    // directory is removed last.
    QTemporaryDir dir;
    std::shared_ptr<db::embedded::EmbeddedServer> server;
    std::unique_ptr<db::Session> session;
};

Servers& servers()
{
    // Built on the first call and kept for the process.
    static Servers s;
    return s;
}

// A mix of the program's texts, as its windows send them.
const char* const kTexts[] = {
    "SELECT cast(month(getdate()) as varchar(2)) + '/' +   cast(day(getdate()) as varChar(2) ) + '/'+  cast(year(getdate()) as varChar(4)) AS SysDate",
    " SELECT TOP 1 RepPar.Title, RepPar.Sign, RepPar.Copies, RepPar.ISONo  FROM AppRep INNER JOIN RepPar ON AppRep.AppRepID = RepPar.AppRepID "
    "  WHERE (AppRep.ApplicationID = 62 )  AND (AppRep.ReportName = 'rptPublic')  AND (RepPar.ExecDate <= dbo.JToday(GETDATE(), '')) "
    "  AND (RepPar.CompanyID = 23 )  ORDER BY RepPar.ExecDate DESC ",
    " SELECT JYear, SUM(S0) AS S0, SUM(P1) AS P1, SUM(P2) AS P2, SUM(P3) AS P3, SUM(P4) AS P4, SUM(S1) AS S1, SUM(SaleStock) AS SaleStock, "
    " SUM(Desired) AS Desired, convert(decimal(18,2) , ROUND(CONVERT(decimal(18,6), SUM(SaleStock)) / SUM(Desired) * 100.0, 2)) AS StockPercent, "
    "SUM(F1) AS F1, SUM(F2) AS F2, SUM(F3) AS F3, SUM(F4) AS F4  FROM vw_Production  WHERE  1 = 1  AND StockPercent >= 130  AND Brand Like 'پخش نوسار' "
    " GROUP BY JYear  ORDER BY JYear ",
    "SELECT GorooheKalaCode, GorooheKalaCode + ' - ' + dsc Name  From anbar..aGorooheKala where  Left(GorooheKalaCode,2)  in (50)  order by Left(GorooheKalaCode,2)  ",
    "SELECT KalaCode,Convert(Varchar,KalaCode) + ' - ' + dsc as Name  From anbar..aKala where  Forooshcode is not null",
    "SELECT Distinct CompanyAccess.CompanyAccessID AS CompanyAccessID , CompanyAccess.CompanyDesc AS CompanyDesc FROM  CompanyAccessUser INNER JOIN "
    "CompanyAccess ON CompanyAccessUser.CompanyAccessID = CompanyAccess.CompanyAccessID Where UserId = 42 Order by 1 ",
    "SELECT 'برنامه شماره ' + ISNULL(Convert(Varchar(10),pTolidTitle.Shomare), '?') + ' - ' +  ' نسخه ' + Convert(Varchar(10),pTolidTitle.Version) + "
    " ' - ' + ISNULL(pFactory.Name, ' ') + ' _ ' + 'از ' + LEFT(ISNULL(pTolidTitle.fDate,'000000'),2) + '/' +  SUBSTRING(ISNULL(pTolidTitle.fDate,'000000'),3,2) + "
    "'/' + RIGHT(ISNULL(pTolidTitle.fDate,'00'),2) + ' تا ' + LEFT(ISNULL(pTolidTitle.tDate,'000000'),2) + '/' +  SUBSTRING(ISNULL(pTolidTitle.tDate,'000000'),3,2) + "
    "'/' + RIGHT(ISNULL(pTolidTitle.tDate,'00'),2) + ' _ ' + ISNULL(pTolidTitle.Description, '') AS Name , pTolidTitle.TolidTitleID "
    "FROM productplanning..pTolidTitle pTolidTitle INNER JOIN productplanning..pFactory  pFactory  ON pTolidTitle.FactorySN =  pFactory.FactorySN "
    "WHERE pTolidTitle.FactorySN = 3  And Status = 1 ORDER BY pTolidTitle.Shomare Desc",
    "Select CityName As [شركت/شعبه],sum(OAmount_Last0) as [تعداد-ماه گذشته-O],sum(NetPrice_OAmount_Last0) as [ريال-ماه گذشته-O],"
    "SUM(EstNum_Last)As [تعداد-پيش بيني ماه گذشته],Sum(OAmount_Last1) as [تعداد-ماه گذشته-F], Case When Isnull(SUM(EstNum_Last),0)>0 "
    "Then Sum(OAmount_Last1)/SUM(EstNum_Last)*100 Else 0 End As [درصد تحقق-تعداد-ماه گذشته] From ( Select CityName,TypeName,PtypeDesc , CustCatDesc "
    ",case when typeCode = 0 then OAmount_Last Else 0 End as OAmount_Last0,case when typeCode = 0 then NetPrice_OAmount_Last Else 0 End as NetPrice_OAmount_Last0"
    ",case when typeCode = 1 then OAmount_Last Else 0 End as OAmount_Last1 ,EstNum_Last, EstNum_Current ,EstPrice_Last, EstPrice_Current  "
    "from cumulative_SaleFact2 with(Nolock))  as T Group By CityName order by CityName",
    "Select OrderDate [سال-ماه],CityName [شركت/شعبه],ProvName [استان],CName [شهر],SellerName [فروشنده],Area [منطقه],Saledoctypedesc [كانال],InvoiceCount "
    "[تعداد فاكتور],Avg_Of_InvoiceRow [ميانگين تعداد رديف فاكتورها],Avg_Of_Ptype_InvoiceRow as [ميانگين گروه كالا در رديف فاكتور] from cumulative_InvoiceInfo2 "
    "with(Nolock) Order by OrderDate,CityName,ProvName,Cname,SellerName,Area,Saledoctypedesc",
};

// Parse and translation of the mix, without running it: statements per second.
void BM_TranslateProgramTexts(benchmark::State& state)
{
    // translate is called on the embedded session type, reached by casting the shared session.
    auto& session = static_cast<db::embedded::EmbeddedSession&>(*servers().session);
    // Texts become QString once, outside the timed loop, so only translation is measured.
    std::vector<QString> texts;
    for (const char* t : kTexts)
        texts.push_back(QString::fromUtf8(t));
    for (auto _ : state) {
        for (const QString& t : texts)
            benchmark::DoNotOptimize(session.translate(t));
    }
    // Items are statements: iterations times the number of texts in the mix.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_TranslateProgramTexts)->Unit(benchmark::kMicrosecond);

// Every column, of every kind; and only the columns that both sides read alike (text
// and integers), which shows the engine's own overhead alone.
const char* const kSelects[] = {"SELECT Code, Name, Qty, Amount, Units, Day FROM Facts", "SELECT Code, Name, Units FROM Facts"};

// Maps a column by SQLite's storage class: integers, reals and text go to matching values;
// anything else, including NULL and blobs, becomes a default Value.
db::Value rawValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return db::Value::integer(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT: return db::Value::real(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        // The byte count is read after sqlite3_column_text, so it is the length of that UTF-8
        // text.
        return db::Value::text(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i)));
    default: return db::Value();
    }
}

// SQLite alone: the same rows read into recordset rows by their storage class.
void BM_SelectRawSqlite(benchmark::State& state)
{
    // The Arg picks the statement: 0 reads all six columns, 1 reads only Code, Name and Units.
    const char* select = kSelects[state.range(0)];
    sqlite3* db = nullptr;
    // A separate handle on the Reporting file, apart from the engine's session. It is opened
    // before the loop, so the connection cost is not timed.
    sqlite3_open_v2(servers().dir.filePath(QStringLiteral("Reporting.sqlite")).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, select, -1, &stmt, nullptr);
        // Rows are built as values and wrapped in a Recordset with n default fields, so both
        // select benchmarks end in the same structure.
        std::vector<db::Row> rows;
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            db::Row row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.push_back(rawValue(stmt, i));
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        db::Recordset rs(QList<db::Field>(n), std::move(rows));
        benchmark::DoNotOptimize(rs);
    }
    sqlite3_close(db);
    // Items are the 100,000 rows of each iteration, comparable with the engine benchmark's
    // counter.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SelectRawSqlite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The engine: translation, typed reading (decimals at their scale, dates as dates).
void BM_SelectThroughTheEngine(benchmark::State& state)
{
    auto& session = *servers().session;
    // The selects are plain ASCII, so Latin-1 decoding gives the same text as UTF-8.
    const QString sql = QString::fromLatin1(kSelects[state.range(0)]);
    for (auto _ : state) {
        // executeBatch is called each iteration, so translation is timed together with the typed
        // reading of every row.
        auto sets = session.executeBatch(sql);
        benchmark::DoNotOptimize(sets);
    }
    // Counted like the raw SQLite benchmark, so the two item rates compare directly.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SelectThroughTheEngine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
