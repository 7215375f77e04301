#pragma once
// The three connections of the data library (security, common, report), made and
// kept here for the start-up and the login (they live in the program's context,
// grids/Context.h), and the server preferences of the analytical windows.

#include "datalib/CConnection.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace app {

std::unique_ptr<datalib::CConnection>& SecurityConnection();
std::unique_ptr<datalib::CConnection>& CommonConnection();
std::unique_ptr<datalib::CConnection>& ReportConnection();
// The server of ReportConnection, for the main window's caption.
QString& ReportServerName();

// Opens the security and common connections from StartInfo.ini and checks that this
// application is registered and active; ends the program with its message when not,
// or when a connection cannot be opened. False when the program is ending.
bool OpenSecurityConnections();

// The security server's address when StartInfo.ini names none: the workstation's
// network and a fourth octet from the deployment's table; the fifth command-line word
// instead when there is one.
QString DefaultServerAddress();

// Makes (or keeps) the connection named by the connection information of the user's
// location. newConnection tells whether a new object was made.
bool MakeConnection(std::unique_ptr<datalib::CConnection>& connection, const QString& connectionName,
                    bool& newConnection);

// Reads the sixteen OLAP settings from Preferences (defaults where a key is missing).
void LoadPreferences();
// The upper-cased value of the first row with this key, or "-1" when none or empty.
QString FindPreference(const QString& key);
// The current value of an OLAP setting ("OlapServer_Sale", …).
QString OlapSetting(const QString& key);
const QStringList& OlapSettingKeys();

// Lets the calendar's server date and time routines query ReportConnection.
void InstallServerDateQuery();

void CloseConnection(std::unique_ptr<datalib::CConnection>& connection);
// Replaces SecurityConnection with one under the report-parameter login.
void ReopenSecurityConnection();

}  // namespace app
