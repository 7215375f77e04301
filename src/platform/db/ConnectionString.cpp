/*
 * Splits a connection text at semicolons into key=value pairs and maps the lower-cased keys onto
 * the fields, with several spellings for each field. A later pair overwrites an earlier one,
 * pieces without '=' are dropped, and unmatched keys are gathered in unknownKeys.
 */
#include "platform/db/ConnectionString.h"

#include <QStringList>

namespace db {

ConnectionString ConnectionString::parse(const QString& text)
{
    ConnectionString result;
    QStringList unknown;
    const auto pairs = QStringView(text).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QStringView pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // The key is what comes before the first '=' and the value is all that follows, so
        // "Password=a=b" gives the password a=b.
        const QString key = pair.left(equals).trimmed().toString().toLower();
        const QString value = pair.mid(equals + 1).trimmed().toString();
        if (key == QLatin1String("provider"))
            result.provider = value;
        else if (key == QLatin1String("initial catalog") || key == QLatin1String("database"))
            result.database = value;
        else if (key == QLatin1String("data source") || key == QLatin1String("server") || key == QLatin1String("address"))
            result.server = value;
        else if (key == QLatin1String("user id") || key == QLatin1String("uid"))
            result.user = value;
        else if (key == QLatin1String("password") || key == QLatin1String("pwd"))
            result.password = value;
        else if (key == QLatin1String("connect timeout") || key == QLatin1String("connection timeout")
                 || key == QLatin1String("timeout")) {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            // A non-number or negative time-out leaves connectTimeout as it was, which is -1 if no
            // earlier pair set it.
            if (ok && seconds >= 0)
                result.connectTimeout = seconds;
        } else {
            unknown << key;
        }
    }
    result.unknownKeys = unknown.join(QStringLiteral(", "));
    return result;
}

}  // namespace db
