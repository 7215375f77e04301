/*
 * Exercises CConnection against scripted fake sessions. The fixture's script describes one stored
 * procedure with six parameters and throws a not-found error for any other name, answers every
 * call with one result set, and answers every batch with a two-row factory list. Stored procedure
 * calls pass values by position and write output parameters back through pointers; failures are
 * shown through the message service and kept as the system object's last error. Further tests
 * cover the kept connection settings, field captions and binding a DataCombo to a query.
 */
#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "datalib/DataCombo.h"
#include "support/Doubles.h"
#include "support/FakeSession.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using db::Direction;
using db::Value;

// Builds a parameter description the way the fake describe step returns it; direction defaults to
// In.
db::Parameter declared(const char* name, db::Type type, Direction direction = Direction::In)
{
    db::Parameter p;
    p.name = QString::fromLatin1(name);
    p.type = type;
    p.direction = direction;
    return p;
}

class CConnectionTest : public ::testing::Test {
protected:
    CConnectionTest()
    {
        // Created in the constructor and released in the destructor, so each test has a system
        // object whose LastError the failure tests read.
        datalib::CreateSystemObject();
        // Only this procedure is known; any other name throws db::Error with code 2812 and a
        // not-found message.
        script.onDescribe = [](const QString& name) -> std::vector<db::Parameter> {
            if (name == QLatin1String("_sp_GetAppUserInfo"))
                return {declared("@SystemNO", db::Type::Integer), declared("@UserID", db::Type::Integer),
                        declared("@A", db::Type::Integer, Direction::Out),
                        declared("@UserName", db::Type::Text, Direction::Out),
                        declared("@B", db::Type::Text, Direction::Out),
                        declared("@Status", db::Type::Integer, Direction::InOut)};
            throw db::Error(QStringLiteral("Could not find stored procedure '%1'.").arg(name), 2812);
        };
        // Keeps the parameters as sent, then, for the six-parameter shape, fills @UserName and
        // @Status and returns status 0 only when @UserID is 42, otherwise 3; every call also
        // returns one row with X = 7.
        script.onCall = [this](const QString& name, std::vector<db::Parameter>& parameters) {
            received = parameters;
            db::ProcedureResult result;
            if (name == QLatin1String("_sp_GetAppUserInfo") && parameters.size() == 6) {
                parameters[3].value = Value::text(QStringLiteral("مدير فروش"));
                parameters[5].value = Value::integer(1);
                result.returnStatus = parameters[1].value.toInt64() == 42 ? 0 : 3;
            }
            result.resultSets.push_back(db::Recordset({{QStringLiteral("X"), db::Type::Integer}}, {{Value::integer(7)}}));
            return result;
        };
        // The SQL text is ignored, so every batch, including the Select 1 in the binding test,
        // gets the same FactorySN and Name rows.
        script.onBatch = [](const QString&) {
            return std::vector<db::Recordset>{db::Recordset(
                {{QStringLiteral("FactorySN"), db::Type::Integer}, {QStringLiteral("Name"), db::Type::Text}},
                {{Value::integer(11), Value::text(QStringLiteral("كارخانه تهران"))},
                 {Value::integer(12), Value::text(QStringLiteral("كارخانه قزوين"))}})};
        };
        // Opened after the callbacks are set, so the open goes through the script.
        connection.OpenConnection();
    }
    ~CConnectionTest() override { datalib::ReleaseSystemObject(); }

    testing_support::ServiceDoubles services;
    testing_support::FakeSessionScript script;
    // Declared after script and before connection: members are built in declaration order, so the
    // fake sessions are installed before the connection exists and removed only after it is
    // destroyed.
    testing_support::InstallFakeSessions install{script};
    datalib::CConnection connection{QStringLiteral("embedded"), QStringLiteral("VeslanSecurity"),
                                    QStringLiteral("Tarvenix"), QStringLiteral("pw")};
    std::vector<db::Parameter> received;
};

TEST_F(CConnectionTest, CallSPPassesValuesByPositionAndFillsOutputVariables)
{
    int unused = 0;
    QString userName = QStringLiteral("stale");
    QString text;
    qint16 status = 0;
    // Plain values fill inputs in declared order and pointers mark variables: 62 goes to
    // @SystemNO, 42 to @UserID, and the pointed-to QString and qint16 receive the outputs.
    EXPECT_EQ(connection.CallSP(QStringLiteral("_sp_GetAppUserInfo"), {62, 42, &unused, &userName, &text, &status}), 0);
    EXPECT_EQ(userName, QStringLiteral("مدير فروش"));
    EXPECT_EQ(status, 1);
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[0].name, QStringLiteral("@SystemNO"));
    EXPECT_EQ(received[0].value, Value::integer(62));
    EXPECT_EQ(received[3].direction, Direction::Out);
    EXPECT_EQ(received[3].value, Value::text(QStringLiteral("stale"))) << "a variable passes its value in";
    // Each call applies the connection's CommandTimeout to the command.
    EXPECT_EQ(script.commandTimeouts.last(), connection.Connection().CommandTimeout);

    // UserID 7 makes the script return status 3, which CallSP returns as it is.
    EXPECT_EQ(connection.CallSP(QStringLiteral("_sp_GetAppUserInfo"), {62, 7, &unused, &userName, &text, &status}), 3)
        << "the procedure's return status";
}

TEST_F(CConnectionTest, SPRecordsetReturnsTheRows)
{
    // Returns the first result set of the call, the script's single row with X = 7.
    db::Recordset rows = connection.SPRecordset(QStringLiteral("_sp_GetAppUserInfo"), {62, 42});
    ASSERT_FALSE(rows.atEOF());
    EXPECT_EQ(rows.value(QStringLiteral("X")).toInt64(), 7);
    EXPECT_EQ(received.size(), 2u) << "parameters not given keep their defaults";
}

TEST_F(CConnectionTest, FailedCallsAreReportedByTheLibrary)
{
    // Each failure gives -1, or an empty recordset for SPRecordset, and shows its message; three
    // failures make three messages.
    EXPECT_EQ(connection.CallSP(QStringLiteral("_sp_Missing"), {1}), -1);
    // Seven values against six declared parameters.
    EXPECT_EQ(connection.CallSP(QStringLiteral("_sp_GetAppUserInfo"), {1, 2, 3, 4, 5, 6, 7}), -1);
    EXPECT_TRUE(connection.SPRecordset(QStringLiteral("_sp_Missing")).atEOF());
    ASSERT_EQ(services.messages.calls.size(), 3);
    EXPECT_EQ(services.messages.calls[0].prompt, QStringLiteral("Could not find stored procedure '_sp_Missing'."));
    EXPECT_EQ(services.messages.calls[1].prompt,
              QStringLiteral("Procedure or function _sp_GetAppUserInfo has too many arguments specified."));
    // LastError keeps the latest failure, the SPRecordset call, whose text matches the first
    // message.
    EXPECT_EQ(datalib::SystemObject()->LastError(), QStringLiteral("Could not find stored procedure '_sp_Missing'."));
}

TEST_F(CConnectionTest, OpenFailureIsTheLibrarysLastErrorAndReachesTheCaller)
{
    // Only the second connection below opens through this failing script; the fixture's connection
    // is already open.
    script.onOpen = [](const db::ConnectionInfo&) {
        throw db::Error(QStringLiteral("Cannot open database \"Common\" requested by the login. The login failed."));
    };
    datalib::CConnection other(QStringLiteral("EMBEDDED"), QStringLiteral("Common"), QStringLiteral("Tarvenix"),
                               QStringLiteral("secret-pw"));
    EXPECT_THROW(other.OpenConnection(), db::Error);
    EXPECT_EQ(datalib::SystemObject()->LastError(),
              QStringLiteral("Cannot open database \"Common\" requested by the login. The login failed."));
    // The password given to the constructor appears in no log line, even when the open fails.
    for (const QString& line : services.log.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("secret-pw")));
    // A failed open leaves the state at 0, the same value Done leaves in the next test, where an
    // open connection reads 1.
    EXPECT_EQ(other.Connection().State(), 0);
}

TEST_F(CConnectionTest, KeepsWhatItWasMadeFrom)
{
    EXPECT_EQ(connection.SQLServerName(), QStringLiteral("embedded"));
    EXPECT_EQ(connection.SQLDatabaseName(), QStringLiteral("VeslanSecurity"));
    EXPECT_EQ(connection.SQLUserId(), QStringLiteral("Tarvenix"));
    EXPECT_EQ(connection.SQLPassword(), QStringLiteral("pw"));
    // The fake session received the password exactly as given.
    EXPECT_EQ(script.opened.password, QStringLiteral("pw"));
    EXPECT_EQ(connection.Connection().State(), 1);
    connection.Done();
    EXPECT_EQ(connection.Connection().State(), 0);
}

TEST_F(CConnectionTest, FieldCaptionsKeepTheirNamesExactly)
{
    connection.DefineField(QStringLiteral("aAnbar.AnbarCode"), QStringLiteral("كد انبار"));
    connection.DefineField(QStringLiteral("Dsc"), QStringLiteral("نام انبار"));
    connection.DefineField(QStringLiteral("Dsc"), QStringLiteral("شرح كالا"));
    // The trailing space is kept, so this name is its own entry.
    connection.DefineField(QStringLiteral("tGharardadHaXSanad.GharardadHaID "), QString());
    // Duplicates are kept as separate entries: two Dsc definitions plus two others make four.
    EXPECT_EQ(connection.DefinedFieldCount(), 4);
    // Lookup ignores case, and the later Dsc caption wins.
    EXPECT_EQ(connection.FieldCaption(QStringLiteral("dsc")), QStringLiteral("شرح كالا"));
    EXPECT_EQ(connection.FieldCaption(QStringLiteral("aAnbar.AnbarCode")), QStringLiteral("كد انبار"));
    // An unknown field gives an empty caption, not an error.
    EXPECT_EQ(connection.FieldCaption(QStringLiteral("Missing")), QString());
}

TEST_F(CConnectionTest, BoundListsCarryBoundValuesAndKnowWhetherTheTextMatches)
{
    datalib::DataCombo dbcFactory;
    connection.BindComponent(&dbcFactory,
                             QStringLiteral("Select FactorySN , Name  From ProductPlanning.dbo.pFactory where AnbarSN "
                                            "is not null Order By Name"),
                             QStringLiteral("FactorySN"), QStringLiteral("Name"));
    // The SQL text is run as a batch exactly as given, spacing included.
    EXPECT_EQ(script.batches.last(),
              QStringLiteral("Select FactorySN , Name  From ProductPlanning.dbo.pFactory where AnbarSN is not null Order "
                             "By Name"));
    EXPECT_EQ(dbcFactory.count(), 2);
    EXPECT_FALSE(dbcFactory.MatchedWithList()) << "nothing chosen yet";
    EXPECT_TRUE(dbcFactory.BoundText().isNull());

    // SetBoundText finds the row whose FactorySN is 12 and shows its Name; a value in no row
    // returns false.
    EXPECT_TRUE(dbcFactory.SetBoundText(Value::integer(12)));
    EXPECT_EQ(dbcFactory.Text(), QStringLiteral("كارخانه قزوين"));
    EXPECT_TRUE(dbcFactory.MatchedWithList());
    EXPECT_FALSE(dbcFactory.SetBoundText(Value::integer(99)));

    // An edit text equal to a list entry sets the bound value from that row; a partial text
    // matches nothing.
    dbcFactory.setEditText(QStringLiteral("كارخانه تهران"));
    EXPECT_EQ(dbcFactory.BoundText(), Value::integer(11));
    dbcFactory.setEditText(QStringLiteral("كارخانه"));
    EXPECT_FALSE(dbcFactory.MatchedWithList());

    // A bound column missing from the result makes binding throw to the caller.
    EXPECT_THROW(connection.BindComponent(&dbcFactory, QStringLiteral("Select 1"), QStringLiteral("Missing"),
                                          QStringLiteral("Name")),
                 db::Error);
    // Unbinding clears the list as well as the binding.
    connection.UnboundComponent(&dbcFactory);
    EXPECT_FALSE(dbcFactory.isBound());
    EXPECT_EQ(dbcFactory.count(), 0);
}

}  // namespace
