// CDataView: the statement it runs, refreshing and taking rows from a recordset.

#include "datalib/CDataView.h"

#include "datalib/CConnection.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"

#include <QRegularExpression>

namespace datalib {

namespace {

// Where a statement's own trailing ORDER BY starts (outside parentheses, quotes and
// brackets), or -1.
qsizetype trailingOrderBy(const QString& sql)
{
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    qsizetype found = -1;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            for (++i; i < sql.size(); ++i) {
                if (sql[i] == close) {
                    if (i + 1 < sql.size() && sql[i + 1] == close) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && (c == u'o' || c == u'O')) {
            const QRegularExpressionMatch m = orderBy.match(sql, i, QRegularExpression::NormalMatch,
                                                             QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                found = i;
                i = m.capturedEnd() - 1;
            }
        }
    }
    return found;
}

// An ORDER BY list made to apply outside the derived table: qualified names lose
// their table ("p.KalaCode" orders by the column KalaCode the inner statement gives).
QString outerOrder(const QString& terms)
{
    static const QRegularExpression qualifier(
        QStringLiteral("(?<![\\w\\].])(?:\\[[^\\]]+\\]|[A-Za-z_#@][\\w@$#]*)\\.(?=[\\[A-Za-z_])"));
    QString out = terms;
    out.replace(qualifier, QString());
    return out;
}

bool hasTop(const QString& sql)
{
    static const QRegularExpression top(QStringLiteral("^\\s*select\\s+(distinct\\s+)?top\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return top.match(sql).hasMatch();
}

}  // namespace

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
    // The rows go straight from the server into the grid, batch by batch.
    const std::unique_ptr<db::RowCursor> rows = connection_->Connection().OpenCursor(sql, values);
    fill(*rows);
}

void CDataView::Refresh(bool skipRefreshCombo, bool ignoreLoadPK)
{
    Q_UNUSED(skipRefreshCombo);
    Q_UNUSED(ignoreLoadPK);
    QString sql = Sql();
    if (!filter_.where.isEmpty()) {
        if (!sqlSelect_.trimmed().isEmpty()) {
            // A whole statement of the window's: its rows are filtered from outside. SQL
            // Server takes no ORDER BY inside a derived table unless it picks the TOP
            // rows, so the order moves outside (and stays inside too for a TOP).
            QString inner = sql;
            QString order;
            if (const qsizetype at = trailingOrderBy(inner); at >= 0) {
                order = inner.mid(at).trimmed();
                order = order.mid(order.indexOf(QRegularExpression(QStringLiteral("\\bby\\b"),
                                                                   QRegularExpression::CaseInsensitiveOption)) + 2).trimmed();
                if (!hasTop(inner))
                    inner = inner.left(at).trimmed();
            }
            sql = QStringLiteral("SELECT * FROM (") + inner + QStringLiteral(") AS FilterSource WHERE ") + filter_.where;
            if (!order.isEmpty())
                sql += QStringLiteral(" ORDER BY ") + outerOrder(order);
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
