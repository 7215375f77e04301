/*
 * Builds the SQL text for each option of the sales-monitoring window and maps each option to its
 * control name, its layout number and the check boxes it enables. The kOptions table is the single
 * map from option to control name and layout, and Options, ControlName, OptionNamed and Layout all
 * read it. Statement switches on the layout and hands layouts 1 to 3 to builders whose columns and
 * order depend on the option, while layouts 4 to 7 get a fixed statement. Every statement is put
 * together from literals and the option's enum value.
 */
#include "analytics/monitoring/SalesMonitoringQuery.h"

#include <stdexcept>

namespace analytics {

namespace {

using O = MonitoringOption;

// One option's control name and its layout number; the layout picks the branch of Statement that
// builds the query.
struct OptionRow {
    O option;
    const char* control;
    int layout;
};

// The order of these rows is the order Options returns. The layout numbers must match the cases in
// Statement: 1 to 3 go to the builders, and 4 to 7 get fixed statements.
const OptionRow kOptions[] = {
    {O::JustCity, "Opt_JustCity", 1},          {O::CityCustCat, "Opt_CityCustCat", 1},
    {O::JustPtype, "Opt_JustPtype", 1},        {O::CityPtype, "Opt_CityPtype", 1},
    {O::PtypeCity, "Opt_PtypeCity", 1},        {O::Year_City, "Opt_Year_City", 2},
    {O::Year_City_Seller, "Opt_Year_City_Seller", 2}, {O::Year_SpeProduct, "Opt_Year_SpeProduct", 4},
    {O::Year_SpeProduct2, "Opt_Year_SpeProduct2", 5}, {O::Product_city, "Opt_Product_city", 3},
    {O::City_Product, "Opt_City_Product", 3},  {O::JustProduct, "opt_JustProduct", 3},
    {O::Cofee1, "OptCofee1", 6},               {O::Cofee2, "OptCofee2", 7},
};

// Linear search over the fourteen rows. Each enumerator has a row, so only a value outside the
// enum reaches the throw.
const OptionRow& rowOf(O option)
{
    for (const OptionRow& row : kOptions)
        if (row.option == option)
            return row;
    throw std::invalid_argument("unknown monitoring option");
}

// Layout 1's statement. An inner select spreads each row's figures into type-0 and type-1 columns.
// The outer select sums them per grouping, and the grouping and its GROUP BY/ORDER BY tail both
// come from the option.
QString macroSales(const MonitoringInputs& inputs)
{
    QString grouping, tail;
    // The grouping text and the tail must name the same columns. Only layout-1 options reach this
    // function, so the default case serves PtypeCity: product type first, then city.
    switch (inputs.option) {
    case O::JustCity:
        grouping = QStringLiteral("CityName As [شركت/شعبه]");
        tail = QStringLiteral(" as T Group By CityName order by CityName");
        break;
    case O::CityCustCat:
        grouping = QStringLiteral("CityName As [شركت/شعبه],CustCatDesc As [گروه مشتريان]");
        tail = QStringLiteral(" as T Group By CityName,CustCatDesc order by CityName,CustCatDesc");
        break;
    case O::JustPtype:
        grouping = QStringLiteral("PtypeDesc As [گروه كالا]");
        tail = QStringLiteral(" as T Group By PtypeDesc order by PtypeDesc");
        break;
    case O::CityPtype:
        grouping = QStringLiteral("CityName As [شركت/شعبه],PtypeDesc As [گروه كالا]");
        tail = QStringLiteral(" as T Group By CityName,PtypeDesc order by CityName,PtypeDesc");
        break;
    default:
        grouping = QStringLiteral("PtypeDesc As [گروه كالا],CityName As [شركت/شعبه]");
        tail = QStringLiteral(" as T Group By PtypeDesc,CityName order by PtypeDesc,CityName");
        break;
    }
    QString sql = QStringLiteral("Select ") + grouping;
    sql += QStringLiteral(
        ",sum(OAmount_Last0) as [تعداد-ماه گذشته-O],sum(NetPrice_OAmount_Last0) as [ريال-ماه گذشته-O],"
        "sum(GrassWeight_Last0) as [وزن ناخالص ماه گذشته-O]");
    sql += QStringLiteral(
        ",sum(NetWeight_Last0) as [وزن خالص ماه گذشته-O],sum(OAmount_Current0) as [تعداد-ماه جاري-O],"
        "sum(NetPrice_OAmount_Current0) as [ريال-ماه جاري-O],sum(GrassWeight_Current0) as [وزن ناخالص-ماه جاري-O],"
        "sum(NetWeight_Current0) as [وزن خالص-ماه جاري-O]");
    // Without the forecast, the type-1 sums mirror the type-0 sums column for column.
    if (!inputs.estimate) {
        sql += QStringLiteral(
            ",sum(OAmount_Last1) as [تعداد-ماه گذشته-F],sum(NetPrice_OAmount_Last1) as [ريال-ماه گذشته-F],"
            "sum(GrassWeight_Last1) as [وزن ناخالص ماه گذشته-F]");
        sql += QStringLiteral(
            ",sum(NetWeight_Last1) as [وزن خالص ماه گذشته-F],sum(OAmount_Current1) as [تعداد-ماه جاري-F],"
            "sum(NetPrice_OAmount_Current1) as [ريال-ماه جاري-F],sum(GrassWeight_Current1) as [وزن ناخالص-ماه جاري-F],"
            "sum(NetWeight_Current1) as [وزن خالص-ماه جاري-F]");
    } else {
        // With the forecast, each F count and rial sum sits beside its forecast and an achievement
        // percentage. A CASE yields 0 when the forecast sum is null or not positive, so the
        // division never runs on a zero divisor.
        sql += QStringLiteral(
            ",SUM(EstNum_Last)As [تعداد-پيش بيني ماه گذشته],Sum(OAmount_Last1) as [تعداد-ماه گذشته-F], Case When "
            "Isnull(SUM(EstNum_Last),0)>0 Then Sum(OAmount_Last1)/SUM(EstNum_Last)*100 Else 0 End As [درصد تحقق-تعداد-ماه "
            "گذشته],SUM(EstPrice_Last) As [ريال-پيش بيني ماه گذشته],sum(NetPrice_OAmount_Last1) as [ريال-ماه گذشته-F],Case "
            "When Isnull(SUM(EstPrice_Last),0)>0 Then sum(NetPrice_OAmount_Last1)/SUM(EstPrice_Last)* 100 Else 0 End As "
            "[درصد تحقق-ريال-ماه گذشته],sum(GrassWeight_Last1) as [وزن ناخالص ماه گذشته-F]");
        sql += QStringLiteral(
            ",sum(NetWeight_Last1) as [وزن خالص ماه گذشته-F],SUM(EstNum_Current) As [تعداد-پيش بيني ماه "
            "جاري],sum(OAmount_Current1) as [تعداد-ماه جاري-F],Case When Isnull(SUM(EstNum_Current),0)>0 Then "
            "Sum(OAmount_Current1)/SUM(EstNum_Current)*100 Else 0 End As [درصد تحقق-تعداد-ماه جاري],SUM(EstPrice_Current) "
            "As [ريال-پيش بيني ماه جاري],Sum(NetPrice_OAmount_Current1) AS [ريال-ماه جاري-F],Case When "
            "Isnull(SUM(EstPrice_Current),0)>0 Then  sum(NetPrice_OAmount_Current1)/SUM(EstPrice_Current)*100 Else 0 End "
            "As [درصد تحقق-ريال-ماه جاري],sum(GrassWeight_Current1) as [وزن ناخالص-ماه جاري-F],sum(NetWeight_Current1) as "
            "[وزن خالص-ماه جاري-F]");
    }
    // The derived table is aliased T by the tail, which is appended after it.
    sql += QStringLiteral(" From ( Select ");
    sql += QStringLiteral("CityName,TypeName,PtypeDesc , CustCatDesc ");
    // For each typeCode 0 and 1 and each of the eight measures, adds a column that keeps the
    // measure only on rows of that type. For example, a row with typeCode 1 and OAmount_Last 5
    // yields OAmount_Last1 = 5 and OAmount_Last0 = 0, so the outer sums split the two types.
    for (const char* type : {"0", "1"}) {
        for (const char* column : {"OAmount_Last", "NetPrice_OAmount_Last", "GrassWeight_Last", "NetWeight_Last",
                                   "OAmount_Current", "NetPrice_OAmount_Current", "GrassWeight_Current",
                                   "NetWeight_Current"})
            sql += QStringLiteral(",case when typeCode = %1 then %2 Else 0 End as %2%1")
                       .arg(QLatin1String(type), QLatin1String(column));
    }
    // The forecast columns are selected only when the outer query sums them, which happens only in
    // the estimate branch.
    if (inputs.estimate)
        sql += QStringLiteral(" ,EstNum_Last, EstNum_Current ,EstPrice_Last, EstPrice_Current ");
    sql += QStringLiteral(" from cumulative_SaleFact2 with(Nolock)) ");
    sql += tail;
    return sql;
}

// Layout 2's statement on the invoice summary. The two options differ only in whether the seller
// comes before or after the channel and area, in both the columns and the sort.
QString invoiceStats(O option)
{
    QString columns, order;
    if (option == O::Year_City_Seller) {
        columns = QStringLiteral(
            "OrderDate [سال-ماه],CityName [شركت/شعبه],ProvName [استان],CName [شهر],SellerName [فروشنده],Area "
            "[منطقه],Saledoctypedesc [كانال],InvoiceCount [تعداد فاكتور],Avg_Of_InvoiceRow [ميانگين تعداد رديف "
            "فاكتورها],Avg_Of_Ptype_InvoiceRow as [ميانگين گروه كالا در رديف فاكتور]");
        order = QStringLiteral("OrderDate,CityName,ProvName,Cname,SellerName,Area,Saledoctypedesc");
    } else {
        columns = QStringLiteral(
            "OrderDate [سال-ماه],CityName [شركت/شعبه],ProvName [استان],CName [شهر],Saledoctypedesc [كانال],Area "
            "[منطقه],SellerName [فروشنده],InvoiceCount [تعداد فاكتور],Avg_Of_InvoiceRow [ميانگين تعداد رديف "
            "فاكتورها],Avg_Of_Ptype_InvoiceRow as [ميانگين گروه كالا در رديف فاكتور]");
        order = QStringLiteral("OrderDate,CityName,ProvName,Cname,Saledoctypedesc,Area,SellerName");
    }
    return QStringLiteral("Select ") + columns + QStringLiteral(" from cumulative_InvoiceInfo2 with(Nolock) Order by ")
           + order;
}

// Layout 3's statement on the stock summary. City_Product and Product_city list one row per city
// and product, in opposite orders.
QString stock(O option)
{
    QString columns, groupBy, order;
    switch (option) {
    case O::City_Product:
        columns = QStringLiteral(
            "CityName [شركت/شعبه],ProductCode [كد كالا],ProductName [نام كالا],Mjd [موجودي],OpenInv [درخواست هاي "
            "باز],MJD - OPenInv as [موجودي نهايي]");
        // ProductCode is converted to bigint so codes sort as numbers: "9" comes before "10",
        // which a text sort would reverse.
        order = QStringLiteral("CityName,convert(bigint,ProductCode)");
        break;
    case O::Product_city:
        columns = QStringLiteral(
            " ProductCode  [كد كالا],ProductName [نام كالا],CityName [شركت/شعبه],Mjd [موجودي],OpenInv [درخواست هاي "
            "باز],MJD - OPenInv as [موجودي نهايي]");
        order = QStringLiteral("convert(bigint,ProductCode),CityName");
        break;
    // JustProduct (and any other option) sums stock and open requests over all cities per product.
    // It is the only case that sets groupBy; in the others groupBy stays empty and adds nothing to
    // the statement.
    default:
        columns = QStringLiteral(
            " ProductCode  [كد كالا],ProductName [نام كالا],sum(Mjd) [موجودي],sum(OpenInv) [درخواست هاي باز],sum(MJD - "
            "OPenInv) as [مانده موجودي]");
        groupBy = QStringLiteral(" Group by ProductCode,ProductName ");
        order = QStringLiteral("  convert(bigint,ProductCode)");
        break;
    }
    return QStringLiteral("Select ") + columns + QStringLiteral(" from cumulative_ProductMjd with(Nolock) ") + groupBy
           + QStringLiteral(" Order by ") + order;
}

}  // namespace

// Built once on first call from kOptions, and the same vector is returned on every later call.
const std::vector<MonitoringOption>& SalesMonitoringQuery::Options()
{
    static const std::vector<MonitoringOption> options = [] {
        std::vector<MonitoringOption> list;
        for (const OptionRow& row : kOptions)
            list.push_back(row.option);
        return list;
    }();
    return options;
}

// Returns the name with the table's exact spelling, e.g. "opt_JustProduct" with a lower-case o.
QString SalesMonitoringQuery::ControlName(MonitoringOption option)
{
    return QString::fromLatin1(rowOf(option).control);
}

// The match ignores case, so "Opt_JustProduct" finds JustProduct. An unknown or empty name gives
// nullopt rather than throwing.
std::optional<MonitoringOption> SalesMonitoringQuery::OptionNamed(const QString& name)
{
    for (const OptionRow& row : kOptions)
        if (name.compare(QLatin1String(row.control), Qt::CaseInsensitive) == 0)
            return row.option;
    return std::nullopt;
}

int SalesMonitoringQuery::Layout(MonitoringOption option)
{
    return rowOf(option).layout;
}

// Only JustCity, CityCustCat and JustPtype enable the percent box, a subset of layout 1.
bool SalesMonitoringQuery::PercentEnabled(MonitoringOption option)
{
    return option == O::JustCity || option == O::CityCustCat || option == O::JustPtype;
}

// The forecast applies to all five layout-1 options, which are the only ones macroSales builds.
bool SalesMonitoringQuery::EstimateEnabled(MonitoringOption option)
{
    return Layout(option) == 1;
}

// Matches the grouping text in macroSales: JustCity and JustPtype select one grouping column, and
// the other layout-1 options select two.
int SalesMonitoringQuery::GroupingColumns(MonitoringOption option)
{
    return option == O::JustCity || option == O::JustPtype ? 1 : 2;
}

// Dispatches on the option's layout. The forecast flag is read only by layout 1.
QString SalesMonitoringQuery::Statement(const MonitoringInputs& inputs)
{
    switch (Layout(inputs.option)) {
    case 1:
        return macroSales(inputs);
    case 2:
        return invoiceStats(inputs.option);
    case 3:
        return stock(inputs.option);
    case 4:
        return QStringLiteral(
            "Select Finaldate [سال-ماه], CompanyName [شركت],CityName [شهر] , BrandName As [نام تجاري],ProductCode as [كد "
            "كالا],ProductName as [نام كالا],Customer_InvoiceCount as [تعداد مشتريان],InvoiceCount [تعداد "
            "فاكتور],SellerCount [تعداد فروشنده],Famount as [كارتن],netPrice as [ريال] From cumulative_SpeProductInfo2 "
            "with(Nolock) Order by Finaldate desc,CompanyName , CityName ,ProductCode desc");
    case 5:
        return QStringLiteral(
            "Select Finaldate [سال-ماه],ProductCode as [كد كالا],ProductName as [نام كالا],CityName "
            "[شركت/شعبه],Customer_InvoiceCount as [تعداد مشتريان],InvoiceCount [تعداد فاكتور],SellerCount [تعداد "
            "فروشنده],Famount as [كارتن],netPrice as [ريال] from cumulative_SpeProductInfo2 with(Nolock) where "
            "isnull(IsBaseData,0) = 1 Order by Finaldate desc,ProductCode desc,CityName");
    case 6:
        return QStringLiteral(
            "Select ProductCode + ' - '+ProductName as [كالا],BankName [شعبه],SellerCode + ' - ' +SellerName [فروشنده], "
            "dbo.FormatDate(FactorDate)  [تاريخ فاكتور], QuantityO [تعداد درخواست], NetPriceO [مبلغ درخواست], QuantityF "
            "[تعداد قطعي], NetPriceF [مبلغ قطعي]  from CumulativeCofee with(Nolock)  Order by ProductCode desc,BankName");
    // Layout 7 (Cofee2) is the only remaining layout in kOptions.
    default:
        return QStringLiteral(
            "Select ProductCode +' - '+ ProductName [كالا], CityName [شركت],  SUMCustomerO [تعداد مشتري/درخواست], "
            "SumFactorO [تعداد فاكتور/درخواست], SUMCustomerF [تعداد مشتري/قطعي], SumFactorF [تعداد فاكتور/قطعي]  from "
            "CumulativeCofee2 with(Nolock)  Order by ProductCode desc, CityName");
    }
}

// Both branches query the same table and filter; they differ only in the capital C for layout 4.
QString SalesMonitoringQuery::RunInfoStatement(int layout)
{
    return layout == 4
               ? QStringLiteral("Select * from Cumulative_SaleFact_RunInfo with(Nolock) Where Code = 'cumulative_SaleFact'")
               : QStringLiteral("Select * from cumulative_SaleFact_RunInfo with(Nolock) Where Code = 'cumulative_SaleFact'");
}

QString SalesMonitoringQuery::CulturalTablesStatement()
{
    return QStringLiteral("Select object_id('CumulativeCofee') , object_id('CumulativeCofee2')");
}

// For example, layout 3 gives "_3Frm_SalesMonitoring".
QString SalesMonitoringQuery::SettingsKey(int layout)
{
    return QStringLiteral("_%1Frm_SalesMonitoring").arg(layout);
}

}  // namespace analytics
