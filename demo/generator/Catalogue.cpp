#include "Catalogue.h"

#include "Vocabulary.h"

#include <QMap>

#include <stdexcept>

namespace demo {
namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Kilograms in one pack ("750 گرمي", "2.5 كيلوگرمي").
double packKilograms(const QString& pack)
{
    const QString number = pack.section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("pack without a weight: %1").arg(pack));
    return pack.contains(QStringLiteral("كيلو")) ? value : value / 1000.0;
}

// The towns of each company's branches, the first being its head office.
const QMap<int, QStringList>& branchTowns()
{
    static const QMap<int, QStringList> towns = {
        {31, {QStringLiteral("تهران"), QStringLiteral("اصفهان"), QStringLiteral("مشهد"), QStringLiteral("شيراز"),
              QStringLiteral("تبريز"), QStringLiteral("رشت"), QStringLiteral("كرمان"), QStringLiteral("اهواز"),
              QStringLiteral("كرج"), QStringLiteral("قم")}},
        {32, {QStringLiteral("تهران"), QStringLiteral("قزوين"), QStringLiteral("همدان"), QStringLiteral("اراك"),
              QStringLiteral("كرمانشاه"), QStringLiteral("اروميه"), QStringLiteral("زنجان"), QStringLiteral("گرگان"),
              QStringLiteral("بندرعباس"), QStringLiteral("يزد")}},
        {23, {QStringLiteral("تهران"), QStringLiteral("قزوين")}},
    };
    return towns;
}

QString companyShortName(int companyNo)
{
    switch (companyNo) {
    case 31:
        return QStringLiteral("ميرتاش پخش");
    case 32:
        return QStringLiteral("پخش نوسار");
    default:
        return QStringLiteral("وسلان");
    }
}

}  // namespace

jalali::Date toJalali(const QDate& date) { return jalali::fromGregorian(date.year(), date.month(), date.day()); }

QString sixDigits(const jalali::Date& d) { return twoDigits(d.year % 100) + twoDigits(d.month) + twoDigits(d.day); }

QString eightDigits(const jalali::Date& d) { return QString::number(d.year) + twoDigits(d.month) + twoDigits(d.day); }

QDate addJalaliMonths(const QDate& date, int months)
{
    const jalali::Date j = toJalali(date);
    int index = j.year * 12 + (j.month - 1) + months;
    const jalali::Date first{index / 12, index % 12 + 1, 1};
    int y = 0, m = 0, d = 0;
    jalali::toGregorian(first, y, m, d);
    return QDate(y, m, d);
}

Sizes sizesFor(Scale scale)
{
    switch (scale) {
    case Scale::Small:
        return {3, 2, 6, 3};
    case Scale::Default:
        return {10, 5, 150, 12};
    case Scale::Large:
        return {10, 20, 5000, 24};
    }
    return {10, 5, 150, 12};
}

const std::vector<Unit>& units()
{
    static const std::vector<Unit> list = {
        {1, QStringLiteral("01"), QStringLiteral("كيلوگرم")},
        {2, QStringLiteral("02"), QStringLiteral("ليتر")},
        {3, QStringLiteral("03"), QStringLiteral("عدد")},
        {4, QStringLiteral("04"), QStringLiteral("كارتن")},
    };
    return list;
}

const City& Catalogue::city(int id) const
{
    for (const auto& c : cities)
        if (c.id == id)
            return c;
    fail(QStringLiteral("no town %1").arg(id));
}

const Province& Catalogue::province(int id) const
{
    for (const auto& p : provinces)
        if (p.id == id)
            return p;
    fail(QStringLiteral("no province %1").arg(id));
}

const Brand* Catalogue::brand(qint64 sn) const
{
    for (const auto& b : brands)
        if (b.sn == sn)
            return &b;
    return nullptr;
}

int Catalogue::productWarehouseOf(int factorySn) const
{
    for (const auto& w : warehouses)
        if (w.factorySn == factorySn && w.kind == QStringLiteral("محصول"))
            return w.sn;
    return 0;
}

bool Catalogue::carries(int companyNo, const Product& product) const
{
    if (product.kind == KindOfGoods::Cultural)
        return companyNo == 31;
    if (product.kind != KindOfGoods::Product)
        return false;
    if (companyNo == 23)
        return true;  // the maker lists everything it makes
    const Brand* b = brand(product.brandSn);
    return b && b->distributorCompanyNo == companyNo;
}

Catalogue buildCatalogue(Scale scale)
{
    const Vocabulary& v = Vocabulary::instance();
    const Sizes sizes = sizesFor(scale);
    Catalogue c;

    c.brands = {
        {11, QStringLiteral("وسلان"), 31},
        {12, QStringLiteral("گلبرگ"), 31},
        {13, QStringLiteral("پاكيزه"), 32},
        {14, QStringLiteral("نسيم"), 32},
        {15, QStringLiteral("ساينا"), 31},
    };

    // Finished products: the product lines, one group per line.
    QMap<QString, int> groupSnByCode;
    QMap<QString, int> countInGroup;
    int groupIndex = -1;
    for (const auto& line : v.productLines) {
        if (!groupSnByCode.contains(line.groupCode)) {
            const int sn = static_cast<int>(c.groups.size()) + 1;
            groupSnByCode[line.groupCode] = sn;
            c.groups.push_back({sn, line.groupCode, line.group, KindOfGoods::Product});
            ++groupIndex;
        }
        const int n = ++countInGroup[line.groupCode];
        Product p;
        p.sn = static_cast<qint64>(c.products.size()) + 1;
        p.code = line.groupCode.toInt() * 1000 + n;
        p.name = line.product + QLatin1Char(' ') + line.pack;
        p.groupSn = groupSnByCode[line.groupCode];
        p.groupCode = line.groupCode;
        p.groupName = line.group;
        p.kind = KindOfGoods::Product;
        p.unitSn = 4;
        p.brandSn = c.brands[static_cast<std::size_t>((groupIndex + n - 1) % static_cast<int>(c.brands.size()))].sn;
        p.forooshCode = QString::number(70000 + static_cast<int>(p.sn));
        p.perCarton = line.perCarton;
        p.pack = line.pack;
        p.cartonWeight = QString::number(packKilograms(line.pack) * line.perCarton, 'f', 3);
        c.products.push_back(p);
    }

    // Raw materials and packaging: groups numbered from 1001 and 2001.
    int nextRawGroup = 1001, nextPackagingGroup = 2001;
    for (const auto& m : v.materials) {
        const bool raw = m.kind == QStringLiteral("مواد اوليه");
        const QString key = m.kind + QLatin1Char('/') + m.group;
        if (!groupSnByCode.contains(key)) {
            const int sn = static_cast<int>(c.groups.size()) + 1;
            const QString code = QString::number(raw ? nextRawGroup++ : nextPackagingGroup++);
            groupSnByCode[key] = sn;
            c.groups.push_back({sn, code, m.group, raw ? KindOfGoods::RawMaterial : KindOfGoods::Packaging});
        }
        const ProductGroup& g = c.groups[static_cast<std::size_t>(groupSnByCode[key] - 1)];
        const int n = ++countInGroup[g.code];
        Product p;
        p.sn = static_cast<qint64>(c.products.size()) + 1;
        p.code = g.code.toInt() * 1000 + n;
        p.name = m.name;
        p.groupSn = g.sn;
        p.groupCode = g.code;
        p.groupName = g.name;
        p.kind = g.kind;
        p.unitSn = m.unit == QStringLiteral("كيلوگرم") ? 1 : m.unit == QStringLiteral("ليتر") ? 2 : 3;
        p.brandSn = 0;
        p.perCarton = 0;
        c.products.push_back(p);
    }

    // Cultural products keep the codes of their list.
    const int culturalGroupSn = static_cast<int>(c.groups.size()) + 1;
    c.groups.push_back({culturalGroupSn, QStringLiteral("6001"), QStringLiteral("محصولات فرهنگي"), KindOfGoods::Cultural});
    for (const auto& item : v.culturalProducts) {
        Product p;
        p.sn = static_cast<qint64>(c.products.size()) + 1;
        p.code = item.code;
        p.name = item.name;
        p.groupSn = culturalGroupSn;
        p.groupCode = QStringLiteral("6001");
        p.groupName = QStringLiteral("محصولات فرهنگي");
        p.kind = KindOfGoods::Cultural;
        p.unitSn = 3;
        p.brandSn = 0;
        p.forooshCode = QString::number(70000 + static_cast<int>(p.sn));
        p.perCarton = 1;
        c.products.push_back(p);
    }

    // Provinces and towns, in the order of their list.
    QMap<QString, int> provinceIds;
    for (const auto& t : v.towns) {
        if (!provinceIds.contains(t.province)) {
            const int id = static_cast<int>(c.provinces.size()) + 1;
            provinceIds[t.province] = id;
            c.provinces.push_back({id, t.province});
        }
        c.cities.push_back({static_cast<int>(c.cities.size()) + 1, provinceIds[t.province], t.name});
    }
    const auto cityId = [&](const QString& name) {
        for (const auto& city : c.cities)
            if (city.name == name)
                return city.id;
        fail(QStringLiteral("town %1 is not in the list").arg(name));
    };

    for (const int companyNo : {31, 32, 23}) {
        const QStringList& towns = branchTowns()[companyNo];
        const int count = companyNo == 23 ? static_cast<int>(towns.size())
                                          : std::min(sizes.branchesPerDistributor, static_cast<int>(towns.size()));
        for (int i = 0; i < count; ++i)
            c.branches.push_back({companyNo * 100 + i + 1, companyNo, companyShortName(companyNo) + QStringLiteral(" - ") + towns[i],
                                  cityId(towns[i]), i == 0});
    }

    c.factories = {
        {1, QStringLiteral("كارخانه مايعات وسلان - قزوين"), QStringLiteral("F01"), QStringLiteral("قزوين"), QStringLiteral("0.1020"), true},
        {2, QStringLiteral("كارخانه پودر وسلان - ساوه"), QStringLiteral("F02"), QStringLiteral("ساوه"), QStringLiteral("0.1030"), true},
        {3, QStringLiteral("كارخانه بهداشتي وسلان - اراك"), QStringLiteral("F03"), QStringLiteral("اراك"), QStringLiteral("0.1040"), true},
        {4, QStringLiteral("كارخانه صابون سازي - تبريز"), QStringLiteral("F04"), QStringLiteral("تبريز"), QStringLiteral("0.1050"), false},
    };

    // Warehouses: three of each planned factory, then one of each distribution branch.
    const auto addWarehouse = [&](const QString& name, const QString& kind, const QString& address, int factorySn,
                                  int companyNo, int branchId) {
        const int sn = static_cast<int>(c.warehouses.size()) + 1;
        c.warehouses.push_back({sn, QString::number(100 + sn), name, kind, address, factorySn, companyNo, branchId});
    };
    const QString materialKind = QStringLiteral("مواد اوليه"), packagingKind = QStringLiteral("بسته بندي"),
                  productKind = QStringLiteral("محصول"), salesKind = QStringLiteral("فروش");
    for (const auto& f : c.factories) {
        if (!f.planned)
            continue;
        const QString address = QStringLiteral("شهرك صنعتي ") + f.town;
        const QString suffix = QStringLiteral(" - ") + f.town;
        int found = 0;
        for (const auto& w : v.warehouses) {
            if (w.kind != QStringLiteral("توليدي"))
                continue;
            const QString kind = found == 0 ? materialKind : found == 1 ? packagingKind : productKind;
            addWarehouse(w.name + suffix, kind, address, f.sn, 23, 0);
            ++found;
        }
        if (found != 3)
            fail(QStringLiteral("the warehouse list needs three production warehouses"));
    }
    QString centralName, branchName;
    for (const auto& w : v.warehouses) {
        if (w.kind == QStringLiteral("فروش"))
            (centralName.isEmpty() ? centralName : branchName) = w.name;
    }
    for (const auto& b : c.branches) {
        if (b.companyNo == 23)
            continue;
        const QString town = c.city(b.cityId).name;
        const QString name = b.center ? centralName + QLatin1Char(' ') + companyShortName(b.companyNo)
                                      : branchName + QLatin1Char(' ') + town + QStringLiteral(" - ") + companyShortName(b.companyNo);
        addWarehouse(name, salesKind, QStringLiteral("خيابان اصلي، ") + town, 0, b.companyNo, b.id);
    }
    return c;
}

}  // namespace demo
