/*
 * Writes one activity row by calling the reporting database's _Logs_Insert procedure. It maps the
 * caller's status to a code, takes the identifier and user from the session and the login name
 * from the operating system, and writes the key as trimmed decimal text.
 */
#include "security/login/ActivityLog.h"

#include "app/Connections.h"
#include "grids/Context.h"
#include "platform/os/UserAccount.h"
#include "security/Session.h"

namespace security::login {

namespace {

// 1000 as "1000", 0 as "0", 12.5 as "12.5".
QString keyText(const db::Decimal& key)
{
    QString text = key.toString();
    // Only text with a decimal point is trimmed: "12.5000" becomes "12.5" and "1000.0000" becomes
    // "1000", while "1000" keeps its zeros.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

}  // namespace

void LogActivity(const QString& kind, const db::Decimal& key, int status, const QString& name, const QString& value1,
                 const QString& name2, const QString& value2)
{
    int code = 0;
    // A status outside 0, 1, 2, 3, 6 and -1 returns here, before the report connection is looked
    // up.
    switch (status) {
    case 0: case 1: case 6: code = 1; break;
    case 2: code = 2; break;
    case 3: code = 3; break;
    case -1: code = 4; break;
    default: return;
    }
    std::unique_ptr<datalib::CConnection>& report = app::ReportConnection();
    if (!report)
        return;
    const SessionValues& s = grids::context().session();
    // The user code goes as 32 bits: a code beyond 16 bits must not break the row.
    report->CallSP(QStringLiteral("_Logs_Insert"),
                   {s.CurrentIdentifier, s.CurrentUserID, s.CurrentUserName, platform::userAccount().loginName(),
                    nullptr, kind, keyText(key), code, name, value1, name2, value2, 102, 0, s.CurrentIdentifier});
}

}  // namespace security::login
