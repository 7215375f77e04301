// The demo business through the embedded server, as the report windows will read it:
// the same figures wherever they are kept (invoices, the companies' summaries, the head
// office's daily sales, the reporting database, the warehouse documents), stock that is
// receipts less issues, production measured against plans, and the shapes docs/demo.md
// promises. Both generations of the test run are read: today 1405/09/22 and 1400/01/20,
// whose last month is 1399's Esfand.

#include "DemoFiles.h"

#include "demo/generator/Catalogue.h"
#include "demo/generator/SqliteFile.h"
#include "demo/procedures/Procedures.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "support/DemoServers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <sqlite3.h>

using namespace demo_test;
using testing_support::DemoToday;

namespace {

// Caches one embedded server per DemoToday in a function-local static map, so every test in the
// process reuses the server built from that date's generated files instead of loading them again.
// operator[] inserts a null pointer on the first lookup, and the check below fills it. The servers
// live until the process exits.
std::shared_ptr<db::embedded::EmbeddedServer> serverOf(DemoToday which)
{
    // Shared by every test in the binary, so a second call with the same DemoToday returns the
    // same server and any procedures already registered on it.
    static std::map<DemoToday, std::shared_ptr<db::embedded::EmbeddedServer>> servers;
    auto& server = servers[which];
    if (!server) {
        // GeneratedDemoServers(which) picks the generated files for that date, so the two dates
        // never share data.
        server = std::make_shared<db::embedded::EmbeddedServer>(testing_support::GeneratedDemoServers(which));
        // Registered once, right after construction and before any session is opened on the
        // server. Queries such as dbo.FormatDate further down depend on it.
        demo::registerProcedures(*server);  // the companies' date function
    }
    return server;
}

// The rows of the last result set of a batch run on a session of the database.
std::vector<db::Row> rowsOf(DemoToday which, const char* database, const QString& sql)
{
    // A fresh session per query, so nothing set up by one query carries over to the next.
    auto session = serverOf(which)->createSession();
    // The connection names the embedded server and the database given by the caller. Database
    // names here are plain ASCII, which is why fromLatin1 is enough.
    db::ConnectionInfo info;
    info.server = QStringLiteral("embedded");
    info.database = QString::fromLatin1(database);
    info.user = QStringLiteral("Tarvenix");
    session->open(info);
    // One recordset per result set of the batch. Only the last is returned, so a batch with
    // leading statements still yields the rows of its final SELECT. A batch with no result sets
    // gives an empty vector, which firstOf and textOf turn into "<no row>".
    std::vector<db::Recordset> results = session->executeBatch(sql);
    if (results.empty())
        return {};
    return results.back().rows();
}

// A number as text with three places, so that 597, 597.0 and 597.000 compare equal;
// "<null>" for null.
QString number(const db::Value& v)
{
    // Null stays distinct from zero. SQL's SUM, MIN and MAX over no rows give NULL, so queries
    // that want 0 there wrap the aggregate in ISNULL.
    if (v.isNull())
        return QStringLiteral("<null>");
    // Values with a decimal reading are rescaled to three places. For example, COUNT(*) returning
    // 0 becomes "0.000" and a SUM of 597 becomes "597.000", which is why the expectations below
    // are written that way. Values without a decimal reading fall back to their plain text.
    const auto d = v.toDecimal();
    return d ? d->rescaled(3)->toString() : v.toString();
}

QString firstOf(DemoToday which, const char* database, const QString& sql)
{
    const auto rows = rowsOf(which, database, sql);
    return rows.empty() || rows.front().empty() ? QStringLiteral("<no row>") : number(rows.front()[0]);
}

// Raw text of the first value, with no rescaling, for dates, codes and booleans such as
// "1405/09/22" or "False". Nulls are not mapped to "<null>" here.
QString textOf(DemoToday which, const char* database, const QString& sql)
{
    const auto rows = rowsOf(which, database, sql);
    return rows.empty() || rows.front().empty() ? QStringLiteral("<no row>") : rows.front()[0].toString();
}

// Label for SCOPED_TRACE only. Any value other than Fixed is shown as the new-year date.
const char* nameOf(DemoToday which) { return which == DemoToday::Fixed ? "1405/09/22" : "1400/01/20"; }

}  // namespace

// Every source that holds a month's sales must agree with the invoices: the company summary, the
// head office's DailySale, Reporting's SaleMonthly and the warehouse documents. Each is compared
// as number() text against the invoice figure.
TEST(DemoBusiness, AMonthsCartonsAgreeInEveryTableThatHoldsThem)
{
    // One case is one company database and one month: the whole of last month, or this month up to
    // today. from and to are eight-digit day numbers, yearMonth is the six-digit month, and period
    // is the column suffix (_Last or _Current) of cumulative_SaleFact2.
    struct Case {
        DemoToday today;
        const char* database;
        int company;
        const char* warehouses;  // the company's warehouses that sell
        int from, to, yearMonth;
        const char* period;      // of cumulative_SaleFact2
    };
    // The warehouse lists are SQL text spliced into IN (...). Distributors take theirs from their
    // own CompanyBranch, the maker from ProductPlanning's pFactory.
    const char* const branches = "SELECT AnbarSN FROM CompanyBranch WHERE AnbarSN IS NOT NULL";
    const char* const factories = "SELECT AnbarSN FROM ProductPlanning..pFactory WHERE AnbarSN IS NOT NULL";
    // Each "Current" case ends on the day of its today: 22 for the fixed date, 20 for the new-year
    // date.
    const Case cases[] = {
        {DemoToday::Fixed, "MirtashPakhsh", 31, branches, 14050801, 14050830, 140508, "Last"},
        {DemoToday::Fixed, "MirtashPakhsh", 31, branches, 14050901, 14050922, 140509, "Current"},
        {DemoToday::Fixed, "NosarPakhsh", 32, branches, 14050801, 14050830, 140508, "Last"},
        {DemoToday::Fixed, "NosarPakhsh", 32, branches, 14050901, 14050922, 140509, "Current"},
        {DemoToday::Fixed, "Veslan", 23, factories, 14050801, 14050830, 140508, "Last"},
        {DemoToday::Fixed, "Veslan", 23, factories, 14050901, 14050922, 140509, "Current"},
        // Esfand 1399 has 30 days; its six-digit dates sort after 1400's.
        {DemoToday::NewYear, "MirtashPakhsh", 31, branches, 13991201, 13991230, 139912, "Last"},
        {DemoToday::NewYear, "MirtashPakhsh", 31, branches, 14000101, 14000120, 140001, "Current"},
        {DemoToday::NewYear, "NosarPakhsh", 32, branches, 13991201, 13991230, 139912, "Last"},
        {DemoToday::NewYear, "NosarPakhsh", 32, branches, 14000101, 14000120, 140001, "Current"},
        {DemoToday::NewYear, "Veslan", 23, factories, 13991201, 13991230, 139912, "Last"},
        {DemoToday::NewYear, "Veslan", 23, factories, 14000101, 14000120, 140001, "Current"},
    };
    // Counts cases whose invoice figure is not zero. Without it, a generator that produced no
    // sales would pass every equality below at 0.000.
    int nonEmpty = 0;
    for (const Case& c : cases) {
        // Every failure inside the loop reports date, database and period.
        SCOPED_TRACE(std::string(nameOf(c.today)) + " " + c.database + " " + c.period);
        // For example " BETWEEN 14050801 AND 14050830". It is spliced as %1 or %2 into each query,
        // so all sources are read over the same days.
        const QString range = QStringLiteral(" BETWEEN %1 AND %2").arg(c.from).arg(c.to);

        // Final cartons less returns, and their rials.
        const QString invoices = firstOf(
            c.today, c.database,
            QStringLiteral("SELECT (SELECT ISNULL(SUM(r.Box), 0) FROM SaleDoc d JOIN SaleDocRow r ON r.SaleDocID = d.SaleDocID "
                           "WHERE d.Status = 2 AND d.FinalDay %1) - (SELECT ISNULL(SUM(Box), 0) FROM SaleReturn WHERE ReturnDay %1)")
                .arg(range));
        // Same shape as the carton figure, with NetRial: finals (Status 2) by FinalDay less
        // returns by ReturnDay. Both halves are wrapped in ISNULL, so an empty month gives 0.000
        // rather than "<null>".
        const QString invoiceRials = firstOf(
            c.today, c.database,
            QStringLiteral("SELECT (SELECT ISNULL(SUM(r.NetRial), 0) FROM SaleDoc d JOIN SaleDocRow r ON r.SaleDocID = d.SaleDocID "
                           "WHERE d.Status = 2 AND d.FinalDay %1) - (SELECT ISNULL(SUM(NetRial), 0) FROM SaleReturn WHERE ReturnDay %1)")
                .arg(range));
        // The text comparison relies on number() writing zero as "0.000".
        nonEmpty += invoices != QLatin1String("0.000");
        // The maker's summaries are empty (the monitoring window's empty company).
        const bool summarised = c.company != 23;
        // Final (typeCode 1) summary rows, with the period's column chosen by suffix, sum to the
        // net cartons.
        EXPECT_EQ(firstOf(c.today, c.database,
                          QStringLiteral("SELECT ISNULL(SUM(OAmount_%1), 0) FROM cumulative_SaleFact2 WHERE typeCode = 1").arg(QLatin1String(c.period))),
                  summarised ? invoices : QStringLiteral("0.000"));
        EXPECT_EQ(firstOf(c.today, c.database,
                          QStringLiteral("SELECT ISNULL(SUM(NetPrice_OAmount_%1), 0) FROM cumulative_SaleFact2 WHERE typeCode = 1")
                              .arg(QLatin1String(c.period))),
                  summarised ? invoiceRials : QStringLiteral("0.000"));
        // The head office's table holds every company, hence the CompanyNO filter. SUM(Box) -
        // SUM(ReturnBox) is NULL when no rows match, so the whole expression is wrapped in ISNULL.
        EXPECT_EQ(firstOf(c.today, c.database,
                          QStringLiteral("SELECT ISNULL(SUM(Box) - SUM(ReturnBox), 0) FROM Alerts..DailySale WHERE CompanyNO = %1 "
                                         "AND SaleDay %2").arg(c.company).arg(range)),
                  invoices);
        // Same check for rials.
        EXPECT_EQ(firstOf(c.today, c.database,
                          QStringLiteral("SELECT ISNULL(SUM(NetRial) - SUM(ReturnRial), 0) FROM Alerts..DailySale WHERE CompanyNO = %1 "
                                         "AND SaleDay %2").arg(c.company).arg(range)),
                  invoiceRials);
        // SaleMonthly is keyed by the six-digit month instead of a day range. In the new-year
        // cases that is 139912 for last month and 140001 for the current one.
        EXPECT_EQ(firstOf(c.today, c.database,
                          QStringLiteral("SELECT ISNULL(SUM(Box - ReturnBox), 0) FROM Reporting..SaleMonthly WHERE CompanyNO = %1 "
                                         "AND JYearMonth = %2").arg(c.company).arg(c.yearMonth)),
                  invoices);
        // The goods left the company's warehouses and came back in the same month.
        EXPECT_EQ(firstOf(c.today, c.database,
                          QStringLiteral("SELECT ISNULL(SUM(CASE WHEN s.TarakoneshID = 20 THEN d.Tedad ELSE -d.Tedad END), 0) "
                                         "FROM Anbar..aSanad s JOIN Anbar..aSanadDetail d ON d.SanadSN = s.SanadSN "
                                         "WHERE s.TarakoneshID IN (20, 5) AND s.SanadDay %1 AND s.AnbarSN IN (%2)")
                              .arg(range, QLatin1String(c.warehouses))),
                  invoices);
        // Pre-invoices and finals by the day they were ordered.
        EXPECT_EQ(firstOf(c.today, c.database,
                          QStringLiteral("SELECT ISNULL(SUM(OAmount_%1), 0) FROM cumulative_SaleFact2 WHERE typeCode = 0").arg(QLatin1String(c.period))),
                  summarised ? firstOf(c.today, c.database,
                                       QStringLiteral("SELECT ISNULL(SUM(r.Box), 0) FROM SaleDoc d JOIN SaleDocRow r ON r.SaleDocID = d.SaleDocID "
                                                      "WHERE d.Status IN (1, 2) AND d.OrderDay %1").arg(range))
                             : QStringLiteral("0.000"));
    }
    // At least 10 of the 12 cases must carry sales, which leaves room for two empty ones.
    EXPECT_GE(nonEmpty, 10);
}

// The stock summary of each distribution company must equal, per branch warehouse and product, the
// sum over all warehouse documents: inputs count plus and the rest minus, according to
// aTarakonesh.Input.
TEST(DemoBusiness, StockIsReceiptsLessIssues)
{
    // Each warehouse's balance of each product, summed from its documents.
    const QString balances = QStringLiteral(
        "SELECT s.AnbarSN, d.KalaSN, SUM(CASE WHEN t.Input = 1 THEN d.Tedad ELSE -d.Tedad END) AS Balance "
        "FROM Anbar..aSanad s JOIN Anbar..aSanadDetail d ON d.SanadSN = s.SanadSN "
        "JOIN Anbar..aTarakonesh t ON t.TarakoneshID = s.TarakoneshID GROUP BY s.AnbarSN, d.KalaSN");
    // Both dates and both distribution databases. The maker's summary is checked after the inner
    // loop.
    for (const DemoToday today : {DemoToday::Fixed, DemoToday::NewYear}) {
        for (const char* database : {"MirtashPakhsh", "NosarPakhsh"}) {
            SCOPED_TRACE(std::string(nameOf(today)) + " " + database);
            // One row: the number of summary rows and the number whose Mjd equals the computed
            // balance. With the LEFT JOIN, a summary row for a product with no documents counts as
            // balance 0, so it matches only if its Mjd is 0.
            const auto rows = rowsOf(today, database,
                                     QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN ISNULL(b.Balance, 0) = m.Mjd THEN 1 ELSE 0 END) "
                                                    "FROM cumulative_ProductMjd m JOIN CompanyBranch c ON c.BranchID = m.BranchID "
                                                    "LEFT JOIN (%1) b ON b.AnbarSN = c.AnbarSN AND b.KalaSN = m.ProductID")
                                         .arg(balances));
            // An aggregate without GROUP BY always gives one row, so a different count means the
            // query itself went wrong.
            ASSERT_EQ(rows.size(), 1u);
            // More than 20 summary rows, so an almost empty summary cannot pass the equality on
            // the next line.
            EXPECT_GT(rows[0][0].toInt64(), 20);
            // Every summary row matches its documents.
            EXPECT_EQ(rows[0][1].toInt64(), rows[0][0].toInt64());
            // And every balance of a branch's warehouse is in the summary.
            EXPECT_EQ(firstOf(today, database,
                              QStringLiteral("SELECT COUNT(*) FROM (%1) b JOIN CompanyBranch c ON c.AnbarSN = b.AnbarSN "
                                             "WHERE b.Balance <> 0 AND NOT EXISTS (SELECT 1 FROM cumulative_ProductMjd m "
                                             "WHERE m.BranchID = c.BranchID AND m.ProductID = b.KalaSN)")
                                  .arg(balances)),
                      QStringLiteral("0.000"));
        }
        // The maker's summaries are empty.
        EXPECT_EQ(firstOf(today, "Veslan", QStringLiteral("SELECT COUNT(*) FROM cumulative_ProductMjd")), QStringLiteral("0.000"));
    }
}

// Reads each approved plan's achievement four ways and requires them to be one figure.
TEST(DemoBusiness, APlansAchievementIsItsProductionOverItsPlan)
{
    // Production counted against a plan, made within its dates and received into the
    // factory's warehouse are one figure, so every way of reading the achievement agrees.
    struct Case {
        DemoToday today;
        // Six-digit text such as "050601" is compared as a string with fDate. This works only
        // because both sides have the same width.
        const char* since;  // plans from this month
    };
    // The upper bound passed below is "051001" for the fixed date and "991231" for the new year,
    // so each case reads plans starting in a window of months before today.
    for (const Case& c : {Case{DemoToday::Fixed, "050601"}, Case{DemoToday::NewYear, "991001"}}) {
        SCOPED_TRACE(nameOf(c.today));
        // Columns per approved plan (Status 1): its id; its planned total from pTolidDetail;
        // production recorded against the plan; all production of its factory within the plan's
        // dates; and type-3 documents into the factory's warehouse within those dates. The planned
        // total has no ISNULL, so a plan with no lines reads as 0 and fails EXPECT_GT.
        const auto rows = rowsOf(
            c.today, "ProductPlanning",
            QStringLiteral(
                "SELECT t.TolidTitleID, (SELECT SUM(Tedad) FROM pTolidDetail WHERE TolidTitleID = t.TolidTitleID), "
                "(SELECT ISNULL(SUM(Tedad), 0) FROM pTolid WHERE TolidTitleID = t.TolidTitleID), "
                "(SELECT ISNULL(SUM(p.Tedad), 0) FROM pTolid p WHERE p.FactorySN = t.FactorySN AND p.TolidDate BETWEEN t.fDate AND t.tDate), "
                "(SELECT ISNULL(SUM(d.Tedad), 0) FROM Anbar..aSanad s JOIN Anbar..aSanadDetail d ON d.SanadSN = s.SanadSN "
                "  WHERE s.TarakoneshID = 3 AND s.AnbarSN = f.AnbarSN AND s.SanadDate BETWEEN t.fDate AND t.tDate) "
                "FROM pTolidTitle t JOIN pFactory f ON f.FactorySN = t.FactorySN "
                "WHERE t.Status = 1 AND t.fDate >= '%1' AND t.fDate < '%2' ORDER BY t.TolidTitleID")
                .arg(QLatin1String(c.since), QLatin1String(c.today == DemoToday::Fixed ? "051001" : "991231")));
        // The trailing comment counts plans: three months of three factories.
        ASSERT_GE(rows.size(), 9u);  // three months (1400's start: Dey to Esfand) of three factories
        for (const auto& row : rows) {
            // Failures name the plan's id.
            SCOPED_TRACE(row[0].toString().toStdString());
            const double planned = row[1].toDouble(), counted = row[2].toDouble();
            EXPECT_GT(planned, 0);
            // Compared through number(), so a count and a decimal sum of the same value agree.
            EXPECT_EQ(number(row[2]), number(row[3]));
            EXPECT_EQ(number(row[2]), number(row[4]));
            // The factories make about their plans.
            EXPECT_GT(counted / planned, 0.4);
            EXPECT_LT(counted / planned, 1.7);
        }
    }
}

// One product first appears within a window a year or so before today. Another stops moving two
// years back and ends with no stock and marked inactive.
TEST(DemoBusiness, ProductsAreLaunchedAndWithdrawn)
{
    // Windows are eight-digit day numbers. launchDate is the six-digit text stored in DateEjad.
    struct Case {
        DemoToday today;
        int launchedFrom, launchedTo;  // the launched product's first sale and production
        const char* launchDate;        // its DateEjad
        int withdrawnFrom, withdrawnBy;  // the withdrawn one's last movement
    };
    // The new-year case is the fixed case shifted back six years, in both windows and in DateEjad.
    const Case cases[] = {
        {DemoToday::Fixed, 14040701, 14041229, "040701", 14030601, 14030930},
        {DemoToday::NewYear, 13990701, 13991230, "990701", 13980601, 13980930},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.today));
        // مايع لباسشويي مشكي of ميرتاش's brands, launched last year.
        const QString launched = QStringLiteral("(SELECT KalaSN FROM Anbar..aKala WHERE KalaCode = 5011002)");
        // If the product was never sold, MIN gives "<null>", which reads as 0 and falls below
        // launchedFrom, so the test fails.
        const double firstSale = firstOf(c.today, "MirtashPakhsh",
                                      QStringLiteral("SELECT MIN(d.OrderDay) FROM SaleDoc d JOIN SaleDocRow r ON r.SaleDocID = d.SaleDocID "
                                                     "WHERE r.ProductID = %1").arg(launched))
                                  .toDouble();
        EXPECT_GE(firstSale, c.launchedFrom);
        EXPECT_LE(firstSale, c.launchedTo);
        // The first production must fall in the same window as the first sale.
        const double firstMade = firstOf(c.today, "ProductPlanning", QStringLiteral("SELECT MIN(TolidDay) FROM pTolid WHERE KalaSN = %1").arg(launched))
                                  .toDouble();
        EXPECT_GE(firstMade, c.launchedFrom);
        EXPECT_LE(firstMade, c.launchedTo);
        // Compared as raw text, since DateEjad is six-digit text rather than a number.
        EXPECT_EQ(textOf(c.today, "Anbar", QStringLiteral("SELECT DateEjad FROM aKala WHERE KalaCode = 5011002")),
                  QLatin1String(c.launchDate));

        // نرم كننده حوله of نوسار's brands: nothing since two years ago, and no stock left.
        const QString withdrawn = QStringLiteral("(SELECT KalaSN FROM Anbar..aKala WHERE KalaCode = 5008002)");
        // If the product never moved, this reads as 0 and fails the lower bound.
        const double lastMovement = firstOf(c.today, "Anbar",
                                            QStringLiteral("SELECT MAX(s.SanadDay) FROM aSanad s JOIN aSanadDetail d ON d.SanadSN = s.SanadSN "
                                                           "WHERE d.KalaSN = %1").arg(withdrawn))
                                        .toDouble();
        EXPECT_GE(lastMovement, c.withdrawnFrom);
        EXPECT_LE(lastMovement, c.withdrawnBy);
        // A MAX over no sales reads as 0 and passes. Only a sale after withdrawnBy fails.
        EXPECT_LE(firstOf(c.today, "NosarPakhsh",
                          QStringLiteral("SELECT MAX(d.OrderDay) FROM SaleDoc d JOIN SaleDocRow r ON r.SaleDocID = d.SaleDocID "
                                         "WHERE r.ProductID = %1").arg(withdrawn))
                      .toDouble(),
                  c.withdrawnBy);
        // Same for production.
        EXPECT_LE(firstOf(c.today, "ProductPlanning", QStringLiteral("SELECT MAX(TolidDay) FROM pTolid WHERE KalaSN = %1").arg(withdrawn))
                      .toDouble(),
                  c.withdrawnBy);
        // No ISNULL here: a product with no documents gives "<null>" and fails, so the zero must
        // come from documents that cancel out.
        EXPECT_EQ(firstOf(c.today, "Anbar",
                          QStringLiteral("SELECT SUM(CASE WHEN t.Input = 1 THEN d.Tedad ELSE -d.Tedad END) FROM aSanad s "
                                         "JOIN aSanadDetail d ON d.SanadSN = s.SanadSN JOIN aTarakonesh t ON t.TarakoneshID = s.TarakoneshID "
                                         "WHERE d.KalaSN = %1").arg(withdrawn)),
                  QStringLiteral("0.000"));
        // The flag is read as text, and "False" is the text the value gives.
        EXPECT_EQ(textOf(c.today, "Anbar", QStringLiteral("SELECT IsActive FROM aKala WHERE KalaCode = 5008002")),
                  QStringLiteral("False"));
    }
}

// Shapes of last month that the monitoring window must show: negative net sales, exact and
// exceeded forecasts, zero forecasts and missing ones.
TEST(DemoBusiness, LastMonthsShapesOfSalesAndForecasts)
{
    // The sales monitoring's own achievement expression.
    const QString achievement = QStringLiteral(
        "SELECT Case When Isnull(SUM(EstNum_Last),0)>0 Then Sum(OAmount_Last)/SUM(EstNum_Last)*100 Else 0 End "
        "FROM cumulative_SaleFact2 WHERE typeCode = 1 AND PtypeDesc = '%1'");
    struct Case {
        DemoToday today;
        int lastMonth;
    };
    // lastMonth is the six-digit month before today's. For the new-year date it is 139912.
    for (const Case& c : {Case{DemoToday::Fixed, 140508}, Case{DemoToday::NewYear, 139912}}) {
        SCOPED_TRACE(nameOf(c.today));
        // ميرتاش recalled its glass cleaners: more came back than was sold.
        EXPECT_LT(firstOf(c.today, "MirtashPakhsh",
                          QStringLiteral("SELECT SUM(OAmount_Last) FROM cumulative_SaleFact2 WHERE typeCode = 1 AND PtypeDesc = 'شيشه پاك كن'"))
                      .toDouble(),
                  0);
        // The same negative month for company 31 in Reporting, reached through the product's group
        // code 5010.
        EXPECT_LT(firstOf(c.today, "Reporting",
                          QStringLiteral("SELECT SUM(m.Box - m.ReturnBox) FROM SaleMonthly m JOIN Anbar..aKala k ON k.KalaSN = m.KalaSN "
                                         "JOIN Anbar..aGorooheKala g ON g.GorooheKalaSN = k.GorooheKalaID "
                                         "WHERE m.CompanyNO = 31 AND m.JYearMonth = %1 AND g.GorooheKalaCode = '5010'").arg(c.lastMonth))
                      .toDouble(),
                  0);
        // Its descalers sold exactly their forecast, its toothpastes more.
        EXPECT_EQ(firstOf(c.today, "MirtashPakhsh", achievement.arg(QStringLiteral("جرم گير"))), QStringLiteral("100.000"));
        // Above 100 means more was sold than forecast.
        EXPECT_GT(firstOf(c.today, "MirtashPakhsh", achievement.arg(QStringLiteral("خمير دندان"))).toDouble(), 100);
        // نوسار forecast 0 cartons of soap and nothing for its descalers.
        const QString forecast = QStringLiteral(
            "SELECT COUNT(*), ISNULL(SUM(f.Tedad), 0) FROM pPishBini f JOIN Anbar..aKala k ON k.KalaSN = f.KalaSN "
            "JOIN Anbar..aGorooheKala g ON g.GorooheKalaSN = k.GorooheKalaID "
            "WHERE f.CompanyNO = 32 AND f.Approved = 1 AND f.JYearMonth = %1 AND g.GorooheKalaCode = '%2'");
        // The soap group's (5004) approved forecast rows for company 32 and their total.
        const auto soap = rowsOf(c.today, "ProductPlanning", forecast.arg(c.lastMonth).arg(QStringLiteral("5004")));
        ASSERT_EQ(soap.size(), 1u);
        // Rows exist, so the zero total below is a forecast entered as 0 rather than a missing
        // one.
        EXPECT_GT(soap[0][0].toInt64(), 0);
        EXPECT_EQ(number(soap[0][1]), QStringLiteral("0.000"));
        // COUNT(*) always returns one row, so indexing [0][0] is within range. Zero rows means
        // group 5007 has no forecast at all.
        EXPECT_EQ(rowsOf(c.today, "ProductPlanning", forecast.arg(c.lastMonth).arg(QStringLiteral("5007")))[0][0].toInt64(), 0);
        // The achievement's CASE falls to its else branch when the forecast sums to zero.
        EXPECT_EQ(firstOf(c.today, "NosarPakhsh", achievement.arg(QStringLiteral("صابون"))), QStringLiteral("0.000"));
        // Three summary rows for soap with a null CustCatID. The trailing comment ties them to an
        // estimate of 0 at each branch.
        EXPECT_EQ(firstOf(c.today, "NosarPakhsh",
                          QStringLiteral("SELECT COUNT(*) FROM cumulative_SaleFact2 WHERE CustCatID IS NULL AND PtypeDesc = 'صابون'")),
                  QStringLiteral("%1.000").arg(3));  // an estimate of 0 at each branch
        // A SUM over no rows would be "<null>", so "0.000" means rows exist and carry zero
        // estimates.
        EXPECT_EQ(firstOf(c.today, "NosarPakhsh",
                          QStringLiteral("SELECT SUM(EstNum_Last) FROM cumulative_SaleFact2 WHERE PtypeDesc = 'جرم گير'")),
                  QStringLiteral("0.000"));
        // Yet these products sold in the month.
        EXPECT_GT(firstOf(c.today, "NosarPakhsh",
                          QStringLiteral("SELECT SUM(OAmount_Last) FROM cumulative_SaleFact2 WHERE typeCode = 1 AND PtypeDesc = 'جرم گير'"))
                      .toDouble(),
                  0);
    }
}

// Stock against the desired level, and single branches' zero and negative stock on today.
TEST(DemoBusiness, StockShapesOfToday)
{
    for (const DemoToday today : {DemoToday::Fixed, DemoToday::NewYear}) {
        SCOPED_TRACE(nameOf(today));
        // The desired level is read for today's Persian year.
        const int year = today == DemoToday::Fixed ? 1405 : 1400;
        // The sales warehouses' stock against the desired level, as the totals window
        // computes it: exactly 40, 60 and 130 percent, and just below each.
        QSet<QString> percents;
        // Collects the rounded percents from both distribution companies into one set. Stock is
        // summed over all branches per product and divided by that year's desired level. m.Tedad >
        // 0 keeps the division away from zero. For example, stock 399.9 against 1000 gives 39.99.
        for (const char* database : {"MirtashPakhsh", "NosarPakhsh"}) {
            for (const auto& row : rowsOf(today, "ProductPlanning",
                                          QStringLiteral("SELECT convert(decimal(18,2), ROUND(CONVERT(decimal(18,6), s.Stock) / m.Tedad * 100.0, 2)) "
                                                         "FROM pMojoodiMatloob m JOIN (SELECT ProductID, SUM(Mjd) AS Stock FROM %1..cumulative_ProductMjd "
                                                         "GROUP BY ProductID) s ON s.ProductID = m.KalaSN WHERE m.JYear = %2 AND m.Tedad > 0")
                                              .arg(QLatin1String(database))
                                              .arg(year)))
                percents << row[0].toString();
        }
        // Each boundary value and the value just below it must occur at least once. They are
        // matched as the text of decimal(18,2), hence "40.00".
        for (const char* wanted : {"40.00", "60.00", "130.00", "39.99", "59.99", "129.99"})
            EXPECT_TRUE(percents.contains(QLatin1String(wanted))) << wanted;
        // نوسار set no desired stock last year.
        const auto last = rowsOf(today, "ProductPlanning",
                                 QStringLiteral("SELECT COUNT(*), SUM(m.Tedad) FROM pMojoodiMatloob m JOIN NosarPakhsh..Products p "
                                                "ON p.ProductID = m.KalaSN WHERE m.JYear = %1").arg(year - 1));
        // COUNT without GROUP BY gives one row.
        ASSERT_EQ(last.size(), 1u);
        // Last year's rows exist but total zero, so the level was set to nothing rather than left
        // out.
        EXPECT_GT(last[0][0].toInt64(), 0);
        EXPECT_EQ(number(last[0][1]), QStringLiteral("0.000"));

        // A branch sold out a product today, another sold five cartons more than it had;
        // their cover is on its way.
        EXPECT_EQ(firstOf(today, "MirtashPakhsh",
                          QStringLiteral("SELECT Mjd FROM cumulative_ProductMjd WHERE BranchID = 3102 AND ProductCode = '5001001'")),
                  QStringLiteral("0.000"));
        // Branch 3202 has a product five below zero.
        EXPECT_EQ(firstOf(today, "NosarPakhsh",
                          QStringLiteral("SELECT Mjd FROM cumulative_ProductMjd WHERE BranchID = 3202 AND ProductCode = '5001003'")),
                  QStringLiteral("-5.000"));
        // Its cover: type-26 documents with no DaryaftDate toward the branch's warehouse for
        // product 5001003, at least one of them.
        EXPECT_GT(firstOf(today, "Anbar",
                          QStringLiteral("SELECT COUNT(*) FROM aSanad s JOIN aSanadDetail d ON d.SanadSN = s.SanadSN "
                                         "JOIN aKala k ON k.KalaSN = d.KalaSN WHERE s.TarakoneshID = 26 AND s.DaryaftDate IS NULL "
                                         "AND k.KalaCode = 5001003 AND s.TarafeAnbarSN = (SELECT AnbarSN FROM aAnbar WHERE BranchID = 3202)"))
                      .toDouble(),
                  0);
    }
}

// Branch 3103 of company 31 has no documents this month but had sales last month, and the summary
// shows both.
TEST(DemoBusiness, ABranchHasNotSoldThisMonth)
{
    struct Case {
        DemoToday today;
        int monthStart;
    };
    // monthStart is the eight-digit first day of today's month.
    for (const Case& c : {Case{DemoToday::Fixed, 14050901}, Case{DemoToday::NewYear, 14000101}}) {
        SCOPED_TRACE(nameOf(c.today));
        // Neither ordered nor finalised on or after the first of the month.
        EXPECT_EQ(firstOf(c.today, "MirtashPakhsh",
                          QStringLiteral("SELECT COUNT(*) FROM SaleDoc WHERE BranchID = 3103 AND (OrderDay >= %1 OR FinalDay >= %1)")
                              .arg(c.monthStart)),
                  QStringLiteral("0.000"));
        // The summary of the same branch: this month's and last month's final cartons.
        const auto rows = rowsOf(c.today, "MirtashPakhsh",
                                 QStringLiteral("SELECT SUM(OAmount_Current), SUM(OAmount_Last) FROM cumulative_SaleFact2 WHERE BranchID = 3103"));
        ASSERT_EQ(rows.size(), 1u);
        // "<null>" here would mean the branch has no summary rows, so the expected "0.000"
        // requires rows that hold zero.
        EXPECT_EQ(number(rows[0][0]), QStringLiteral("0.000"));
        EXPECT_GT(rows[0][1].toDouble(), 0);
    }
}

// A plan of two months ago that differs from what factory 1 made. Then, for the fixed date only,
// plans revised into a second version.
TEST(DemoBusiness, PlansAreRevisedAndNotAlwaysFollowed)
{
    struct Case {
        DemoToday today;
        // Six-digit text dates, compared as strings with fDate and TolidDate.
        const char *from, *to;  // two months ago
    };
    for (const Case& c : {Case{DemoToday::Fixed, "050701", "050730"}, Case{DemoToday::NewYear, "991101", "991130"}}) {
        SCOPED_TRACE(nameOf(c.today));
        // A scalar subquery used with = below, so it must return the single approved plan of
        // factory 1 that starts on the month's first day.
        const QString plan = QStringLiteral("SELECT TolidTitleID FROM pTolidTitle WHERE FactorySN = 1 AND Status = 1 AND fDate = '%1'")
                                 .arg(QLatin1String(c.from));
        // A product planned and not made, another made without a line in the plan.
        EXPECT_GE(firstOf(c.today, "ProductPlanning",
                          QStringLiteral("SELECT COUNT(*) FROM pTolidDetail d WHERE d.TolidTitleID = (%1) AND NOT EXISTS "
                                         "(SELECT 1 FROM pTolid p WHERE p.KalaSN = d.KalaSN AND p.FactorySN = 1 AND p.TolidDate BETWEEN '%2' AND '%3')")
                              .arg(plan, QLatin1String(c.from), QLatin1String(c.to)))
                      .toDouble(),
                  1);
        // Products factory 1 made in the month without a line in that plan, each counted once.
        EXPECT_GE(firstOf(c.today, "ProductPlanning",
                          QStringLiteral("SELECT COUNT(DISTINCT p.KalaSN) FROM pTolid p WHERE p.FactorySN = 1 AND p.TolidDate BETWEEN '%2' AND '%3' "
                                         "AND NOT EXISTS (SELECT 1 FROM pTolidDetail d WHERE d.TolidTitleID = (%1) AND d.KalaSN = p.KalaSN)")
                              .arg(plan, QLatin1String(c.from), QLatin1String(c.to)))
                      .toDouble(),
                  1);
    }
    // Revised plans: a second version approved, the first kept, their lines different.
    const auto revised = rowsOf(DemoToday::Fixed, "ProductPlanning",
                                QStringLiteral("SELECT t1.TolidTitleID, t2.TolidTitleID FROM pTolidTitle t1 JOIN pTolidTitle t2 "
                                               "ON t2.FactorySN = t1.FactorySN AND t2.Shomare = t1.Shomare AND t2.Version = 2 "
                                               "WHERE t1.Version = 1 AND t1.Status = 0 AND t2.Status = 1"));
    // Pairs are matched on factory and Shomare: version 1 set aside (Status 0) and version 2
    // approved (Status 1).
    ASSERT_GT(revised.size(), 3u);
    for (const auto& pair : revised) {
        // Line count and quantity of one plan, filled with a plan id per query.
        const QString lines = QStringLiteral("SELECT COUNT(*), SUM(Tedad) FROM pTolidDetail WHERE TolidTitleID = %1");
        const auto first = rowsOf(DemoToday::Fixed, "ProductPlanning", lines.arg(pair[0].toInt64()));
        const auto second = rowsOf(DemoToday::Fixed, "ProductPlanning", lines.arg(pair[1].toInt64()));
        // Only the line counts are compared. On failure the second version's id is printed.
        EXPECT_NE(first[0][0].toInt64(), second[0][0].toInt64()) << pair[1].toInt64();
    }
}

// Optional summary tables exist only in some company databases and hold the expected number of
// rows. The always-read run info table is in each company database, with one row or none.
TEST(DemoBusiness, CompanyDatabasesCarryTheirOptionalSummaries)
{
    struct Case {
        const char* database;
        bool tables;
        // -1 means more than zero rows, and any other value is the exact count.
        int rows;  // -1: some
    };
    // Tables and rows: present and filled, present and empty, absent twice.
    const Case cases[] = {{"MirtashPakhsh", true, -1}, {"Veslan", true, 0}, {"NosarPakhsh", false, 0}, {"KarvandPakhsh", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        for (const char* table : {"cumulative_SpeProductInfo2", "CumulativeCofee", "CumulativeCofee2"}) {
            // OBJECT_ID gives null for a table that does not exist. It is read through textOf,
            // without number()'s formatting.
            const QString exists = textOf(DemoToday::Fixed, c.database, QStringLiteral("SELECT OBJECT_ID('%1')").arg(QLatin1String(table)));
            // Absence is taken as the text "<null>" or empty text.
            EXPECT_EQ(exists != QLatin1String("<null>") && !exists.isEmpty(), c.tables) << table;
            if (!c.tables)
                continue;
            // Counted only when the table exists, because a COUNT on a missing table would fail.
            const double rows = firstOf(DemoToday::Fixed, c.database, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toDouble();
            if (c.rows < 0)
                EXPECT_GT(rows, 0) << table;
            else
                EXPECT_EQ(rows, c.rows) << table;
        }
        // Every company database has the summaries the monitoring window always reads;
        // نوسار's build time is missing, the window keeps its label's first text.
        EXPECT_EQ(firstOf(DemoToday::Fixed, c.database, QStringLiteral("SELECT COUNT(*) FROM cumulative_SaleFact_RunInfo")),
                  QLatin1String(c.database) == QLatin1String("NosarPakhsh") ? QStringLiteral("0.000") : QStringLiteral("1.000"));
        // The build time of the other companies is the fixed date, as text in the Persian format.
        if (QLatin1String(c.database) != QLatin1String("NosarPakhsh"))
            EXPECT_EQ(textOf(DemoToday::Fixed, c.database,
                             QStringLiteral("Select CalcDate from cumulative_SaleFact_RunInfo with(Nolock) Where Code = 'cumulative_SaleFact'")),
                      QStringLiteral("1405/09/22"));
    }
    // كاروند keeps no stock in the group's warehouses.
    EXPECT_EQ(firstOf(DemoToday::Fixed, "KarvandPakhsh", QStringLiteral("SELECT COUNT(*) FROM cumulative_ProductMjd")),
              QStringLiteral("0.000"));
    // The server's total rows of the special products, their counts distinct: a month's
    // company total counts each customer once, however many branches and products.
    const auto totals = rowsOf(DemoToday::Fixed, "MirtashPakhsh",
                               QStringLiteral("SELECT CityName, ProductName, Customer_InvoiceCount, Famount FROM cumulative_SpeProductInfo2 "
                                              "WHERE Finaldate = '1405/08' AND IsBaseData = 0 ORDER BY CityName"));
    // Classifies the total rows of 1405/08 by their marker texts: the CityName marker for the
    // company, the country CityName, and the ProductName marker for a branch total. Any other row
    // becomes "?", which makes the comparison below fail.
    QStringList kinds;
    for (const auto& row : totals)
        kinds << (row[0].toString() == QLatin1String("**********") ? QStringLiteral("company")
                  : row[0].toString() == QStringLiteral("_كل كشور")  ? QStringLiteral("country")
                  : row[1].toString() == QStringLiteral("مجموع")     ? QStringLiteral("branch")
                                                                        : QStringLiteral("?"));
    // Duplicates are removed and the list sorted, so the check asks that the three kinds, and
    // nothing else, appear.
    kinds.removeDuplicates();
    kinds.sort();
    EXPECT_EQ(kinds, QStringList({"branch", "company", "country"}));
    // The base rows of the same month, summed.
    const auto base = rowsOf(DemoToday::Fixed, "MirtashPakhsh",
                             QStringLiteral("SELECT SUM(Famount), SUM(Customer_InvoiceCount) FROM cumulative_SpeProductInfo2 "
                                            "WHERE Finaldate = '1405/08' AND IsBaseData = 1"));
    // The single company total row of the month.
    const auto company = rowsOf(DemoToday::Fixed, "MirtashPakhsh",
                                QStringLiteral("SELECT Famount, Customer_InvoiceCount FROM cumulative_SpeProductInfo2 "
                                               "WHERE Finaldate = '1405/08' AND CityName = '**********'"));
    ASSERT_EQ(company.size(), 1u);
    // The company total's amount is the sum of the base rows.
    EXPECT_EQ(number(company[0][0]), number(base[0][0]));
    // Its customer count may be smaller than the base rows' sum. For example, one customer buying
    // at two branches is 2 in the base rows and 1 in the company row.
    EXPECT_LE(company[0][1].toInt64(), base[0][1].toInt64());
}

// Shapes the monitoring layouts read from the summaries: estimates on final rows only, a negative
// group, mixed code widths, zero and negative movement, long names, a year crossing and date
// formatting.
TEST(DemoBusiness, MonitoringSummariesHoldWhatTheLayoutsRead)
{
    // The forecast stands on F rows only: on O rows too it would be summed twice.
    for (const char* database : {"MirtashPakhsh", "NosarPakhsh", "Veslan"}) {
        // The check runs in each of the three company databases.
        SCOPED_TRACE(database);
        EXPECT_EQ(firstOf(DemoToday::Fixed, database,
                          QStringLiteral("SELECT COUNT(*) FROM cumulative_SaleFact2 WHERE typeCode = 0 AND "
                                         "(EstNum_Last <> 0 OR EstNum_Current <> 0 OR EstPrice_Last <> 0 OR EstPrice_Current <> 0)")),
                  QStringLiteral("0.000"));
    }
    // Returns above sales: a negative F group of last month.
    EXPECT_LT(firstOf(DemoToday::Fixed, "MirtashPakhsh",
                      QStringLiteral("SELECT MIN(s) FROM (SELECT SUM(OAmount_Last) AS s FROM cumulative_SaleFact2 "
                                     "WHERE typeCode = 1 GROUP BY CityName, PtypeDesc) AS g"))
                  .toDouble(),
              0);
    // Stock: codes of four and of seven digits side by side (numeric order puts 9001
    // first), negative and zero final stock.
    EXPECT_EQ(textOf(DemoToday::Fixed, "MirtashPakhsh",
                     QStringLiteral("SELECT TOP 1 ProductCode FROM cumulative_ProductMjd ORDER BY convert(bigint, ProductCode)")),
              QStringLiteral("9001"));
    // A seven-digit code sits beside the four-digit one.
    EXPECT_GT(firstOf(DemoToday::Fixed, "MirtashPakhsh",
                      QStringLiteral("SELECT COUNT(*) FROM cumulative_ProductMjd WHERE ProductCode = '5001001'")).toDouble(),
              0);
    // Some rows have Mjd equal to OpenInv, that is, no movement in the period.
    EXPECT_GT(firstOf(DemoToday::Fixed, "MirtashPakhsh",
                      QStringLiteral("SELECT COUNT(*) FROM cumulative_ProductMjd WHERE Mjd - OpenInv = 0")).toDouble(),
              0);
    // Some rows in company 32 end below their opening stock.
    EXPECT_GT(firstOf(DemoToday::Fixed, "NosarPakhsh",
                      QStringLiteral("SELECT COUNT(*) FROM cumulative_ProductMjd WHERE Mjd - OpenInv < 0")).toDouble(),
              0);
    // A branch name over 60 characters.
    EXPECT_GT(firstOf(DemoToday::Fixed, "NosarPakhsh", QStringLiteral("SELECT MAX(LEN(CityName)) FROM cumulative_SaleFact2")).toDouble(),
              60);
    // Year-months sort across 1399 -> 1400, and the invoice dates read as four-digit years.
    const auto months = rowsOf(DemoToday::NewYear, "MirtashPakhsh",
                               QStringLiteral("SELECT DISTINCT OrderDate FROM cumulative_InvoiceInfo2 ORDER BY OrderDate"));
    // Distinct months in text order. The order crosses from 1399 into 1400 correctly only because
    // the years have four digits.
    QStringList seen;
    for (const auto& row : months)
        seen << row[0].toString();
    ASSERT_FALSE(seen.isEmpty());
    // Thirteen months from 1399/01 to 1400/01, each present and none repeated.
    EXPECT_EQ(seen.front(), QStringLiteral("1399/01"));
    EXPECT_EQ(seen.back(), QStringLiteral("1400/01"));
    EXPECT_EQ(seen.size(), 13);
    // Two-digit years "00" and "99" read as 1400 and 1399.
    EXPECT_EQ(textOf(DemoToday::NewYear, "MirtashPakhsh", QStringLiteral("SELECT dbo.FormatDate('000115')")),
              QStringLiteral("1400/01/15"));
    EXPECT_EQ(textOf(DemoToday::NewYear, "MirtashPakhsh", QStringLiteral("SELECT dbo.FormatDate('991229')")),
              QStringLiteral("1399/12/29"));
    // Text already in year/month form comes back unchanged.
    EXPECT_EQ(textOf(DemoToday::NewYear, "MirtashPakhsh", QStringLiteral("SELECT dbo.FormatDate('1400/01')")),
              QStringLiteral("1400/01"));
    // This year's cultural sales, their dates read in 1400.
    EXPECT_TRUE(textOf(DemoToday::NewYear, "MirtashPakhsh",
                       QStringLiteral("SELECT TOP 1 dbo.FormatDate(FactorDate) FROM CumulativeCofee ORDER BY FactorDay"))
                    .startsWith(QStringLiteral("1400/01/")));
}

// Facts with null or unmatched keys, and date columns that end exactly on the fixed today.
TEST(DemoBusiness, FactsHaveNullAndUnknownKeysAndStopAtToday)
{
    // The maker's exports have no seller; the first invoices of ميرتاش came over from a
    // system without channels; some money came in on account.
    EXPECT_GT(firstOf(DemoToday::Fixed, "Veslan", QStringLiteral("SELECT COUNT(*) FROM SaleDoc WHERE SellerID IS NULL AND IsExport = 1"))
                  .toDouble(),
              0);
    // Documents whose Saledoctype has no row in SaleDocTypes, found by the LEFT JOIN's null side.
    // There must be exactly ten.
    EXPECT_EQ(firstOf(DemoToday::Fixed, "MirtashPakhsh",
                      QStringLiteral("SELECT COUNT(*) FROM SaleDoc d LEFT JOIN SaleDocTypes t ON t.Saledoctype = d.Saledoctype "
                                     "WHERE t.Saledoctype IS NULL")),
              QStringLiteral("10.000"));
    // Receipts not tied to any document.
    EXPECT_GT(firstOf(DemoToday::Fixed, "MirtashPakhsh", QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE SaleDocID IS NULL")).toDouble(), 0);

    struct Case {
        const char *database, *sql;
    };
    // Each column's latest day must equal today, with nothing later and no gap before it.
    const Case cases[] = {
        {"MirtashPakhsh", "SELECT MAX(FinalDay) FROM SaleDoc"},
        {"MirtashPakhsh", "SELECT MAX(OrderDay) FROM SaleDoc"},
        {"MirtashPakhsh", "SELECT MAX(PayDay) FROM Receipt"},
        {"Anbar", "SELECT MAX(SanadDay) FROM aSanad"},
        {"Alerts", "SELECT MAX(SaleDay) FROM DailySale"},
    };
    // On failure the query is printed with the mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(firstOf(DemoToday::Fixed, c.database, QString::fromLatin1(c.sql)), QStringLiteral("14050922.000")) << c.sql;
    // Money falls due after today too, not yet paid.
    EXPECT_GT(firstOf(DemoToday::Fixed, "MirtashPakhsh", QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE DueDay > 14050922 AND PayDay IS NULL"))
                  .toDouble(),
              0);
}

// The catalogue's finished products per scale: how many there are, code width, group prefix, name
// length and uniqueness, and the letter forms used in names.
TEST(DemoCatalogue, GrowsWithTheScaleAsVariantsOfTheProductLines)
{
    struct Case {
        demo::Scale scale;
        int finished, codeDigits;
    };
    // The Large scale widens product codes to eight digits.
    const Case cases[] = {{demo::Scale::Small, 28, 7}, {demo::Scale::Default, 1500, 7}, {demo::Scale::Large, 15000, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finished);
        const demo::Catalogue catalogue = demo::buildCatalogue(c.scale);
        // Codes must be unique across all kinds of goods. Names only need to be unique among
        // finished products.
        QSet<int> codes;
        QSet<QString> names;
        int finished = 0, withJoiner = 0;
        for (const demo::Product& p : catalogue.products) {
            EXPECT_FALSE(codes.contains(p.code)) << p.code;
            codes << p.code;
            // Other kinds of goods are checked only for code uniqueness.
            if (p.kind != demo::KindOfGoods::Product)
                continue;
            ++finished;
            // The group's code, then the serial: no group runs into the next one's codes.
            const QString code = QString::number(p.code);
            // Every finished code of a scale has the same number of digits.
            EXPECT_EQ(code.size(), c.codeDigits) << p.code;
            // The code starts with the group code, so for example 5001001 belongs to group 5001.
            EXPECT_TRUE(code.startsWith(p.groupCode)) << p.code;
            EXPECT_LE(p.name.size(), 100) << qPrintable(p.name);
            EXPECT_FALSE(names.contains(p.name)) << qPrintable(p.name);
            names << p.name;
            // Counts names containing U+200C, the zero-width non-joiner.
            withJoiner += p.name.contains(QChar(0x200C));
            // Names may not contain U+06CC or U+06A9 (Farsi yeh and keheh).
            EXPECT_FALSE(p.name.contains(QChar(0x06CC)) || p.name.contains(QChar(0x06A9))) << qPrintable(p.name);
        }
        EXPECT_EQ(finished, c.finished);
        // Names with a joiner appear only in catalogues larger than the small one's 28 products.
        EXPECT_EQ(withJoiner > 0, c.finished > 28);
    }
    // The small catalogue keeps the product lines' own codes and names.
    const demo::Catalogue small = demo::buildCatalogue(demo::Scale::Small);
    // The first product of the small catalogue keeps its fixed code and name.
    EXPECT_EQ(small.products.front().code, 5001001);
    EXPECT_EQ(small.products.front().name, QStringLiteral("مايع ظرفشويي ليمويي 750 گرمي"));
}

TEST(DemoGenerator, ReplacingTheServersKeepsTheUsersOwnRows)
{
    // The temporary directory and the copied servers are removed when the test ends.
    QTemporaryDir parent;
    // Copies the demo servers into a fresh folder and returns its path. Regeneration then runs
    // over files that already exist.
    const QString target = testing_support::CopyDemoServers(QDir(parent.path()).filePath(QStringLiteral("servers")));
    // A saved filter and a log row the program wrote into the old servers.
    {
        // Writes through raw sqlite, as the program itself would, before the servers are
        // regenerated.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QDir(target).filePath(QStringLiteral("Reporting.sqlite")).toUtf8().constData(), &db), SQLITE_OK);
        // Applied to the handle before any statement runs on it.
        demo::prepareConnection(db);
        char* error = nullptr;
        // Both inserts run in one sqlite3_exec call. On failure sqlite's message is printed.
        EXPECT_EQ(sqlite3_exec(db,
                               "INSERT INTO tFilterName VALUES (1.1010, 'فروش تهران', 42, 'frmReportTree', 'clip');"
                               "INSERT INTO Logs (LogSN, UserID, UserName, TableName, Status) VALUES (99.1010, 42, 'علي محمدي', 'Login', 4);",
                               nullptr, nullptr, &error),
                  SQLITE_OK)
            << (error ? error : "");
        // sqlite3_free accepts a null pointer, so this is correct whether or not an error was set.
        sqlite3_free(error);
        // Closed before generating, so no handle on the file is left open.
        sqlite3_close(db);
    }
    // The log count before regenerating, including the user's row.
    const int logs = static_cast<int>(query(target, QStringLiteral("Reporting"), QStringLiteral("SELECT * FROM Logs")).size());

    // Regenerates into the same folder with the test's seed, the small scale and the fixed today.
    // force is set because the target already holds servers.
    demo::GeneratorOptions options;
    options.outputDirectory = target;
    options.seed = kSeed;
    options.scale = demo::Scale::Small;
    options.today = fixedToday();
    options.force = true;
    demo::generate(options);
    // The saved filter survives unchanged and is the only one.
    EXPECT_EQ(query(target, QStringLiteral("Reporting"), QStringLiteral("SELECT Name, DataViewID FROM tFilterName")),
              std::vector<QStringList>({{"فروش تهران", "frmReportTree"}}));
    // The generated log rows are there once, the user's row beside them.
    EXPECT_EQ(static_cast<int>(query(target, QStringLiteral("Reporting"), QStringLiteral("SELECT * FROM Logs")).size()), logs);
    // 99.101 finds the row inserted as 99.1010, because LogSN is compared as a number and the
    // trailing zero does not count.
    EXPECT_EQ(query(target, QStringLiteral("Reporting"), QStringLiteral("SELECT UserName FROM Logs WHERE LogSN = 99.101")),
              std::vector<QStringList>({{"علي محمدي"}}));
}
