// The reporting database's yearly production, stock and sales figures of each product
// (ProductionFigures, read by vw_Production), the time of their build (LastExec), and
// the stock corrections in the business that give the figures their showcase cases.
//
// The figures are summed from the facts once the other databases are complete, so
// the view and the daily facts always agree: production from pTolid, sales from the
// head office's daily sales (the distributors' and the maker's own, less returns),
// stock as the running sum of the warehouse documents, desired stock from
// pMojoodiMatloob. This year's row covers the four windows ending today (from
// 1 Farvardin, from the 1st of the month, the last 20 days, the last 3 days); last
// year's row the same windows a year earlier, day for day.

#include "Databases.h"
#include "SimulationState.h"
#include "SqliteFile.h"

#include "platform/jalali/JalaliCore.h"

#include <sqlite3.h>

#include <algorithm>

namespace demo {

namespace simulation {

namespace {

bool isDistributorsProduct(const Catalogue& catalogue, const Product& p)
{
    const Brand* brand = catalogue.brand(p.brandSn);
    return p.kind == KindOfGoods::Product && p.variant == 0 && brand
           && (brand->distributorCompanyNo == 31 || brand->distributorCompanyNo == 32);
}

// The same month and day a year earlier; 30 Esfand of a leap year becomes the 29th.
jalali::Date yearEarlier(const jalali::Date& date)
{
    jalali::Date d{date.year - 1, date.month, date.day};
    d.day = std::min(d.day, jalali::daysInMonth(d.year, d.month));
    return d;
}

}  // namespace

// Showcases of the comparison tree, made as year-end and day-end stocktaking
// corrections of single products (receipt 10 for a surplus, issue 25 for a
// shortage), so that every summary of stock sees them as it sees any document:
//   - factory stock at the start of last year and this year: 80 → 100, 100 → 80, and 0
//     → what it is (a growth without a base);
//   - factory stock at the end of last year's row and of today: −10 → 10;
//   - the distributor's sales warehouses together below zero at today.
void Simulation::shapeFigures(int day)
{
    const int today = calendar_.today();
    const jalali::Date now = calendar_.day(today).jalali;
    const int thisYearStart = calendar_.indexOf(jalali::Date{now.year, 1, 1});
    const int lastYearStart = calendar_.indexOf(jalali::Date{now.year - 1, 1, 1});
    const int lastYearDay = calendar_.indexOf(yearEarlier(now));
    if (day != thisYearStart - 1 && day != lastYearStart - 1 && day != lastYearDay && day != today)
        return;

    // The products, chosen once from the end of the catalogue, clear of the other shapes.
    if (figureShapes_.empty()) {
        const Shapes& shapes = business_.shapes;
        for (int i = static_cast<int>(catalogue_.products.size()) - 1; i >= 0 && figureShapes_.size() < 5; --i) {
            const Product& p = catalogue_.products[static_cast<std::size_t>(i)];
            if (!isDistributorsProduct(catalogue_, p) || p.groupSn == shapes.recallGroupSn || i == shapes.launched
                || i == shapes.withdrawn || i == shapes.zeroStockProduct || i == shapes.negativeStockProduct
                || i == shapes.unmadeProduct || i == shapes.unplannedProduct)
                continue;
            figureShapes_.push_back(i);
        }
        if (figureShapes_.size() < 5)
            throw std::runtime_error("the catalogue is too small for the comparison tree's shapes");
    }
    const int month = calendar_.day(day).month;
    const auto setStock = [&](int warehouse, int product, qint64 target) {
        const qint64 now = stock_[static_cast<std::size_t>(warehouse)][static_cast<std::size_t>(product)];
        const qint64 change = target - now;
        if (change == 0)
            return;
        const qint64 quantity = change > 0 ? change : -change;
        std::vector<DocLine> lines{{product, quantity, quantity * business_.costPrice(product, month) / kMilli}};
        if (change > 0)
            receive(warehouse, product, quantity);
        else
            issue(warehouse, product, quantity);
        writeDoc(warehouse, change > 0 ? 10 : 25, day, 0, 0, -1, -1, lines);
    };
    const auto factoryStock = [&](int product, qint64 cartons) {
        const int factory = catalogue_.products[static_cast<std::size_t>(product)].factorySn;
        setStock(factoryProductWarehouse_[static_cast<std::size_t>(factory)], product, cartons * kMilli);
    };
    const int rising = figureShapes_[0], falling = figureShapes_[1], noBase = figureShapes_[2],
              throughZero = figureShapes_[3], shortSales = figureShapes_[4];
    if (day == lastYearStart - 1) {
        factoryStock(rising, 80);
        factoryStock(falling, 100);
        factoryStock(noBase, 0);
    }
    if (day == thisYearStart - 1) {
        factoryStock(rising, 100);
        factoryStock(falling, 80);
    }
    if (day == lastYearDay)
        factoryStock(throughZero, -10);
    if (day == today) {
        factoryStock(throughZero, 10);
        // The sales warehouses of its distributor hold 7 cartons fewer than nothing: the
        // fullest one made up the difference.
        const Product& p = catalogue_.products[static_cast<std::size_t>(shortSales)];
        const CompanyModel& company = business_.company(catalogue_.brand(p.brandSn)->distributorCompanyNo);
        qint64 total = 0;
        int fullest = -1;
        for (const int sn : company.branchWarehouse) {
            if (sn <= 0)
                continue;
            const qint64 s = stock_[static_cast<std::size_t>(sn - 1)][static_cast<std::size_t>(shortSales)];
            total += s;
            if (fullest < 0 || s > stock_[static_cast<std::size_t>(fullest)][static_cast<std::size_t>(shortSales)])
                fullest = sn - 1;
        }
        if (fullest >= 0) {
            const qint64 held = stock_[static_cast<std::size_t>(fullest)][static_cast<std::size_t>(shortSales)];
            setStock(fullest, shortSales, held - total - 7 * kMilli);
        }
    }
}

}  // namespace simulation

namespace {

int keyOf(const jalali::Date& d)
{
    return d.year * 10000 + d.month * 100 + d.day;
}

void bindAndRun(sqlite3* db, const char* sql, const std::vector<qint64>& values, const QString& what)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    for (std::size_t i = 0; rc == SQLITE_OK && i < values.size(); ++i)
        rc = sqlite3_bind_int64(statement, static_cast<int>(i + 1), values[i]);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK)
        throw GeneratorError(QStringLiteral("ProductionFigures, %1: %2").arg(what, message));
}

// A sum in thousandths stored as decimal(18,3) is: whole numbers as integers, others
// rounded to three places.
#define DEC3(x) "(CASE WHEN ROUND(" x ", 3) = CAST(ROUND(" x ", 3) AS INTEGER) THEN CAST(ROUND(" x ", 3) AS INTEGER) ELSE ROUND(" x ", 3) END)"

}  // namespace

void writeProductionFigures(const BuildContext& context, SqliteFile& reporting)
{
    reporting.schema(QStringLiteral(
        "CREATE TABLE ProductionFigures (ProductID int NOT NULL, ProductName nvarchar(200) NOT NULL, "
        "  Brand nvarchar(100) NOT NULL, JYear smallint NOT NULL, S0 decimal(18,3) NOT NULL, P1 decimal(18,3) NOT NULL, "
        "  P2 decimal(18,3) NOT NULL, P3 decimal(18,3) NOT NULL, P4 decimal(18,3) NOT NULL, S1 decimal(18,3) NOT NULL, "
        "  SaleStock decimal(18,3) NOT NULL, Desired decimal(18,3) NOT NULL, F1 decimal(18,3) NOT NULL, "
        "  F2 decimal(18,3) NOT NULL, F3 decimal(18,3) NOT NULL, F4 decimal(18,3) NOT NULL, "
        "  PRIMARY KEY (ProductID, JYear));"
        // When each summary of the reporting database was last built.
        "CREATE TABLE LastExec (Name varchar(50) NOT NULL PRIMARY KEY, LastExec datetime NOT NULL);"));
    // The view keeps its column types for the engine (as a view the engine makes does).
    reporting.exec(QStringLiteral(
        "CREATE VIEW vw_Production AS /*tsql-types:int|nvarchar(200)|nvarchar(100)|smallint|decimal(18,3)|"
        "decimal(18,3)|decimal(18,3)|decimal(18,3)|decimal(18,3)|decimal(18,3)|decimal(18,3)|decimal(18,3)|"
        "decimal(18,2)|decimal(18,3)|decimal(18,3)|decimal(18,3)|decimal(18,3)*/ "
        "SELECT ProductID, ProductName, Brand, JYear, S0, P1, P2, P3, P4, S1, SaleStock, Desired, "
        "CASE WHEN Desired = 0 THEN NULL ELSE ROUND(CAST(SaleStock AS REAL) / Desired * 100.0, 2) END AS StockPercent, "
        "F1, F2, F3, F4 FROM ProductionFigures;"));
    {
        // Built every morning at half past six.
        TableWriter w(reporting, QStringLiteral("LastExec"), {"Name", "LastExec"});
        w.row({text(QStringLiteral("Production")), db::Value::dateTime(QDateTime(context.today, QTime(6, 30)))});
    }

    // The facts' files are complete and closed: the reporting file reads them.
    sqlite3* db = reporting.handle();
    reporting.exec(QStringLiteral("COMMIT"));
    attachDatabase(db, context.pathOf(QStringLiteral("Anbar")), "anbar", QStringLiteral("ProductionFigures"));
    attachDatabase(db, context.pathOf(QStringLiteral("ProductPlanning")), "planning", QStringLiteral("ProductionFigures"));
    attachDatabase(db, context.pathOf(QStringLiteral("Alerts")), "alerts", QStringLiteral("ProductionFigures"));
    reporting.exec(QStringLiteral("BEGIN"));

    const jalali::Date today = jalali::fromGregorian(context.today.year(), context.today.month(), context.today.day());
    for (int back = 1; back >= 0; --back) {
        // The row's last day and its four windows, a year earlier for last year's row.
        const auto shift = [back](const jalali::Date& d) { return back ? simulation::yearEarlier(d) : d; };
        const jalali::Date last = shift(today);
        const qint64 lastKey = keyOf(last);
        const qint64 yearKey = keyOf(jalali::Date{last.year, 1, 1});
        const qint64 monthKey = keyOf(jalali::Date{last.year, last.month, 1});
        const qint64 days20Key = keyOf(shift(jalali::fromDayNumber(jalali::dayNumber(today) - 19)));
        const qint64 days3Key = keyOf(shift(jalali::fromDayNumber(jalali::dayNumber(today) - 2)));
        // Products of the two distributors' brands that were launched by the row's last
        // day (a launch date is six digits: 00-49 are 14yy). A withdrawn product stays one
        // year after its last warehouse document, so that its going shows, and then leaves.
        static const char products[] =
            "CREATE TEMP TABLE IF NOT EXISTS fig_products (KalaSN INTEGER PRIMARY KEY, ProductID INTEGER, "
            "  ProductName TEXT, Brand TEXT);";
        sqlite3_exec(db, products, nullptr, nullptr, nullptr);
        bindAndRun(db, "DELETE FROM fig_products", {}, QStringLiteral("products"));
        bindAndRun(db,
                   "INSERT INTO fig_products SELECT k.KalaSN, k.KalaCode, k.Dsc, n.Brand FROM anbar.aKala k "
                   "JOIN anbar.aNoeMahsool n ON n.NoeMahsoolSN = k.NoeMahsoolID "
                   "WHERE k.NoeKalaID = 3 AND n.Brand IN ('ميرتاش پخش', 'پخش نوسار') AND (k.DateEjad IS NULL OR "
                   "  (CASE WHEN CAST(substr(k.DateEjad, 1, 2) AS INTEGER) < 50 THEN 14000000 ELSE 13000000 END) "
                   "  + CAST(k.DateEjad AS INTEGER) <= ?1) AND (k.IsActive = 1 OR EXISTS (SELECT 1 FROM anbar.aSanad s "
                   "  JOIN anbar.aSanadDetail d ON d.SanadSN = s.SanadSN WHERE d.KalaSN = k.KalaSN AND s.SanadDay >= ?2))",
                   {lastKey, (last.year - 1) * 10000LL + 101}, QStringLiteral("products"));
        // ?1 the year's first day, ?2 the month's, ?3 and ?4 the first of the last 20 and
        // 3 days, ?5 the last day, ?6 the year.
        bindAndRun(
            db,
            "INSERT INTO ProductionFigures (ProductID, ProductName, Brand, JYear, S0, P1, P2, P3, P4, S1, SaleStock, "
            "  Desired, F1, F2, F3, F4) "
            "SELECT p.ProductID, p.ProductName, p.Brand, ?6, "
            DEC3("IFNULL(st.S0, 0)") ", " DEC3("IFNULL(pr.P1, 0)") ", " DEC3("IFNULL(pr.P2, 0)") ", "
            DEC3("IFNULL(pr.P3, 0)") ", " DEC3("IFNULL(pr.P4, 0)") ", " DEC3("IFNULL(st.S1, 0)") ", "
            DEC3("IFNULL(st.SaleStock, 0)") ", " DEC3("IFNULL(de.Tedad, 0)") ", " DEC3("IFNULL(sa.F1, 0)") ", "
            DEC3("IFNULL(sa.F2, 0)") ", " DEC3("IFNULL(sa.F3, 0)") ", " DEC3("IFNULL(sa.F4, 0)") " "
            "FROM fig_products p "
            "LEFT JOIN (SELECT KalaSN, SUM(Tedad) AS P1, SUM(CASE WHEN TolidDay >= ?2 THEN Tedad END) AS P2, "
            "    SUM(CASE WHEN TolidDay >= ?3 THEN Tedad END) AS P3, SUM(CASE WHEN TolidDay >= ?4 THEN Tedad END) AS P4 "
            "  FROM planning.pTolid WHERE TolidDay BETWEEN ?1 AND ?5 GROUP BY KalaSN) pr ON pr.KalaSN = p.KalaSN "
            "LEFT JOIN (SELECT KalaSN, SUM(Box - ReturnBox) AS F1, SUM(CASE WHEN SaleDay >= ?2 THEN Box - ReturnBox END) AS F2, "
            "    SUM(CASE WHEN SaleDay >= ?3 THEN Box - ReturnBox END) AS F3, "
            "    SUM(CASE WHEN SaleDay >= ?4 THEN Box - ReturnBox END) AS F4 "
            "  FROM alerts.DailySale WHERE SaleDay BETWEEN ?1 AND ?5 GROUP BY KalaSN) sa ON sa.KalaSN = p.KalaSN "
            "LEFT JOIN (SELECT d.KalaSN, "
            "    SUM(CASE WHEN a.NoeAnbar = 'محصول' AND s.SanadDay < ?1 THEN "
            "      CASE WHEN t.Input = 1 THEN d.Tedad ELSE -d.Tedad END END) AS S0, "
            "    SUM(CASE WHEN a.NoeAnbar = 'محصول' THEN CASE WHEN t.Input = 1 THEN d.Tedad ELSE -d.Tedad END END) AS S1, "
            "    SUM(CASE WHEN a.NoeAnbar = 'فروش' THEN CASE WHEN t.Input = 1 THEN d.Tedad ELSE -d.Tedad END END) AS SaleStock "
            "  FROM anbar.aSanad s JOIN anbar.aSanadDetail d ON d.SanadSN = s.SanadSN "
            "  JOIN anbar.aTarakonesh t ON t.TarakoneshID = s.TarakoneshID JOIN anbar.aAnbar a ON a.AnbarSN = s.AnbarSN "
            "  WHERE s.SanadDay <= ?5 AND ((a.NoeAnbar = 'محصول' AND a.FactorySN IS NOT NULL) "
            "    OR (a.NoeAnbar = 'فروش' AND a.CompanyNO IN (31, 32))) "
            "  GROUP BY d.KalaSN) st ON st.KalaSN = p.KalaSN "
            "LEFT JOIN planning.pMojoodiMatloob de ON de.KalaSN = p.KalaSN AND de.JYear = ?6",
            {yearKey, monthKey, days20Key, days3Key, lastKey, last.year}, QStringLiteral("figures"));
    }
    reporting.exec(QStringLiteral("DROP TABLE temp.fig_products; COMMIT"));
    reporting.exec(QStringLiteral("DETACH DATABASE anbar; DETACH DATABASE planning; DETACH DATABASE alerts; BEGIN"));
    // Count the rows as the file's own.
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM ProductionFigures", -1, &count, nullptr) == SQLITE_OK
        && sqlite3_step(count) == SQLITE_ROW) {
        for (qint64 n = sqlite3_column_int64(count, 0); n > 0; --n)
            reporting.countRow();
    }
    sqlite3_finalize(count);
}

}  // namespace demo
