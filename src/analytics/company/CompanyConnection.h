#pragma once
// What the sales analytics windows share to reach a company's own database: the list of
// companies a user is granted (the company selector), the window-owned connection to
// the chosen company's database, and the check that a company is granted to a user.
// The company's server and database come from CompanyAccess and are used only when
// they are plain names; the login is the deployment's [CompanyDatabases] pair, its
// password decoded just before the connection opens and never kept or logged.

#include "platform/db/Connection.h"
#include "platform/db/Value.h"

#include <QString>

#include <optional>

namespace datalib {
class CConnection;
class DataCombo;
}  // namespace datalib

namespace analytics {

// A CompanyAccessID as an invariant decimal without trailing zeros ("1.101"), or
// std::nullopt when the value is not a positive decimal number. Locale never enters.
std::optional<QString> CompanyAccessText(const db::Value& value);
std::optional<QString> CompanyAccessText(const QString& text);

// The selector's statements for a user (his id as a number).
QString CompanySelectorStatement(int userId);
QString FirstCompanyStatement(int userId);
// Whether CompanyAccessUser grants the company to the user. Throws db::Error.
bool CompanyGranted(datalib::CConnection& report, const QString& accessId, int userId);

// Binds the combo to the companies of the logged-in user, through the reporting
// connection, and selects his first one (none for a user without companies).
// Throws db::Error.
void FillCompanySelector(datalib::DataCombo* combo, datalib::CConnection* report = nullptr);

// Letters, digits and "_ . - \ ,": a server address or database name that cannot
// change what a connection text says.
bool IsPlainName(const QString& name);

// The company connection of one window (Cn_Cum): connect 30 s, commands 2000 s.
class CompanyConnection {
public:
    enum class Outcome { Connected, NoCompany, Failed };

    CompanyConnection();
    CompanyConnection(const CompanyConnection&) = delete;
    CompanyConnection& operator=(const CompanyConnection&) = delete;

    // Closes what is open; then, for a chosen company (accessId a positive decimal),
    // reads its server and database (ServerIP, DBName or, with secondServer, ServerIP1,
    // DBName1) through the reporting connection and opens them with the deployment's
    // login. NoCompany: nothing chosen. Failed: error() tells why.
    Outcome ConnectCompany(datalib::CConnection& report, const db::Value& accessId, bool secondServer = false);
    // Opens a server and database given by name (checked as ConnectCompany checks them),
    // without naming a company.
    Outcome Open(const QString& server, const QString& database);

    bool IsConnected() const;
    // The CompanyAccessID of the company connected, empty while not connected.
    const QString& ConnectedCompany() const { return company_; }
    const QString& error() const { return error_; }
    db::Connection& Connection() { return connection_; }
    void Close();

    // The deployment's login of the company databases.
    static QString Login();

private:
    db::Connection connection_;
    QString company_;
    QString error_;
};

}  // namespace analytics
