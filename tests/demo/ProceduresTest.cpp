// The demo server's procedures and functions, called through a session exactly as the
// program calls them: positional values, OUTPUT parameters, return status, result sets.

#include "DemoFiles.h"

#include "datalib/CSystem.h"
#include "demo/procedures/Procedures.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/os/Clock.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"

#include <QSysInfo>

#include <gtest/gtest.h>

using namespace demo_test;
using db::Decimal;
using db::Direction;
using db::Parameter;
using db::Type;
using db::Value;

namespace {

// Builds an input parameter: the direction is left at the Parameter default, which the lists here
// treat as input, since only out() sets Direction::Out.
Parameter in(Type type, Value value)
{
    Parameter p;
    p.type = type;
    p.value = std::move(value);
    return p;
}
Parameter inInt(qint64 v) { return in(Type::Integer, Value::integer(v)); }
Parameter inText(const QString& v) { return in(Type::Text, Value::text(v)); }
// The literal is parsed with Decimal::fromString and the result is dereferenced directly, so
// callers pass only well-formed decimal text such as "11.1010".
Parameter inSerial(const char* v) { return in(Type::Decimal, Value::decimal(*Decimal::fromString(QString::fromLatin1(v)))); }

// Builds an OUTPUT parameter whose value the procedure fills in; size is the text capacity passed
// for Text outputs, and 0 for other types.
Parameter out(Type type, int size = 0)
{
    Parameter p;
    p.type = type;
    p.direction = Direction::Out;
    p.size = size;
    // Decimal outputs get precision 18 and scale 4, the same four places serialText prints, so a
    // serial such as 21.1010 comes back whole.
    if (type == Type::Decimal) {
        p.precision = 18;
        p.scale = 4;
    }
    return p;
}

// Prints a decimal with exactly four places, so 0.101 and 0.1010 both print as "0.1010". A value
// that does not convert to a decimal prints as "<null>", which lets expectations tell an unset
// output apart from zero ("0.0000").
QString serialText(const Value& v)
{
    const auto d = v.toDecimal();
    return d ? d->rescaled(4)->toString() : QStringLiteral("<null>");
}

// One embedded server built from copied demo files is shared by every test in the suite; each test
// opens its own sessions on it by database name.
class DemoProcedures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both members are heap-allocated statics so they live from the first test to the last;
        // the temporary directory holds the copied server files the embedded server works on.
        dir_ = new QTemporaryDir;
        server_ = new std::shared_ptr<db::embedded::EmbeddedServer>(std::make_shared<db::embedded::EmbeddedServer>(
            testing_support::CopyDemoServers(dir_->filePath(QStringLiteral("servers")))));
        // Procedures are registered once on the shared server, before any test calls
        // describeProcedure or callProcedure.
        demo::registerProcedures(**server_);
    }
    static void TearDownTestSuite()
    {
        // The server goes first: QTemporaryDir removes its folder when destroyed, and the server
        // is built over files in that folder.
        delete server_;
        delete dir_;
    }

    // Takes the server explicitly so a test can open sessions on a server of its own, as the
    // Jalali-date test does; the overload below uses the shared one.
    static std::unique_ptr<db::Session> open(const std::shared_ptr<db::embedded::EmbeddedServer>& server, const QString& database)
    {
        auto session = server->createSession();
        db::ConnectionInfo info;
        info.server = QStringLiteral("embedded");
        info.database = database;
        info.user = QStringLiteral("Tarvenix");
        session->open(info);
        return session;
    }
    std::unique_ptr<db::Session> open(const QString& database) { return open(*server_, database); }

    // Every test starts at this fixed time; the log test relies on it as the DateTime of its first
    // inserted row.
    testing_support::FakeClock clock_{QDateTime(QDate(2026, 12, 13), QTime(10, 30, 15))};
    // Declared after clock_ so it is built from a clock that already exists and destroyed before
    // it.
    platform::ScopedService<platform::Clock> useClock_{clock_};

    static QTemporaryDir* dir_;
    static std::shared_ptr<db::embedded::EmbeddedServer>* server_;
};

QTemporaryDir* DemoProcedures::dir_ = nullptr;
std::shared_ptr<db::embedded::EmbeddedServer>* DemoProcedures::server_ = nullptr;

}  // namespace

// Checks each procedure's described parameter count, its number of non-input parameters, and that
// those come last.
TEST_F(DemoProcedures, ProceduresHaveTheParameterListsTheProgramPasses)
{
    struct Case {
        const char* database;
        const char* name;
        int parameters;
        int outputs;
    };
    // Each entry: database, procedure name, total parameters, and how many are not inputs.
    const Case cases[] = {
        {"VeslanSecurity", "_sp_GetAppUserInfo", 6, 4},   {"Common", "_sp_Count_SystemLocation", 3, 1},
        {"Common", "_sp_GetSystemLocationInfo", 4, 2},    {"Common", "_sp_GetIdentifier", 2, 1},
        {"Common", "_sp_GetCompanyID_A2", 3, 2},          {"Common", "_sp_GetConnectionInfo", 11, 9},
        {"Common", "_spv_SystemUserAccess", 3, 0},        {"Reporting", "_Logs_Insert", 15, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = open(QString::fromLatin1(c.database));
        const auto parameters = session->describeProcedure(QString::fromLatin1(c.name));
        EXPECT_EQ(static_cast<int>(parameters.size()), c.parameters);
        int outputs = 0;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            // Anything but Direction::In counts as an output, so an input-output parameter would
            // be counted here too.
            const bool output = parameters[i].direction != Direction::In;
            outputs += output;
            // Outputs come last, after every input.
            EXPECT_EQ(output, static_cast<int>(i) >= c.parameters - c.outputs) << i;
        }
        EXPECT_EQ(outputs, c.outputs);
    }
}

TEST_F(DemoProcedures, GetAppUserInfoGivesNameAndStatusInTheSystem)
{
    struct Case {
        const char* user;
        int returnStatus;
        QString name;
        int status;
    };
    const Case cases[] = {
        {"42", 0, QStringLiteral("علي محمدي"), 1},
        {"104", 0, QStringLiteral("زهرا موسوي"), 1},
        {"106", 0, QStringLiteral("امير صادقي"), 0},  // inactive
        {"999", 1, QString(), 0},                     // unknown
    };
    auto session = open(QStringLiteral("VeslanSecurity"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // Positional order must match the procedure's list checked above: two inputs, then four
        // outputs. Only p[3] (the name text) and p[5] (the status) are checked; p[2] and p[4] are
        // filled but not compared.
        std::vector<Parameter> p = {inInt(62), inText(QString::fromLatin1(c.user)), out(Type::Integer), out(Type::Text, 100),
                                    out(Type::Text, 100), out(Type::Integer)};
        const auto result = session->callProcedure(QStringLiteral("_sp_GetAppUserInfo"), p);
        // An unknown user gives return status 1 with an empty name and status 0, so callers must
        // check the return status rather than read the outputs alone.
        EXPECT_EQ(result.returnStatus, c.returnStatus);
        EXPECT_EQ(p[3].value.toString(), c.name);
        EXPECT_EQ(p[5].value.toInt64(), c.status);
    }
}

TEST_F(DemoProcedures, LocationProceduresSettleTheUsersLocation)
{
    auto common = open(QStringLiteral("Common"));
    struct Case {
        const char* user;
        int count;
        int infoStatus;     // 0 when the user has a location
        const char* serial; // the first of them
        QString name;
    };
    const Case cases[] = {
        {"101", 1, 0, "11.1010", QStringLiteral("دفتر مركزي وسلان - تهران")},  // a location of another system is not counted
        {"102", 3, 0, "21.1010", QStringLiteral("ميرتاش پخش - دفتر مركزي")},
        {"105", 1, 0, "13.1010", QStringLiteral("واحد حسابرسي - فقط مشاهده")},
        {"103", 0, 1, "<null>", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // The count of locations for the user comes back in the one OUTPUT parameter, index 2.
        std::vector<Parameter> count = {inInt(62), inText(QString::fromLatin1(c.user)), out(Type::Integer)};
        EXPECT_EQ(common->callProcedure(QStringLiteral("_sp_Count_SystemLocation"), count).returnStatus, 0);
        EXPECT_EQ(count[2].value.toInt64(), c.count);

        std::vector<Parameter> info = {inInt(62), inText(QString::fromLatin1(c.user)), out(Type::Decimal), out(Type::Text, 100)};
        const int status = common->callProcedure(QStringLiteral("_sp_GetSystemLocationInfo"), info).returnStatus;
        // Only zero versus non-zero is compared, so any failure status satisfies the case for a
        // user without a location.
        EXPECT_EQ(status != 0, c.infoStatus != 0);
        // A user without a location leaves the serial output unset, which serialText prints as
        // "<null>".
        EXPECT_EQ(serialText(info[2].value), QString::fromLatin1(c.serial));
        EXPECT_EQ(info[3].value.toString(), c.name);
    }

    struct Place {
        const char* serial;
        int status;
        const char* identifier;
        QString company;
        int companyNo;
    };
    // Each place: serial passed in, expected return status, identifier, company text and company
    // number; an unknown serial fails both procedures and leaves every output unset or empty.
    const Place places[] = {
        {"11.1010", 0, "0.1010", QStringLiteral("شركت توليدي و شيميايي وسلان"), 23},
        {"21.1010", 0, "0.2010", QStringLiteral("ميرتاش پخش"), 31},
        {"13.1010", 0, "0.0000", QStringLiteral("شركت توليدي و شيميايي وسلان"), 23},  // view only
        {"99.0000", 1, "0.0000", QString(), 0},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.serial);
        // Both procedures take the location serial as a Decimal input, built from text by
        // inSerial.
        std::vector<Parameter> id = {inSerial(place.serial), out(Type::Decimal)};
        EXPECT_EQ(common->callProcedure(QStringLiteral("_sp_GetIdentifier"), id).returnStatus, place.status);
        EXPECT_EQ(serialText(id[1].value), QString::fromLatin1(place.identifier));

        std::vector<Parameter> company = {inSerial(place.serial), out(Type::Text, 100), out(Type::Integer)};
        EXPECT_EQ(common->callProcedure(QStringLiteral("_sp_GetCompanyID_A2"), company).returnStatus, place.status);
        EXPECT_EQ(company[1].value.toString(), place.company);
        EXPECT_EQ(company[2].value.toInt64(), place.companyNo);
    }
}

TEST_F(DemoProcedures, ConnectionInfoLeadsToTheReportingDatabase)
{
    auto common = open(QStringLiteral("Common"));
    // Refills p on every call, so the outputs of one call never linger into the next when a later
    // call leaves them untouched.
    const auto call = [&](const char* serial, const char* name, std::vector<Parameter>& p) {
        p = {inSerial(serial),      inText(QString::fromLatin1(name)), out(Type::Text, 100), out(Type::Text, 100),
             out(Type::Text, 100),  out(Type::Text, 100),              out(Type::Text, 200), out(Type::Integer),
             out(Type::Integer),    out(Type::Bit),                    out(Type::Text, 100)};
        return common->callProcedure(QStringLiteral("_sp_GetConnectionInfo"), p).returnStatus;
    };
    // Each of these three locations is expected to give the same reporting connection details.
    for (const char* serial : {"11.1010", "13.1010", "22.1010"}) {
        SCOPED_TRACE(serial);
        std::vector<Parameter> p;
        EXPECT_EQ(call(serial, "Main", p), 0);
        EXPECT_EQ(p[2].value.toString(), QStringLiteral("embedded"));
        EXPECT_EQ(p[3].value.toString(), QStringLiteral("embedded"));
        EXPECT_EQ(p[4].value.toString(), QStringLiteral("Reporting"));
        EXPECT_EQ(p[5].value.toString(), QStringLiteral("Gozaresh"));
        datalib::CSystem system;
        // The password output comes encoded; it is trimmed before decoding, so padding around the
        // encoded text does not reach DecodeStr.
        EXPECT_EQ(system.DecodeStr(p[6].value.toString().trimmed()), QStringLiteral("gozaresh-demo"));
        // Indices 7 and 8 are the two Integer outputs and index 9 the Bit output; their meaning is
        // taken only from the expected values here.
        EXPECT_EQ(p[7].value.toInt64(), 60);
        EXPECT_EQ(p[8].value.toInt64(), 600);
        EXPECT_FALSE(p[9].value.toBool());
        EXPECT_EQ(p[10].value.toString(), QStringLiteral("Reporting"));
    }
    // Names compare without regard to case; an unknown one leaves the second server
    // text empty, which the program reports as "Connections not defined".
    std::vector<Parameter> p;
    EXPECT_EQ(call("11.1010", "MAIN", p), 0);
    EXPECT_EQ(p[4].value.toString(), QStringLiteral("Reporting"));
    // A name the procedure does not know, and a serial it does not know, both give a non-zero
    // status and leave p[3] empty.
    EXPECT_NE(call("11.1010", "Olap", p), 0);
    EXPECT_TRUE(p[3].value.toString().isEmpty());
    EXPECT_NE(call("99.0000", "Main", p), 0);
    EXPECT_TRUE(p[3].value.toString().isEmpty());
}

TEST_F(DemoProcedures, SystemUserAccessListsTheRightsPerProgramName)
{
    auto common = open(QStringLiteral("Common"));
    // Returns an empty Recordset when no result set came back, so a failed EXPECT does not lead to
    // front() on an empty vector.
    const auto rights = [&](int user, const char* serial) {
        std::vector<Parameter> p = {inInt(62), inInt(user), inSerial(serial)};
        auto result = common->callProcedure(QStringLiteral("_spv_SystemUserAccess"), p);
        EXPECT_EQ(result.returnStatus, 0);
        EXPECT_EQ(result.resultSets.size(), 1u);
        return result.resultSets.empty() ? db::Recordset() : result.resultSets.front();
    };

    const db::Recordset limited = rights(104, "12.1010");
    // The column names are looked up by name, so the checks below do not depend on column order.
    for (const char* field : {"Name", "Enabled", "Ins", "Upd", "Del"})
        EXPECT_GE(limited.fieldIndex(QString::fromLatin1(field)), 0) << field;
    QStringList granted, denied;
    // A row counts as granted when any of the four flags is set, and as denied only when all four
    // are clear; both lists keep the order the rows come back in.
    for (const auto& row : limited.rows()) {
        const QString name = row[static_cast<std::size_t>(limited.fieldIndex(QStringLiteral("Name")))].toString();
        bool any = false;
        for (const char* flag : {"Enabled", "Ins", "Upd", "Del"})
            any = any || row[static_cast<std::size_t>(limited.fieldIndex(QString::fromLatin1(flag)))].toBool();
        (any ? granted : denied) << name;
    }
    EXPECT_EQ(granted, QStringList({"mnuGozareshha", "mnuStartReportTree", "mnuGraphPish_Foroosh", "MNuRptArzeshMjd",
                                    "mnuWindows", "mnuMinimizeAll", "mnuRestoreAll", "mnuCascade", "mnuTileHorizontal",
                                    "mnuTileVertical", "mnuArrangeIcons", "mnuExit"}));
    EXPECT_EQ(denied, QStringList({"Mnu_mis", "Mnu_OlapSale"}));

    const db::Recordset full = rights(42, "11.1010");
    // The full-access user gets 32 rows with every flag set.
    EXPECT_EQ(full.rows().size(), 32u);
    for (const auto& row : full.rows())
        for (const char* flag : {"Enabled", "Ins", "Upd", "Del"})
            EXPECT_TRUE(row[static_cast<std::size_t>(full.fieldIndex(QString::fromLatin1(flag)))].toBool());
    // Enabled must come back as Bit, not Integer, since the program reads it as a boolean column.
    EXPECT_EQ(full.fields()[full.fieldIndex(QStringLiteral("Enabled"))].type, Type::Bit);

    // A user with no rights still gets a result set, but with no rows.
    EXPECT_TRUE(rights(103, "0.0000").rows().empty());
}

TEST_F(DemoProcedures, LogsInsertKeysEveryRowApartAndTimesItByTheServerClock)
{
    auto reporting = open(QStringLiteral("Reporting"));
    // Calls _Logs_Insert with its 15 positional inputs; the identifier goes both first and last,
    // and the fifth input is a Text parameter with an empty Value.
    const auto log = [&](int user, const char* identifier, const QString& kind) {
        std::vector<Parameter> p = {inSerial(identifier),
                                    inInt(user),
                                    inText(QStringLiteral("علي محمدي")),
                                    inText(QStringLiteral("ali")),
                                    in(Type::Text, Value()),
                                    inText(kind),
                                    inText(QStringLiteral("0")),
                                    inInt(4),
                                    inText(QStringLiteral("mdiMain")),
                                    inText(QStringLiteral(" سيستم گزارشات مديريتي - دفتر مركزي وسلان - تهران - embedded")),
                                    inText(QStringLiteral("Version")),
                                    inText(QStringLiteral("1.0.0")),
                                    inInt(102),
                                    inInt(0),
                                    inSerial(identifier)};
        EXPECT_EQ(reporting->callProcedure(QStringLiteral("_Logs_Insert"), p).returnStatus, 0);
    };
    log(42, "0.1010", QStringLiteral("Login"));
    // The clock is moved between the first and second insert to show that each row's DateTime
    // follows the clock at insert time.
    clock_.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 31, 0)));
    log(42, "0.1010", QStringLiteral("Form"));
    // A code beyond 16 bits still logs.
    log(70000, "0.1010", QStringLiteral("Logout"));

    // The DateTime filter keeps only rows inserted by this test, so their order by LogSN is known.
    const auto rows = reporting->executeBatch(QStringLiteral(
        "SELECT LogSN, UserID, HostName, ComputerName, DateTime, TableName, Status, CompanyAppID, Identifier "
        "FROM Logs WHERE DateTime >= '2026-12-13' ORDER BY LogSN"));
    ASSERT_EQ(rows.size(), 1u);
    const auto& r = rows.front().rows();
    ASSERT_EQ(r.size(), 3u);
    // The earlier rows of the location end at 20.1010: the new ones follow it.
    EXPECT_EQ(serialText(r[0][0]), QStringLiteral("21.1010"));
    EXPECT_EQ(serialText(r[1][0]), QStringLiteral("22.1010"));
    EXPECT_EQ(serialText(r[2][0]), QStringLiteral("23.1010"));
    EXPECT_EQ(r[0][4].toDateTime(), QDateTime(QDate(2026, 12, 13), QTime(10, 30, 15)));
    EXPECT_EQ(r[1][4].toDateTime(), QDateTime(QDate(2026, 12, 13), QTime(10, 31, 0)));
    // ComputerName is filled from the machine's host name, while HostName holds the fourth input
    // ("ali").
    EXPECT_EQ(r[0][3].toString(), QSysInfo::machineHostName());
    EXPECT_EQ(r[0][2].toString(), QStringLiteral("ali"));
    EXPECT_EQ(r[1][5].toString(), QStringLiteral("Form"));
    // Status holds the eighth input (4) and CompanyAppID the thirteenth (102).
    EXPECT_EQ(r[1][6].toInt64(), 4);
    EXPECT_EQ(r[1][7].toInt64(), 102);
    EXPECT_EQ(serialText(r[1][8]), QStringLiteral("0.1010"));
    // UserID keeps 70000 whole, a value beyond what 16 bits can hold.
    EXPECT_EQ(r[2][1].toInt64(), 70000);

    // The view-only location's identifier 0 keys its rows apart as well.
    log(105, "0.0000", QStringLiteral("Login"));
    log(105, "0.0000", QStringLiteral("Login"));
    const auto keys = reporting->executeBatch(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT LogSN) FROM Logs"));
    ASSERT_EQ(keys.size(), 1u);
    // Twenty-five rows in all, so twenty were already in the copied table before the five inserted
    // here; equal counts mean no LogSN repeats, even for the two identical inserts just above.
    EXPECT_EQ(keys.front().rows().front()[0].toInt64(), 25);
    EXPECT_EQ(keys.front().rows().front()[1].toInt64(), 25);
}

TEST_F(DemoProcedures, TheProgramsOwnQueriesFindTheirRows)
{
    auto common = open(QStringLiteral("Common"));
    // The view is queried with the program's own SQL text, trailing space included.
    auto locations = common->executeBatch(
        QStringLiteral("Select * from V_UserSystemLocation WHERE UserId = 42 AND SystemNO = 62 ORDER BY SystemLocationSN "));
    ASSERT_EQ(locations.size(), 1u);
    QStringList names;
    for (const auto& f : locations.front().fields())
        names << f.name;
    // The column names and their order are compared exactly, as the program reads these fields by
    // position.
    EXPECT_EQ(names, QStringList({"SystemLocationSN", "Sharh", "UserGroupSharh", "CompanySharh", "Identifier", "ServerIP",
                                  "ServerName", "UserID", "CompanyNO", "SystemNO"}));
    ASSERT_EQ(locations.front().rows().size(), 3u);
    const auto& first = locations.front().rows().front();
    EXPECT_EQ(serialText(first[0]), QStringLiteral("11.1010"));
    EXPECT_EQ(first[1].toString(), QStringLiteral("دفتر مركزي وسلان - تهران"));
    EXPECT_EQ(first[3].toString(), QStringLiteral("شركت توليدي و شيميايي وسلان"));
    EXPECT_EQ(serialText(first[4]), QStringLiteral("0.1010"));
    // SystemLocationSN must keep the Decimal type so serials keep their four places.
    EXPECT_EQ(locations.front().fields()[0].type, Type::Decimal);

    auto ofCompany = common->executeBatch(QStringLiteral(
        "Select * from V_UserSystemLocation WHERE UserId = 102 AND SystemNO = 62 AND CompanyNo = 31 ORDER BY SystemLocationSN "));
    ASSERT_EQ(ofCompany.size(), 1u);
    // With the company filter, user 102 sees two of the three locations counted earlier.
    ASSERT_EQ(ofCompany.front().rows().size(), 2u);
    EXPECT_EQ(ofCompany.front().rows()[1][1].toString(), QStringLiteral("ميرتاش پخش - شعبه اصفهان"));

    auto security = open(QStringLiteral("VeslanSecurity"));
    // The leading space is part of the program's query text.
    auto app = security->executeBatch(QStringLiteral(" SELECT Active From CompanyApp Where CompanyAppID = 102"));
    ASSERT_EQ(app.size(), 1u);
    ASSERT_EQ(app.front().rows().size(), 1u);
    EXPECT_EQ(app.front().fields()[0].type, Type::Bit);
    EXPECT_TRUE(app.front().rows().front()[0].toBool());

    auto reporting = open(QStringLiteral("Reporting"));
    // With no ORDER BY, the list below is compared in the order the server returns the rows.
    auto prefs = reporting->executeBatch(QStringLiteral("SELECT PreferenceKey,PrefSerial,PrefInt1Value,PrefvarcharValue FROM Preferences "));
    ASSERT_EQ(prefs.size(), 1u);
    QStringList pairs;
    for (const auto& row : prefs.front().rows())
        pairs << row[0].toString() + QLatin1Char('=') + (row[0].toString().startsWith(QLatin1String("OlapPWD")) ? QStringLiteral("*")
                                                                                                             : row[3].toString());
    EXPECT_EQ(pairs, QStringList({"OlapServer_Sale=embedded", "OlapDataBase_Sale=OlapSale", "OlapUID_Sale=sa", "OlapPWD_Sale=*",
                                  "OlapServer_Warehouse=embedded", "OlapDataBase_Warehouse=OlapWarehouse",
                                  "OlapUID_Warehouse=sa", "OlapPWD_Warehouse=*", "OlapServer_Personnel=embedded",
                                  "OlapDataBase_Personnel=OlapPersonnel", "OlapUID_Personnel=sa", "OlapPWD_Personnel=*",
                                  "OlapServer_Vosoul=embedded", "OlapDataBase_Vosoul=OlapVosoul",
                                  "OlapUID_Vosoul=VosoulReportUser", "OlapPWD_Vosoul=*"}));
    datalib::CSystem system;
    // Row 3 is OlapPWD_Sale; its PrefvarcharValue is decoded to check the stored encoding.
    EXPECT_EQ(system.DecodeStr(prefs.front().rows()[3][3].toString()), QStringLiteral("olapdemo"));

    // The company selector's query with a user code.
    auto companies = reporting->executeBatch(QStringLiteral(
        "SELECT Distinct CompanyAccess.CompanyAccessID AS CompanyAccessID , CompanyAccess.CompanyDesc AS CompanyDesc FROM  "
        "CompanyAccessUser INNER JOIN CompanyAccess ON CompanyAccessUser.CompanyAccessID = CompanyAccess.CompanyAccessID "
        "Where UserId = 101 Order by 1 "));
    ASSERT_EQ(companies.size(), 1u);
    // User 101 has two company entries; the second, ordered by the first column, is 2.1010.
    ASSERT_EQ(companies.front().rows().size(), 2u);
    EXPECT_EQ(serialText(companies.front().rows()[1][0]), QStringLiteral("2.1010"));
    EXPECT_EQ(companies.front().rows()[1][1].toString(), QStringLiteral("پخش نوسار"));
}

TEST_F(DemoProcedures, ReportParametersAreChosenByTheEightDigitJalaliToday)
{
    // TOP 1 with ExecDate DESC picks the latest parameter row whose ExecDate is not after JToday,
    // for application 62, report rptPublic and company 23.
    const QString reportInfo = QStringLiteral(
        " SELECT TOP 1 RepPar.Title, RepPar.Sign, RepPar.Copies, RepPar.ISONo  FROM AppRep INNER JOIN RepPar ON "
        "AppRep.AppRepID = RepPar.AppRepID  WHERE (AppRep.ApplicationID = 62 )  AND (AppRep.ReportName = 'rptPublic') "
        " AND (RepPar.ExecDate <= dbo.JToday(GETDATE(), ''))  AND (RepPar.CompanyID = 23 )  ORDER BY RepPar.ExecDate DESC ");
    struct Case {
        QDateTime now;
        QString jToday;
    };
    // The second is just after the turn from 1399 to 1400, where six digits would sort
    // 1399's row (990101) after 1400's (000101).
    const Case cases[] = {
        {QDateTime(QDate(2026, 12, 13), QTime(10, 0)), QStringLiteral("14050922")},
        {QDateTime(QDate(2021, 4, 9), QTime(10, 0)), QStringLiteral("14000120")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.jToday));
        // The clock is set before the server is built, so JToday and the server's data both follow
        // this case's time.
        clock_.setNow(c.now);
        // Each case builds a fresh server in its own folder; declared after dir, the server is
        // destroyed first, before the folder is removed.
        QTemporaryDir dir;
        auto server = std::make_shared<db::embedded::EmbeddedServer>(testing_support::CopyDemoServers(
            dir.filePath(QStringLiteral("servers")),
            c.now.date() == fixedToday() ? testing_support::DemoToday::Fixed : testing_support::DemoToday::NewYear));
        demo::registerProcedures(*server);
        auto security = open(server, QStringLiteral("VeslanSecurity"));

        // JToday must give eight digits, four for the year, so string comparison with ExecDate
        // orders across the change of century in the Jalali year.
        auto today = security->executeBatch(QStringLiteral("SELECT dbo.JToday(GETDATE(), '') AS JToday"));
        ASSERT_EQ(today.size(), 1u);
        EXPECT_EQ(today.front().rows().front()[0].toString(), c.jToday);

        auto info = security->executeBatch(reportInfo);
        ASSERT_EQ(info.size(), 1u);
        ASSERT_EQ(info.front().rows().size(), 1u);
        const auto& row = info.front().rows().front();
        // This year's row: not last year's, nor the one that starts next month.
        EXPECT_EQ(row[1].toString(), QStringLiteral("معاونت بازرگاني"));
        EXPECT_EQ(row[2].toInt64(), 2);
        EXPECT_EQ(row[3].toString(), QStringLiteral("FR-MR-001/02"));
    }
}

TEST_F(DemoProcedures, MasterDataAnswersTheReportsLookups)
{
    // Each case runs one lookup query and expects its row count plus one known row among the
    // results.
    struct Case {
        const char* database;  // of the session the query runs on
        QString sql;
        int rows;
        QString row;  // one of the rows, its values joined with "|"
    };
    const Case cases[] = {
        {"Reporting",
         QStringLiteral("SELECT GorooheKalaCode, GorooheKalaCode + ' - ' + dsc Name  From anbar..aGorooheKala where  "
                        "Left(GorooheKalaCode,2)  in (50)  order by Left(GorooheKalaCode,2)  "),
         11, QStringLiteral("5003|5003 - شامپو")},
        {"Reporting",
         QStringLiteral("SELECT KalaCode,Convert(Varchar,KalaCode) + ' - ' + dsc as Name  From anbar..aKala where  Forooshcode is not null"),
         36, QStringLiteral("5001001|5001001 - مايع ظرفشويي ليمويي 750 گرمي")},
        {"Reporting", QStringLiteral("select NoemahsoolSn,Dsc from anbar..aNoeMahsool ORDER BY dsc"), 5, QStringLiteral("13|پاكيزه")},
        {"Reporting",
         QStringLiteral("SELECT anbarsn,Dsc AS انبار From anbar..vw_aAnbar WHERE  anbarsn IN(SELECT anbarid FROM anbar..auseranbar "
                        "WHERE userid = 104 And Enabled = 1)"),
         3, QStringLiteral("3|انبار محصول كارخانه - قزوين")},
        {"Reporting", QStringLiteral("Select FactorySN , Name  From ProductPlanning.dbo.pFactory where AnbarSN is not null Order By Name"),
         3, QStringLiteral("2|كارخانه پودر وسلان - ساوه")},
        {"Reporting",
         QStringLiteral("SELECT 'برنامه شماره ' + ISNULL(Convert(Varchar(10),pTolidTitle.Shomare), '?') + ' - ' +  "
                        "' نسخه ' + Convert(Varchar(10),pTolidTitle.Version) +  ' - ' + ISNULL(pFactory.Name, ' ') + ' _ ' + 'از ' + "
                        "LEFT(ISNULL(pTolidTitle.fDate,'000000'),2) + '/' +  SUBSTRING(ISNULL(pTolidTitle.fDate,'000000'),3,2) + "
                        "'/' + RIGHT(ISNULL(pTolidTitle.fDate,'00'),2) + ' تا ' + LEFT(ISNULL(pTolidTitle.tDate,'000000'),2) + '/' +  "
                        "SUBSTRING(ISNULL(pTolidTitle.tDate,'000000'),3,2) + '/' + RIGHT(ISNULL(pTolidTitle.tDate,'00'),2) + ' _ ' + "
                        "ISNULL(pTolidTitle.Description, '') AS Name , pTolidTitle.TolidTitleID "
                        "FROM productplanning..pTolidTitle pTolidTitle INNER JOIN productplanning..pFactory  pFactory  ON "
                        "pTolidTitle.FactorySN =  pFactory.FactorySN WHERE pTolidTitle.FactorySN = 1  And Status = 1 "
                        "ORDER BY pTolidTitle.Shomare Desc"),
         // A plan for each month of the data, from 1399/09.
         73, QStringLiteral("برنامه شماره 73 -  نسخه 1 - كارخانه مايعات وسلان - قزوين _ از 05/09/01 تا 05/09/30 _ "
                            "برنامه توليد آذر 1405|87")},
        {"Reporting", QStringLiteral("Select Cast(0 as Bit) As Enabled , PtypeId , PTypeDesc  from Base_Branches.dbo.pTypes Order by ptypeDesc "),
         12, QStringLiteral("0|1|مايع ظرفشويي")},
        {"MirtashPakhsh", QStringLiteral("Select Cast(0 as Bit) As Enabled , PtypeId , PTypeDesc  from pTypes Order by ptypeDesc "), 12,
         QStringLiteral("0|19|محصولات فرهنگي")},
        {"Veslan", QStringLiteral("Select Cast(0 as Bit) As Enabled , SupplierId , SuppName  from Suppliers Order by SuppName "), 5,
         QStringLiteral("0|2|شركت پلاستيك سازان قزوين")},
        {"Reporting", QStringLiteral("SELECT Years , Years From Years ORDER BY Years"), 56, QStringLiteral("1405|1405")},
        {"Reporting", QStringLiteral("SELECT ID , Caption From Months ORDER BY ID"), 12, QStringLiteral("1|فروردين")},
        {"Reporting", QStringLiteral("SELECT ServerIP, DBName FROM  CompanyAccess Where CompanyAccessId = 2.101"), 1,
         QStringLiteral("embedded|NosarPakhsh")},
    };
    for (const auto& c : cases) {
        // Only the first 60 characters of the query name the failing case.
        SCOPED_TRACE(qPrintable(c.sql.left(60)));
        // Some lookups run on other databases: the company copies of the type list, and the
        // suppliers list.
        auto session = open(QString::fromLatin1(c.database));
        const auto results = session->executeBatch(c.sql);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(static_cast<int>(results.front().rows().size()), c.rows);
        QStringList rows;
        for (const auto& row : results.front().rows()) {
            QStringList values;
            for (const auto& v : row)
                values << (v.type() == Type::Bit ? QString::number(v.toBool() ? 1 : 0) : v.toString());
            rows << values.join(QLatin1Char('|'));
        }
        // Prints every row when the expected one is missing, so a mismatch in one value shows
        // beside the rows that did come back.
        EXPECT_TRUE(rows.contains(c.row)) << qPrintable(rows.join(QLatin1Char('\n')));
    }
}
