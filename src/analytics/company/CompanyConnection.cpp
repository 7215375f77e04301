/*
 * Turns CompanyAccessID values into normalized decimal text, builds the selector statements and
 * the grant check for a user, and opens a window's connection to a company's database.
 * ConnectCompany looks up the company's server and database through the reporting connection and
 * hands them to Open, which accepts only plain names and opens them with the deployment's login.
 * Each connect first closes what is open and clears error_; company_ is set only after a
 * successful ConnectCompany.
 */
#include "analytics/company/CompanyConnection.h"

#include "app/Deployment.h"
#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "datalib/DataCombo.h"
#include "grids/Context.h"
#include "platform/db/Error.h"

#include <QRegularExpression>

namespace analytics {

namespace {

// The deployment settings section holding the company databases' login and password.
const QString kSection = QStringLiteral("CompanyDatabases");

}  // namespace

std::optional<QString> CompanyAccessText(const QString& given)
{
    // One to fourteen integer digits and up to four decimals, with no sign, group separator or
    // exponent, so negative and locale-formatted numbers fail.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,14}(\\.[0-9]{1,4})?$"));
    QString text = given.trimmed();
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    // Trailing zeros are stripped only after a point, so "1.1010" becomes "1.101" and "2.000"
    // becomes "2", while "100" keeps its zeros.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // Leading zeros go except the one before a point: "007" becomes "7", "0.5" stays, and "000"
    // becomes "0", which the next check rejects.
    while (text.size() > 1 && text.startsWith(u'0') && text.at(1) != u'.')
        text.remove(0, 1);
    bool ok = false;
    if (text.toDouble(&ok) <= 0 || !ok)
        return std::nullopt;
    return text;
}

std::optional<QString> CompanyAccessText(const db::Value& value)
{
    if (value.isNull())
        return std::nullopt;
    // A decimal value goes through its own text form, any other through toString, and both then
    // face the same check.
    if (const auto d = value.toDecimal())
        return CompanyAccessText(d->toString());
    return CompanyAccessText(value.toString());
}

QString CompanySelectorStatement(int userId)
{
    // Order by 1 sorts by CompanyAccessID, the order FirstCompanyStatement also uses, so its
    // single row is the selector's first entry.
    return QStringLiteral("SELECT Distinct CompanyAccess.CompanyAccessID AS CompanyAccessID , CompanyAccess.CompanyDesc AS "
                          "CompanyDesc FROM  CompanyAccessUser INNER JOIN CompanyAccess ON "
                          "CompanyAccessUser.CompanyAccessID = CompanyAccess.CompanyAccessID Where UserId = ")
           + QString::number(userId) + QStringLiteral(" Order by 1 ");
}

QString FirstCompanyStatement(int userId)
{
    return QStringLiteral("SELECT Top 1  CompanyAccess.CompanyAccessID AS CompanyAccessID  FROM  CompanyAccessUser INNER "
                          "JOIN CompanyAccess ON CompanyAccessUser.CompanyAccessID = CompanyAccess.CompanyAccessID Where "
                          "UserId = ")
           + QString::number(userId) + QStringLiteral(" Order by 1 ");
}

bool CompanyGranted(datalib::CConnection& report, const QString& accessId, int userId)
{
    // Only the normalized text is written into the statement; an id that fails the check returns
    // false with no query.
    const std::optional<QString> id = CompanyAccessText(accessId);
    if (!id)
        return false;
    db::Recordset rows = report.Connection().Execute(
        QStringLiteral("SELECT COUNT(*) FROM CompanyAccessUser Where CompanyAccessID = %1 And UserId = %2")
            .arg(*id)
            .arg(userId));
    return !rows.atEOF() && rows.value(0).toInt64() > 0;
}

void FillCompanySelector(datalib::DataCombo* combo, datalib::CConnection* report)
{
    // Without a given connection the shared reporting connection is used; the error is thrown when
    // there is no combo or no connection.
    if (!report)
        report = grids::ReportConnection();
    if (!combo || !report)
        throw db::Error(QStringLiteral("There is no reporting connection."));
    const int user = grids::context().session().CurrentUserID;
    report->BindComponent(combo, CompanySelectorStatement(user), QStringLiteral("CompanyAccessID"),
                          QStringLiteral("CompanyDesc"));
    db::Recordset first = report->Connection().Execute(FirstCompanyStatement(user));
    // A user with no companies leaves the combo with no selection.
    if (first.atEOF()) {
        combo->setCurrentIndex(-1);
        return;
    }
    combo->SetBoundText(first.value(0));
}

bool IsPlainName(const QString& name)
{
    // Letters and digits of any script, underscore, dot, hyphen, backslash and comma; quotes,
    // semicolons, equals signs and blanks fail.
    static const QRegularExpression plain(QStringLiteral("^[\\p{L}\\p{N}_.\\-\\\\,]+$"));
    return !name.isEmpty() && plain.match(name).hasMatch();
}

CompanyConnection::CompanyConnection()
{
    connection_.ConnectionTimeout = 30;
    connection_.CommandTimeout = 2000;
}

QString CompanyConnection::Login()
{
    return app::DeploymentValue(kSection, QStringLiteral("Login"));
}

bool CompanyConnection::IsConnected() const
{
    return connection_.State() == db::Connection::adStateOpen;
}

void CompanyConnection::Close()
{
    // company_ is cleared even when no connection was open.
    if (connection_.State() == db::Connection::adStateOpen)
        connection_.Close();
    company_.clear();
}

CompanyConnection::Outcome CompanyConnection::ConnectCompany(datalib::CConnection& report, const db::Value& accessId,
                                                             bool secondServer)
{
    Close();
    error_.clear();
    const std::optional<QString> id = CompanyAccessText(accessId);
    if (!id)
        return Outcome::NoCompany;
    QString server, database;
    try {
        const QString columns = secondServer ? QStringLiteral("ServerIP1, DBName1") : QStringLiteral("ServerIP, DBName");
        db::Recordset rows = report.Connection().Execute(QStringLiteral("SELECT ") + columns
                                                         + QStringLiteral(" FROM  CompanyAccess Where CompanyAccessId = ")
                                                         + *id);
        if (rows.atEOF()) {
            error_ = QStringLiteral("The company %1 is not in CompanyAccess.").arg(*id);
            return Outcome::Failed;
        }
        server = rows.value(0).toString().trimmed();
        database = rows.value(1).toString().trimmed();
    } catch (const db::Error& e) {
        error_ = e.message();
        return Outcome::Failed;
    }
    // Open closes and clears error_ again, and company_ is set only on Connected.
    const Outcome outcome = Open(server, database);
    if (outcome == Outcome::Connected)
        company_ = *id;
    return outcome;
}

CompanyConnection::Outcome CompanyConnection::Open(const QString& server, const QString& database)
{
    Close();
    error_.clear();
    if (!IsPlainName(server) || !IsPlainName(database)) {
        error_ = QStringLiteral("The company's server \"%1\" or database \"%2\" is not a plain name.").arg(server, database);
        return Outcome::Failed;
    }
    try {
        const QString encoded = app::DeploymentValue(kSection, QStringLiteral("Password"));
        datalib::CSystem* system = datalib::SystemObject();
        // The password is decoded only at this call; without a system object or with no stored
        // password an empty password is passed.
        connection_.Open(server, database, Login(), system && !encoded.isEmpty() ? system->DecodeStr(encoded) : QString());
    } catch (const db::Error& e) {
        error_ = e.message();
        return Outcome::Failed;
    }
    return Outcome::Connected;
}

}  // namespace analytics
