#pragma once
// The fixed part of the demo: the group's companies, the system's locations, the demo
// users and what each may do. Several databases share it (security, common,
// reporting, warehouse), so it lives in one place.

#include <QString>
#include <QStringList>

#include <vector>

namespace demo {

inline constexpr int kSystemNo = 62;       // this application in the security and common databases
inline constexpr int kCompanyAppId = 102;  // its row of CompanyApp
inline constexpr int kOtherSystemNo = 61;  // the warehouse system, so that locations are filtered by system

struct Company {
    int companyNo;
    QString name;
};

struct Location {
    QString serial;      // SystemLocationSN, decimal(18,4)
    int systemNo;
    QString name;        // Sharh
    int companyNo;
    QString identifier;  // decimal(18,4); 0 = the location may only view
    QString serverName;
};

// A company database the reports read directly, and who may open it.
struct CompanyDatabase {
    QString accessId;  // CompanyAccessID, decimal(18,4); empty when the company selector does not offer it
    QString description;
    QString database;
    int companyNo;
};

enum class Rights { None, Full, ReportsOnly, Limited, NoExit };

struct DemoUser {
    int code;
    QString name;
    QString post;      // the user's job, the third output of the user look-up
    QString password;  // demo data, published in docs/demo.md; only its hash is stored
    bool active;
    QStringList locations;  // serials, in the order they are linked
    QString userGroup;
    Rights rights;
    QStringList companyAccess;  // CompanyAccessIDs of the reporting database
};

struct MenuItem {
    QString name;  // the control name, which is the rights name
    QString caption;
};

const std::vector<Company>& companies();
const std::vector<Location>& locations();
const std::vector<CompanyDatabase>& companyDatabases();
const std::vector<DemoUser>& demoUsers();
const std::vector<MenuItem>& menuItems();

// The rights of one user on one menu item: enabled, insert, update, delete. False
// when the user has no row for it.
struct RightRow {
    bool enabled, ins, upd, del;
};
bool rightsFor(const DemoUser& user, const QString& menuName, RightRow& row);

// The reporting connection every location of the demo uses.
struct ReportConnection {
    QString server;
    QString database;
    QString login;
    QString password;  // stored only in the EncodeStr form
    int connectTimeout;
    int commandTimeout;
    QString iniBaseName;
};
const ReportConnection& reportConnection();

}  // namespace demo
