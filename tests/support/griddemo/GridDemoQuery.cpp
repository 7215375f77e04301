/*
 * Builds the demo report's SQL: customers grouped by branch, seller and customer group, with a
 * count, an active count and an active percent. Optional filters on branch and group go into
 * WHERE. ORDER BY is kept apart so that Statement can be used unordered and OrderedStatement can
 * append it.
 */
#include "support/griddemo/GridDemoQuery.h"

#include "platform/db/Value.h"

#include <QStringList>

namespace testing_support {

QString GridDemoQuery::Statement(const GridDemoInputs& inputs)
{
    QStringList where;
    // A branch of 0 means no branch filter.
    if (inputs.branch != 0)
        where << QStringLiteral("c.BranchID = ") + QString::number(inputs.branch);
    // The group matches anywhere in the description, and SqlLiteral quotes the pattern.
    if (!inputs.group.isEmpty())
        where << QStringLiteral("cc.CustCatDesc LIKE ") + db::SqlLiteral(u'%' + inputs.group + u'%');
    // Multiplying by 100.0 keeps the division from being integer division, so 3 active of 4 gives
    // 75.0. WHERE appears only when there is a filter, with filters joined by AND and a trailing
    // space before GROUP BY.
    return QStringLiteral(
               "SELECT b.BranchName AS BranchName, s.SellerName AS SellerName, cc.CustCatDesc AS CustCatDesc, "
               "COUNT(*) AS Customers, SUM(CASE WHEN c.IsActive = 1 THEN 1 ELSE 0 END) AS Active, "
               "SUM(CASE WHEN c.IsActive = 1 THEN 1 ELSE 0 END) * 100.0 / COUNT(*) AS ActivePercent "
               "FROM MirtashPakhsh.dbo.Customers c "
               "INNER JOIN MirtashPakhsh.dbo.CompanyBranch b ON c.BranchID = b.BranchID "
               "INNER JOIN MirtashPakhsh.dbo.Sellers s ON c.SellerID = s.SellerID "
               "INNER JOIN MirtashPakhsh.dbo.CustCat cc ON c.CustCatID = cc.CustCatID ") +
           (where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + u' ') +
           QStringLiteral("GROUP BY b.BranchName, s.SellerName, cc.CustCatDesc");
}

// Uses the same columns and table aliases as the GROUP BY, so it only fits after Statement.
QString GridDemoQuery::OrderBy()
{
    return QStringLiteral("b.BranchName, s.SellerName, cc.CustCatDesc");
}

QString GridDemoQuery::OrderedStatement(const GridDemoInputs& inputs)
{
    return Statement(inputs) + QStringLiteral(" ORDER BY ") + OrderBy();
}

}  // namespace testing_support
