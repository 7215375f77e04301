/*
 * Holds the demo's fixed data as function-local static tables, each built once on its first call
 * and returned by const reference, so every database writer reads the same objects. The tables
 * refer to each other by key: locations and company databases carry company numbers from
 * companies(), and each user names location serials and company access IDs from the other two
 * lists. rightsFor turns a user's single Rights level into the enabled, insert, update and delete
 * flags of one menu item, or no row at all. reportConnection gives the one reporting connection
 * that every location shares.
 */
#include "DemoModel.h"

namespace demo {

// Company numbers 23, 31, 32 and 33 are the keys that locations() and companyDatabases() use in
// their companyNo fields.
const std::vector<Company>& companies()
{
    static const std::vector<Company> list = {
        {23, QStringLiteral("شركت توليدي و شيميايي وسلان")},
        {31, QStringLiteral("ميرتاش پخش")},
        {32, QStringLiteral("پخش نوسار")},
        {33, QStringLiteral("كاروند پخش")},
    };
    return list;
}

// Six sites belong to kSystemNo, and one belongs to kOtherSystemNo. A query that filters by this
// application's system number therefore drops the warehouse row, 41.1010.
const std::vector<Location>& locations()
{
    // Serials and identifiers carry the site in their fraction, as the system's serial
    // keys do. The audit office's identifier is 0: it may only view.
    static const std::vector<Location> list = {
        {QStringLiteral("11.1010"), kSystemNo, QStringLiteral("دفتر مركزي وسلان - تهران"), 23, QStringLiteral("0.1010"), QStringLiteral("سرور مركزي")},
        {QStringLiteral("12.1010"), kSystemNo, QStringLiteral("كارخانه وسلان - قزوين"), 23, QStringLiteral("0.1020"), QStringLiteral("سرور كارخانه")},
        {QStringLiteral("13.1010"), kSystemNo, QStringLiteral("واحد حسابرسي - فقط مشاهده"), 23, QStringLiteral("0.0000"), QStringLiteral("سرور مركزي")},
        {QStringLiteral("21.1010"), kSystemNo, QStringLiteral("ميرتاش پخش - دفتر مركزي"), 31, QStringLiteral("0.2010"), QStringLiteral("سرور ميرتاش")},
        {QStringLiteral("22.1010"), kSystemNo, QStringLiteral("ميرتاش پخش - شعبه اصفهان"), 31, QStringLiteral("0.2020"), QStringLiteral("سرور ميرتاش")},
        {QStringLiteral("31.1010"), kSystemNo, QStringLiteral("پخش نوسار - دفتر مركزي"), 32, QStringLiteral("0.3010"), QStringLiteral("سرور نوسار")},
        {QStringLiteral("41.1010"), kOtherSystemNo, QStringLiteral("انبار مركزي - سيستم انبار"), 23, QStringLiteral("0.4010"), QStringLiteral("سرور مركزي")},
    };
    return list;
}

// A user's companyAccess list holds the accessId values given here. The fourth row has an empty
// accessId, so no user list can name it, yet its database name and company number 33 stay
// available to code that looks it up by name.
const std::vector<CompanyDatabase>& companyDatabases()
{
    static const std::vector<CompanyDatabase> list = {
        {QStringLiteral("1.1010"), QStringLiteral("ميرتاش پخش"), QStringLiteral("MirtashPakhsh"), 31},
        // The company whose product groups the reports read from Base_Branches.
        {QStringLiteral("2.1010"), QStringLiteral("پخش نوسار"), QStringLiteral("NosarPakhsh"), 32},
        {QStringLiteral("3.1010"), QStringLiteral("وسلان"), QStringLiteral("Veslan"), 23},
        // Bought from the two distributors; the sellers' report opens it by name, so
        // the company selector does not list it.
        {QString(), QStringLiteral("كاروند پخش"), QStringLiteral("KarvandPakhsh"), 33},
    };
    return list;
}

// The users cover each Rights level and edge case. User 103 has no locations, no companies and
// Rights::None, so rightsFor gives him no row for any menu. User 106 is inactive. User 101 is also
// linked to 41.1010, the location of the other system.
const std::vector<DemoUser>& demoUsers()
{
    // These three locals are built on every call. Only the first call, which initializes the
    // static list, copies them into it.
    const QString manager = QStringLiteral("مديران");
    const QString experts = QStringLiteral("كارشناسان");
    const QString auditors = QStringLiteral("حسابرسان");
    static const std::vector<DemoUser> list = {
        {42, QStringLiteral("علي محمدي"), QStringLiteral("مدير سيستم"), QStringLiteral("modir42"), true,
         {QStringLiteral("11.1010"), QStringLiteral("21.1010"), QStringLiteral("31.1010")}, manager, Rights::Full,
         {QStringLiteral("1.1010"), QStringLiteral("2.1010"), QStringLiteral("3.1010")}},
        {69, QStringLiteral("رضا حسيني"), QStringLiteral("مدير فناوري اطلاعات"), QStringLiteral("fanavari69"), true,
         {QStringLiteral("11.1010")}, manager, Rights::Full,
         {QStringLiteral("1.1010"), QStringLiteral("2.1010"), QStringLiteral("3.1010")}},
        {101, QStringLiteral("مريم احمدي"), QStringLiteral("كارشناس فروش"), QStringLiteral("foroosh101"), true,
         {QStringLiteral("11.1010"), QStringLiteral("41.1010")}, experts, Rights::ReportsOnly,
         {QStringLiteral("1.1010"), QStringLiteral("2.1010")}},
        {102, QStringLiteral("سعيد كريمي"), QStringLiteral("مدير بازرگاني"), QStringLiteral("bazargani102"), true,
         {QStringLiteral("21.1010"), QStringLiteral("22.1010"), QStringLiteral("31.1010")}, manager, Rights::ReportsOnly,
         {QStringLiteral("1.1010"), QStringLiteral("2.1010")}},
        {103, QStringLiteral("حسن رضايي"), QStringLiteral("كارشناس مالي"), QStringLiteral("mali103"), true,
         {}, experts, Rights::None, {}},
        {104, QStringLiteral("زهرا موسوي"), QStringLiteral("كارشناس برنامه ريزي توليد"), QStringLiteral("barname104"), true,
         {QStringLiteral("12.1010")}, experts, Rights::Limited, {QStringLiteral("3.1010")}},
        {105, QStringLiteral("محمد جعفري"), QStringLiteral("حسابرس"), QStringLiteral("hesabres105"), true,
         {QStringLiteral("13.1010")}, auditors, Rights::ReportsOnly,
         {QStringLiteral("1.1010"), QStringLiteral("2.1010"), QStringLiteral("3.1010")}},
        {106, QStringLiteral("امير صادقي"), QStringLiteral("كارشناس فروش (بازنشسته)"), QStringLiteral("gheirfaal106"), false,
         {QStringLiteral("11.1010")}, experts, Rights::ReportsOnly, {QStringLiteral("1.1010")}},
        {107, QStringLiteral("ناصر كاظمي"), QStringLiteral("كارشناس پخش"), QStringLiteral("pakhsh107"), true,
         {QStringLiteral("21.1010")}, experts, Rights::NoExit, {QStringLiteral("1.1010")}},
        // Report rights and one location, but no company granted: the company selector
        // of the sales windows is empty for him.
        {108, QStringLiteral("ليلا نوري"), QStringLiteral("كارشناس گزارشات"), QStringLiteral("gozaresh108"), true,
         {QStringLiteral("11.1010")}, experts, Rights::ReportsOnly, {}},
    };
    return list;
}

// The order of this list is the order of the menu, with 32 entries. The entry named "divide" is a
// separator, and it takes rights like any other name.
const std::vector<MenuItem>& menuItems()
{
    // The main window's menu items: their control names are the rights names.
    static const std::vector<MenuItem> list = {
        {QStringLiteral("mnuGozareshha"), QStringLiteral("گزارشات عمومي")},
        {QStringLiteral("mnuStartReportTree"), QStringLiteral("گزارش مقايسه توليد و فروش")},
        {QStringLiteral("mnuGraphPish_Foroosh"), QStringLiteral("نمودار مقايسه پيش بيني فروش و فروش واقعي")},
        {QStringLiteral("mnuGraphPB_Tolid_Sale"), QStringLiteral("نمودار مقايسه پيش بيني ،  توليد و فروش")},
        {QStringLiteral("mnuGraphPB_BT_Tolid"), QStringLiteral("نمودار مقايسه اي پيش بيني فروش و برنامه توليد و توليد واقعي")},
        {QStringLiteral("Mnu_RptEstimateToHaml"), QStringLiteral("گزارش مقايسه اي برنامه هاي فروش و حمل با عملكرد واقعي")},
        {QStringLiteral("mnuRGheymatDiff"), QStringLiteral("گزارش مقايسه قيمتهاي خريد دو دوره - صرفه جويي")},
        {QStringLiteral("Mnu_RptSaleCompare"), QStringLiteral("گزارش مقايسه فروش محصولات شركتهاي پخش ")},
        {QStringLiteral("MNuRptArzeshMjd"), QStringLiteral("گزارش ارزش موجودي")},
        {QStringLiteral("Mnu_mis"), QStringLiteral("گزارشات تحليلي")},
        {QStringLiteral("Mnu_OlapSale"), QStringLiteral("گزارش تحليلي فروش")},
        {QStringLiteral("Mnu_OlapWarehouse"), QStringLiteral("گزارش تحليلي خريد")},
        {QStringLiteral("Mnu_OlapPayroll"), QStringLiteral("گزارش تحليلي حقوق")},
        {QStringLiteral("Mnu_olapPersonnel"), QStringLiteral("گزارش تحليلي پرسنل")},
        {QStringLiteral("mnuOlap_Vosoul"), QStringLiteral("گزارش تحليلي دوره وصول")},
        {QStringLiteral("Mnu_OlapPayment"), QStringLiteral("گزارش تحليلي وصول")},
        {QStringLiteral("mnu_OlapAnbar"), QStringLiteral("گزارش تحليلي موجودي انبارها")},
        {QStringLiteral("mnuolapTolid"), QStringLiteral("گزارش تحليلي توليد محصولات")},
        {QStringLiteral("divide"), QStringLiteral("-")},
        {QStringLiteral("mnuRptSaleOnCategory"), QStringLiteral("گزارش تجميعي عملکرد فروش بر اساس گروه کالا ")},
        {QStringLiteral("mnuSellerOperation"), QStringLiteral("گزارش عملكرد استراتژيك فروشندگان")},
        {QStringLiteral("mnuranking"), QStringLiteral("گزارش پوشش مشتريان")},
        {QStringLiteral("mnu_SalesMonitoring"), QStringLiteral("گزارش به لحظه و آماري فروش")},
        {QStringLiteral("mnu_supplychain"), QStringLiteral("گزارش  تحليلي عملكرد زنجيره تامين")},
        {QStringLiteral("mnuWindows"), QStringLiteral("فرم هاي باز")},
        {QStringLiteral("mnuMinimizeAll"), QStringLiteral("همه بصورت نشانه")},
        {QStringLiteral("mnuRestoreAll"), QStringLiteral("همه بصورت اوليه")},
        {QStringLiteral("mnuCascade"), QStringLiteral("نمايش آبشاري")},
        {QStringLiteral("mnuTileHorizontal"), QStringLiteral("نمايش كنار هم - افقي")},
        {QStringLiteral("mnuTileVertical"), QStringLiteral("نمايش كنار هم - عمودي")},
        {QStringLiteral("mnuArrangeIcons"), QStringLiteral("مرتب سازي نشانه ها")},
        {QStringLiteral("mnuExit"), QStringLiteral("خروج")},
    };
    return list;
}

// row is written only when the function returns true. On false the caller's value stays as it was,
// so the caller should write a rights row only on true.
bool rightsFor(const DemoUser& user, const QString& menuName, RightRow& row)
{
    switch (user.rights) {
    // Every menu returns false here, so a user at this level has no rights rows at all.
    case Rights::None:
        return false;
    case Rights::Full:
        // These levels do not look at menuName, so any name passed in gets a row, the separator
        // included.
        row = {true, true, true, true};
        return true;
    case Rights::ReportsOnly:
        row = {true, false, false, false};
        return true;
    // Out of the 32 items, mnuExit gets no row and the other 31 get one. For example, "mnuranking"
    // gives {false, true, false, false}: not enabled, insert only. "mnuCascade" gives {true,
    // false, false, false}.
    case Rights::NoExit:
        // Every menu but exit; the coverage report by its insert right alone.
        if (menuName == QLatin1String("mnuExit"))
            return false;
        if (menuName == QLatin1String("mnuranking"))
            row = {false, true, false, false};
        else
            row = {true, false, false, false};
        return true;
    // Braces give the two static lists their own scope inside the case.
    case Rights::Limited: {
        // The general reports, the window commands and exit; the analytical menu is
        // listed but denied, so its rows exist with every right off.
        static const QStringList granted = {
            QStringLiteral("mnuGozareshha"), QStringLiteral("mnuStartReportTree"), QStringLiteral("mnuGraphPish_Foroosh"),
            QStringLiteral("MNuRptArzeshMjd"), QStringLiteral("mnuWindows"), QStringLiteral("mnuMinimizeAll"),
            QStringLiteral("mnuRestoreAll"), QStringLiteral("mnuCascade"), QStringLiteral("mnuTileHorizontal"),
            QStringLiteral("mnuTileVertical"), QStringLiteral("mnuArrangeIcons"), QStringLiteral("mnuExit")};
        // Both lists are initialized once, on the first call that reaches this case.
        static const QStringList denied = {QStringLiteral("Mnu_mis"), QStringLiteral("Mnu_OlapSale")};
        // The granted names are checked first. A name in both lists would therefore be granted.
        if (granted.contains(menuName)) {
            row = {true, false, false, false};
            return true;
        }
        // A denied name returns true with every flag off, so its row exists but allows nothing.
        // That is different from returning false, where no row is written. Limited users end up
        // with 14 rows: 12 granted and 2 denied.
        if (denied.contains(menuName)) {
            row = {false, false, false, false};
            return true;
        }
        // Any other item, for example "mnuolapTolid", gets no row for a Limited user.
        return false;
    }
    }
    // Reached only if user.rights holds a value outside the five enumerators, since every named
    // case returns.
    return false;
}

// One static connection is shared by every location of the demo. Each call returns the same
// object.
const ReportConnection& reportConnection()
{
    // The fields follow the struct's order: server, database, login, password, connect timeout 60,
    // command timeout 600, and the ini base name.
    static const ReportConnection connection = {QStringLiteral("embedded"), QStringLiteral("Reporting"),
                                                QStringLiteral("Gozaresh"), QStringLiteral("gozaresh-demo"), 60, 600,
                                                QStringLiteral("Reporting")};
    return connection;
}

}  // namespace demo
