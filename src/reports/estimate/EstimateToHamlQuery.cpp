/*
 * Turns checked report inputs into the text of one stored-procedure call, and holds the fixed
 * statements for the window's lists. Problem is the single gate: Statement runs it again and
 * throws rather than build text from inputs it rejects. MonthLastDay supplies the default date for
 * both the window and the headless run.
 */
#include "reports/estimate/EstimateToHamlQuery.h"

#include "platform/jalali/JalaliCore.h"

#include <stdexcept>

namespace reports {

namespace {

QString twoDigits(int n)
{
    // Zero-pads to at least two digits, so year 1402 % 100 = 2 becomes 02.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool sixDigits(const QString& text)
{
    // Only exactly six ASCII digits pass; a five-character text or one like 03-05-12 fails.
    if (text.size() != 6)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}  // namespace

QString EstimateToHamlQuery::MonthLastDay(int year, int month)
{
    return twoDigits(year % 100) + twoDigits(month) + twoDigits(jalali::daysInMonth(year, month));
}

QString EstimateToHamlQuery::Problem(const EstimateInputs& inputs, int currentYear)
{
    // Year and month are checked before the date, so inputs wrong in both get only the year and
    // month message. A default EstimateInputs, with year 0, always gets it.
    if (inputs.year < kFirstYear || inputs.year > currentYear || inputs.month < 1 || inputs.month > 12)
        return QStringLiteral("انتخاب سال / ماه اجباري ميباشد");
    if (!sixDigits(inputs.toDate))
        return QStringLiteral("تا تاريخ مشخص نشده است");
    return QString();
}

QString EstimateToHamlQuery::BrandList(const std::vector<qint64>& brands)
{
    QString list;
    for (const qint64 id : brands)
        list += QStringLiteral(" , ") + QString::number(id);
    // mid(2) drops the leading space and comma of the first separator; no brands give an empty
    // list.
    return list.mid(2);
}

QString EstimateToHamlQuery::Statement(const EstimateInputs& inputs, int currentYear)
{
    if (!Problem(inputs, currentYear).isEmpty())
        throw std::invalid_argument("EstimateToHamlQuery::Statement: unchecked inputs");
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // The year goes in as two digits and the month unpadded: year 1402, month 4 and date 020431
    // start the arguments as 02,4,020431. The brands and the four bounds go in single quotes,
    // company and unit as their enum numbers.
    return QStringLiteral("exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 ") + twoDigits(inputs.year % 100) +
           QStringLiteral(",") + QString::number(inputs.month) + QStringLiteral(",") + inputs.toDate +
           QStringLiteral(",") + flag(inputs.onlyVeslan) + QStringLiteral(",") + flag(inputs.hideWithoutPlans) +
           QStringLiteral(",") + QString::number(static_cast<int>(inputs.company)) + QStringLiteral(",'") +
           BrandList(inputs.brands) + QStringLiteral("','") + QString::number(inputs.fromProduct) +
           QStringLiteral("','") + QString::number(inputs.toProduct) + QStringLiteral("','") +
           QString::number(inputs.fromGroup) + QStringLiteral("','") + QString::number(inputs.toGroup) +
           QStringLiteral("',") + QString::number(static_cast<int>(inputs.unit));
}

QString EstimateToHamlQuery::GroupColumn()
{
    return QStringLiteral("گروه كالا");
}

QString EstimateToHamlQuery::ProductColumn()
{
    return QStringLiteral("نام كالا");
}

QString EstimateToHamlQuery::BrandsStatement()
{
    return QStringLiteral("select NoemahsoolSn,Dsc from anbar..aNoeMahsool ORDER BY dsc");
}

QString EstimateToHamlQuery::GroupsStatement()
{
    return QStringLiteral(
        "SELECT GorooheKalaCode, GorooheKalaCode + ' - ' + dsc Name  From anbar..aGorooheKala where  "
        "Left(GorooheKalaCode,2)  in (50)  order by Left(GorooheKalaCode,2)  ");
}

QString EstimateToHamlQuery::ProductsStatement()
{
    return QStringLiteral(
        "SELECT KalaCode,Convert(Varchar,KalaCode) + ' - ' + dsc as Name  From anbar..aKala where  Forooshcode is not null");
}

}  // namespace reports
