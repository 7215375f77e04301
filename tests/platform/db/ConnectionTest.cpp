/*
 * Tests the Connection class against scripted fake sessions, and ConnectionString parsing of
 * connection texts. The fixture's script decides what opening and each batch do: a database named
 * Missing fails to open, batches starting with "bad" fail with a syntax error, and batches
 * starting with "none" return no recordsets. Anything else returns two one-row recordsets. The
 * tests check state changes, which settings reach the session, and how errors are both thrown and
 * kept in Errors().
 */
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "support/FakeSession.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionString, ReadsTheTextsTheWindowsUse)
{
    // Spaces around keys and values are dropped, so " Sale_Mirtash " reads as Sale_Mirtash, and
    // the key timeout sets connectTimeout.
    const auto a = db::ConnectionString::parse(
        QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog = Sale_Mirtash ;Data Source = 10.1.1.5 ;timeout = 0 "));
    EXPECT_EQ(a.provider, QStringLiteral("SQLOLEDB.1"));
    EXPECT_EQ(a.database, QStringLiteral("Sale_Mirtash"));
    EXPECT_EQ(a.server, QStringLiteral("10.1.1.5"));
    EXPECT_EQ(a.connectTimeout, 0);
    EXPECT_TRUE(a.unknownKeys.isEmpty());

    // A pair is split only at its first '=', so Password=p=w keeps p=w. An unrecognised key such
    // as x is listed in unknownKeys, and with no timeout key connectTimeout stays -1.
    const auto b = db::ConnectionString::parse(
        QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=OlapMeta;Data Source=EMBEDDED;User ID=sa;Password=p=w;x=1"));
    EXPECT_EQ(b.database, QStringLiteral("OlapMeta"));
    EXPECT_EQ(b.server, QStringLiteral("EMBEDDED"));
    EXPECT_EQ(b.user, QStringLiteral("sa"));
    EXPECT_EQ(b.password, QStringLiteral("p=w"));
    EXPECT_EQ(b.connectTimeout, -1);
    EXPECT_EQ(b.unknownKeys, QStringLiteral("x"));
}

class ConnectionTest : public ::testing::Test {
protected:
    // The callbacks are set in the body, after script and install have both been built in
    // declaration order.
    ConnectionTest()
    {
        script.onOpen = [](const db::ConnectionInfo& info) {
            if (info.database == QLatin1String("Missing"))
                throw db::Error(QStringLiteral("Cannot open database \"Missing\" requested by the login. The login failed."),
                                4060, QStringLiteral("42000"));
        };
        script.onBatch = [](const QString& sql) -> std::vector<db::Recordset> {
            if (sql.startsWith(QLatin1String("bad")))
                throw db::Error(QStringLiteral("Incorrect syntax near 'bad'."), 102, QStringLiteral("42000"), sql, 1);
            if (sql.startsWith(QLatin1String("none")))
                return {};
            return {db::Recordset({{QStringLiteral("One"), db::Type::Integer}}, {{db::Value::integer(1)}}),
                    db::Recordset({{QStringLiteral("Two"), db::Type::Integer}}, {{db::Value::integer(2)}})};
        };
    }
    // script must stay declared before install, since install is given script when it is built.
    testing_support::FakeSessionScript script;
    testing_support::InstallFakeSessions install{script};
};

TEST_F(ConnectionTest, OpensFromTheTextWithUserAndPasswordApart)
{
    db::Connection cn;
    // ConnectionTimeout 30 is expected to lose to the text's timeout = 0, while CommandTimeout
    // 2000 should reach every command.
    cn.ConnectionTimeout = 30;
    cn.CommandTimeout = 2000;
    EXPECT_EQ(cn.State(), db::Connection::adStateClosed);
    cn.Open(QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog = Sale ;Data Source = embedded ;timeout = 0 "),
            QStringLiteral("reader"), QStringLiteral("secret"));
    EXPECT_EQ(cn.State(), db::Connection::adStateOpen);
    EXPECT_EQ(script.opened.server, QStringLiteral("embedded"));
    EXPECT_EQ(script.opened.database, QStringLiteral("Sale"));
    EXPECT_EQ(script.opened.user, QStringLiteral("reader"));
    EXPECT_EQ(script.opened.password, QStringLiteral("secret"));
    EXPECT_EQ(script.opened.connectTimeout, 0) << "the text's time-out wins";
    EXPECT_EQ(script.opened.commandTimeout, 2000);

    // Execute returns the first of the two recordsets and ExecuteAll returns both. A batch that
    // yields none gives a recordset that is not open.
    const db::Recordset first = cn.Execute(QStringLiteral("SELECT 1"));
    EXPECT_EQ(first.fields().at(0).name, QStringLiteral("One"));
    EXPECT_EQ(cn.ExecuteAll(QStringLiteral("SELECT 1 SELECT 2")).size(), 2u);
    EXPECT_FALSE(cn.Execute(QStringLiteral("none")).isOpen());
    // One command timeout is recorded per Execute or ExecuteAll call, three here.
    EXPECT_EQ(script.commandTimeouts, (QList<int>{2000, 2000, 2000}));

    cn.Close();
    EXPECT_EQ(script.closes, 1);
    EXPECT_EQ(cn.State(), db::Connection::adStateClosed);
}

TEST_F(ConnectionTest, ErrorsAreThrownAndKept)
{
    db::Connection cn;
    // Executing on a closed connection throws and still leaves one entry in Errors().
    EXPECT_THROW(cn.Execute(QStringLiteral("SELECT 1")), db::Error);
    ASSERT_EQ(cn.Errors().size(), 1);

    // This form takes server, database, user and password separately instead of a connection text.
    cn.Open(QStringLiteral("embedded"), QStringLiteral("Common"), QStringLiteral("Tarvenix"), QStringLiteral("pw"));
    try {
        cn.Execute(QStringLiteral("bad sql"));
        FAIL() << "no error";
    } catch (const db::Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Incorrect syntax near 'bad'."));
    }
    // The thrown error is also kept, with the number and SQL state the script gave.
    ASSERT_EQ(cn.Errors().size(), 1);
    EXPECT_EQ(cn.Errors()[0].Number, 102);
    EXPECT_EQ(cn.Errors()[0].SQLState, QStringLiteral("42000"));
    cn.Execute(QStringLiteral("SELECT 1"));
    EXPECT_TRUE(cn.Errors().isEmpty()) << "each operation starts with no errors";

    EXPECT_THROW(cn.Open(QStringLiteral("embedded"), QStringLiteral("Common"), QString(), QString()), db::Error)
        << "already open";
}

TEST_F(ConnectionTest, FailedOpenLeavesItClosed)
{
    db::Connection cn;
    // The error raised by the failing open is kept in Errors(), and the connection stays closed.
    EXPECT_THROW(cn.Open(QStringLiteral("Embedded"), QStringLiteral("Missing"), QString(), QString()), db::Error);
    EXPECT_EQ(cn.State(), db::Connection::adStateClosed);
    EXPECT_EQ(cn.Errors().value(0).Number, 4060);
    EXPECT_THROW(cn.Open(QString(), QString(), QString(), QString()), db::Error) << "no server";
}

}  // namespace
