#pragma once
// Master data that several databases share: products and their groups and brands,
// provinces and towns, the companies' branches, factories and warehouses. Built
// once per run, so every database names the same products and branches the same way.

#include "Generator.h"

#include "platform/jalali/JalaliCore.h"

#include <QString>

#include <vector>

namespace demo {

// Jalali texts of a Gregorian day.
jalali::Date toJalali(const QDate& date);
QString sixDigits(const jalali::Date& date);    // yymmdd
QString eightDigits(const jalali::Date& date);  // yyyymmdd
QDate addJalaliMonths(const QDate& date, int months);  // first day of that Jalali month

enum class KindOfGoods { RawMaterial = 1, Packaging = 2, Product = 3, Cultural = 4 };

struct ProductGroup {
    int sn;
    QString code;  // "5001"
    QString name;
    KindOfGoods kind;
};

struct Brand {
    qint64 sn;
    QString name;
    int distributorCompanyNo;  // 31 or 32
};

struct Product {
    qint64 sn;
    int code;  // KalaCode
    QString name;
    int groupSn;
    QString groupCode;
    QString groupName;
    KindOfGoods kind;
    int unitSn;
    qint64 brandSn;  // 0 = none
    QString forooshCode;  // empty for goods that are not sold
    int perCarton;
    QString pack;
    QString cartonWeight;  // kg per carton, decimal(18,3)
    qint64 cartonGrams = 0;  // the same in grams, for sums
    int factorySn = 0;       // the factory that makes a finished product
    int line = -1;           // its product line (index into the list)
    int variant = 0;         // 0 for the line's own product, else the variant's number
};

struct Province {
    int id;
    QString name;
};

struct City {
    int id;
    int provinceId;
    QString name;
};

struct Branch {
    int id;
    int companyNo;
    QString name;  // "ميرتاش پخش - اصفهان"
    int cityId;
    bool center;
};

struct Factory {
    int sn;
    QString name;
    QString code;
    QString town;
    QString identifier;
    bool planned;  // has a product warehouse, so the planning reports offer it
};

struct Warehouse {
    int sn;
    QString code;
    QString name;
    QString kind;
    QString address;
    int factorySn;  // 0 when a sales warehouse
    int companyNo;
    int branchId;   // 0 when not a branch's
};

struct Sizes {
    int branchesPerDistributor;
    int sellersPerBranch;
    int customersPerBranch;
    int finishedProducts;  // size of the finished catalogue; 0 = the product lines alone
    int staffPerBranch;    // personnel besides the sellers
};

Sizes sizesFor(Scale scale);

struct Catalogue {
    std::vector<ProductGroup> groups;
    std::vector<Brand> brands;
    std::vector<Product> products;
    std::vector<Province> provinces;
    std::vector<City> cities;
    std::vector<Branch> branches;
    std::vector<Factory> factories;
    std::vector<Warehouse> warehouses;

    const City& city(int id) const;
    const Province& province(int id) const;
    const Brand* brand(qint64 sn) const;
    // The product warehouse of a factory; 0 when it has none.
    int productWarehouseOf(int factorySn) const;
    // Whether a company's database lists a product.
    bool carries(int companyNo, const Product& product) const;
    // Digits of the serial in a product code: codes are the group's code followed by
    // the serial, wide enough that no group's serials run into the next group's codes.
    int codeWidth = 3;
};

// The company that buys from the two distributors and sells in its own towns; it
// keeps no stock in the group's warehouses.
inline constexpr int kKarvandNo = 33;

Catalogue buildCatalogue(Scale scale);

// A unit of measure: kg, litre, piece, carton.
struct Unit {
    int sn;
    QString code;
    QString name;
};
const std::vector<Unit>& units();

}  // namespace demo
