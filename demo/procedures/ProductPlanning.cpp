// The planning database: the month's sales and shipping plans of each product against
// what was shipped, sold and held in stock up to a date (Sp_EstimateToHaml_Tarvenix3).

#include "ProcedureSupport.h"

#include "platform/db/Error.h"

#include <QRegularExpression>

namespace demo::procedures {
namespace {

// A year as the caller writes it, two digits that may have lost a leading zero
// ("05" arrives as 5): 00-49 are 14yy, 50-99 13yy; four digits stay.
int fullYear(qint64 year)
{
    // Values of 1000 or more are taken as full years; below that the two-digit pivot applies, so 3
    // gives 1403 and 99 gives 1399.
    if (year >= 1000)
        return static_cast<int>(year);
    return static_cast<int>(year < 50 ? 1400 + year : 1300 + year);
}

// A yymmdd date that arrived as a number (001229 arrives as 1229) as yyyymmdd.
qint64 dayKey(const Value& value)
{
    // The number is padded back to six digits before the year and the mmdd are split; a negative
    // number, or one of more than six digits, throws.
    const qint64 number = value.toInt64();
    const QString six = QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
    if (number < 0 || six.size() != 6)
        throw db::Error(QStringLiteral("Sp_EstimateToHaml_Tarvenix3: the date %1 is not yymmdd.").arg(number));
    // Example: 1229 pads to 001229, its 00 becomes 1400 and the result is 14000000 + 1229 =
    // 14001229; 30512 pads to 030512 and gives 14030512.
    return qint64(fullYear(six.left(2).toInt())) * 10000 + six.mid(2).toLongLong();
}

// A bound of a code range as the caller writes it inside quotes; '0' (or nothing) is
// no bound.
qint64 rangeBound(const Value& value, const char* what)
{
    // Blanks around the text are ignored, so an all-blank argument is no bound as well.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // A bound of 0 comes back like an empty one, and estimateToHaml skips any zero bound, so '0'
    // and '' both leave that side of the range open.
    if (!ok || number < 0)
        throw db::Error(QStringLiteral("Sp_EstimateToHaml_Tarvenix3: %1 '%2' is not a code.").arg(QLatin1String(what), text));
    return number;
}

// The brand list: identifiers separated by commas, blanks allowed; nothing else.
QList<qint64> brandIds(const Value& value)
{
    const QString text = value.toString();
    static const QRegularExpression allowed(QStringLiteral("^[0-9 ,]*$"));
    // Only digits, blanks and commas pass; an empty text passes too and gives an empty list, which
    // adds no brand filter.
    if (!allowed.match(text).hasMatch())
        throw db::Error(QStringLiteral("Sp_EstimateToHaml_Tarvenix3: the brand list may hold digits, blanks and "
                                       "commas only."));
    QList<qint64> ids;
    // Empty pieces between commas are dropped, so "3, 7,,9" gives 3, 7 and 9.
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString id = part.trimmed();
        if (!id.isEmpty())
            ids << id.toLongLong();
    }
    return ids;
}

// A quantity in the unit asked for: cartons, or tonnes by the carton's weight in kg.
QString inUnit(const QString& cartons, bool tonnes)
{
    // Tonnes multiply the cartons by p.Vazn, the carton's weight in kg, and divide by 1000: 40
    // cartons of 12.5 kg give 0.5; either unit is rounded to three decimals.
    const QString value = tonnes ? QStringLiteral("(%1) * p.Vazn / 1000.0").arg(cartons) : cartons;
    return QStringLiteral("CONVERT(decimal(18,3), ROUND(%1, 3))").arg(value);
}

QString percent(const QString& actual, const QString& plan)
{
    // A zero plan gives NULL instead of dividing by zero; the actual is widened to decimal(18,6)
    // first so the quotient keeps its fraction, e.g. 45 sold of 60 planned gives 75.00.
    return QStringLiteral("CASE WHEN %2 = 0 THEN NULL ELSE CONVERT(decimal(18,2), ROUND(CONVERT(decimal(18,6), %1) / %2 "
                          "* 100.0, 2)) END")
        .arg(actual, plan);
}

int estimateToHaml(ProcedureContext& c)
{
    // The year takes the same two-digit pivot as the dates, so @Sal 3 is 1403.
    const int year = fullYear(c.argument(QStringLiteral("@Sal")).toInt64());
    const qint64 month = c.argument(QStringLiteral("@Mah")).toInt64();
    if (month < 1 || month > 12)
        throw db::Error(QStringLiteral("Sp_EstimateToHaml_Tarvenix3: the month %1 is not 1 to 12.").arg(month));
    const qint64 toDay = dayKey(c.argument(QStringLiteral("@TaTarikh")));
    const bool onlyVeslan = c.argument(QStringLiteral("@OnlyVeslan")).toInt64() != 0;
    const bool hideWithoutPlans = c.argument(QStringLiteral("@AdamDisplay")).toInt64() != 0;
    const qint64 company = c.argument(QStringLiteral("@Company")).toInt64();
    // Company 0 keeps both distributors' products; 1 and 2 each add a condition that keeps one
    // brand.
    if (company < 0 || company > 2)
        throw db::Error(QStringLiteral("Sp_EstimateToHaml_Tarvenix3: the company %1 is not 0, 1 or 2.").arg(company));
    const QList<qint64> brands = brandIds(c.argument(QStringLiteral("@Brands")));
    const qint64 fromKala = rangeBound(c.argument(QStringLiteral("@FKala")), "from product");
    const qint64 toKala = rangeBound(c.argument(QStringLiteral("@TKala")), "to product");
    const qint64 fromGroup = rangeBound(c.argument(QStringLiteral("@FGKala")), "from group");
    const qint64 toGroup = rangeBound(c.argument(QStringLiteral("@TGKala")), "to group");
    const bool tonnes = c.argument(QStringLiteral("@Unit")).toInt64() == 1;

    // Example: year 1403 and month 5 give yearMonth 140305 and monthStart 14030501, the month's
    // first day in the yyyymmdd form of dayKey.
    const qint64 yearMonth = qint64(year) * 100 + month;
    const qint64 monthStart = yearMonth * 100 + 1;
    // The arg calls fill %1 and %2 and leave the last % as the LIKE wildcard: 1403 and month 5
    // give 0305%, matched against the production plans' fDate.
    const QString titleMonth = QStringLiteral("%1%2%").arg(year % 100, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));

    // The products: finished goods of the two distributors' brands, each with its
    // distributor. Every value below is a checked number.
    QStringList where{QStringLiteral("k.NoeKalaID = 3"), QStringLiteral("n.Brand IN (N'ميرتاش پخش', N'پخش نوسار')")};
    // The company condition is added on top of the two-brand IN, so it narrows the set rather than
    // replacing it.
    if (company == 1)
        where << QStringLiteral("n.Brand = N'ميرتاش پخش'");
    else if (company == 2)
        where << QStringLiteral("n.Brand = N'پخش نوسار'");
    if (onlyVeslan)
        where << QStringLiteral("n.Dsc = N'وسلان'");
    // Brand ids come from brandIds as numbers and are written back with QString::number, so only
    // digits reach the IN list.
    if (!brands.isEmpty()) {
        QStringList ids;
        for (const qint64 id : brands)
            ids << QString::number(id);
        where << QStringLiteral("n.NoeMahsoolSN IN (%1)").arg(ids.join(QStringLiteral(", ")));
    }
    // Non-zero bounds compare KalaCode directly and the group code after converting it to int.
    if (fromKala)
        where << QStringLiteral("k.KalaCode >= %1").arg(fromKala);
    if (toKala)
        where << QStringLiteral("k.KalaCode <= %1").arg(toKala);
    if (fromGroup)
        where << QStringLiteral("CONVERT(int, g.GorooheKalaCode) >= %1").arg(fromGroup);
    if (toGroup)
        where << QStringLiteral("CONVERT(int, g.GorooheKalaCode) <= %1").arg(toGroup);

    // ISNULL turns a product with no row in a joined total into 0, so every listed product shows
    // figures and percent sees a missing plan as a zero plan.
    const QString salePlan = QStringLiteral("ISNULL(f.Tedad, 0)"), sold = QStringLiteral("ISNULL(sa.Tedad, 0)");
    const QString shipPlan = QStringLiteral("ISNULL(h.Tedad, 0)"), shipped = QStringLiteral("ISNULL(sh.Tedad, 0)");
    // The p subquery picks the products and tags each with CompanyNO 31 or 32 by its brand; every
    // total except the factories' stock joins on KalaSN and that CompanyNO, so each distributor
    // sees only its own plans, shipments, sales and stock, while fs sums product stock over all
    // factories per product. Stock is inputs minus outputs of the documents up to the date.
    QString sql =
        QStringLiteral("SELECT p.GroupName AS [گروه كالا], p.KalaCode AS [كد كالا], p.Dsc AS [نام كالا], ") +
        inUnit(salePlan, tonnes) + QStringLiteral(" AS [برنامه فروش], ") + inUnit(sold, tonnes) +
        QStringLiteral(" AS [فروش], ") + percent(sold, salePlan) + QStringLiteral(" AS [درصد تحقق فروش], ") +
        inUnit(shipPlan, tonnes) + QStringLiteral(" AS [برنامه حمل], ") + inUnit(shipped, tonnes) +
        QStringLiteral(" AS [حمل شده], ") + percent(shipped, shipPlan) + QStringLiteral(" AS [درصد تحقق حمل], ") +
        inUnit(QStringLiteral("ISNULL(ds.Tedad, 0)"), tonnes) + QStringLiteral(" AS [موجودي شركت پخش], ") +
        inUnit(QStringLiteral("ISNULL(fs.Tedad, 0)"), tonnes) + QStringLiteral(" AS [موجودي كارخانجات] ") +
        QStringLiteral(
            "FROM (SELECT k.KalaSN, k.KalaCode, k.Dsc, k.Vazn, g.GorooheKalaCode, "
            "  g.GorooheKalaCode + ' - ' + g.Dsc AS GroupName, "
            "  CASE WHEN n.Brand = N'ميرتاش پخش' THEN 31 ELSE 32 END AS CompanyNO "
            "  FROM Anbar.dbo.aKala k JOIN Anbar.dbo.aNoeMahsool n ON n.NoeMahsoolSN = k.NoeMahsoolID "
            "  JOIN Anbar.dbo.aGorooheKala g ON g.GorooheKalaSN = k.GorooheKalaID WHERE ") +
        where.join(QStringLiteral(" AND ")) +
        QStringLiteral(
            ") p "
            "LEFT JOIN (SELECT CompanyNO, KalaSN, SUM(Tedad) AS Tedad FROM ProductPlanning.dbo.pPishBini "
            "  WHERE JYearMonth = ? AND Approved = 1 GROUP BY CompanyNO, KalaSN) f "
            "  ON f.KalaSN = p.KalaSN AND f.CompanyNO = p.CompanyNO "
            "LEFT JOIN (SELECT CompanyNO, KalaSN, SUM(Tedad) AS Tedad FROM ProductPlanning.dbo.pBarnameHaml "
            "  WHERE JYearMonth = ? GROUP BY CompanyNO, KalaSN) h ON h.KalaSN = p.KalaSN AND h.CompanyNO = p.CompanyNO "
            "LEFT JOIN (SELECT s.TarafeSanadID AS CompanyNO, d.KalaSN, SUM(d.Tedad) AS Tedad FROM Anbar.dbo.aSanad s "
            "  JOIN Anbar.dbo.aSanadDetail d ON d.SanadSN = s.SanadSN "
            "  WHERE s.TarakoneshID = 26 AND s.TarafeSanadNoe = 3 AND s.SanadDay BETWEEN ? AND ? "
            "  GROUP BY s.TarafeSanadID, d.KalaSN) sh ON sh.KalaSN = p.KalaSN AND sh.CompanyNO = p.CompanyNO "
            "LEFT JOIN (SELECT CompanyNO, KalaSN, SUM(Box - ReturnBox) AS Tedad FROM Alerts.dbo.DailySale "
            "  WHERE SaleDay BETWEEN ? AND ? GROUP BY CompanyNO, KalaSN) sa "
            "  ON sa.KalaSN = p.KalaSN AND sa.CompanyNO = p.CompanyNO "
            "LEFT JOIN (SELECT a.CompanyNO, d.KalaSN, SUM(CASE WHEN t.Input = 1 THEN d.Tedad ELSE -d.Tedad END) AS Tedad "
            "  FROM Anbar.dbo.aSanad s JOIN Anbar.dbo.aSanadDetail d ON d.SanadSN = s.SanadSN "
            "  JOIN Anbar.dbo.aTarakonesh t ON t.TarakoneshID = s.TarakoneshID "
            "  JOIN Anbar.dbo.aAnbar a ON a.AnbarSN = s.AnbarSN "
            "  WHERE a.NoeAnbar = N'فروش' AND s.SanadDay <= ? GROUP BY a.CompanyNO, d.KalaSN) ds "
            "  ON ds.KalaSN = p.KalaSN AND ds.CompanyNO = p.CompanyNO "
            "LEFT JOIN (SELECT d.KalaSN, SUM(CASE WHEN t.Input = 1 THEN d.Tedad ELSE -d.Tedad END) AS Tedad "
            "  FROM Anbar.dbo.aSanad s JOIN Anbar.dbo.aSanadDetail d ON d.SanadSN = s.SanadSN "
            "  JOIN Anbar.dbo.aTarakonesh t ON t.TarakoneshID = s.TarakoneshID "
            "  JOIN Anbar.dbo.aAnbar a ON a.AnbarSN = s.AnbarSN "
            "  WHERE a.NoeAnbar = N'محصول' AND a.FactorySN IS NOT NULL AND s.SanadDay <= ? GROUP BY d.KalaSN) fs "
            "  ON fs.KalaSN = p.KalaSN "
            "LEFT JOIN (SELECT DISTINCT d.KalaSN FROM ProductPlanning.dbo.pTolidDetail d "
            "  JOIN ProductPlanning.dbo.pTolidTitle t ON t.TolidTitleID = d.TolidTitleID "
            "  WHERE t.Status = 1 AND t.fDate LIKE ?) pl ON pl.KalaSN = p.KalaSN ");
    // f.Tedad is tested without ISNULL, so this keeps the products that have an approved sale plan
    // this month or a production plan of status 1 matching the month.
    if (hideWithoutPlans)
        sql += QStringLiteral("WHERE f.Tedad IS NOT NULL OR pl.KalaSN IS NOT NULL ");
    sql += QStringLiteral("ORDER BY p.GorooheKalaCode, p.KalaCode");
    // The month yyyymm, its first day and the date yyyymmdd, the plans' yymm%, in the
    // order of the placeholders.
    const Value month_ = Value::integer(yearMonth), start = Value::integer(monthStart), to = Value::integer(toDay);
    // Placeholders in order: the two plan subqueries take the month, shipments and sales each take
    // the first day and the date, the two stock subqueries the date, and the production plans the
    // yymm% pattern.
    std::vector<db::Recordset> results =
        c.execute(sql, {month_, month_, start, to, start, to, to, to, Value::text(titleMonth)});
    // Each recordset the statement returns is moved into the procedure's results for the caller.
    for (auto& result : results)
        c.addResultSet(std::move(result));
    return 0;
}

}  // namespace

// The year, month, date, flags, company and unit are declared as integers, the brand list and the
// four range bounds as text that brandIds and rangeBound parse.
void registerProductPlanning(db::embedded::EmbeddedServer& server)
{
    // ProductPlanning: plans against actuals of a month, up to a date.
    server.addProcedure(procedure("ProductPlanning", "Sp_EstimateToHaml_Tarvenix3",
                                  {integer("@Sal"), integer("@Mah"), integer("@TaTarikh"), integer("@OnlyVeslan"),
                                   integer("@AdamDisplay"), integer("@Company"), text("@Brands", 8000),
                                   text("@FKala", 50), text("@TKala", 50), text("@FGKala", 50), text("@TGKala", 50),
                                   integer("@Unit")},
                                  estimateToHaml));
}

}  // namespace demo::procedures
