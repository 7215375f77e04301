// The company databases (MirtashPakhsh, NosarPakhsh, Veslan, KarvandPakhsh): the date
// text of their summary tables.

#include "ProcedureSupport.h"

namespace demo::procedures {
namespace {

// A six-digit yymmdd date as "yyyy/mm/dd", the two-digit year expanded by the one rule
// (00-49 -> 14yy, 50-99 -> 13yy) so that 1399 and 1400 both read right. Any other text
// comes back unchanged, null stays null.
Value formatDate(const std::vector<Value>& arguments)
{
    if (arguments.empty() || arguments[0].isNull())
        return Value();
    const QString text = arguments[0].toString();
    const QString trimmed = text.trimmed();
    bool digits = trimmed.size() == 6;
    for (const QChar ch : trimmed)
        digits = digits && ch >= u'0' && ch <= u'9';
    if (!digits)
        return Value::text(text);
    const int yy = trimmed.left(2).toInt();
    const int year = yy < 50 ? 1400 + yy : 1300 + yy;
    return Value::text(QStringLiteral("%1/%2/%3").arg(year).arg(trimmed.mid(2, 2), trimmed.mid(4, 2)));
}

}  // namespace

void registerCompanyDatabases(db::embedded::EmbeddedServer& server)
{
    for (const char* database : {"MirtashPakhsh", "NosarPakhsh", "Veslan", "KarvandPakhsh"})
        server.addFunction(
            FunctionDefinition{QString::fromLatin1(database), QStringLiteral("FormatDate"), Type::Text, 1, formatDate});
}

}  // namespace demo::procedures
