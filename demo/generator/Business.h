#pragma once
// The demo business: who buys, sells, makes and plans what, decided before the
// simulation runs. Everything here follows from the seed, the scale and today; the
// simulation (Simulation.cpp) then lives the days through and writes the facts.

#include "Calendar.h"
#include "Catalogue.h"

#include <QByteArray>
#include <QString>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace demo {

struct BuildContext;

inline constexpr int kNever = INT_MAX;  // a day index that never comes

struct SellerInfo {
    int id = 0;
    QString code;
    QString name;
    int branchId = 0;
    QString area;
    int channel = 0;  // Saledoctype
    bool active = true;
    QByteArray codeUtf8, nameUtf8, areaUtf8;
};

struct CustomerInfo {
    int id = 0;
    QString code;
    QString name;
    int custCat = 0;    // CustCatID, 1..8
    int category = 0;   // 0..3 = A..D
    int branchId = 0;
    int branch = 0;     // index into the company's branches
    int cityId = 0;
    int sellerId = 0;
    int seller = 0;     // index into the company's sellers
    QString address, tel;
    QString regDate;    // yymmdd
    bool active = true;
    int firstDay = 0;   // buys from this day (index, may be 0)
    int lastDay = kNever;  // and up to this one (an inactive customer stopped)
    bool exportBuyer = false;  // the maker's foreign buyers
};

struct PersonInfo {
    int id = 0;
    int personnelNo = 0;
    QString name;
    int branchId = 0;
    QString post;
    int hireDay = 0;       // index; may be before the data (then hireDate holds the date)
    QString hireDate;      // yymmdd
    int leaveDay = kNever;
    qint64 baseWage = 0;   // rials a month at the start of the data
};

enum class CompanyRole { Maker, Distributor, Buyer };

struct CompanyModel {
    int companyNo = 0;
    QString database;
    QString name;
    QByteArray nameUtf8;
    CompanyRole role = CompanyRole::Distributor;
    std::vector<const Branch*> branches;
    std::vector<QByteArray> branchNames;  // UTF-8
    std::vector<int> branchWarehouse;     // AnbarSN of each branch, 0 when none
    std::vector<SellerInfo> sellers;
    std::vector<CustomerInfo> customers;
    std::vector<PersonInfo> personnel;
    QStringList suppliers;                // SupplierId = index + 1
    std::vector<int> products;            // catalogue indexes the company lists
    std::vector<int> productSlot;         // catalogue index → index into products, -1
    // What of the summaries the database carries: the special products' and the
    // cultural products' tables, and whether they get rows.
    bool optionalTables = false;
    bool optionalRows = false;
    // Whether the summaries' build time has a row (نوسار's table is empty: the monitoring
    // window then keeps its label's first text).
    bool runInfoRow = true;
    // Whether the sales, invoice and stock summaries get rows (the maker's are empty: the
    // monitoring window shows their headers only).
    bool summaryRows = true;
    std::vector<int> specialProducts;     // catalogue indexes
};

// What each product is over the range: when it was launched and withdrawn, how much
// of its line's demand it draws, its price.
struct ProductPlan {
    int firstDay = 0;        // sold and made from this day
    int lastDay = kNever;    // up to this one
    int firstMonth = 0;
    int lastMonth = INT_MAX;
    int weight = 0;          // share of demand among the company's products
    qint64 basePrice = 0;    // rials a carton (or a piece of material) at the start
    QByteArray codeUtf8;     // the code as text
    QByteArray nameUtf8;
    QByteArray groupNameUtf8;
    QByteArray brandNameUtf8;
};

// The shapes that make the reports interesting; see docs/demo.md.
struct Shapes {
    int launched = -1;        // catalogue index: a product launched last year
    int withdrawn = -1;       // one with nothing since two years ago
    int recallGroupSn = 0;    // ميرتاش's products of this group recalled last month
    int fullForecastGroupSn = 0;   // ميرتاش: last month's forecast equals the sales
    int overForecastGroupSn = 0;   // ميرتاش: sales 120 % of the forecast
    int zeroForecastGroupSn = 0;   // نوسار: forecast 0
    int missingForecastGroupSn = 0;  // نوسار: no forecast
    int quietBranchId = 0;    // ميرتاش's branch without sales this month
    int zeroStockProduct = -1, zeroStockBranchId = 0;
    int negativeStockProduct = -1, negativeStockBranchId = 0;
    int unmadeProduct = -1, unplannedProduct = -1;  // factory 1, two months ago
    int lastMonth = 0, twoMonthsAgo = 0;    // month indexes
};

struct Business {
    Calendar calendar;
    std::vector<CompanyModel> companies;  // ميرتاش, نوسار, وسلان, كاروند in database order
    std::vector<ProductPlan> products;    // parallel to catalogue.products
    std::vector<qint64> inflation;        // per month, 10000 = the first month
    std::vector<std::array<int, 12>> season;  // per group sn, percent per Jalali month
    Shapes shapes;

    explicit Business(const QDate& today) : calendar(today) {}

    CompanyModel& company(int companyNo);
    const CompanyModel& company(int companyNo) const;
    // Rials a carton in a month, rounded to the thousand.
    qint64 listPrice(int product, int month) const;
    qint64 costPrice(int product, int month) const;
    bool activeOn(int product, int day) const
    {
        const ProductPlan& p = products[static_cast<std::size_t>(product)];
        return day >= p.firstDay && day <= p.lastDay;
    }
    bool activeIn(int product, int month) const
    {
        const ProductPlan& p = products[static_cast<std::size_t>(product)];
        return month >= p.firstMonth && month <= p.lastMonth;
    }
};

// Decides the people, customers, products' lives, prices and shapes.
std::unique_ptr<Business> buildBusiness(const BuildContext& context);

// Customers' habits by group A..D: every how many working days their seller calls,
// the chance in percent that a call ends in an order, lines and cartons of an order.
struct Habit {
    int visitEvery, orderChance, linesLow, linesHigh, boxLow, boxHigh, discountPermille, termDays;
};
const Habit& habitOf(int category);

}  // namespace demo
