// The security database: the user look-up of the login, the Jalali date of the report parameters.

#include "ProcedureSupport.h"

#include "platform/jalali/JalaliCore.h"

namespace demo::procedures {
namespace {

// The user's display name and his status in a system; returns 1 for an unknown user.
int getAppUserInfo(ProcedureContext& c)
{
    const auto rows = rowsOf(c,
                             QStringLiteral("SELECT u.PersonnelNo, u.UserName, u.Semat, s.Status "
                                            "FROM VeslanSecurity.dbo.AppUser u "
                                            "LEFT JOIN VeslanSecurity.dbo.AppUserSystem s "
                                            "ON s.UserID = u.UserID AND s.SystemNO = ? "
                                            "WHERE u.UserID = ?"),
                             {c.argument(QStringLiteral("@SystemNO")), c.argument(QStringLiteral("@UserID"))});
    if (rows.empty()) {
        c.setOutput(QStringLiteral("@Status"), Value::integer(0));
        return 1;
    }
    const db::Row& r = rows.front();
    c.setOutput(QStringLiteral("@PersonnelNo"), r[0]);
    c.setOutput(QStringLiteral("@UserName"), r[1]);
    c.setOutput(QStringLiteral("@Semat"), r[2]);
    // No row for the system: the user may not use it.
    c.setOutput(QStringLiteral("@Status"), Value::integer(r[3].isNull() ? 0 : r[3].toInt64()));
    return 0;
}

// Jalali date of a day as eight digits yyyymmdd. Eight, not six, so that dates of
// 1399 and 1400 compare in the right order as texts (RepPar.ExecDate is kept alike);
// the style is accepted and does not change the form.
Value jToday(const std::vector<Value>& arguments)
{
    if (arguments.empty() || arguments[0].isNull())
        return Value();
    const QDate day = arguments[0].toDateTime().date();
    if (!day.isValid())
        return Value();
    const jalali::Date j = jalali::fromGregorian(day.year(), day.month(), day.day());
    return Value::text(QStringLiteral("%1%2%3")
                           .arg(j.year, 4, 10, QLatin1Char('0'))
                           .arg(j.month, 2, 10, QLatin1Char('0'))
                           .arg(j.day, 2, 10, QLatin1Char('0')));
}

}  // namespace

void registerVeslanSecurity(db::embedded::EmbeddedServer& server)
{
    // Security: the user look-up of the login, and the Jalali date of the report
    // parameters.
    server.addProcedure(procedure("VeslanSecurity", "_sp_GetAppUserInfo",
                                  {integer("@SystemNO"), integer("@UserID"), integer("@PersonnelNo", true),
                                   text("@UserName", 100, true), text("@Semat", 100, true), integer("@Status", true)},
                                  getAppUserInfo));
    server.addFunction(FunctionDefinition{QStringLiteral("VeslanSecurity"), QStringLiteral("JToday"), Type::Text, 2, jToday});
}

}  // namespace demo::procedures
