/*
 * Builds the shared master data in one pass from the vocabulary's lists and the scale's sizes:
 * groups, finished products and their variants, materials, cultural goods, towns, branches,
 * factories and warehouses. Most serial numbers are a position plus one, so the order of the loops
 * fixes each sn and id. Product codes join a group code to a serial counted within that group.
 * city and province throw on an unknown id, while brand returns null, and carries decides from a
 * product's kind and brand which company databases list it.
 */
#include "Catalogue.h"

#include "Vocabulary.h"

#include <QMap>

#include <algorithm>

#include <stdexcept>

namespace demo {
namespace {

// Marked noreturn, so the lookups below may end after their loop without a return value.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Pads to two digits but does not cut longer numbers, so callers pass the year modulo 100.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Kilograms in one pack ("750 گرمي", "2.5 كيلوگرمي").
double packKilograms(const QString& pack)
{
    // The weight is the first word of the pack text. "750 ..." gives 0.75 kg, and when the text
    // names kilograms the number is kept as it is, so "2.5 ..." gives 2.5.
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
    // Keyed by company number. The head office must be the first town, because branches take their
    // centre flag from index 0.
    static const QMap<int, QStringList> towns = {
        {31, {QStringLiteral("تهران"), QStringLiteral("اصفهان"), QStringLiteral("مشهد"), QStringLiteral("شيراز"),
              QStringLiteral("تبريز"), QStringLiteral("رشت"), QStringLiteral("كرمان"), QStringLiteral("اهواز"),
              QStringLiteral("كرج"), QStringLiteral("قم")}},
        {32, {QStringLiteral("تهران"), QStringLiteral("قزوين"), QStringLiteral("همدان"), QStringLiteral("اراك"),
              QStringLiteral("كرمانشاه"), QStringLiteral("اروميه"), QStringLiteral("زنجان"), QStringLiteral("گرگان"),
              QStringLiteral("بندرعباس"), QStringLiteral("يزد")}},
        {23, {QStringLiteral("تهران"), QStringLiteral("قزوين")}},
        {kKarvandNo, {QStringLiteral("ساري"), QStringLiteral("بابل"), QStringLiteral("آمل"), QStringLiteral("سمنان"),
                      QStringLiteral("شاهرود"), QStringLiteral("بجنورد"), QStringLiteral("بيرجند"), QStringLiteral("زاهدان"),
                      QStringLiteral("لاهيجان"), QStringLiteral("انزلي")}},
    };
    return towns;
}

// The factory of each product group: liquids at قزوين, powders at ساوه, personal care at
// اراك; the soap works of تبريز is not planned in this system and makes none of them.
int factoryOfGroup(const QString& groupCode)
{
    static const QMap<QString, int> factories = {
        {QStringLiteral("5002"), 2}, {QStringLiteral("5003"), 3}, {QStringLiteral("5004"), 3},
        {QStringLiteral("5005"), 3}, {QStringLiteral("5009"), 3},
    };
    // Groups missing from the map are made at factory 1.
    return factories.value(groupCode, 1);
}

QString companyShortName(int companyNo)
{
    switch (companyNo) {
    case 31:
        return QStringLiteral("ميرتاش پخش");
    case 32:
        return QStringLiteral("پخش نوسار");
    case kKarvandNo:
        return QStringLiteral("كاروند پخش");
    // Any other number, the maker 23 included, gets the maker's name.
    default:
        return QStringLiteral("وسلان");
    }
}

}  // namespace

jalali::Date toJalali(const QDate& date) { return jalali::fromGregorian(date.year(), date.month(), date.day()); }

// The year is cut to its last two digits, whereas eightDigits keeps it whole.
QString sixDigits(const jalali::Date& d) { return twoDigits(d.year % 100) + twoDigits(d.month) + twoDigits(d.day); }

QString eightDigits(const jalali::Date& d) { return QString::number(d.year) + twoDigits(d.month) + twoDigits(d.day); }

QDate addJalaliMonths(const QDate& date, int months)
{
    const jalali::Date j = toJalali(date);
    // Months are counted from year zero, and the day is always the first. Example: 1405/11 plus 3
    // gives index 16873, which is 1406/02.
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
        // Fields in order: branches per distributor, sellers and customers per branch, finished
        // products, staff per branch. A finished-product count of 0 keeps the product lines alone.
        return {3, 2, 6, 0, 2};
    case Scale::Default:
        return {10, 5, 52, 1500, 4};
    case Scale::Large:
        return {10, 20, 525, 15000, 12};
    }
    // Reached only for a value outside the enum, and it matches Default.
    return {10, 5, 52, 1500, 4};
}

const std::vector<Unit>& units()
{
    // These sn values are what Product::unitSn holds: 4 for finished cartons, 3 for pieces, and 1
    // or 2 for materials measured by weight or volume.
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
    // Returns the first warehouse of the factory with the product kind. buildCatalogue gives each
    // planned factory exactly one.
    for (const auto& w : warehouses)
        if (w.factorySn == factorySn && w.kind == QStringLiteral("محصول"))
            return w.sn;
    return 0;
}

bool Catalogue::carries(int companyNo, const Product& product) const
{
    // Cultural goods go to company 31 only, and raw materials and packaging go to none. A finished
    // product always goes to 23 and kKarvandNo, otherwise to its brand's distributor. A brand sn
    // with no matching brand lists the product nowhere.
    if (product.kind == KindOfGoods::Cultural)
        return companyNo == 31;
    if (product.kind != KindOfGoods::Product)
        return false;
    if (companyNo == 23 || companyNo == kKarvandNo)
        return true;  // the maker lists everything it makes; كاروند buys from both distributors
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

    // Finished products: the product lines, one group per line, then (above the small
    // scale) variants of each line up to the catalogue's size.
    QMap<QString, int> groupSnByCode;
    QMap<QString, int> countInGroup;
    QMap<QString, int> groupIndexByCode;
    // Groups get their sn in order of first appearance, since several lines may share a group.
    for (const auto& line : v.productLines) {
        if (!groupSnByCode.contains(line.groupCode)) {
            const int sn = static_cast<int>(c.groups.size()) + 1;
            groupSnByCode[line.groupCode] = sn;
            groupIndexByCode[line.groupCode] = static_cast<int>(groupIndexByCode.size());
            c.groups.push_back({sn, line.groupCode, line.group, KindOfGoods::Product});
        }
    }
    const int lineCount = static_cast<int>(v.productLines.size());
    const int extra = std::max(0, sizes.finishedProducts - lineCount);
    std::vector<int> variantsOfLine(static_cast<std::size_t>(lineCount));
    QMap<QString, int> productsInGroup;
    for (int i = 0; i < lineCount; ++i) {
        // Spreads extra over the lines as differences of floors, so the counts sum exactly to
        // extra. Example: 10 spread over 4 lines gives 2, 3, 2, 3.
        variantsOfLine[static_cast<std::size_t>(i)] =
            static_cast<int>(static_cast<qint64>(extra) * (i + 1) / lineCount - static_cast<qint64>(extra) * i / lineCount);
        productsInGroup[v.productLines[static_cast<std::size_t>(i)].groupCode] += 1 + variantsOfLine[static_cast<std::size_t>(i)];
    }
    int widest = 0;
    for (const int n : productsInGroup)
        widest = std::max(widest, n);
    // The width is the digit count of the largest group's product count, at least 3, so serials
    // never reach into the next group's codes. Example: a group with 1200 products gets width 4.
    c.codeWidth = std::max(3, static_cast<int>(QString::number(widest).size()));
    qint64 unit = 1;
    for (int i = 0; i < c.codeWidth; ++i)
        unit *= 10;
    const auto addFinished = [&](int lineIndex, int variant, const QString& name) {
        const ProductLine& line = v.productLines[static_cast<std::size_t>(lineIndex)];
        // Serials count per group code in the order products are added. Since every line's own
        // product is added first, those take the lowest serials in their group.
        const int n = ++countInGroup[line.groupCode];
        const int groupIndex = groupIndexByCode[line.groupCode];
        Product p;
        p.sn = static_cast<qint64>(c.products.size()) + 1;
        // Example: group 5002 with width 3 and serial 7 gives 5002007.
        p.code = static_cast<int>(line.groupCode.toInt() * unit + n);
        p.name = name;
        p.groupSn = groupSnByCode[line.groupCode];
        p.groupCode = line.groupCode;
        p.groupName = line.group;
        p.kind = KindOfGoods::Product;
        p.unitSn = 4;
        // Rotates through the brands, shifted by the group's position, so successive products in a
        // group and neighbouring groups start on different brands.
        p.brandSn = c.brands[static_cast<std::size_t>((groupIndex + n - 1) % static_cast<int>(c.brands.size()))].sn;
        p.forooshCode = QString::number(70000 + static_cast<int>(p.sn));
        p.perCarton = line.perCarton;
        p.pack = line.pack;
        // Grams per carton, rounded. Example: 0.75 kg packs, 12 to a carton, make 9000 g and the
        // text 9.000.
        p.cartonGrams = static_cast<qint64>(packKilograms(line.pack) * 1000.0 * line.perCarton + 0.5);
        p.cartonWeight = QString::number(static_cast<double>(p.cartonGrams) / 1000.0, 'f', 3);
        p.factorySn = factoryOfGroup(line.groupCode);
        p.line = lineIndex;
        p.variant = variant;
        c.products.push_back(p);
    };
    // All lines' own products come first, so their sn run from 1 to the number of lines.
    for (int i = 0; i < lineCount; ++i) {
        const ProductLine& line = v.productLines[static_cast<std::size_t>(i)];
        addFinished(i, 0, line.product + QLatin1Char(' ') + line.pack);
    }
    const int features = static_cast<int>(v.variantFeatures.size());
    const int editions = static_cast<int>(v.variantEditions.size());
    for (int i = 0; i < lineCount; ++i) {
        const ProductLine& line = v.productLines[static_cast<std::size_t>(i)];
        // Each line starts its feature cycle five places further on, so lines do not list their
        // variants in the same order.
        for (int j = 0; j < variantsOfLine[static_cast<std::size_t>(i)]; ++j) {
            // Every pair of feature and edition once per line; a series number after that.
            const int feature = (j % features + i * 5) % features;
            const int edition = (j / features) % editions;
            const int series = j / (features * editions);
            QString name = line.product + QLatin1Char(' ') + line.pack + QStringLiteral(" - ")
                           + v.variantFeatures[static_cast<std::size_t>(feature)] + QStringLiteral(" - ")
                           + v.variantEditions[static_cast<std::size_t>(edition)];
            // A series is added only once every feature and edition pair has been used. Example:
            // with 4 features and 3 editions, variant j = 12 is the first and gets series text 2.
            if (series > 0)
                name += QStringLiteral(" - سري %1").arg(series + 1);
            addFinished(i, j + 1, name);
        }
    }

    // Raw materials and packaging: groups numbered from 1001 and 2001.
    int nextRawGroup = 1001, nextPackagingGroup = 2001;
    for (const auto& m : v.materials) {
        const bool raw = m.kind == QStringLiteral("مواد اوليه");
        // The key joins kind and group, so the same group name under two kinds makes two groups.
        const QString key = m.kind + QLatin1Char('/') + m.group;
        if (!groupSnByCode.contains(key)) {
            const int sn = static_cast<int>(c.groups.size()) + 1;
            // Raw material groups are numbered from 1001, and every other kind from 2001.
            const QString code = QString::number(raw ? nextRawGroup++ : nextPackagingGroup++);
            groupSnByCode[key] = sn;
            c.groups.push_back({sn, code, m.group, raw ? KindOfGoods::RawMaterial : KindOfGoods::Packaging});
        }
        const ProductGroup& g = c.groups[static_cast<std::size_t>(groupSnByCode[key] - 1)];
        const int n = ++countInGroup[g.code];
        Product p;
        p.sn = static_cast<qint64>(c.products.size()) + 1;
        // Materials keep a fixed three-digit serial rather than codeWidth. Example: group 1001 and
        // serial 4 give 1001004.
        p.code = g.code.toInt() * 1000 + n;
        p.name = m.name;
        p.groupSn = g.sn;
        p.groupCode = g.code;
        p.groupName = g.name;
        p.kind = g.kind;
        // Any unit other than kilogram and litre becomes a piece.
        p.unitSn = m.unit == QStringLiteral("كيلوگرم") ? 1 : m.unit == QStringLiteral("ليتر") ? 2 : 3;
        // No brand, no forooshCode and perCarton 0, so materials are not among the sold goods.
        p.brandSn = 0;
        p.perCarton = 0;
        c.products.push_back(p);
    }

    // Cultural products keep the codes of their list.
    const int culturalGroupSn = static_cast<int>(c.groups.size()) + 1;
    // One cultural group is added after all the others, and its products keep the list's own
    // codes.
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
    // Provinces get their ids by first appearance, and towns by their place in the list.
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
        // Throws for a town missing from the vocabulary. Because fail does not return, the
        // lambda's return type stays int.
        fail(QStringLiteral("town %1 is not in the list").arg(name));
    };

    for (const int companyNo : {31, 32, 23, kKarvandNo}) {
        const QStringList& towns = branchTowns()[companyNo];
        // The maker takes all of its towns, while other companies take at most
        // branchesPerDistributor of theirs.
        const int count = companyNo == 23 ? static_cast<int>(towns.size())
                                          : std::min(sizes.branchesPerDistributor, static_cast<int>(towns.size()));
        for (int i = 0; i < count; ++i) {
            QString name = companyShortName(companyNo) + QStringLiteral(" - ") + towns[i];
            // نوسار's last branch has a name over 60 characters, as some branches do, so
            // that the report grids show how they fit a long name.
            if (companyNo == 32 && i == count - 1)
                name += QStringLiteral(" و شهرستانهاي تابعه (شعبه مركزي توزيع استان)");
            // Branch ids are the company number times 100 plus the 1-based position, so company
            // 32's third branch is 3203. The first branch is the centre.
            c.branches.push_back({companyNo * 100 + i + 1, companyNo, name, cityId(towns[i]), i == 0});
        }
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
        // sn follows the order of adding, and the code is 100 + sn, so the first warehouse is 101.
        const int sn = static_cast<int>(c.warehouses.size()) + 1;
        c.warehouses.push_back({sn, QString::number(100 + sn), name, kind, address, factorySn, companyNo, branchId});
    };
    const QString materialKind = QStringLiteral("مواد اوليه"), packagingKind = QStringLiteral("بسته بندي"),
                  productKind = QStringLiteral("محصول"), salesKind = QStringLiteral("فروش");
    for (const auto& f : c.factories) {
        // Factories that are not planned get no warehouses, so productWarehouseOf returns 0 for
        // them.
        if (!f.planned)
            continue;
        const QString address = QStringLiteral("شهرك صنعتي ") + f.town;
        const QString suffix = QStringLiteral(" - ") + f.town;
        int found = 0;
        for (const auto& w : v.warehouses) {
            if (w.kind != QStringLiteral("توليدي"))
                continue;
            // The list's production warehouses become material, packaging and product, in that
            // order. They belong to company 23 and to no branch.
            const QString kind = found == 0 ? materialKind : found == 1 ? packagingKind : productKind;
            addWarehouse(w.name + suffix, kind, address, f.sn, 23, 0);
            ++found;
        }
        // Checked after adding, so a list with other than three production warehouses stops the
        // build.
        if (found != 3)
            fail(QStringLiteral("the warehouse list needs three production warehouses"));
    }
    QString centralName, branchName;
    for (const auto& w : v.warehouses) {
        // The first sales warehouse names the central ones. Any later one overwrites branchName,
        // so the last one wins.
        if (w.kind == QStringLiteral("فروش"))
            (centralName.isEmpty() ? centralName : branchName) = w.name;
    }
    for (const auto& b : c.branches) {
        // The maker and kKarvandNo get no sales warehouses.
        if (b.companyNo == 23 || b.companyNo == kKarvandNo)
            continue;
        const QString town = c.city(b.cityId).name;
        const QString name = b.center ? centralName + QLatin1Char(' ') + companyShortName(b.companyNo)
                                      : branchName + QLatin1Char(' ') + town + QStringLiteral(" - ") + companyShortName(b.companyNo);
        addWarehouse(name, salesKind, QStringLiteral("خيابان اصلي، ") + town, 0, b.companyNo, b.id);
    }
    return c;
}

}  // namespace demo
