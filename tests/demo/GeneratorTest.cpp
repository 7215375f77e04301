// The demo generator: what the files hold, that passwords are only hashed, that one
// seed gives one result, and that a run either completes or leaves nothing.

#include "DemoFiles.h"

#include "datalib/CSystem.h"
#include "demo/generator/SqliteFile.h"
#include "security/Credential.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace demo_test;

namespace {

QStringList entries(const QString& dir)
{
    // Includes hidden and system entries, sorted by name, so any stray file a run leaves behind
    // shows up in a comparison.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns the first column of the first row, or "<no row>" so a missing row fails with a visible
// value rather than an empty one; the server defaults to the shared small generation.
QString scalar(const QString& database, const QString& sql, const QString& server = smallServer())
{
    const auto rows = query(server, database, sql);
    return rows.empty() ? QStringLiteral("<no row>") : rows.front().first();
}

// One element per row with its columns joined by '|', e.g. a row {"0", "0.101"} becomes "0|0.101".
QStringList column(const QString& database, const QString& sql, const QString& server = smallServer())
{
    QStringList values;
    for (const auto& row : query(server, database, sql))
        values << row.join(QLatin1Char('|'));
    return values;
}

}  // namespace

TEST(DemoGenerator, WritesOneFileForEachDatabase)
{
    // The expected list is in name order because entries sorts by name; any extra or missing file
    // fails the comparison.
    EXPECT_EQ(entries(smallServer()),
              QStringList({"Alerts.sqlite", "Anbar.sqlite", "Anbar_Mojoodi.sqlite", "Base_Branches.sqlite", "Buy.sqlite",
                           "Common.sqlite", "KarvandPakhsh.sqlite", "MirtashPakhsh.sqlite", "NosarPakhsh.sqlite",
                           "OlapPersonnel.sqlite", "OlapSale.sqlite", "OlapVosoul.sqlite", "OlapWarehouse.sqlite",
                           "Payment.sqlite", "Payroll.sqlite", "Personnel.sqlite", "ProductPlanning.sqlite",
                           "Reporting.sqlite", "Sale.sqlite", "Sale_Buy_Tavarom.sqlite", "Sale_buy.sqlite",
                           "Tolid.sqlite", "Veslan.sqlite", "VeslanSecurity.sqlite", "Vosoul.sqlite",
                           "Warehouses.sqlite"}));
}

TEST(DemoGenerator, KeepsOnlyASlowSaltedHashOfEachPassword)
{
    // The parameters of the password component's own hashes.
    const QString probe = security::HashCredential(QStringLiteral("probe"));
    // The text starts with '$', so section 0 is empty and sections 0 to 3 give the algorithm,
    // version and cost parameters, leaving out the salt and the hash.
    const QString parameters = probe.section(QLatin1Char('$'), 0, 3);
    ASSERT_TRUE(parameters.startsWith(QLatin1String("$argon2id$v=19$m="))) << qPrintable(probe);

    QStringList salts;
    for (const auto& [code, password] : publishedPasswords()) {
        SCOPED_TRACE(code);
        const QString hash = scalar(QStringLiteral("VeslanSecurity"),
                                    QStringLiteral("SELECT PasswordHash FROM AppUser WHERE UserID = %1").arg(code));
        // Each stored hash must use the same algorithm and cost settings as a fresh hash from the
        // credential component.
        EXPECT_EQ(hash.section(QLatin1Char('$'), 0, 3), parameters);
        // The credential combines the user code with the password; the right one must match, and
        // the same password with one extra character must not.
        const QString credential = security::MakeCredential(QString::number(code), QString::fromLatin1(password));
        EXPECT_TRUE(security::CredentialMatches(credential, hash));
        EXPECT_FALSE(security::CredentialMatches(
            security::MakeCredential(QString::number(code), QString::fromLatin1(password) + QLatin1Char('x')), hash));
        // The credential belongs to the code: the same password under another code fails.
        EXPECT_FALSE(security::CredentialMatches(
            security::MakeCredential(QString::number(code + 1), QString::fromLatin1(password)), hash));
        // Section 4 of the encoded hash is its salt.
        salts << hash.section(QLatin1Char('$'), 4, 4);
    }
    salts.removeDuplicates();
    // The count is unchanged after removing duplicates only if no two users share a salt.
    EXPECT_EQ(salts.size(), static_cast<qsizetype>(publishedPasswords().size()));
}

TEST(DemoGenerator, NoTableHoldsAPasswordInAnyReadableForm)
{
    // The users' passwords, their credential texts and the reversible stored form;
    // the connection and OLAP passwords of the demo in the clear.
    QStringList secrets = {QStringLiteral("gozaresh-demo"), QStringLiteral("olapdemo"), QStringLiteral("vosoul-olap-demo")};
    for (const auto& [code, password] : publishedPasswords()) {
        const QString p = QString::fromLatin1(password);
        // Each password is checked in three forms: plain, as the code-bound credential text, and
        // in the CSystem encoding. A reversibly encoded password in any table therefore also fails
        // the test.
        secrets << p << security::MakeCredential(QString::number(code), p) << datalib::CSystem::EncodeStr(p);
    }
    int cells = 0;
    for (const QString& file : QDir(smallServer()).entryList({QStringLiteral("*.sqlite")})) {
        for (const auto& cell : textCells(QDir(smallServer()).filePath(file))) {
            ++cells;
            // The match is a case-insensitive substring test, so a secret embedded in a longer
            // value or written in another case is caught too.
            for (const auto& secret : secrets)
                EXPECT_FALSE(cell.value.contains(secret, Qt::CaseInsensitive))
                    << qPrintable(file) << " " << qPrintable(cell.table) << "." << qPrintable(cell.column);
        }
    }
    // Guards against a vacuous pass: if listing or extraction found almost no text, the secret
    // checks above would hardly have run.
    EXPECT_GT(cells, 1000);

    // The passwords the program needs are there in their encoded form.
    datalib::CSystem system;
    // The connection password is stored only in encoded form, so the clear-text scan passes while
    // decoding still yields the password the program needs.
    EXPECT_EQ(system.DecodeStr(scalar(QStringLiteral("Common"),
                                      QStringLiteral("SELECT Password FROM ConnectionInfo WHERE ConnectionName = 'Main' "
                                                     "AND SystemLocationID = 11.101"))),
              QStringLiteral("gozaresh-demo"));
    EXPECT_EQ(system.DecodeStr(scalar(QStringLiteral("Reporting"), QStringLiteral("SELECT PrefvarcharValue FROM Preferences "
                                                                                  "WHERE PreferenceKey = 'OlapPWD_Sale'"))),
              QStringLiteral("olapdemo"));
}

TEST(DemoGenerator, PersianTextIsWrittenWithArabicYehAndKaf)
{
    // A cell holding either of these two code points fails the test, except for the two exemptions
    // below.
    const QChar persianYeh(0x06CC), persianKaf(0x06A9);
    for (const QString& file : QDir(smallServer()).entryList({QStringLiteral("*.sqlite")})) {
        for (const auto& cell : textCells(QDir(smallServer()).filePath(file))) {
            // The menu captions are kept exactly as the main window writes them.
            if (cell.table == QLatin1String("SystemProgram") && cell.column == QLatin1String("Sharh"))
                continue;
            // So are the two invoice totals the collection period window asks for by a
            // name written with the Persian kaf.
            if (cell.table == QLatin1String("CubeTotal") && cell.column == QLatin1String("TotalName")
                && (cell.value == QStringLiteral("مبلغ پيش فاکتور") || cell.value == QStringLiteral("مبلغ فاکتور")))
                continue;
            EXPECT_FALSE(cell.value.contains(persianYeh) || cell.value.contains(persianKaf))
                << qPrintable(file) << " " << qPrintable(cell.table) << "." << qPrintable(cell.column) << ": "
                << qPrintable(cell.value);
        }
    }
}

TEST(DemoGenerator, OneSeedAlwaysGivesTheSameFiles)
{
    // Generated again in this process, compared with the test run's generation by the
    // demo-generate program.
    QTemporaryDir dir;
    // Same seed and today as the shared generation, so every file must match it byte for byte.
    const QString again = generateInto(dir.path(), QStringLiteral("again"), kSeed, fixedToday());
    // Only the seed changes here, so any difference from the shared generation comes from the
    // seed.
    const QString other = generateInto(dir.path(), QStringLiteral("other"), kSeed + 1, fixedToday());
    // Nothing of the runs stays beside their directories.
    EXPECT_EQ(entries(dir.path()), QStringList({"again", "other"}));
    const QStringList files = entries(smallServer());
    // ASSERT stops the test if the file sets differ, because the byte comparison below walks the
    // shared generation's list.
    ASSERT_EQ(entries(again), files);
    const auto bytes = [](const QString& dir, const QString& file) {
        QFile f(QDir(dir).filePath(file));
        // A file that cannot be opened reads as empty bytes, which then fails the equality check
        // instead of aborting.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    int differing = 0;
    for (const auto& file : files) {
        EXPECT_EQ(bytes(again, file), bytes(smallServer(), file)) << qPrintable(file);
        // The bool adds 1 for each file whose bytes differ from the shared generation.
        differing += bytes(other, file) != bytes(smallServer(), file);
    }
    // Another seed gives other people and customers.
    EXPECT_GT(differing, 0);
    // The third argument selects the other seed's directory; the second call uses the default
    // shared server.
    EXPECT_NE(column(QStringLiteral("MirtashPakhsh"), QStringLiteral("SELECT CustomerName FROM Customers ORDER BY CustomerID"), other),
              column(QStringLiteral("MirtashPakhsh"), QStringLiteral("SELECT CustomerName FROM Customers ORDER BY CustomerID")));
}

TEST(DemoGenerator, AFailureMidwayLeavesNoDirectory)
{
    QTemporaryDir parent;
    demo::GeneratorOptions options;
    options.outputDirectory = QDir(parent.path()).filePath(QStringLiteral("servers"));
    options.seed = kSeed;
    options.scale = demo::Scale::Small;
    options.today = fixedToday();
    QStringList seen;
    // The generator calls this with each database name in turn; throwing on the fourth one stops
    // the run partway.
    options.progress = [&](const QString& database) {
        seen << database;
        if (database == QLatin1String("Anbar"))
            throw std::runtime_error("disk full");
    };
    try {
        demo::generate(options);
        // Reached only if generate returned without throwing.
        ADD_FAILURE() << "no error";
    } catch (const demo::GeneratorError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("disk full"));
    }
    // The run stops at the first throw, so no name after the fourth is seen.
    EXPECT_EQ(seen, QStringList({"VeslanSecurity", "Common", "Base_Branches", "Anbar"}));
    // The parent must be empty: neither the target nor any working directory survives the failure.
    EXPECT_EQ(entries(parent.path()), QStringList());
}

TEST(DemoGenerator, ReplacesAnExistingDirectoryOnlyWhenForcedAndOnlyAServerDirectory)
{
    struct Case {
        const char* existing;  // the file already in the directory
        bool force;
        bool replaced;
    };
    // Only force together with an existing .sqlite file lets a run replace the directory; the
    // other three cases must throw and keep the old file.
    const Case cases[] = {
        {"notes.txt", false, false},
        {"notes.txt", true, false},  // not a server directory: never wiped
        {"Old.sqlite", false, false},
        {"Old.sqlite", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.existing) + (c.force ? " forced" : ""));
        QTemporaryDir parent;
        const QString target = QDir(parent.path()).filePath(QStringLiteral("servers"));
        ASSERT_TRUE(QDir().mkpath(target));
        QFile existing(QDir(target).filePath(QString::fromLatin1(c.existing)));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
        existing.close();

        demo::GeneratorOptions options;
        options.outputDirectory = target;
        options.scale = demo::Scale::Small;
        options.today = fixedToday();
        options.force = c.force;
        bool refused = false;
        try {
            demo::generate(options);
        } catch (const demo::GeneratorError&) {
            refused = true;
        }
        // A refused run throws, while a replaced one removes the old file and writes
        // Common.sqlite.
        EXPECT_EQ(refused, !c.replaced);
        EXPECT_EQ(QFile::exists(QDir(target).filePath(QString::fromLatin1(c.existing))), !c.replaced);
        EXPECT_EQ(QFile::exists(QDir(target).filePath(QStringLiteral("Common.sqlite"))), c.replaced);
        // In every case, the target is the only entry left in the parent.
        EXPECT_EQ(entries(parent.path()), QStringList({"servers"}));
    }
}

TEST(DemoGenerator, DatesFollowTheGivenToday)
{
    struct Case {
        QDate today;
        QStringList execDates;  // report parameters: last year, this year, next month
        QString planFrom, planTo, previousPlanTo, draftFrom;
        int lastYear;
    };
    // Each case gives ExecDates as yyyymmdd, plan dates as two-digit-year yymmdd, and the last
    // year of the Years table.
    const Case cases[] = {
        // 22 Azar 1405.
        {QDate(2026, 12, 13), {"14040101", "14050101", "14051001"}, "050901", "050930", "050830", "051001", 1405},
        // 20 Farvardin 1400, just after the turn of the century of the two-digit years;
        // 1399 is a leap year, so its Esfand has 30 days.
        {QDate(2021, 4, 9), {"13990101", "14000101", "14000201"}, "000101", "000131", "991230", "000201", 1400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.today.toString(Qt::ISODate)));
        // Only two generations exist, so each case reads the one made with its own today.
        const QString server = c.today == fixedToday() ? smallServer() : newYearServer();
        EXPECT_EQ(column(QStringLiteral("VeslanSecurity"),
                         QStringLiteral("SELECT ExecDate FROM RepPar WHERE AppRepID = 1 AND CompanyID = 23 ORDER BY ExecDate"),
                         server),
                  c.execDates);
        for (int factory = 1; factory <= 3; ++factory) {
            const QString plans = QStringLiteral("SELECT fDate, tDate FROM pTolidTitle WHERE FactorySN = %1 AND Status = 1 "
                                                 "ORDER BY Shomare DESC LIMIT 2").arg(factory);
            // The newest approved plan covers the current month. The plan before it ends on
            // previousPlanTo and starts on the first day of that month, built from its first four
            // characters plus "01", e.g. "991230" gives "991201".
            EXPECT_EQ(column(QStringLiteral("ProductPlanning"), plans, server),
                      QStringList({c.planFrom + QLatin1Char('|') + c.planTo,
                                   QStringLiteral("%1|%2").arg(c.previousPlanTo.left(4) + QStringLiteral("01"), c.previousPlanTo)}));
            // The newest draft plan (Status = 0) starts the month after the current plan.
            EXPECT_EQ(column(QStringLiteral("ProductPlanning"),
                             QStringLiteral("SELECT fDate FROM pTolidTitle WHERE FactorySN = %1 AND Status = 0 "
                                            "ORDER BY Shomare DESC LIMIT 1").arg(factory),
                             server),
                      QStringList({c.draftFrom}));
        }
        // The years run from 1350 through lastYear with no gap, so the count is lastYear − 1349,
        // e.g. 1405 − 1349 = 56.
        EXPECT_EQ(column(QStringLiteral("Reporting"), QStringLiteral("SELECT MIN(Years), MAX(Years), COUNT(*) FROM Years"), server),
                  QStringList({QStringLiteral("1350|%1|%2").arg(c.lastYear).arg(c.lastYear - 1349)}));
        // No log row may be dated on or after today; ISO date texts compare in date order as
        // strings.
        EXPECT_EQ(scalar(QStringLiteral("Reporting"),
                         QStringLiteral("SELECT COUNT(*) FROM Logs WHERE DateTime >= '%1'").arg(c.today.toString(Qt::ISODate)),
                         server),
                  QStringLiteral("0"));
    }
}

TEST(DemoGenerator, ColumnsCarrySqlServerTypesAndAreStoredAsTheEngineReadsThem)
{
    struct Case {
        const char *database, *table, *column, *declared;
    };
    const Case cases[] = {
        {"Common", "SystemLocation", "SystemLocationSN", "decimal(18,4)"},
        {"Common", "V_UserSystemLocation", "Identifier", "decimal(18,4)"},
        {"Common", "SystemUserAccess", "Enabled", "bit"},
        {"VeslanSecurity", "CompanyApp", "Active", "bit"},
        {"VeslanSecurity", "RepPar", "ExecDate", "varchar(8)"},
        {"Reporting", "Logs", "DateTime", "datetime"},
        {"Reporting", "Logs", "UserID", "int"},
        {"Anbar", "aKala", "KalaCode", "int"},
        {"Anbar", "aNoeMahsool", "NoeMahsoolSN", "bigint"},
        {"Anbar", "aGorooheKala", "GorooheKalaCode", "varchar(10)"},
        {"ProductPlanning", "pTolidTitle", "fDate", "char(6)"},
        // The business's facts and summaries: exact decimals, six-digit dates, flags.
        {"MirtashPakhsh", "SaleDoc", "FinalDate", "char(6)"},
        {"MirtashPakhsh", "SaleDoc", "IsExport", "bit"},
        {"MirtashPakhsh", "SaleDocRow", "Box", "decimal(18,3)"},
        {"MirtashPakhsh", "SaleDocRow", "NetRial", "decimal(18,0)"},
        {"MirtashPakhsh", "cumulative_SaleFact2", "EstNum_Last", "decimal(18,3)"},
        {"MirtashPakhsh", "cumulative_ProductMjd", "ProductCode", "varchar(15)"},
        {"MirtashPakhsh", "CumulativeCofee", "SellerCode", "varchar(10)"},
        {"Alerts", "DailySale", "SaleDate", "char(6)"},
        {"ProductPlanning", "pTolid", "Tedad", "decimal(18,3)"},
        {"Anbar", "aTarakonesh", "Input", "bit"},
    };
    // (SQLite writes the names it knows itself, such as INT, in capitals.)
    for (const auto& c : cases)
        EXPECT_EQ(scalar(QString::fromLatin1(c.database),
                         QStringLiteral("SELECT lower(type) FROM pragma_table_info('%1') WHERE name = '%2'")
                             .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.column))),
                  QString::fromLatin1(c.declared))
            << c.table << "." << c.column;

    // Text columns compare as the engine's queries do.
    EXPECT_TRUE(scalar(QStringLiteral("Anbar"), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'aGorooheKala'"))
                    .contains(QLatin1String("GorooheKalaCode varchar(10) COLLATE TSQL")));
    // Decimals are numbers, INTEGER when whole; date and time as text.
    EXPECT_EQ(column(QStringLiteral("Common"), QStringLiteral("SELECT typeof(Identifier), Identifier FROM SystemLocation "
                                                              "WHERE SystemLocationSN IN (11.101, 13.101) ORDER BY 2")),
              QStringList({"integer|0", "real|0.101"}));
    // DateTime is stored as text of 23 characters, not as a number.
    EXPECT_EQ(column(QStringLiteral("Reporting"), QStringLiteral("SELECT typeof(DateTime), length(DateTime) FROM Logs LIMIT 1")),
              QStringList({"text|23"}));
}

TEST(DemoGenerator, DemoUsersCoverEveryCaseOfTheLogin)
{
    struct Case {
        int user;
        int status;           // in system 62
        QStringList companies;  // of the user's locations in system 62
        QString identifiers;  // of those locations
        int rights;           // rights rows that grant something
    };
    // The rights count includes any SystemUserAccess row with Enabled, Ins, Upd or Del set, so a
    // row granting insert alone still counts.
    const Case cases[] = {
        {42, 1, {"23", "31", "32"}, "0.101 0.201 0.301", 32},  // privileged
        {69, 1, {"23"}, "0.101", 32},                          // privileged
        {101, 1, {"23"}, "0.101", 32},                         // ordinary, one location
        {102, 1, {"31", "31", "32"}, "0.201 0.202 0.301", 32}, // several locations in two companies
        {103, 1, {}, "", 0},                                   // no location, no company
        {104, 1, {"23"}, "0.102", 12},                         // limited rights
        {105, 1, {"23"}, "0", 32},                             // view only
        {106, 0, {"23"}, "0.101", 32},                         // inactive
        {107, 1, {"31"}, "0.201", 31},                         // no exit; one right by insert alone
        {108, 1, {"23"}, "0.101", 32},                         // reports, but no company to see
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(scalar(QStringLiteral("VeslanSecurity"),
                         QStringLiteral("SELECT Status FROM AppUserSystem WHERE SystemNO = 62 AND UserID = %1").arg(c.user)),
                  QString::number(c.status));
        // Both queries share this clause, so companies and identifiers come out in the same
        // SystemLocationSN order and stay aligned.
        const QString where = QStringLiteral(" FROM V_UserSystemLocation WHERE SystemNO = 62 AND UserID = %1 "
                                             "ORDER BY SystemLocationSN").arg(c.user);
        EXPECT_EQ(column(QStringLiteral("Common"), QStringLiteral("SELECT CompanyNO") + where), c.companies);
        // Joined with spaces, so a user with no location gives an empty string.
        EXPECT_EQ(column(QStringLiteral("Common"), QStringLiteral("SELECT Identifier") + where).join(QLatin1Char(' ')),
                  c.identifiers);
        EXPECT_EQ(scalar(QStringLiteral("Common"),
                         QStringLiteral("SELECT COUNT(*) FROM SystemUserAccess WHERE SystemNO = 62 AND UserID = %1 "
                                        "AND (Enabled = 1 OR Ins = 1 OR Upd = 1 OR Del = 1)").arg(c.user)),
                  QString::number(c.rights));
    }
}

TEST(DemoGenerator, HoldsTheMasterDataTheReportsShare)
{
    EXPECT_EQ(scalar(QStringLiteral("Anbar"), QStringLiteral("SELECT COUNT(*) FROM aGorooheKala WHERE GorooheKalaCode LIKE '50%'")),
              QStringLiteral("11"));
    // The IS NOT NULL test yields 1 or 0, so the expected 1 means the product has a sale code.
    EXPECT_EQ(column(QStringLiteral("Anbar"),
                     QStringLiteral("SELECT k.Dsc, g.GorooheKalaCode, g.Dsc, k.ForooshCode IS NOT NULL, k.NoInPackage FROM aKala k "
                                    "JOIN aGorooheKala g ON g.GorooheKalaSN = k.GorooheKalaID WHERE k.KalaCode = 5001001")),
              QStringList({"مايع ظرفشويي ليمويي 750 گرمي|5001|مايع ظرفشويي|1|12"}));
    // Materials are bought, not sold.
    EXPECT_EQ(scalar(QStringLiteral("Anbar"), QStringLiteral("SELECT COUNT(*) FROM aKala WHERE NoeKalaID IN (1, 2) "
                                                             "AND ForooshCode IS NOT NULL")),
              QStringLiteral("0"));
    // Each brand belongs to one of the two distribution companies.
    QStringList distributors = column(QStringLiteral("Anbar"), QStringLiteral("SELECT DISTINCT Brand FROM aNoeMahsool"));
    // DISTINCT gives no order, so the list is sorted before the comparison.
    distributors.sort();
    EXPECT_EQ(distributors, QStringList({"ميرتاش پخش", "پخش نوسار"}));
    // The planning reports offer the factories that have a product warehouse.
    const QStringList planned = column(QStringLiteral("ProductPlanning"),
                                       QStringLiteral("SELECT AnbarSN FROM pFactory WHERE AnbarSN IS NOT NULL ORDER BY FactorySN"));
    // Exactly three factories must have a warehouse, and each must carry the NoeAnbar value
    // expected for product warehouses.
    ASSERT_EQ(planned.size(), 3);
    for (const auto& anbar : planned)
        EXPECT_EQ(scalar(QStringLiteral("Anbar"), QStringLiteral("SELECT NoeAnbar FROM aAnbar WHERE AnbarSN = %1").arg(anbar)),
                  QStringLiteral("محصول"));
    // Every company database a report can open exists, with its own lists.
    const QStringList access = column(QStringLiteral("Reporting"),
                                      QStringLiteral("SELECT CompanyAccessID, CompanyDesc, ServerIP, DBName, DBName1 "
                                                     "FROM CompanyAccess ORDER BY 1"));
    // Three company databases are reachable from reports; the loop below also checks a fourth that
    // CompanyAccess does not list.
    EXPECT_EQ(access, QStringList({"1.101|ميرتاش پخش|embedded|MirtashPakhsh|MirtashPakhsh",
                                   "2.101|پخش نوسار|embedded|NosarPakhsh|NosarPakhsh",
                                   "3.101|وسلان|embedded|Veslan|Veslan"}));
    // A customer whose branch or group is missing leaves a NULL after the LEFT JOIN and is
    // counted, so zero means every customer has both.
    for (const char* database : {"MirtashPakhsh", "NosarPakhsh", "Veslan", "KarvandPakhsh"}) {
        SCOPED_TRACE(database);
        const QString db = QString::fromLatin1(database);
        for (const char* table : {"pTypes", "Suppliers", "Products", "CompanyBranch", "Sellers", "Customers", "CustCat"})
            EXPECT_NE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))), QStringLiteral("0"))
                << table;
        // Customers belong to branches of the company and to known customer groups.
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Customers c LEFT JOIN CompanyBranch b ON b.BranchID = c.BranchID "
                                            "LEFT JOIN CustCat g ON g.CustCatID = c.CustCatID "
                                            "WHERE b.BranchID IS NULL OR g.CustCatID IS NULL")),
                  QStringLiteral("0"));
    }
    EXPECT_EQ(scalar(QStringLiteral("Base_Branches"), QStringLiteral("SELECT PTypeDesc FROM pTypes WHERE GorooheKalaCode = '5003'")),
              QStringLiteral("شامپو"));
    // User 103 has no row and so does not appear; 42 has three companies and 104 has one.
    EXPECT_EQ(column(QStringLiteral("Reporting"), QStringLiteral("SELECT UserId, COUNT(*) FROM CompanyAccessUser "
                                                                 "WHERE UserId IN (42, 103, 104) GROUP BY UserId ORDER BY 1")),
              QStringList({"42|3", "104|1"}));
}

TEST(DemoGenerator, TheFastWriterStoresAsTheEngineReadsAndRefusesWhatDoesNotFit)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Facts.sqlite"));
    {
        // The file and its writer are scoped so the database is finished and closed before it is
        // queried below.
        demo::SqliteFile file(path);
        file.schema(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Small smallint NULL, Box decimal(18,3) NULL, "
                                   "Day char(6) NULL, Name nvarchar(5) NULL, Flag bit NULL);"));
        auto writer = std::make_unique<demo::TableWriter>(file, QStringLiteral("T"),
                                                          QStringList{"Id", "Small", "Box", "Day", "Name", "Flag"});
        demo::TableWriter& w = *writer;
        // dec(12500, 3) is 12500 with 3 decimal places, i.e. 12.5; "0509" is shorter than char(6)
        // and is padded.
        w.put({1, 32767, demo::dec(12500, 3), "0509", "پنج", 1});
        w.put({2, demo::nil(), demo::dec(7, 0), demo::nil(), demo::nil(), 0});
        // Each of these is a generator fault: the row must not be written.
        const demo::Cell none = demo::nil();
        // Each lambda tries row 3 with one value that breaks a column rule, and every attempt must
        // throw. 32768 is one above smallint's maximum. 1000000000000000 has 16 integer digits,
        // one more than the 15 that decimal(18,3) leaves before its 3 places.
        const std::vector<std::pair<const char*, std::function<void()>>> refused = {
            {"a number too large for smallint", [&] { w.put({3, 32768, none, none, none, none}); }},
            {"more places than the column", [&] { w.put({3, none, demo::dec(12345, 4), none, none, none}); }},
            {"more digits than decimal(18,3)", [&] { w.put({3, none, demo::dec(1000000000000000LL, 0), none, none, none}); }},
            {"a text longer than its column", [&] { w.put({3, none, none, none, "شش حرفي", none}); }},
            {"a bit that is not 0 or 1", [&] { w.put({3, none, none, none, none, 2}); }},
            {"a text in a number column", [&] { w.put({3, "12", none, none, none, none}); }},
            {"too few values", [&] { w.put({3, none}); }},
        };
        for (const auto& [what, put] : refused) {
            SCOPED_TRACE(what);
            EXPECT_THROW(put(), std::runtime_error);
        }
        // Only the two valid rows are counted; refused puts leave the count unchanged.
        EXPECT_EQ(w.rowsWritten(), 2);
        // The writer is held in a unique_ptr so that it can be destroyed here, before finish,
        // rather than at the end of the scope after it.
        writer.reset();  // its statement ends before the file
        file.finish();
    }
    // Decimals as numbers (INTEGER when whole, else REAL), char(n) padded with blanks.
    EXPECT_EQ(query(dir.path(), QStringLiteral("Facts"),
                    QStringLiteral("SELECT Id, Small, typeof(Box), Box, '[' || Day || ']', Name, Flag FROM T ORDER BY Id")),
              std::vector<QStringList>({{"1", "32767", "real", "12.5", "[0509  ]", "پنج", "1"},
                                        {"2", "<null>", "integer", "7", "<null>", "<null>", "0"}}));
}
