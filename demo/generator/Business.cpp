/*
 * Builds the demo business from a catalogue, a seed and today's date: a monthly inflation index,
 * each group's monthly demand curve, the shapes (particular groups, products and branches picked
 * out of the catalogue), each product's plan, and one model per company database with its
 * branches, carried products, sellers, customers, personnel and special products. Each section
 * draws from its own Random built from the seed and a label, such as the company's database name.
 * listPrice and costPrice read the inflation index and product plans built here, so they need a
 * business that buildBusiness has finished. company() looks a company up by number and throws when
 * it is absent.
 */
#include "Business.h"

#include "Databases.h"
#include "Random.h"
#include "Vocabulary.h"

#include <QMap>

#include <algorithm>
#include <stdexcept>

namespace demo {
namespace {

// Being [[noreturn]] lets company() and the groupSn lambda end on this call without a return
// value.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Sales areas of a branch's sellers.
const QStringList& areas()
{
    // Sellers take these five areas in turn by their number within the branch (see the seller
    // loop).
    static const QStringList list = {QStringLiteral("شمال"), QStringLiteral("جنوب"), QStringLiteral("شرق"),
                                     QStringLiteral("غرب"), QStringLiteral("مركز")};
    return list;
}

// Rials a kilogram of each line's goods in the first month of the data.
qint64 pricePerKilogram(const QString& groupCode)
{
    static const QMap<QString, qint64> prices = {
        {QStringLiteral("5001"), 90000},  {QStringLiteral("5002"), 110000}, {QStringLiteral("5003"), 160000},
        {QStringLiteral("5004"), 150000}, {QStringLiteral("5005"), 110000}, {QStringLiteral("5006"), 45000},
        {QStringLiteral("5007"), 85000},  {QStringLiteral("5008"), 95000},  {QStringLiteral("5009"), 420000},
        {QStringLiteral("5010"), 80000},  {QStringLiteral("5011"), 105000},
    };
    // A group code missing from the table gets 100000 Rials a kilogram.
    return prices.value(groupCode, 100000);
}

// Rials a kilogram, litre or piece of each material, in the order of materials.tsv.
const std::vector<qint64>& materialPrices()
{
    // Indexed by a material's position among the vocabulary's materials, matched by name; a
    // position past the end of this list is priced at 10000.
    static const std::vector<qint64> prices = {45000, 30000, 55000, 18000, 9000,  70000, 12000, 900000, 950000, 400000, 3000,
                                               9000,  14000, 25000, 3000,  11000, 15000, 22000, 800,    6000,   7000};
    return prices;
}

// Percent of a group's average demand in each Jalali month: cleaning before Nowruz,
// shampoo and glass cleaner in summer, bleach in winter.
std::array<int, 12> seasonOf(const QString& groupCode)
{
    // A group not named here is flat at 100 except its last month, at 110.
    if (groupCode == QLatin1String("5002") || groupCode == QLatin1String("5006") || groupCode == QLatin1String("5007"))
        return {95, 95, 95, 90, 90, 95, 100, 100, 105, 110, 120, 135};
    if (groupCode == QLatin1String("5003") || groupCode == QLatin1String("5010"))
        return {100, 105, 115, 120, 120, 110, 95, 90, 85, 85, 90, 105};
    if (groupCode == QLatin1String("5009"))
        return {100, 100, 100, 100, 100, 115, 110, 100, 95, 95, 95, 100};
    return {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 110};
}

// Counts months from the calendar's first month, which is 0. For example, with the first month at
// 1400/10, year 1401 and month 7 give (1401*12+6) - (1400*12+9) = 9. A date before the first month
// gives a negative index; this function does not clamp it.
int monthIndex(const Calendar& calendar, int year, int month)
{
    const CalendarMonth& first = calendar.month(0);
    return (year * 12 + month - 1) - (first.year * 12 + first.month - 1);
}

}  // namespace

// Category 0 to 3 is the customer class drawn in the customer loop, 0 being the 10% of largest
// stores.
const Habit& habitOf(int category)
{
    // visitEvery, orderChance, lines, cartons, discount ‰, payment terms in days
    static const Habit habits[4] = {
        {4, 80, 4, 10, 3, 24, 50, 60},
        {6, 70, 3, 7, 2, 12, 30, 45},
        {8, 65, 2, 5, 1, 6, 15, 30},
        {10, 60, 1, 3, 1, 3, 0, 7},
    };
    // An out-of-range category takes the nearest row: 7 gives row 3 and -1 gives row 0.
    return habits[std::clamp(category, 0, 3)];
}

// Linear search by company number; when no company matches, fail throws rather than returning.
CompanyModel& Business::company(int companyNo)
{
    for (auto& c : companies)
        if (c.companyNo == companyNo)
            return c;
    fail(QStringLiteral("no company %1").arg(companyNo));
}

const CompanyModel& Business::company(int companyNo) const
{
    for (const auto& c : companies)
        if (c.companyNo == companyNo)
            return c;
    fail(QStringLiteral("no company %1").arg(companyNo));
}

// The month is rounded down to the start of its quarter (month 7 reads index 6), and the index is
// in ten-thousandths, 10000 being 1. The result is rounded to the nearest 1000 Rials with a floor
// of 1000: a base of 1,234,000 at index 10650 gives 1,314,210, then 1,314,000. The month must lie
// within the inflation vector.
qint64 Business::listPrice(int product, int month) const
{
    // Price lists change every three months.
    const qint64 index = inflation[static_cast<std::size_t>(month - month % 3)];
    const qint64 rials = products[static_cast<std::size_t>(product)].basePrice * index / 10000;
    return std::max<qint64>(1000, (rials + 500) / 1000 * 1000);
}

// Unlike listPrice, this uses the month's own index and takes 70% rounded down to the thousand:
// 1,314,210 becomes 919,947, then 919,000, never below 1000.
qint64 Business::costPrice(int product, int month) const
{
    const qint64 rials = products[static_cast<std::size_t>(product)].basePrice * inflation[static_cast<std::size_t>(month)] / 10000;
    return std::max<qint64>(1000, rials * 70 / 100 / 1000 * 1000);
}

std::unique_ptr<Business> buildBusiness(const BuildContext& context)
{
    const Catalogue& c = context.catalogue;
    const Vocabulary& v = Vocabulary::instance();
    auto business = std::make_unique<Business>(context.today);
    Business& b = *business;
    const Calendar& calendar = b.calendar;
    const int months = calendar.monthCount();

    // Inflation: two to three and a half percent a month.
    {
        // The index starts at 10000 and is pushed before it grows, so month 0 is 10000. Growth of
        // 250 makes month 1 10250, and a further 300 makes month 2 10250*10300/10000 = 10557.
        Random random(context.seed, QStringLiteral("Business.prices"));
        qint64 index = 10000;
        for (int m = 0; m < months; ++m) {
            b.inflation.push_back(index);
            index = index * (10000 + random.between(200, 350)) / 10000;
        }
    }
    // Indexed directly by group sn, hence one slot more than the number of groups.
    b.season.resize(c.groups.size() + 1);
    for (const auto& g : c.groups)
        b.season[static_cast<std::size_t>(g.sn)] = seasonOf(g.code);

    // The shapes' products and groups.
    Shapes& shapes = b.shapes;
    shapes.lastMonth = calendar.thisMonth() - 1;
    shapes.twoMonthsAgo = calendar.thisMonth() - 2;
    // Throws if the catalogue lacks a code, so each of these group codes must be present. The full
    // and missing forecast shapes both take group 5007.
    const auto groupSn = [&](const char* code) {
        for (const auto& g : c.groups)
            if (g.code == QLatin1String(code))
                return g.sn;
        fail(QStringLiteral("no group %1").arg(QLatin1String(code)));
    };
    shapes.recallGroupSn = groupSn("5010");
    shapes.fullForecastGroupSn = groupSn("5007");
    shapes.overForecastGroupSn = groupSn("5009");
    shapes.zeroForecastGroupSn = groupSn("5004");
    shapes.missingForecastGroupSn = groupSn("5007");
    const auto distributorOf = [&](const Product& p) {
        const Brand* brand = c.brand(p.brandSn);
        return brand ? brand->distributorCompanyNo : 0;
    };
    const auto inShapeGroup = [&](const Product& p) {
        return p.groupSn == shapes.recallGroupSn || p.groupSn == shapes.fullForecastGroupSn
               || p.groupSn == shapes.overForecastGroupSn || p.groupSn == shapes.zeroForecastGroupSn;
    };
    // Walks backwards, so launched and withdrawn are the last base products (kind Product, variant
    // 0, outside the shape groups) of distributors 31 and 32.
    for (int i = static_cast<int>(c.products.size()) - 1; i >= 0; --i) {
        const Product& p = c.products[static_cast<std::size_t>(i)];
        if (p.kind != KindOfGoods::Product || p.variant != 0 || inShapeGroup(p))
            continue;
        if (shapes.launched < 0 && distributorOf(p) == 31)
            shapes.launched = i;
        if (shapes.withdrawn < 0 && distributorOf(p) == 32)
            shapes.withdrawn = i;
    }
    std::vector<int> plain;  // base products of the distributors outside every shape
    for (int i = 0; i < static_cast<int>(c.products.size()); ++i) {
        const Product& p = c.products[static_cast<std::size_t>(i)];
        if (p.kind == KindOfGoods::Product && p.variant == 0 && !inShapeGroup(p) && i != shapes.launched && i != shapes.withdrawn)
            plain.push_back(i);
    }
    // The first plain product of distributor 31 becomes the zero-stock product, and the first of
    // 32 becomes the negative-stock product.
    for (const int i : plain) {
        const Product& p = c.products[static_cast<std::size_t>(i)];
        if (shapes.zeroStockProduct < 0 && distributorOf(p) == 31)
            shapes.zeroStockProduct = i;
        else if (shapes.negativeStockProduct < 0 && distributorOf(p) == 32)
            shapes.negativeStockProduct = i;
    }
    // Among factory 1's plain products, other than the two stock products, the first becomes the
    // unmade product and the second the unplanned product.
    for (const int i : plain) {
        const Product& p = c.products[static_cast<std::size_t>(i)];
        if (p.factorySn != 1 || i == shapes.zeroStockProduct || i == shapes.negativeStockProduct)
            continue;
        if (shapes.unmadeProduct < 0)
            shapes.unmadeProduct = i;
        else if (shapes.unplannedProduct < 0)
            shapes.unplannedProduct = i;
    }
    // Branch ids here are the company number times 100 plus a branch number. The quiet branch is
    // branch 10 of company 31, or its last branch when it has fewer: 4 branches per distributor
    // give 3104.
    shapes.zeroStockBranchId = 31 * 100 + 2;
    shapes.negativeStockBranchId = 32 * 100 + 2;
    shapes.quietBranchId = 31 * 100 + std::min(context.sizes.branchesPerDistributor, 10);
    // Every product shape above must have been found before any plan refers to it.
    if (shapes.launched < 0 || shapes.withdrawn < 0 || shapes.zeroStockProduct < 0 || shapes.negativeStockProduct < 0
        || shapes.unmadeProduct < 0 || shapes.unplannedProduct < 0)
        fail(QStringLiteral("the catalogue is too small for the demo's shapes"));

    // Each product's life, weight and price.
    {
        Random random(context.seed, QStringLiteral("Business.products"));
        // Month 7 of last Jalali year and month 9 of the year before, as indexes from the
        // calendar's first month.
        const int launchedMonth = monthIndex(calendar, calendar.day(calendar.today()).jalali.year - 1, 7);
        const int withdrawnMonth = monthIndex(calendar, calendar.day(calendar.today()).jalali.year - 2, 9);
        b.products.resize(c.products.size());
        for (std::size_t i = 0; i < c.products.size(); ++i) {
            const Product& p = c.products[i];
            ProductPlan& plan = b.products[i];
            plan.codeUtf8 = QByteArray::number(p.code);
            plan.nameUtf8 = p.name.toUtf8();
            plan.groupNameUtf8 = p.groupName.toUtf8();
            const Brand* brand = c.brand(p.brandSn);
            plan.brandNameUtf8 = brand ? brand->name.toUtf8() : QByteArrayLiteral("فرهنگي");
            switch (p.kind) {
            case KindOfGoods::Product: {
                // Base products weigh 100. A variant v weighs 240/(4+v), at least 1: v=1 gives 48
                // and v=8 gives 20.
                plan.weight = p.variant == 0 ? 100 : std::max(1, 240 / (4 + p.variant));
                const qint64 kilos = p.cartonGrams;  // grams a carton
                // The carton's grams times the price a kilogram, divided by 1000, then scaled by
                // 85 to 120 percent. For example, 2500 g at 90000 gives 225000 before the scaling.
                plan.basePrice = pricePerKilogram(p.groupCode) * kilos / 1000 * random.between(85, 120) / 100;
                // Variants come and go; the lines' own products stay, but for the shapes.
                if (p.variant != 0) {
                    // About 30% of variants start in month 1 to months-3, and about 8% end between
                    // six months after their start and 20 months past the data. An end past the
                    // last month is turned into no end below.
                    if (random.chance(30))
                        plan.firstMonth = static_cast<int>(random.between(1, std::max(1, months - 3)));
                    if (random.chance(8))
                        plan.lastMonth = static_cast<int>(random.between(plan.firstMonth + 6, months + 20));
                }
                break;
            }
            case KindOfGoods::Cultural:
                plan.weight = 100;
                plan.basePrice = random.between(150, 900) * 1000;
                break;
            case KindOfGoods::RawMaterial:
            case KindOfGoods::Packaging: {
                // A product not found among the materials gets the index materials.size().
                const std::size_t m = static_cast<std::size_t>(std::find_if(v.materials.begin(), v.materials.end(),
                                                                            [&](const Material& x) { return x.name == p.name; })
                                                               - v.materials.begin());
                plan.basePrice = m < materialPrices().size() ? materialPrices()[m] : 10000;
                break;
            }
            }
            // The shape overrides come after the random life, so they replace it.
            if (static_cast<int>(i) == shapes.launched)
                plan.firstMonth = launchedMonth;
            if (static_cast<int>(i) == shapes.withdrawn)
                plan.lastMonth = withdrawnMonth;
            // When lastMonth does not fall before the final month, it becomes INT_MAX, meaning no
            // end, and lastDay is not set here.
            plan.firstMonth = std::clamp(plan.firstMonth, 0, months - 1);
            plan.firstDay = calendar.month(plan.firstMonth).firstDay;
            if (plan.lastMonth < months - 1)
                plan.lastDay = calendar.month(plan.lastMonth).lastDay;
            else
                plan.lastMonth = INT_MAX;
        }
    }

    // The companies: branches, sellers and customers (drawn in the order the company
    // databases have always been drawn, so that a seed keeps its people), personnel.
    for (const auto& database : companyDatabases()) {
        CompanyModel m;
        m.companyNo = database.companyNo;
        m.database = database.database;
        m.name = database.description;
        m.nameUtf8 = m.name.toUtf8();
        // Company 23 is the maker, kKarvandNo the buyer, and every other database a distributor.
        m.role = database.companyNo == 23 ? CompanyRole::Maker
                 : database.companyNo == kKarvandNo ? CompanyRole::Buyer
                                                    : CompanyRole::Distributor;
        for (const auto& branch : c.branches) {
            if (branch.companyNo != m.companyNo)
                continue;
            m.branches.push_back(&branch);
            m.branchNames.push_back(branch.name.toUtf8());
            // If a branch has several warehouses, the last one in catalogue order is kept; with
            // none, it is 0.
            int anbar = 0;
            for (const auto& w : c.warehouses)
                if (w.branchId == branch.id)
                    anbar = w.sn;
            m.branchWarehouse.push_back(anbar);
        }
        // Maps a catalogue index to its position in m.products, or to -1 for a product the company
        // does not carry; m.products keeps catalogue order.
        m.productSlot.assign(c.products.size(), -1);
        for (std::size_t i = 0; i < c.products.size(); ++i) {
            if (c.carries(m.companyNo, c.products[i])) {
                m.productSlot[i] = static_cast<int>(m.products.size());
                m.products.push_back(static_cast<int>(i));
            }
        }
        switch (m.role) {
        case CompanyRole::Maker:
            m.suppliers = {QStringLiteral("شركت پتروشيمي اراك"), QStringLiteral("شركت پلاستيك سازان قزوين"),
                           QStringLiteral("شركت كارتن سازي زاگرس"), QStringLiteral("شركت چاپ و بسته بندي آريا"),
                           QStringLiteral("شركت بازرگاني پارس آريان (واردات)")};
            m.optionalTables = true;  // the special and cultural products' summaries, empty
            m.summaryRows = false;
            break;
        case CompanyRole::Distributor:
            m.suppliers = {QStringLiteral("شركت توليدي و شيميايي وسلان"), QStringLiteral("شركت صنايع شوينده البرز"),
                           QStringLiteral("شركت بهداشتي پاك آرا"), QStringLiteral("نشر فرهنگ وسلان")};
            // Only company 31 gets the optional tables and rows, and every distributor except 32
            // gets the run-info row. The buyer keeps these flags' defaults.
            m.optionalTables = m.optionalRows = m.companyNo == 31;
            m.runInfoRow = m.companyNo != 32;
            break;
        case CompanyRole::Buyer:
            m.suppliers = {QStringLiteral("ميرتاش پخش"), QStringLiteral("پخش نوسار")};
            break;
        }

        Random random(context.seed, m.database);
        int sellerId = 0, customerId = 0;
        for (std::size_t bi = 0; bi < m.branches.size(); ++bi) {
            const Branch* branch = m.branches[bi];
            std::vector<int> branchSellers;
            for (int n = 1; n <= context.sizes.sellersPerBranch; ++n) {
                SellerInfo s;
                s.name = random.pick(v.givenNames) + QLatin1Char(' ') + random.pick(v.familyNames);
                s.id = ++sellerId;
                // The seller code is the branch id times 100 plus n: branch 3102, seller 3 gives
                // "310203". Area n=6 wraps to the first area. The first seller of a branch is
                // always active.
                s.code = QString::number(branch->id * 100 + n);
                s.branchId = branch->id;
                s.area = areas()[(n - 1) % areas().size()];
                s.channel = static_cast<int>(random.between(1, static_cast<qint64>(v.salesChannels.size())));
                s.active = n == 1 || random.chance(90);
                s.codeUtf8 = s.code.toUtf8();
                s.nameUtf8 = s.name.toUtf8();
                s.areaUtf8 = s.area.toUtf8();
                branchSellers.push_back(static_cast<int>(m.sellers.size()));
                m.sellers.push_back(s);
            }
            std::vector<int> provinceTowns;
            const int provinceId = c.city(branch->cityId).provinceId;
            for (const auto& town : c.cities)
                if (town.provinceId == provinceId)
                    provinceTowns.push_back(town.id);
            for (int n = 1; n <= context.sizes.customersPerBranch; ++n) {
                // Fewer large stores than small shops: A 10%, B 20%, C 35%, D 35%.
                CustomerInfo u;
                // A roll of 0-9 gives category 0, 10-29 gives 1, 30-64 gives 2 and 65-99 gives 3.
                // custCat is then category*2 plus 1 or 2, that is 1 to 8, so customerGroups needs
                // at least eight entries.
                const qint64 roll = random.between(0, 99);
                u.category = roll < 10 ? 0 : roll < 30 ? 1 : roll < 65 ? 2 : 3;
                u.custCat = u.category * 2 + static_cast<int>(random.between(1, 2));
                const QString family = random.pick(v.familyNames);
                u.name = v.customerGroups[static_cast<std::size_t>(u.custCat - 1)].name + QLatin1Char(' ') + family;
                // 70% live in the branch's city, and the rest in any town of the branch city's
                // province.
                u.cityId = random.chance(70) ? branch->cityId : random.pick(provinceTowns);
                u.address = QStringLiteral("خيابان شهيد %1، پلاك %2").arg(random.pick(v.familyNames)).arg(random.between(1, 250));
                u.tel = QStringLiteral("0%1-%2").arg(random.between(11, 87)).arg(random.between(22000000, 88999999));
                u.id = ++customerId;
                // The customer code is the branch id followed by n padded to five digits: branch
                // 3102, customer 7 gives "310200007".
                u.code = QStringLiteral("%1%2").arg(branch->id).arg(n, 5, 10, QLatin1Char('0'));
                u.branchId = branch->id;
                u.branch = static_cast<int>(bi);
                // The seller is picked uniformly from this branch's sellers, which needs
                // sellersPerBranch of at least one.
                u.seller = branchSellers[static_cast<std::size_t>(random.between(0, static_cast<qint64>(branchSellers.size()) - 1))];
                u.sellerId = m.sellers[static_cast<std::size_t>(u.seller)].id;
                const qint64 daysAgo = random.between(30, 9000);
                u.regDate = sixDigits(toJalali(context.today.addDays(-daysAgo)));
                u.active = random.chance(95);
                // A registration before the calendar's first day starts buying at day 0.
                u.firstDay = std::max(0, calendar.today() - static_cast<int>(daysAgo));
                m.customers.push_back(u);
            }
        }

        // When customers stopped buying; the maker's foreign buyers.
        Random habits(context.seed, m.database + QStringLiteral(".customers"));
        // An inactive customer stops on a day drawn from the last two thirds of its span: firstDay
        // 300 and today 900 give a day from 500 to 900.
        for (std::size_t i = 0; i < m.customers.size(); ++i) {
            CustomerInfo& u = m.customers[i];
            if (!u.active)
                u.lastDay = static_cast<int>(habits.between(u.firstDay + (calendar.today() - u.firstDay) / 3, calendar.today()));
            u.exportBuyer = m.role == CompanyRole::Maker && i % 3 == 2;
        }

        // Personnel: every seller, and the offices', warehouses' and factories' staff.
        Random people(context.seed, m.database + QStringLiteral(".personnel"));
        static const QStringList posts = {QStringLiteral("انباردار"), QStringLiteral("حسابدار"), QStringLiteral("راننده"),
                                          QStringLiteral("كارشناس فروش"), QStringLiteral("مدير شعبه"), QStringLiteral("كارگر توليد"),
                                          QStringLiteral("سرپرست توليد"), QStringLiteral("كارشناس كنترل كيفيت")};
        int personId = 0;
        const auto hire = [&](int branchId, const QString& name, const QString& post, qint64 wage) {
            PersonInfo p;
            p.id = ++personId;
            p.personnelNo = m.companyNo * 10000 + p.id;
            p.name = name;
            p.branchId = branchId;
            p.post = post;
            // About 60% were hired before the calendar begins (hireDay from -1 to -4000); the rest
            // were hired on a day within it. About 20% get a leave day at least 60 days after
            // hiring, and a leave day after today is reset to kNever.
            const qint64 daysAgo = people.chance(60) ? people.between(calendar.today() + 1, calendar.today() + 4000)
                                                     : people.between(0, calendar.today());
            p.hireDay = calendar.today() - static_cast<int>(daysAgo);
            p.hireDate = sixDigits(toJalali(context.today.addDays(-daysAgo)));
            if (people.chance(20))
                p.leaveDay = static_cast<int>(people.between(std::max(0, p.hireDay + 60), calendar.today() + 400));
            if (p.leaveDay > calendar.today())
                p.leaveDay = kNever;
            // The wage is scaled by 90 to 130 percent and rounded down to the thousand.
            p.baseWage = wage * people.between(90, 130) / 100 / 1000 * 1000;
            m.personnel.push_back(p);
        };
        // Sellers are hired first, so their person ids precede the staff's.
        for (const SellerInfo& s : m.sellers)
            hire(s.branchId, s.name, QStringLiteral("فروشنده"), 90000000);
        // The maker staffs each site four times over and picks from all eight posts, while the
        // others pick from the first five. The first person at each site is paid 150,000,000, and
        // the rest 80,000,000.
        const int staffPerSite = context.sizes.staffPerBranch * (m.role == CompanyRole::Maker ? 4 : 1);
        for (const Branch* branch : m.branches)
            for (int n = 0; n < staffPerSite; ++n)
                hire(branch->id, people.pick(v.givenNames) + QLatin1Char(' ') + people.pick(v.familyNames),
                     posts[static_cast<qsizetype>(people.between(0, m.role == CompanyRole::Maker ? posts.size() - 1 : 4))],
                     n == 0 ? 150000000 : 80000000);

        if (m.optionalRows) {
            // A few products the company follows closely.
            const int wanted = context.scale == Scale::Small ? 3 : context.scale == Scale::Default ? 20 : 50;
            std::vector<int> finished;
            for (const int p : m.products)
                if (c.products[static_cast<std::size_t>(p)].kind == KindOfGoods::Product)
                    finished.push_back(p);
            // The step spreads the picks over the carried finished goods: 230 finished with 20
            // wanted gives step 11 and indices 0, 11, …, 209. With fewer finished than wanted, the
            // step is 1 and all of them are taken.
            const std::size_t step = std::max<std::size_t>(1, finished.size() / static_cast<std::size_t>(wanted));
            for (std::size_t i = 0; i < finished.size() && static_cast<int>(m.specialProducts.size()) < wanted; i += step)
                m.specialProducts.push_back(finished[i]);
        }
        b.companies.push_back(std::move(m));
    }
    return business;
}

}  // namespace demo
