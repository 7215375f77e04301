#pragma once
// The running program's state that every window reads, in one place: the names the
// start-up settles, the session values of the login and the three connections of the
// data library. The start-up and the login write it; report windows, the shared
// windows and the headless runner read it; tests reset it. docs/layout.md lists the
// accessors.

#include "security/Session.h"

#include <QString>

#include <memory>

namespace datalib {
class CConnection;
}

namespace grids {

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The settings store's application name: the executable's name without extension.
    const QString& ExeName() const { return exeName_; }
    void setExeName(const QString& name) { exeName_ = name; }

    // The values the login settles (CurrentUserID, CurrentUserName, CurrentLocationSN,
    // CurrentIdentifier, CurrentCompanyID, PrivilegedUser …), read and written here.
    security::SessionValues& session() { return session_; }

    // The data library's connections, owned here for the run: SecurityConnection and
    // CommonConnection from the start-up, ReportConnection from the first login
    // (empty before it), and the report server's name for the main window's caption.
    std::unique_ptr<datalib::CConnection>& securityConnection() { return security_; }
    std::unique_ptr<datalib::CConnection>& commonConnection() { return common_; }
    std::unique_ptr<datalib::CConnection>& reportConnection() { return report_; }
    QString& reportServerName() { return reportServerName_; }

    // Back to the state before the start-up: values cleared, connections closed and
    // released. For tests; the program never calls it.
    void reset();

private:
    QString exeName_;
    security::SessionValues session_;
    std::unique_ptr<datalib::CConnection> security_;
    std::unique_ptr<datalib::CConnection> common_;
    std::unique_ptr<datalib::CConnection> report_;
    QString reportServerName_;
};

// The program's one context.
Context& context();
// The reporting connection of the session (nullptr before the first login).
datalib::CConnection* ReportConnection();

}  // namespace grids
