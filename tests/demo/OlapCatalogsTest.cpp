// The analytical windows' demo databases: the cube lists each window's own text finds
// for each user, the chart types, the catalogs loaded through the cube engine, and a
// month of the sales cube against the invoices it is summed from.

#include "DemoFiles.h"

#include "platform/db/Session.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/pivot/CubeCatalog.h"
#include "platform/pivot/CubeConnection.h"
#include "platform/pivot/CubeEngine.h"
#include "platform/pivot/CubeServer.h"
#include "support/DemoServers.h"

#include <gtest/gtest.h>

using namespace demo_test;
using namespace platform::pivot;

namespace {

// A suite fixture that copies the shared demo servers into a temporary directory once and installs
// that copy. Embedded sessions and cube connections in every test then read the copy, not the
// shared generation.
class OlapCatalogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Allocated with new because a static object must outlive the individual tests; it is
        // deleted in TearDownTestSuite.
        dir_ = new QTemporaryDir;
        testing_support::InstallDemoServer(testing_support::CopyDemoServers(dir_->filePath(QStringLiteral("servers"))));
    }
    static void TearDownTestSuite()
    {
        // The embedded session factory is reset to empty before the directory it served is
        // removed.
        db::setEmbeddedSessionFactory({});
        delete dir_;
    }

    static CubeConnection connection(const QString& catalog)
    {
        // Builds the connection from a full connection string whose Initial Catalog is the given
        // catalog and whose data source is the embedded server.
        return *CubeConnection::parse(
            QStringLiteral("Provider=MSOLAP.2;Persist Security Info=False;Data Source= embedded;"
                           "Initial Catalog=%1;Client Cache Size=50;Auto Synch Period=0")
                .arg(catalog),
            {});
    }
    // Runs sql through an embedded session as user sa and returns rows with values joined by '|'
    // and NULL as "<null>", the same form the direct SQLite helpers use.
    static QStringList rows(const QString& database, const QString& sql)
    {
        db::ConnectionInfo info;
        info.server = QStringLiteral("embedded");
        info.database = database;
        info.user = QStringLiteral("sa");
        auto session = db::createSession(info.server);
        session->open(info);
        QStringList lines;
        const auto results = session->executeBatch(sql);
        // Only the first result set of the batch is read.
        for (const auto& row : results.at(0).rows()) {
            QStringList values;
            for (const auto& v : row)
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            lines << values.join(u'|');
        }
        return lines;
    }

    static QTemporaryDir* dir_;
};

QTemporaryDir* OlapCatalogs::dir_ = nullptr;

// Rebuilds the cube list query with the window's condition and the user id spliced in. For
// example, condition "IsActive = 1 AND Rpttype = 1" with user 42 ends in "Where IsActive = 1 AND
// Rpttype = 1 And userid = 42".
QString loadCubesText(const char* condition, int user)
{
    return QStringLiteral(
               "Select * from Cube Inner join CubeDetail on Cube.CubeID = CubeDetail.CubeID Where %1 And userid = %2")
        .arg(QString::fromUtf8(condition))
        .arg(user);
}

TEST_F(OlapCatalogs, EachWindowsTextFindsTheUsersActiveCubes)
{
    // Cube.* then CubeDetail.*: CubeID, FarsiName, CubeName, OlapDataSource, RptType,
    // CubeDetailID, CubeID, userid, IsActive.
    struct Case {
        const char* database;
        const char* condition;
        int user;
        QStringList expected;
    };
    // Each condition is a window's own filter text, kept with its spacing and letter case.
    const char* const sale = "(RptType like 'sale%') And IsActive = 1";
    const char* const buy = "(RptType like 'Buy%' ) And IsActive = 1";
    const char* const payment = "RptType = 'Payment' And IsActive = 1";
    const char* const vosoul = "RptType like 'Vosoul%' And IsActive = 1";
    const char* const anbar = "RptType like 'Anbar%' And IsActive = 1";
    const char* const tolid = "RptType like 'Tolid%' And IsActive = 1";
    const char* const warehouse = "RptType = 'Warehouse' And IsActive = 1";
    const char* const personnel = "IsActive = 1 AND Rpttype = 1";
    const char* const payroll = "IsActive = 1 AND Rpttype = 2";
    // An empty expected list means the user gets no cube in that window; user 107 gets none in any
    // of them.
    const Case cases[] = {
        {"OlapSale",
         sale,
         42,
         {"1|فروش|Sale|embedded|Sale|1|1|42|True", "2|سود ناويژه فروش|Sale_buy|embedded|Sale_buy|2|2|42|True",
          "7|سود ناويژه به قيمت ثابت|Sale_Buy_Tavarom|embedded|Sale_Buy_Tavarom|7|7|42|True"}},
        {"OlapSale", sale, 101, {"1|فروش|Sale|embedded|Sale|15|1|101|True"}},
        {"OlapSale", sale, 107, {}},
        {"OlapSale", buy, 42, {"3|خريد|Buy|embedded|Buy|3|3|42|True"}},
        {"OlapSale", buy, 101, {"3|خريد|Buy|embedded|Buy|16|3|101|True"}},
        {"OlapSale", buy, 107, {}},
        {"OlapSale", payment, 42, {"4|وصول|Payment|embedded|Payment|4|4|42|True"}},
        {"OlapSale", payment, 101, {}},
        {"OlapSale", anbar, 42, {"5|ورود و خروج انبارها|Anbar_Mojoodi|embedded|Anbar_Mojoodi|5|5|42|True"}},
        {"OlapSale", tolid, 69, {"6|توليد|Tolid|embedded|Tolid|13|6|69|True"}},
        {"OlapSale", tolid, 107, {}},
        {"OlapWarehouse",
         warehouse,
         42,
         {"1|انبارها|Warehouses|embedded|Warehouse|1|1|42|True",
          "2|انبارها به تفكيك كالا|WarehouseProducts|embedded|Warehouse|2|2|42|True",
          "3|انبارها به تفكيك انبار|WarehouseStores|embedded|Warehouse|3|3|42|True"}},
        {"OlapWarehouse",
         warehouse,
         101,
         {"1|انبارها|Warehouses|embedded|Warehouse|7|1|101|True",
          "2|انبارها به تفكيك كالا|WarehouseProducts|embedded|Warehouse|8|2|101|True"}},
        {"OlapWarehouse", warehouse, 107, {}},
        {"OlapVosoul",
         vosoul,
         101,
         {"1|دوره وصول|Vosoul|embedded|Vosoul|7|1|101|True",
          "2|دوره وصول شعب|VosoulBranch|embedded|Vosoul|8|2|101|True"}},
        {"OlapVosoul", vosoul, 107, {}},
        {"OlapPersonnel", personnel, 42, {"1|پرسنل|Personnel|embedded|1|1|1|42|True"}},
        {"OlapPersonnel",
         payroll,
         42,
         {"2|حقوق|Payroll|embedded|2|2|2|42|True", "3|حقوق شعب|PayrollBranch|embedded|2|3|3|42|True"}},
        {"OlapPersonnel", payroll, 101, {"2|حقوق|Payroll|embedded|2|8|2|101|True"}},
        {"OlapPersonnel", personnel, 107, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.database) + " " + c.condition + " " + std::to_string(c.user));
        EXPECT_EQ(rows(QString::fromLatin1(c.database), loadCubesText(c.condition, c.user)), c.expected);
    }
    // Only the inactive grant of 107 is there; it is the flag that hides it.
    EXPECT_EQ(
        rows(QStringLiteral("OlapSale"), QStringLiteral("Select CubeID, IsActive from CubeDetail Where userid = 107")),
        QStringList{"1|False"});
}

TEST_F(OlapCatalogs, ChartTypesHoldTheChartLayersNumbersAndAFewBadRows)
{
    for (const char* database : {"OlapSale", "OlapWarehouse", "OlapVosoul", "OlapPersonnel"}) {
        SCOPED_TRACE(database);
        // Each metadata database holds the same eight rows, including a non-numeric chart number,
        // an unknown one, one too large for 32 bits, and a NULL.
        EXPECT_EQ(rows(QString::fromLatin1(database), QStringLiteral("Select * from ChartTypes")),
                  QStringList({"1|ستوني|1", "2|خطي|3", "3|دايره اي|14", "4|ميله اي افقي|20", "5|نوع نامعتبر|abc",
                               "6|نوع ناشناخته|999", "7|عدد بزرگ|4294967297", "8|بدون شماره|<null>"}));
    }
}

// The cube as loaded: field sets with their levels, totals with aggregate and format.
QString describe(const CubeLoad& load)
{
    // A refused load prints its error, so a failure shows the reason instead of a field list.
    if (!load.cube)
        return QStringLiteral("refused: ") + load.error;
    QStringList parts;
    for (const CubeFieldSet& s : load.cube->fieldSets) {
        QStringList fields;
        for (const CubeField& f : s.fields)
            fields << f.name;
        parts << s.name + u'(' + fields.join(u',') + u')';
    }
    QStringList totals;
    for (const CubeTotal& t : load.cube->totals)
        totals << t.name + u':' + aggregateName(t.aggregate) + u':' + t.numberFormat;
    // Three lines: the field sets with their field names, the totals as name:aggregate:format, and
    // the dropped items joined by ';', which is empty when nothing was dropped.
    return parts.join(u' ') + u'\n' + totals.join(u' ') + QStringLiteral("\ndropped: ") + load.dropped.join(u';');
}

TEST_F(OlapCatalogs, EveryCubeTheListsNameLoadsWithNothingDropped)
{
    struct Case {
        const char* catalog;
        const char* cube;
        const char* expected;
    };
    const Case cases[] = {
        {"Sale", "Sale",
         "Sal(Year,Month,Day) D_Companies(Company) D_TimeSal(Month) D_Shop(Company,Branch) "
         "D_SupplierProduct(Group,Product) D_CustCategories(Category) D_SaleDocType(Channel)\n"
         "كارتن قطعي:Sum:#,#.## واحد بزرگ قطعي:Sum:General مبلغ قطعي:Sum:#,# ريال قطعي:Sum:#,# "
         "سرجمع مبلغ قطعي:Sum:#,# كارتن پيش فاكتور:Sum:#,#.## واحد بزرگ پيش فاكتور:Sum:General "
         "تعداد مرجوعي:Sum:#,#.## ريال مرجوعي:Sum:#,# تخفيف فروش:Sum:#,# كارتن پيش بيني:Sum:#,#.## "
         "ريال پيش بيني:Sum:#,# درصد تحقق تعدادي:Calculated:#,#.# درصد تحقق ريالي:Calculated:#,#.#\n"
         "dropped: "},
        {"Sale_buy", "Sale_buy",
         "Sal(Year,Month,Day) D_Companies(Company) D_Shop(Company,Branch) D_SupplierProduct(Group,Product)\n"
         "تعداد فروش:Sum:#,#.## ريال خالص فروش:Sum:#,# بهاي تمام شده كالاي فروش رفته:Sum:#,# تعداد مرجوعي:Sum:#,#.## "
         "ريال خالص مرجوعي:Sum:#,# بهاي تمام شده كالاي مرجوع شده:Sum:#,# سود ناويژه:Calculated:General "
         "درصد حاشيه سود:Calculated:General\n"
         "dropped: "},
        {"Sale_Buy_Tavarom", "Sale_Buy_Tavarom",
         "Sal(Year,Month) D_Companies(Company) D_Shop(Company,Branch) D_SupplierProduct(Group,Product)\n"
         "تعداد فروش:Sum:#,#.## ريال خالص فروش:Sum:#,# بهاي تمام شده كالاي فروش رفته:Sum:#,# تعداد مرجوعي:Sum:#,#.## "
         "ريال خالص مرجوعي:Sum:#,# بهاي تمام شده كالاي مرجوع شده:Sum:#,# سود ناويژه:Calculated:General "
         "درصد حاشيه سود:Calculated:General\n"
         "dropped: "},
        {"Buy", "Buy",
         "D_TimeSalMah(Year,Month) D_Shop(Company,Branch) D_Supplier(Supplier)\n"
         "تعداد خريد:Sum:#,#.## ريال ناخالص خريد:Sum:#,# تخفيف خريد:Sum:#,# تخفيف كل فاكتور:Sum:#,# "
         "ريال خالص خريد:Sum:#,#\n"
         "dropped: "},
        {"Payment", "Payment",
         "D_Time_PayDate(Year,Month,Day) D_Companies(Company) D_Shop(Company,Branch) D_CustCategories(Category)\n"
         "دريافتيها:Sum:#,# تخفيفات:Sum:General\n"
         "dropped: "},
        {"Vosoul", "Vosoul",
         "D_Company(Company) D_CompanyBranch(Company,Branch) D_Cities(Province,City) D_CustCategories(Category)\n"
         "مبلغ پيش فاکتور:Sum:#,# مبلغ فاکتور:Sum:#,# تخفيفات:Sum:#,# مبلغ وصول:Sum:#,# مانده وصول:Sum:#,#\n"
         "dropped: "},
        {"Vosoul", "VosoulCity",
         "D_Company(Company) D_Cities(Province,City)\n"
         "مبلغ پيش فاکتور:Sum:#,# مبلغ فاکتور:Sum:#,# تخفيفات:Sum:#,# مبلغ وصول:Sum:#,# مانده وصول:Sum:#,#\n"
         "dropped: "},
        {"Warehouses", "WarehouseStores",
         "Sal(Year,Month,Day) D_Companies(Company) D_Anbar(Kind,Anbar)\n"
         "ورود به انبار:Sum:#,#.## خروج از انبار:Sum:#,#.##\n"
         "dropped: "},
        {"Anbar_Mojoodi", "Anbar_Mojoodi",
         "D_Companies(Company) D_CompanyBranch(Company,Branch) D_DateMjd(Year,Month,Day) D_Product(Group,Product) "
         "D_Anbar(Kind,Anbar)\n"
         "مقدار وارده:Sum:#,#.## مقدار صادره:Sum:#,#.##\n"
         "dropped: "},
        {"Tolid", "Tolid",
         "D_Company(Company) D_aAnbar(Kind,Anbar) D_DateMjd(Year,Month,Day) D_Product(Group,Product)\n"
         "توليد امروز:Sum:#,#.## وزن توليد:Sum:#,#\n"
         "dropped: "},
        {"Payroll", "Payroll",
         "D_Company(Company) D_Time(Year,Month)\n"
         "پرداختي:Sum:#,# مزد و مزايا:Sum:#,# كسورات:Sum:#,# پرسنل در گردش:DistinctCount:#,#\n"
         "dropped: "},
        {"Personnel", "Personnel",
         "D_Company(Company) D_Time(Year,Month) D_Post(Post)\n"
         "پرسنل در گردش:DistinctCount:#,#\n"
         "dropped: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cube);
        // Each cube is loaded through a fresh session on its own catalog.
        const auto session = connection(QString::fromLatin1(c.catalog)).openSession();
        EXPECT_EQ(describe(loadCube(*session, QString::fromLatin1(c.cube))), QString::fromUtf8(c.expected));
    }
    // Every cube each metadata database lists is in the catalog its window opens.
    const struct {
        const char* metadata;
        const char* catalogOf;  // empty: the cube's report type
    } lists[] = {{"OlapSale", ""}, {"OlapWarehouse", "Warehouses"}, {"OlapVosoul", ""}, {"OlapPersonnel", "?"}};
    for (const auto& l : lists) {
        for (const QString& row :
             rows(QString::fromLatin1(l.metadata), QStringLiteral("Select CubeName, RptType from Cube"))) {
            const QString cube = row.section(u'|', 0, 0);
            QString catalog = QString::fromLatin1(l.catalogOf);
            if (catalog.isEmpty())
                catalog = row.section(u'|', 1, 1);
            else if (catalog == u'?')
                catalog = row.section(u'|', 1, 1) == u'1' ? QStringLiteral("Personnel") : QStringLiteral("Payroll");
            SCOPED_TRACE(cube.toStdString());
            const auto session = connection(catalog).openSession();
            const CubeLoad load = loadCube(*session, cube);
            EXPECT_TRUE(load.cube) << load.error.toStdString();
            EXPECT_TRUE(load.dropped.isEmpty()) << load.dropped.join(u'\n').toStdString();
        }
    }
}

// The sum of a query on files of the generation, straight through SQLite.
qint64 sumOver(const QStringList& databases, const QString& sql)
{
    qint64 total = 0;
    for (const QString& database : databases)
        for (const auto& row : query(smallServer(), database, sql))
            total += row.first() == QLatin1String("<null>") ? 0 : row.first().toLongLong();
    return total;
}

TEST_F(OlapCatalogs, AMonthOfTheSalesCubeIsTheMonthOfTheInvoicesAndTheOtherReports)
{
    // Aban 1405, the last whole month before today (1405/09/22).
    const QStringList companies = {"MirtashPakhsh", "NosarPakhsh", "Veslan", "KarvandPakhsh"};
    // The month's final sales: Status 2 invoices whose FinalDay, written as yyyymmdd, falls within
    // the month.
    const qint64 finalRials =
        sumOver(companies,
                QStringLiteral("SELECT SUM(r.NetRial) FROM SaleDoc d JOIN SaleDocRow r ON r.SaleDocID = d.SaleDocID "
                               "WHERE d.Status = 2 AND d.FinalDay BETWEEN 14050801 AND 14050830"));
    const qint64 returnRials = sumOver(
        companies, QStringLiteral("SELECT SUM(NetRial) FROM SaleReturn WHERE ReturnDay BETWEEN 14050801 AND 14050830"));
    const qint64 invoices =
        sumOver(companies,
                QStringLiteral(
                    "SELECT SUM(NetAmount) FROM SaleDoc WHERE Status = 2 AND FinalDay BETWEEN 14050801 AND 14050830"));
    // ASSERT rather than EXPECT, because with zero sums the cube comparisons below would prove
    // nothing.
    ASSERT_GT(finalRials, 0);
    ASSERT_GT(returnRials, 0);
    // The head office's monthly figures (the maker and the two distributors) are the same invoices.
    const qint64 karvand =
        sumOver({QStringLiteral("KarvandPakhsh")},
                QStringLiteral("SELECT SUM(r.NetRial) FROM SaleDoc d JOIN SaleDocRow r ON r.SaleDocID = d.SaleDocID "
                               "WHERE d.Status = 2 AND d.FinalDay BETWEEN 14050801 AND 14050830"));
    // The monthly report table leaves out one company, so it must equal the total minus that
    // company's share.
    EXPECT_EQ(sumOver({QStringLiteral("Reporting")},
                      QStringLiteral("SELECT SUM(NetRial) FROM SaleMonthly WHERE JYearMonth = 140508")),
              finalRials - karvand);

    CubeQuery q;
    // Level 2 of Sal is the month, as the Sal(Year,Month,Day) layout in the load test shows, and
    // 140508 is the month key as yyyymm.
    q.filters = {{QStringLiteral("Sal"), 2, {QStringLiteral("140508")}, false}};
    q.totals = {QStringLiteral("ريال قطعي"), QStringLiteral("ريال مرجوعي"), QStringLiteral("سرجمع مبلغ قطعي")};
    // Both executors must give the same numbers, each from a fresh server.
    for (const Executor executor : {Executor::InProcess, Executor::PushDown}) {
        SCOPED_TRACE(executor == Executor::InProcess ? "in process" : "pushed down");
        CubeServer server(256u << 20);
        const CubeConnection sale = connection(QStringLiteral("Sale"));
        CubeLoad load = server.open(sale, QStringLiteral("Sale"));
        ASSERT_TRUE(load.cube) << load.error.toStdString();
        load.cube->executor = executor;
        const CellSet cells = server.run(sale, *load.cube, q);
        // With no row or column fields there is a single cell position, and value(0, 0, i) reads
        // total i in the order of q.totals.
        ASSERT_EQ(cells.rows.size(), 1u);
        ASSERT_EQ(cells.columns.size(), 1u);
        // Totals are compared as text, so the cube must return whole numbers formatted the way
        // QString::number formats them.
        EXPECT_EQ(cells.value(0, 0, 0).toString(), QString::number(finalRials));
        EXPECT_EQ(cells.value(0, 0, 1).toString(), QString::number(returnRials));
        EXPECT_EQ(cells.value(0, 0, 2).toString(), QString::number(invoices));
    }
}

// One total of one month of a cube, on both executors.
QString monthTotal(const QString& catalog, const QString& cubeName, const char* timeFieldSet, int level,
                   const QString& month, const QString& total, Executor executor)
{
    CubeServer server(256u << 20);
    const CubeConnection where = *CubeConnection::parse(
        QStringLiteral("Provider=MSOLAP.2;Data Source=embedded;Initial Catalog=%1").arg(catalog), {});
    CubeLoad load = server.open(where, cubeName);
    // A load error is returned as the result text, so the caller's comparison fails while showing
    // the error.
    if (!load.cube)
        return load.error;
    load.cube->executor = executor;
    CubeQuery q;
    q.filters = {{QString::fromLatin1(timeFieldSet), level, {month}, false}};
    q.totals = {total};
    return server.run(where, *load.cube, q).value(0, 0, 0).toString();
}

TEST_F(OlapCatalogs, ConstantPricesAreTheSalesOfTheFirstMonthAndLessLater)
{
    // The price index is 100 in the data's first month (Azar 1399) and rises after it.
    for (const Executor executor : {Executor::InProcess, Executor::PushDown}) {
        const QString sold = QStringLiteral("ريال خالص فروش");
        const QString first = monthTotal(QStringLiteral("Sale"), QStringLiteral("Sale"), "Sal", 2,
                                         QStringLiteral("139909"), QStringLiteral("ريال قطعي"), executor);
        // In the base month, sales at constant prices must equal sales at current prices; in a
        // later month they must be lower.
        EXPECT_EQ(monthTotal(QStringLiteral("Sale_Buy_Tavarom"), QStringLiteral("Sale_Buy_Tavarom"), "Sal", 2,
                             QStringLiteral("139909"), sold, executor),
                  first);
        EXPECT_LT(monthTotal(QStringLiteral("Sale_Buy_Tavarom"), QStringLiteral("Sale_Buy_Tavarom"), "Sal", 2,
                             QStringLiteral("140508"), sold, executor)
                      .toLongLong(),
                  monthTotal(QStringLiteral("Sale"), QStringLiteral("Sale"), "Sal", 2, QStringLiteral("140508"),
                             QStringLiteral("ريال قطعي"), executor)
                      .toLongLong());
    }
}

TEST_F(OlapCatalogs, StaffAreCountedOncePerYearNotOncePerMonth)
{
    const QStringList companies = {"MirtashPakhsh", "NosarPakhsh", "Veslan", "KarvandPakhsh"};
    const qint64 inAban =
        sumOver(companies, QStringLiteral("SELECT COUNT(DISTINCT PersonnelID) FROM Payroll WHERE JYearMonth = 140508"));
    const qint64 in1405 = sumOver(
        companies,
        QStringLiteral("SELECT COUNT(DISTINCT PersonnelID) FROM Payroll WHERE JYearMonth BETWEEN 140501 AND 140512"));
    const qint64 monthsOf1405 =
        sumOver(companies, QStringLiteral("SELECT COUNT(*) FROM Payroll WHERE JYearMonth BETWEEN 140501 AND 140512"));
    ASSERT_GT(inAban, 0);
    // The number of rows exceeds the number of distinct people, so summing monthly counts would
    // overstate the year; the cube's year cell must give the distinct number.
    ASSERT_LT(in1405, monthsOf1405);  // people are paid in more than one month

    CubeQuery q;
    // Rows on D_Time level 1 are filtered to 1405; the loop below looks up both a month caption
    // and the year caption among the result rows.
    q.rows = {{QStringLiteral("D_Time"), 1, {QStringLiteral("1405")}}};
    q.filters = {{QStringLiteral("D_Time"), 1, {QStringLiteral("1405")}, false}};
    q.totals = {QStringLiteral("پرسنل در گردش")};
    for (const Executor executor : {Executor::InProcess, Executor::PushDown}) {
        SCOPED_TRACE(executor == Executor::InProcess ? "in process" : "pushed down");
        CubeServer server(64u << 20);
        const CubeConnection payroll = connection(QStringLiteral("Payroll"));
        CubeLoad load = server.open(payroll, QStringLiteral("Payroll"));
        ASSERT_TRUE(load.cube) << load.error.toStdString();
        load.cube->executor = executor;
        const CellSet cells = server.run(payroll, *load.cube, q);
        QString aban, year;
        // Rows are found by caption, not by position; a caption that is missing leaves its string
        // empty and fails the comparison.
        for (size_t r = 0; r < cells.rows.size(); ++r) {
            if (cells.rows[r].caption == QStringLiteral("آبان 1405"))
                aban = cells.value(r, 0, 0).toString();
            if (cells.rows[r].caption == QStringLiteral("1405"))
                year = cells.value(r, 0, 0).toString();
        }
        EXPECT_EQ(aban, QString::number(inAban));
        EXPECT_EQ(year, QString::number(in1405));
    }
}

TEST_F(OlapCatalogs, YearsOfTheTimeFieldSetRunInOrderAcrossTheNewYear)
{
    CubeServer server(256u << 20);
    const CubeConnection sale = connection(QStringLiteral("Sale"));
    CubeLoad load = server.open(sale, QStringLiteral("Sale"));
    ASSERT_TRUE(load.cube) << load.error.toStdString();
    CubeQuery q;
    // Level 1 with no keys lists every year, and the grand total row comes last.
    q.rows = {{QStringLiteral("Sal"), 1, {}}};
    q.totals = {QStringLiteral("كارتن قطعي")};
    const CellSet cells = server.run(sale, *load.cube, q);
    QStringList years;
    for (const Header& h : cells.rows)
        years << h.caption;
    // The data runs from Azar 1399 to today.
    EXPECT_EQ(years, QStringList({"1399", "1400", "1401", "1402", "1403", "1404", "1405", "جمع كل"}));
}

}  // namespace
