/*
 * Opens and holds the program's database connections and its cached preferences.
 * OpenSecurityConnections reads the server and encoded password from StartInfo.ini, with
 * deployment values as fallbacks. It opens the security and common connections and ends the
 * program when the application row is missing or inactive. MakeConnection asks the common
 * connection's stored procedure for a named connection's settings, and it must run after
 * OpenSecurityConnections because it uses CommonConnection. LoadPreferences reads the report
 * connection's Preferences table into a static list that FindPreference and OlapSetting read
 * afterwards. InstallServerDateQuery points the calendar's server-date lookups at the report
 * connection.
 */
#include "app/Connections.h"

#include "app/Deployment.h"
#include "app/Startup.h"
#include "app/clsIP.h"
#include "calendar/ServerDate.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "platform/os/CommandLine.h"
#include "platform/os/IniFile.h"
#include "platform/os/Interaction.h"
#include "security/Session.h"

#include <QHash>
#include <QList>

namespace app {
namespace {

// The CompanyAppID whose row in CompanyApp decides whether the program may start.
constexpr int kCompanyAppID = 102;

struct PreferenceRow {
    QString PreferenceKey;
    QString PrefSerial;
    QString PrefInt1Value;
    QString PrefvarcharValue;
};

// Filled by LoadPreferences and searched by FindPreference. It stays empty until LoadPreferences
// runs, so earlier lookups all give "-1".
QList<PreferenceRow>& preferenceRows()
{
    static QList<PreferenceRow> rows;
    return rows;
}

// The OLAP settings LoadPreferences resolves, one per key of OlapSettingKeys.
QHash<QString, QString>& olapSettings()
{
    static QHash<QString, QString> settings;
    return settings;
}

QString startInfoValue(const QString& key, const QString& defaultValue)
{
    return platform::ReadIniValue(appPaths().startInfoFile(), appPaths().exeName, key, defaultValue);
}

// StartInfo.ini's server, or the default address when it names none; the default is
// worked out only then (it asks the network, which an offline machine cannot answer).
QString startInfoServer()
{
    // The marker default separates a missing ServerIP key from a present one, so a present entry,
    // even an empty one, is returned as it is.
    const QString missing = QStringLiteral("\x01");
    const QString server = startInfoValue(QStringLiteral("ServerIP"), missing);
    return server == missing ? DefaultServerAddress() : server;
}

// A connection of the security server, made and opened as the start-up makes them.
std::unique_ptr<datalib::CConnection> openSecurityServerConnection(const QString& server, const QString& database,
                                                                   const QString& login, const QString& password)
{
    auto connection = datalib::SystemObject()->NewConnection(server, database, login, password);
    // The timeout and ini file are set before OpenConnection, so both take effect for that open.
    connection->Connection().ConnectionTimeout = 60;
    connection->SetIniFileName(appPaths().connectionIniFile());
    connection->OpenConnection();
    return connection;
}

// Shows the message as a critical right-to-left box, then asks the program to exit with code 1.
void endProgram(const QString& message)
{
    platform::MsgBox(message, platform::mb::RtlReading | platform::mb::Critical);
    platform::programExit().exit(1);
}

}  // namespace

std::unique_ptr<datalib::CConnection>& SecurityConnection()
{
    return grids::context().securityConnection();
}

std::unique_ptr<datalib::CConnection>& CommonConnection()
{
    return grids::context().commonConnection();
}

std::unique_ptr<datalib::CConnection>& ReportConnection()
{
    return grids::context().reportConnection();
}

QString& ReportServerName()
{
    return grids::context().reportServerName();
}

bool OpenSecurityConnections()
{
    datalib::CSystem* system = datalib::SystemObject();
    const QString server = startInfoServer();
    // The ini's ServerPassword wins, and the deployment's ServerPassword is only its default.
    // Either way the value is decoded before use.
    const QString encoded = startInfoValue(QStringLiteral("ServerPassword"),
                                           DeploymentValue(QStringLiteral("Connections"), QStringLiteral("ServerPassword")));
    const QString login = DeploymentValue(QStringLiteral("Connections"), QStringLiteral("SecurityLogin"));
    const QString password = system->DecodeStr(encoded);

    try {
        // The security connection opens first and the common one second; a db::Error from either
        // lands in the catch below.
        SecurityConnection() = openSecurityServerConnection(server, QStringLiteral("VeslanSecurity"), login, password);
        CommonConnection() = openSecurityServerConnection(server, QStringLiteral("Common"), login, password);

        // One row is expected: no row ends the program with one message, and a false Active ends
        // it with another.
        db::Recordset app = SecurityConnection()->Connection().Execute(
            QStringLiteral(" SELECT Active From CompanyApp Where CompanyAppID = ") + QString::number(kCompanyAppID));
        if (app.atEOF()) {
            endProgram(QStringLiteral("اين سيستم وجود ندارد"));
            return false;
        }
        if (!app.value(QStringLiteral("Active")).toBool()) {
            endProgram(QStringLiteral("اين سيستم غير فعال شده است"));
            return false;
        }
        app.Close();
    } catch (const db::Error& error) {
        // Any other failure of the start-up ends it with the error's description.
        endProgram(QStringLiteral("خطا در اتصال به سرور") + QLatin1Char('\n') + error.message());
        return false;
    }
    // Reached only when both connections opened and the application is active.
    CommonConnection()->SetDateFormat(0);
    return true;
}

QString DefaultServerAddress()
{
    QString result;
    const clsIP ip;
    // The address keeps the local IP's first three parts. The fourth comes from the deployment:
    // Value when the third part equals Key, SharedValue when the third part is among the
    // comma-separated SharedKeys, and Default otherwise. With an invalid IP or an empty first
    // part, the address starts empty.
    if (ip.IPValid() && !ip.IP1().isEmpty()) {
        const QString third = ip.IP3();
        const auto value = [](const char* key) { return DeploymentValue(QStringLiteral("DefaultServerAddress"), QString::fromLatin1(key)); };
        QString fourth = value("Default");
        if (third == value("Key"))
            fourth = value("Value");
        else if (value("SharedKeys").split(QLatin1Char(','), Qt::SkipEmptyParts).contains(third))
            fourth = value("SharedValue");
        result = ip.IP1() + QLatin1Char('.') + ip.IP2() + QLatin1Char('.') + third + QLatin1Char('.') + fourth;
    }
    QList<QString> words(5);
    // A non-empty fifth entry from GetCommandLineWords replaces whatever was worked out above.
    platform::GetCommandLineWords(words);
    if (!words[4].isEmpty())
        result = words[4];
    return result;
}

bool MakeConnection(std::unique_ptr<datalib::CConnection>& connection, const QString& connectionName,
                    bool& newConnection)
{
    newConnection = false;
    datalib::CSystem* system = datalib::SystemObject();
    try {
        QString server, server2, database, login, encodedPassword, iniBase;
        int connectTimeout = 0;
        int commandTimeout = 0;
        bool unused = false;
        // The procedure fills the server, database, login, encoded password, timeouts and ini base
        // through the pointers, keyed by the session's location and the connection name.
        const int called = CommonConnection()->CallSP(
            QStringLiteral("_sp_GetConnectionInfo"),
            {grids::context().session().CurrentLocationSN, connectionName, &server, &server2, &database, &login,
             &encodedPassword, &connectTimeout, &commandTimeout, &unused, &iniBase});
        if (called == -1) {
            // The call itself failed (the library has shown why): an error while making
            // the connection, not a connection that is not defined.
            system->MsgBox(QStringLiteral("خطا در تابع MakeConnection "), platform::mb::Critical, QStringLiteral("خطا"));
            return false;
        }
        // An empty second server name is taken to mean that the connection is not defined, even
        // though the connection is made on the first server.
        if (server2.isEmpty()) {
            system->MsgBox(QStringLiteral("Connections not defined"));
            return false;
        }
        const QString password = system->DecodeStr(encodedPassword.trimmed());
        // An existing connection with the same server, database, login and decoded password is
        // kept, and newConnection stays false.
        if (connection) {
            if (connection->SQLServerName() == server && connection->SQLDatabaseName() == database
                && connection->SQLUserId() == login && connection->SQLPassword() == password)
                return true;
            // The old connection is finished and released before the new one is made. If the open
            // below throws, the caller is left with no connection.
            connection->Done();
            connection.reset();
        }
        auto made = system->NewConnection(server, database, login, password);
        made->Connection().ConnectionTimeout = connectTimeout;
        made->Connection().CommandTimeout = commandTimeout;
        made->SetIniFileName(appPaths().appDirectory + iniBase + QStringLiteral(".dbi"));
        // The report server name is recorded before the open, so it changes even when the open
        // fails.
        ReportServerName() = server;
        made->OpenConnection();
        connection = std::move(made);
        // newConnection is true only here, after a fresh connection has opened.
        newConnection = true;
        return true;
    } catch (const db::Error&) {
        system->ShowError();
        system->MsgBox(QStringLiteral("خطا در تابع MakeConnection "), platform::mb::Critical, QStringLiteral("خطا"));
        return false;
    }
}

const QStringList& OlapSettingKeys()
{
    static const QStringList keys = {
        QStringLiteral("OlapServer_Sale"),        QStringLiteral("OlapDataBase_Sale"),
        QStringLiteral("OlapUID_Sale"),           QStringLiteral("OlapPWD_Sale"),
        QStringLiteral("OlapServer_Warehouse"),   QStringLiteral("OlapDataBase_Warehouse"),
        QStringLiteral("OlapUID_Warehouse"),      QStringLiteral("OlapPWD_Warehouse"),
        QStringLiteral("OlapServer_Personnel"),   QStringLiteral("OlapDataBase_Personnel"),
        QStringLiteral("OlapUID_Personnel"),      QStringLiteral("OlapPWD_Personnel"),
        QStringLiteral("OlapServer_Vosoul"),      QStringLiteral("OlapDataBase_Vosoul"),
        QStringLiteral("OlapUID_Vosoul"),         QStringLiteral("OlapPWD_Vosoul"),
    };
    return keys;
}

void LoadPreferences()
{
    // Each step goes on after a failing one; without rows every setting takes its default.
    QList<PreferenceRow> rows;
    try {
        // Without a report connection, or on a query error, rows stays empty and every preference
        // falls back to its default.
        if (ReportConnection()) {
            db::Recordset preferences = ReportConnection()->Connection().Execute(
                QStringLiteral("SELECT PreferenceKey,PrefSerial,PrefInt1Value,PrefvarcharValue FROM Preferences "));
            for (const db::Row& row : preferences.rows())
                rows.append({row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString()});
        }
    } catch (const db::Error&) {
    }
    // Replaced as a whole, so a reload drops rows the table no longer has.
    preferenceRows() = rows;
    for (const QString& key : OlapSettingKeys()) {
        const QString value = FindPreference(key);
        // A key that is missing or has an empty text value comes back as "-1" and takes the
        // deployment's OlapDefaults value for that key.
        olapSettings()[key] = value.compare(QLatin1String("-1"), Qt::CaseInsensitive) == 0
                                  ? DeploymentValue(QStringLiteral("OlapDefaults"), key)
                                  : value;
    }
}

QString FindPreference(const QString& key)
{
    // The first row whose key matches, ignoring case, wins. Its text value is returned
    // upper-cased; an empty value counts as missing and gives "-1".
    for (const PreferenceRow& row : std::as_const(preferenceRows())) {
        if (row.PreferenceKey.compare(key, Qt::CaseInsensitive) == 0)
            return row.PrefvarcharValue.isEmpty() ? QStringLiteral("-1") : row.PrefvarcharValue.toUpper();
    }
    return QStringLiteral("-1");
}

QString OlapSetting(const QString& key)
{
    // An empty string for any key LoadPreferences did not store, including every key before it
    // runs.
    return olapSettings().value(key);
}

void InstallServerDateQuery()
{
    // Runs the calendar's server-date SQL on whichever report connection is current at call time,
    // not the one present at installation.
    class ReportConnectionQuery : public calendar::ServerDateQuery {
    public:
        std::optional<QString> firstRowField(const QString& sql, const QString& field) override
        {
            if (!ReportConnection())
                throw db::Error(QStringLiteral("Operation is not allowed when the object is closed."));
            db::Recordset rows = ReportConnection()->Connection().Execute(sql);
            if (rows.atEOF())
                return std::nullopt;
            return rows.value(field).toString();
        }
    };
    // Static, so the pointer handed to the calendar stays valid for the rest of the program.
    static ReportConnectionQuery query;
    calendar::SetServerDateQuery(&query);
}

void CloseConnection(std::unique_ptr<datalib::CConnection>& connection)
{
    if (!connection)
        return;
    // A connection whose state is 0 is not closed again, and a null pointer returns early. In both
    // other cases the pointer ends up null.
    if (connection->Connection().State() != 0)
        connection->Connection().Close();
    connection.reset();
}

void ReopenSecurityConnection()
{
    datalib::CSystem* system = datalib::SystemObject();
    const QString server = startInfoServer();
    // Like the start-up, the ini's ServerPassword wins. Here the fallback and the login are the
    // deployment's ReportParameter values rather than the security ones.
    const QString encoded = startInfoValue(
        QStringLiteral("ServerPassword"),
        DeploymentValue(QStringLiteral("Connections"), QStringLiteral("ReportParameterPassword")));
    const QString password = system->DecodeStr(encoded);
    // The current security connection is closed and dropped before its replacement opens, so a
    // failed open leaves SecurityConnection null.
    CloseConnection(SecurityConnection());
    SecurityConnection() = openSecurityServerConnection(
        server, QStringLiteral("VeslanSecurity"),
        DeploymentValue(QStringLiteral("Connections"), QStringLiteral("ReportParameterLogin")), password);
    SecurityConnection()->SetDateFormat(0);
}

}  // namespace app
