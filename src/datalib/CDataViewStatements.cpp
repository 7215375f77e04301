// CDataView: the statement it runs, refreshing and taking rows from a recordset.

#include "datalib/CDataView.h"

#include "datalib/CConnection.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"

#include <QRegularExpression>

namespace datalib {

// ---------------------------------------------------------------- SQL and rows

QString CDataView::Sql() const
{
    return statement(sqlWhere_);
}

QString CDataView::statement(const QString& where) const
{
    QString sql;
    const QString rows = sqlRows_.trimmed();
    if (!sqlSelect_.trimmed().isEmpty()) {
        sql = sqlSelect_;
        if (!rows.isEmpty()) {
            static const QRegularExpression select(QStringLiteral("^\\s*select\\s+(distinct\\s+)?"),
                                                   QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = select.match(sql);
            if (m.hasMatch())
                sql.insert(m.capturedEnd(), rows + u' ');
        }
    } else {
        const QString source = !tableName_.isEmpty() ? tableName_ : viewName_;
        const QString list = fields_.Count() ? fields_.Names().join(QStringLiteral(", ")) : QStringLiteral("*");
        sql = QStringLiteral("SELECT ") + (rows.isEmpty() ? QString() : rows + u' ') + list + QStringLiteral(" FROM ") +
              source;
    }
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!sqlOrderBy_.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + sqlOrderBy_;
    return sql;
}

void CDataView::runQuery(const QString& sql, const std::vector<db::Value>& values)
{
    if (!connection_)
        throw db::Error(QStringLiteral("The data view has no connection."));
    db::Recordset rows;
    if (values.empty()) {
        rows = connection_->Connection().Execute(sql);
    } else {
        db::Session* session = connection_->Connection().session();
        if (!session)
            throw db::Error(QStringLiteral("Operation is not allowed when the object is closed."));
        std::vector<db::Recordset> sets = session->executeBound(sql, values);
        if (!sets.empty())
            rows = std::move(sets.front());
    }
    fill(rows);
}

void CDataView::Refresh(bool skipRefreshCombo, bool ignoreLoadPK)
{
    Q_UNUSED(skipRefreshCombo);
    Q_UNUSED(ignoreLoadPK);
    QString sql = Sql();
    if (!filter_.where.isEmpty()) {
        if (!sqlSelect_.trimmed().isEmpty()) {
            // A whole statement of the window's: its rows are filtered from outside.
            sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") AS FilterSource WHERE ") + filter_.where;
        } else {
            sql = statement(sqlWhere_.trimmed().isEmpty() ? filter_.where
                                                          : QStringLiteral("(") + sqlWhere_ + QStringLiteral(") AND (") +
                                                                filter_.where + QStringLiteral(")"));
        }
    }
    runQuery(sql, filter_.where.isEmpty() ? std::vector<db::Value>() : filter_.values);
    fromDataSource_ = false;
    refreshed_ = true;
}

void CDataView::SetDataSource(db::Recordset& recordset)
{
    fill(recordset);
    fromDataSource_ = true;
    if (filter_.accepts)
        SetFilter(filter_);
}

}  // namespace datalib
