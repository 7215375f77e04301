// The days of the business: sellers call on customers, customers order, invoices turn
// final and leave the warehouses, some goods come back, money comes in, people are
// paid. Supply.cpp keeps the warehouses filled; Summaries.cpp writes the plans and the
// tables summed from all this.

#include "SimulationState.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace demo {

using namespace simulation;

// The Simulation is a temporary that lives only for this call. Everything it holds, its
// TableWriters included, is destroyed once run returns.
void simulate(const BuildContext& context, Business& business, FactFiles& files,
              const std::function<void(const SimulationProgress&)>& progress)
{
    Simulation(context, business, files, progress).run();
}

namespace simulation {
namespace {

// Only the first six of the seven characters become the cell's text.
Cell six(const std::array<char, 7>& text) { return Cell(std::string_view(text.data(), 6)); }

// The sales channel of the maker's own sales.
constexpr int kInstitutionalChannel = 5;

}  // namespace

// Before any day runs, this sizes every per-day list and every [warehouse][product] table from the
// calendar and catalogue. It maps each factory to its warehouses and opens one TableWriter per
// fact table, and run relies on all of these being in place.
Simulation::Simulation(const BuildContext& context, Business& business, FactFiles& files,
                       const std::function<void(const SimulationProgress&)>& progress)
    : context_(context),
      catalogue_(context.catalogue),
      business_(business),
      calendar_(business.calendar),
      files_(files),
      progress_(progress),
      random_(context.seed, QStringLiteral("Simulation"))
{
    months_ = calendar_.monthCount();
    // Plans reach one month past the calendar, which matches the forecast of the following month
    // that run makes at the end.
    planMonths_ = months_ + 1;
    const int days = calendar_.dayCount();
    workingIndex_.resize(static_cast<std::size_t>(days));
    // workingIndex_[d] counts the working days before d. For a working day that is its own
    // position in workingDays_; for a holiday it is the position of the next working day. For
    // example, if day 0 is working, day 1 a holiday and day 2 working, the indexes are 0, 1, 1 and
    // workingDays_ is {0, 2}.
    for (int d = 0; d < days; ++d) {
        workingIndex_[static_cast<std::size_t>(d)] = static_cast<int>(workingDays_.size());
        if (calendar_.day(d).working)
            workingDays_.push_back(d);
    }
    arrivals_.resize(static_cast<std::size_t>(days));
    finals_.resize(static_cast<std::size_t>(days));
    returns_.resize(static_cast<std::size_t>(days));
    production_.resize(static_cast<std::size_t>(days));
    calls_.resize(static_cast<std::size_t>(days));

    const std::size_t products = catalogue_.products.size();
    const std::size_t warehouses = catalogue_.warehouses.size();
    // Every stock table is indexed [warehouse][product] and holds thousandths of a carton, so a
    // whole carton is kMilli.
    stock_.assign(warehouses, std::vector<qint64>(products, 0));
    available_.assign(warehouses, std::vector<qint64>(products, 0));
    inTransit_.assign(warehouses, std::vector<qint64>(products, 0));
    touched_.assign(warehouses, std::vector<char>(products, 0));
    // The factory tables are one longer than the factory list so a factorySn indexes them
    // directly. A value of -1 means the factory has no warehouse of that kind.
    factoryProductWarehouse_.assign(catalogue_.factories.size() + 1, -1);
    factoryRawWarehouse_.assign(catalogue_.factories.size() + 1, -1);
    factoryPackagingWarehouse_.assign(catalogue_.factories.size() + 1, -1);
    for (std::size_t i = 0; i < warehouses; ++i) {
        const Warehouse& w = catalogue_.warehouses[i];
        // Serial numbers must equal position plus one, because elsewhere an AnbarSN becomes an
        // index by subtracting one, as warehouseOfSale does with branchWarehouse.
        if (w.sn != static_cast<int>(i) + 1)
            throw std::runtime_error("warehouses are not numbered in order");
        if (w.factorySn == 0)
            continue;
        // Any kind other than the two named strings is filed as packaging. If a factory has a
        // second warehouse of the same kind, it overwrites the first in the slot.
        auto& slot = w.kind == QStringLiteral("محصول")       ? factoryProductWarehouse_
                     : w.kind == QStringLiteral("مواد اوليه") ? factoryRawWarehouse_
                                                              : factoryPackagingWarehouse_;
        slot[static_cast<std::size_t>(w.factorySn)] = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < products; ++i) {
        const KindOfGoods kind = catalogue_.products[i].kind;
        if (kind == KindOfGoods::RawMaterial || kind == KindOfGoods::Packaging)
            materials_.push_back(static_cast<int>(i));
    }
    // Raw materials and packaging start at their base price; every other product keeps a material
    // cost of zero.
    materialCost_.assign(products, 0);
    for (const int m : materials_)
        materialCost_[static_cast<std::size_t>(m)] = business_.products[static_cast<std::size_t>(m)].basePrice;
    recallDay_ = calendar_.nthWorkingDay(business_.shapes.lastMonth, 2);

    // Each company draws sales and payments from streams named after its own database. Draws in
    // one company therefore do not shift another's.
    companies_.resize(business_.companies.size());
    for (std::size_t i = 0; i < companies_.size(); ++i) {
        CompanyState& c = companies_[i];
        c.model = &business_.companies[i];
        c.index = static_cast<int>(i);
        c.random = Random(context.seed, c.model->database + QStringLiteral(".sales"));
        SqliteFile& file = *files_.companies[i];
        c.saleDoc = std::make_unique<TableWriter>(
            file, QStringLiteral("SaleDoc"),
            QStringList{"SaleDocID", "BranchID", "CustomerID", "SellerID", "Saledoctype", "OrderDate", "OrderDay", "FinalDate",
                        "FinalDay", "Status", "IsExport", "InvoiceDiscount", "NetAmount"});
        c.saleDocRow = std::make_unique<TableWriter>(
            file, QStringLiteral("SaleDocRow"),
            QStringList{"SaleDocRowID", "SaleDocID", "RowNo", "ProductID", "Units", "Box", "UnitPrice", "GrossRial",
                        "RowDiscount", "NetRial", "NetWeight", "GrossWeight", "CostRial"});
        c.saleReturn = std::make_unique<TableWriter>(
            file, QStringLiteral("SaleReturn"),
            QStringList{"SaleReturnID", "SaleDocID", "SaleDocRowID", "ReturnDate", "ReturnDay", "BranchID", "CustomerID",
                        "SellerID", "Saledoctype", "ProductID", "Box", "NetRial", "CostRial", "NetWeight"});
        c.visit = std::make_unique<TableWriter>(
            file, QStringLiteral("SellerVisit"),
            QStringList{"VisitID", "SellerID", "CustomerID", "BranchID", "VisitDate", "VisitDay", "Ordered", "SaleDocID"});
        c.receipt = std::make_unique<TableWriter>(
            file, QStringLiteral("Receipt"),
            QStringList{"ReceiptID", "BranchID", "CustomerID", "SaleDocID", "ReceiptKind", "DueDate", "DueDay", "PayDate",
                        "PayDay", "Amount", "Discount"});
        c.request = std::make_unique<TableWriter>(
            file, QStringLiteral("SupplyRequest"),
            QStringList{"RequestID", "BranchID", "SupplierId", "ProductID", "RequestDate", "RequestDay", "Quantity",
                        "Delivered", "DeliveryDate", "DeliveryDay"});
        c.purchaseDoc = std::make_unique<TableWriter>(
            file, QStringLiteral("PurchaseDoc"),
            QStringList{"PurchaseDocID", "BranchID", "SupplierId", "DocDate", "DocDay", "AnbarSN", "IsImport", "InvoiceDiscount"});
        c.purchaseRow = std::make_unique<TableWriter>(
            file, QStringLiteral("PurchaseDocRow"),
            QStringList{"PurchaseDocRowID", "PurchaseDocID", "RowNo", "ProductID", "Quantity", "UnitPrice", "GrossRial",
                        "RowDiscount", "InvoiceDiscountShare", "NetRial"});
        c.payment = std::make_unique<TableWriter>(
            file, QStringLiteral("SupplierPayment"),
            QStringList{"PaymentID", "SupplierId", "PurchaseDocID", "DueDate", "DueDay", "PayDate", "PayDay", "Amount"});
        c.payments = Random(context.seed, c.model->database + QStringLiteral(".payments"));
        c.payroll = std::make_unique<TableWriter>(
            file, QStringLiteral("Payroll"),
            QStringList{"PayrollID", "PersonnelID", "YearMonth", "JYearMonth", "Wage", "Benefits", "Deductions", "Paid"});
        // The group count has one extra slot so groupSn indexes directly. Each branch gets months_
        // × groups cells of {cartons in thousandths, net rials}.
        const std::size_t groups = catalogue_.groups.size() + 1;
        c.groupActual.assign(c.model->branches.size(),
                             std::vector<std::array<qint64, 2>>(static_cast<std::size_t>(months_) * groups, {0, 0}));
        // Only buyer companies track boughtSince, per branch and per product slot.
        if (c.model->role == CompanyRole::Buyer)
            c.boughtSince.assign(c.model->branches.size(), std::vector<qint64>(c.model->products.size(), 0));
    }
    sanad_ = std::make_unique<TableWriter>(
        *files_.anbar, QStringLiteral("aSanad"),
        QStringList{"SanadSN", "AnbarSN", "TarakoneshID", "ShomareSanad", "SanadDate", "SanadDay", "TarafeSanadNoe",
                    "TarafeSanadID", "TarafeAnbarSN", "DaryaftDate", "DaryaftDay", "Sharh"});
    sanadDetail_ = std::make_unique<TableWriter>(*files_.anbar, QStringLiteral("aSanadDetail"),
                                                 QStringList{"SanadDetailSN", "SanadSN", "Radif", "KalaSN", "Tedad", "Rial"});
    tolid_ = std::make_unique<TableWriter>(
        *files_.planning, QStringLiteral("pTolid"),
        QStringList{"TolidSN", "FactorySN", "AnbarSN", "KalaSN", "TolidDate", "TolidDay", "Tedad", "Vazn", "TolidTitleID"});
    dailySale_ = std::make_unique<TableWriter>(
        *files_.alerts, QStringLiteral("DailySale"),
        QStringList{"SaleDate", "SaleDay", "CompanyNO", "Saledoctype", "IsExport", "KalaSN", "KalaCode", "Box", "NetRial",
                    "NetWeight", "ReturnBox", "ReturnRial"});
    saleMonthly_ = std::make_unique<TableWriter>(
        *files_.reporting, QStringLiteral("SaleMonthly"),
        QStringList{"YearMonth", "JYearMonth", "CompanyNO", "KalaSN", "KalaCode", "Box", "NetRial", "NetWeight", "ReturnBox",
                    "ReturnRial"});
}

// Returns the working day that lies count working days on from day. If day is working it counts as
// the zeroth; otherwise the next working day does, so count 0 rounds a holiday forward. A negative
// day is clamped to 0, and anything past the calendar gives kNever. With the example above,
// addWorkingDays(1, 0) is 2 and addWorkingDays(0, 1) is 2.
int Simulation::addWorkingDays(int day, int count) const
{
    if (day >= calendar_.dayCount())
        return kNever;
    const std::size_t at = static_cast<std::size_t>(workingIndex_[static_cast<std::size_t>(std::max(0, day))] + count);
    return at < workingDays_.size() ? workingDays_[at] : kNever;
}

// Distributors sell from the branch's warehouse; the serial number minus one gives the index, so a
// branch number of 0 gives -1. Makers sell from the factory warehouse of the product. Buyers get
// -1, and callers then move no stock.
int Simulation::warehouseOfSale(const CompanyState& company, int branch, int product) const
{
    switch (company.model->role) {
    case CompanyRole::Distributor:
        return company.model->branchWarehouse[static_cast<std::size_t>(branch)] - 1;
    case CompanyRole::Maker:
        return factoryProductWarehouse_[static_cast<std::size_t>(catalogue_.products[static_cast<std::size_t>(product)].factorySn)];
    case CompanyRole::Buyer:
        break;
    }
    return -1;
}

// Masters and month 0 are set up before the opening balances, so stock exists before the first
// call. Each day then keeps a fixed order: arrivals and production add stock before purchases and
// calls use it, returns are received before the day's finals are issued, the shaping steps come
// after the ordinary flow, and the daily sales are written last so they include the whole day.
void Simulation::run()
{
    computeForecasts();
    writeMasters();
    startMonth(0);
    openingBalances();

    // Every customer's first call, somewhere in his first round.
    for (CompanyState& c : companies_) {
        const int every = habitOf(0).visitEvery;  // spread over a few days, whatever the group
        for (std::size_t u = 0; u < c.model->customers.size(); ++u) {
            const CustomerInfo& customer = c.model->customers[u];
            // Each customer's first call falls 0 to 2×every working days after his first day.
            // Calls that would land after today are dropped.
            const int first = addWorkingDays(customer.firstDay, static_cast<int>(c.random.between(0, every * 2)));
            if (first <= calendar_.today())
                calls_[static_cast<std::size_t>(first)].push_back((c.index << 24) | static_cast<int>(u));
        }
    }

    const Shapes& shapes = business_.shapes;
    for (int day = 0; day <= calendar_.today(); ++day) {
        const CalendarDay& today = calendar_.day(day);
        const int month = today.month;
        // Month 0 was already started before the loop, which is why only later months start here.
        if (day == calendar_.month(month).firstDay && month > 0)
            startMonth(month);
        arrivals(day);
        produce(day);
        // On the recall day, each recallable sale is scheduled to come back 0 to 4 working days
        // later. If that date falls after the recall month ends, it comes back on the recall day
        // itself. The list is then emptied, so each sale is returned at most once.
        if (day == recallDay_) {
            // ميرتاش recalls a group: customers bring back what they bought of it lately.
            CompanyState& mirtash = companies_[0];
            for (const Recallable& r : mirtash.recallable) {
                ReturnLine line;
                line.company = 0;
                line.branch = r.branch;
                line.customer = r.customer;
                line.seller = r.seller;
                line.channel = r.channel;
                line.saleDocId = r.saleDocId;
                line.rowId = r.rowId;
                line.product = r.product;
                line.warehouse = warehouseOfSale(mirtash, r.branch, r.product);
                line.box = r.box;
                // The per-carton values are multiplied by thousandths of a carton and divided
                // back. For example, 2,000,000 rials × 3000 / 1000 gives 6,000,000.
                line.rials = r.unitRials * r.box / kMilli;
                line.cost = r.unitCost * r.box / kMilli;
                line.weight = r.unitWeight * r.box / kMilli;
                int when = addWorkingDays(day, static_cast<int>(mirtash.random.between(0, 4)));
                if (when > calendar_.month(shapes.lastMonth).lastDay)
                    when = day;
                returns_[static_cast<std::size_t>(when)].push_back(line);
            }
            mirtash.recallable.clear();
        }
        // Materials are bought and warehouses replenished on working days only.
        if (today.working) {
            buyMaterials(day);
            replenish(day);
            buyForKarvand(day);
        }
        auto& todaysCalls = calls_[static_cast<std::size_t>(day)];
        // call adds only to later days' lists, because the next call is at least one working day
        // on. This list therefore does not grow while it is walked.
        for (const std::int32_t entry : todaysCalls)
            call(companies_[static_cast<std::size_t>(entry >> 24)], entry & 0xFFFFFF, day);
        todaysCalls.clear();
        // Past days' lists are released to keep memory flat over a long calendar.
        todaysCalls.shrink_to_fit();
        returnsOf(day);
        finalsOf(day);
        // shapeInvoices makes forced invoices that turn final today, after finalsOf has already
        // emptied today's list. finalsOf runs again so their goods leave today.
        if (day == calendar_.today()) {
            shapeInvoices(day);
            finalsOf(day);
        }
        withdraw(day);
        housekeeping(day);
        // shapeFigures runs every day but acts only on its few chosen days. Because it comes after
        // the day's own documents, its corrections set the stock that the day ends with.
        shapeFigures(day);
        if (day == calendar_.today())
            shapeStock(day);
        writeDailySales(day);
        if (day == calendar_.month(month).lastDay)
            endMonth(month);
    }

    forecastMonth(months_);  // next month's, for its draft plan
    writePlans();
    writeForecasts();
    writeSummaries();
    writePrices();
    writeDesiredStock();
}

// Rebuilds each company's offer from the products active this month, with a running total of
// weight × the seasonal factor of the month of year. invoice then draws a product in proportion to
// that total. For example, weights 2, 3, 5 give cumulative 2, 5, 10, and draws 0–1, 2–4 and 5–9
// pick the three products.
void Simulation::startMonth(int month)
{
    currentMoy_ = calendar_.month(month).month - 1;
    for (CompanyState& c : companies_) {
        c.offer.clear();
        c.cumulative.clear();
        qint64 total = 0;
        for (const int p : c.model->products) {
            if (!business_.activeIn(p, month))
                continue;
            const Product& product = catalogue_.products[static_cast<std::size_t>(p)];
            total += static_cast<qint64>(business_.products[static_cast<std::size_t>(p)].weight)
                     * business_.season[static_cast<std::size_t>(product.groupSn)][static_cast<std::size_t>(currentMoy_)];
            c.offer.push_back(p);
            c.cumulative.push_back(total);
        }
        c.weightSum = static_cast<double>(total);
        const std::size_t branches = c.model->branches.size();
        // expectedByMonth is laid out month by month, one entry per branch, and this takes the
        // current month's slice.
        c.expected.assign(c.expectedByMonth.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(month) * branches),
                          c.expectedByMonth.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(month + 1) * branches));
    }
    forecastMonth(month);
    // asked keeps three months in a ring indexed by month % 3. This month's slot is cleared before
    // it fills again.
    for (CompanyState& c : companies_)
        for (auto& a : c.asked)
            a[static_cast<std::size_t>(month % 3)] = 0;
    planProduction(month);
}

// The next call is booked first, so the round continues whether or not the customer orders or is
// stopped below. Makers call a third as often, and the interval varies by −1..1 but is at least
// one working day.
void Simulation::call(CompanyState& c, int customerIndex, int day)
{
    const CustomerInfo& u = c.model->customers[static_cast<std::size_t>(customerIndex)];
    if (day > u.lastDay)
        return;
    const Habit& h = habitOf(u.category);
    const bool maker = c.model->role == CompanyRole::Maker;
    const int every = h.visitEvery * (maker ? 3 : 1);
    const int next = addWorkingDays(day, std::max(1, every + static_cast<int>(c.random.between(-1, 1))));
    if (next <= calendar_.today())
        calls_[static_cast<std::size_t>(next)].push_back((c.index << 24) | customerIndex);

    // The quiet branch has not worked this month (nor in the last days of the last one,
    // whose invoices would turn final now).
    const Shapes& shapes = business_.shapes;
    if (u.branchId == shapes.quietBranchId && day >= calendar_.month(calendar_.thisMonth()).firstDay - 3)
        return;

    const bool orders = c.random.chance(h.orderChance);
    // invoice returns 0 when no line could be chosen, and the visit then records Ordered 0 with a
    // null SaleDocID.
    const qint64 saleDocId = orders ? invoice(c, customerIndex, day, nullptr) : 0;
    if (u.exportBuyer)
        return;  // foreign buyers order by mail; nobody calls on them
    const SellerInfo& seller = c.model->sellers[static_cast<std::size_t>(u.seller)];
    const CalendarDay& d = calendar_.day(day);
    c.visit->put({++c.nextVisit, seller.id, u.id, u.branchId, six(d.six), d.key, saleDocId ? 1 : 0,
                  Cell::nullable(saleDocId, saleDocId == 0)});
}

// Status 1 is open (it turns final after today), 2 is final and 3 is cancelled. Forced lines
// bypass the random choice, the stock check, the cancellations and the random discounts, and turn
// final on the day itself.
qint64 Simulation::invoice(CompanyState& c, int customerIndex, int day,
                           const std::vector<std::pair<int, qint64>>* forced)
{
    const CustomerInfo& u = c.model->customers[static_cast<std::size_t>(customerIndex)];
    const Habit& h = habitOf(u.category);
    const CompanyRole role = c.model->role;
    const bool maker = role == CompanyRole::Maker;
    const int month = calendar_.day(day).month;
    const Shapes& shapes = business_.shapes;
    Random& random = c.random;

    // When it turns final: most the next working day; a few are cancelled, and the last
    // days' pre-invoices are still open.
    int status = 2;
    int finalDay = day;
    if (!forced) {
        if (random.chance(2)) {
            status = 3;
            finalDay = -1;
        } else {
            // Of the invoices not cancelled, 30% turn final on the order day (or the next working
            // day), 50% on the next working day, 15% on the second and 5% on the third. For
            // example, lag 2 gives addWorkingDays(day + 1, 1).
            const qint64 roll = random.between(0, 99);
            const int lag = roll < 30 ? 0 : roll < 80 ? 1 : roll < 95 ? 2 : 3;
            finalDay = addWorkingDays(day + (lag > 0 ? 1 : 0), std::max(0, lag - 1));
            if (finalDay > calendar_.today())
                status = 1;
        }
    }

    // The recalled group is off sale at ميرتاش from the last days of the month before
    // the recall to the end of the recall's month.
    const bool recallWindow = c.index == 0 && day >= calendar_.month(shapes.lastMonth).firstDay - 3
                              && day <= calendar_.month(shapes.lastMonth).lastDay;

    std::vector<std::pair<int, qint64>> chosen;  // product, cartons
    if (forced) {
        chosen = *forced;
    } else if (!c.offer.empty()) {
        const int wanted = static_cast<int>(random.between(h.linesLow, h.linesHigh));
        const qint64 total = c.cumulative.back();
        // Repeated or skipped products use up attempts, and there are at most three per wanted
        // line. An invoice can therefore have fewer lines than wanted, or none.
        for (int attempt = 0; attempt < wanted * 3 && static_cast<int>(chosen.size()) < wanted; ++attempt) {
            const qint64 r = random.between(0, total - 1);
            const std::size_t at = static_cast<std::size_t>(std::upper_bound(c.cumulative.begin(), c.cumulative.end(), r)
                                                            - c.cumulative.begin());
            const int p = c.offer[at];
            if (std::any_of(chosen.begin(), chosen.end(), [&](const auto& x) { return x.first == p; }))
                continue;
            const Product& product = catalogue_.products[static_cast<std::size_t>(p)];
            if (recallWindow && product.groupSn == shapes.recallGroupSn)
                continue;
            // A product about to be withdrawn is no longer offered.
            if (!business_.activeOn(p, day + 5))
                continue;
            qint64 box = random.between(h.boxLow, h.boxHigh) * (maker ? 3 : 1);
            // Demand is recorded as asked before the stock check trims it, so asked holds what
            // customers wanted rather than what was sold.
            if (status != 3 && !c.asked.empty())
                c.asked[static_cast<std::size_t>(c.model->productSlot[static_cast<std::size_t>(p)])][static_cast<std::size_t>(month % 3)] +=
                    box * kMilli;
            // Stock is reserved in available_ as soon as the order is taken, so open orders hold
            // goods back from later ones. stock_ only drops when finalsOf issues the goods, and a
            // product with less than one free carton is skipped.
            if (status != 3) {
                const int wh = warehouseOfSale(c, u.branch, p);
                if (wh >= 0) {
                    const qint64 free = available_[static_cast<std::size_t>(wh)][static_cast<std::size_t>(p)] / kMilli;
                    if (free <= 0)
                        continue;
                    box = std::min(box, free);
                    available_[static_cast<std::size_t>(wh)][static_cast<std::size_t>(p)] -= box * kMilli;
                }
            }
            chosen.emplace_back(p, box);
        }
    }
    if (chosen.empty())
        return 0;

    const qint64 saleDocId = ++c.nextSaleDoc;
    const bool exportSale = u.exportBuyer;
    // Makers sell through the institutional channel; every other company uses the seller's
    // channel.
    int channel = maker ? kInstitutionalChannel : c.model->sellers[static_cast<std::size_t>(u.seller)].channel;
    // Invoices carried over from the system before channels were kept.
    if (c.index == 0 && saleDocId <= 10)
        channel = 0;
    const int sellerIndex = exportSale ? -1 : u.seller;
    const int sellerId = exportSale ? 0 : c.model->sellers[static_cast<std::size_t>(u.seller)].id;
    const int branchId = u.branchId;

    struct Line {
        int product;
        qint64 box, unitPrice, gross, discount, net, weight, grossWeight, cost;
        qint64 rowId;
    };
    std::vector<Line> lines;
    lines.reserve(chosen.size());
    qint64 netTotal = 0;
    for (const auto& [p, box] : chosen) {
        Line line;
        line.product = p;
        line.box = box;
        line.unitPrice = business_.listPrice(p, month);
        line.gross = line.unitPrice * box;
        // 10% of random invoices get 20 permille more discount. For example, gross 10,000,000 at
        // 30 permille gives a discount of 300,000 and a net of 9,700,000.
        const int permille = h.discountPermille + (!forced && random.chance(10) ? 20 : 0);
        line.discount = line.gross * permille / 1000;
        line.net = line.gross - line.discount;
        const Product& product = catalogue_.products[static_cast<std::size_t>(p)];
        line.weight = product.cartonGrams * box;  // grams: thousandths of a kilogram
        // Gross weight is the net weight plus 5%.
        line.grossWeight = line.weight * 105 / 100;
        // Makers carry the real monthly cost, buyers 92% of the list price and distributors 85%.
        const qint64 unitCost = role == CompanyRole::Maker ? business_.costPrice(p, month)
                                : role == CompanyRole::Buyer ? line.unitPrice * 92 / 100
                                                             : line.unitPrice * 85 / 100;
        line.cost = unitCost * box;
        line.rowId = ++c.nextSaleRow;
        netTotal += line.net;
        lines.push_back(line);
    }
    // In 10% of random invoices, 1% of the net total comes off, rounded down to a thousand rials.
    // For example, 9,876,543 gives 98,000.
    const qint64 invoiceDiscount = !forced && random.chance(10) ? netTotal / 100 / 1000 * 1000 : 0;
    const qint64 amount = netTotal - invoiceDiscount;

    const CalendarDay& ordered = calendar_.day(day);
    const bool final = status == 2;
    const std::array<char, 7> finalSix = final ? calendar_.day(finalDay).six : std::array<char, 7>{};
    c.saleDoc->put({saleDocId, branchId, u.id, Cell::nullable(sellerId, sellerIndex < 0), channel, six(ordered.six), ordered.key,
                    final ? six(finalSix) : nil(), final ? Cell(calendar_.day(finalDay).key) : nil(), status,
                    exportSale ? 1 : 0, dec(invoiceDiscount, 0), dec(amount, 0)});
    int rowNo = 0;
    for (const Line& line : lines) {
        const Product& product = catalogue_.products[static_cast<std::size_t>(line.product)];
        // Units is cartons times perCarton, with perCarton counted as at least 1.
        c.saleDocRow->put({line.rowId, saleDocId, ++rowNo, static_cast<qint64>(product.sn),
                           dec(line.box * std::max(1, product.perCarton), 0), dec(line.box, 0), dec(line.unitPrice, 0),
                           dec(line.gross, 0), dec(line.discount, 0), dec(line.net, 0), dec(line.weight, 3),
                           dec(line.grossWeight, 3), dec(line.cost, 0)});
    }
    // Cancelled invoices count here too, because the status 3 return comes after this line.
    salesLines_ += static_cast<qint64>(lines.size());
    if (status == 3)
        return saleDocId;

    // What the summaries count.
    const int lastMonth = shapes.lastMonth, thisMonth = calendar_.thisMonth();
    // thisYearFrom is the calendar index of this year's first month, and statsFrom is the first
    // month of last year, clamped at 0. For example, index 30 in month-of-year 4 gives 27 and 15.
    const int statsFrom = std::max(0, calendar_.thisMonth() - (calendar_.month(thisMonth).month - 1) - 12);
    const int thisYearFrom = calendar_.thisMonth() - (calendar_.month(thisMonth).month - 1);
    const std::size_t groups = catalogue_.groups.size() + 1;
    std::set<int> invoiceGroups;
    for (const Line& line : lines) {
        const Product& product = catalogue_.products[static_cast<std::size_t>(line.product)];
        invoiceGroups.insert(product.groupSn);
        // The last key field of fact2 is 0 for ordered and 1 for final. The array index is 0 for
        // last month and 1 for this month, and boxes and rials are kept in thousandths.
        if (month == lastMonth || month == thisMonth) {
            Figures& f = c.fact2[{u.branch, product.groupSn, u.custCat, 0}][month == thisMonth ? 1 : 0];
            f.box += line.box * kMilli;
            f.rials += line.net * kMilli;
            f.gross += line.grossWeight;
            f.net += line.weight;
        }
        if (product.kind == KindOfGoods::Cultural && month >= thisYearFrom && c.model->optionalRows) {
            CulturalFigures& f = c.cultural[{line.product, u.branch, sellerIndex, day}];
            f.boxO += line.box * kMilli;
            f.rialsO += line.net * kMilli;
        }
    }
    if (month >= statsFrom) {
        InvoiceStats& s = c.invoiceStats[{month, u.branch, u.cityId, sellerIndex, channel}];
        ++s.invoices;
        s.rows += static_cast<int>(lines.size());
        s.groupRows += static_cast<int>(invoiceGroups.size());
    }
    if (c.model->optionalRows && month >= thisYearFrom) {
        std::set<int> cultural;
        for (const Line& line : lines)
            if (catalogue_.products[static_cast<std::size_t>(line.product)].kind == KindOfGoods::Cultural)
                cultural.insert(line.product);
        for (const int p : cultural) {
            CulturalCounts& counts = c.culturalCounts[{p, u.branch}];
            counts.customersO.insert(u.id);
            ++counts.invoicesO;
        }
    }

    // Open orders are keyed by warehouse. Branches without one get distinct negative keys −1 −
    // branch, so branch 2 gets −3.
    if (status == 1) {
        for (const Line& line : lines) {
            const int wh = warehouseOfSale(c, u.branch, line.product);
            c.openOrders[{wh >= 0 ? wh : -1 - u.branch, line.product}] += line.box * kMilli;
        }
        return saleDocId;
    }

    // Final: the goods leave on the final day; some come back later; money is due.
    const int finalMonth = calendar_.day(finalDay).month;
    std::set<int> specialCounted, culturalCounted;
    for (const Line& line : lines) {
        const Product& product = catalogue_.products[static_cast<std::size_t>(line.product)];
        FinalLine f;
        f.company = c.index;
        f.warehouse = warehouseOfSale(c, u.branch, line.product);
        f.product = line.product;
        f.channel = channel;
        f.exportSale = exportSale;
        f.box = line.box * kMilli;
        f.rials = line.net;
        f.cost = line.cost;
        f.weight = line.weight;
        // The goods leave on the final day, when finalsOf issues this line from its warehouse.
        finals_[static_cast<std::size_t>(finalDay)].push_back(f);

        if (finalMonth == lastMonth || finalMonth == thisMonth) {
            Figures& fig = c.fact2[{u.branch, product.groupSn, u.custCat, 1}][finalMonth == thisMonth ? 1 : 0];
            fig.box += line.box * kMilli;
            fig.rials += line.net * kMilli;
            fig.gross += line.grossWeight;
            fig.net += line.weight;
        }
        // Final sales count toward groupActual in the month they turn final, not the month they
        // were ordered.
        auto& actual = c.groupActual[static_cast<std::size_t>(u.branch)][static_cast<std::size_t>(finalMonth) * groups
                                                                           + static_cast<std::size_t>(product.groupSn)];
        actual[0] += line.box * kMilli;
        actual[1] += line.net;
        if (finalMonth == lastMonth) {
            auto& a = c.lastMonthActual[line.product];
            a[0] += line.box * kMilli;
            a[1] += line.net;
        }
        if (c.model->optionalRows && finalMonth >= statsFrom
            && std::find(c.model->specialProducts.begin(), c.model->specialProducts.end(), line.product)
                   != c.model->specialProducts.end()) {
            SpecialFigures& s = c.special[{finalMonth, u.branch, line.product}];
            s.customers.insert(u.id);
            if (sellerIndex >= 0)
                s.sellers.insert(sellerIndex);
            s.invoices.insert(saleDocId);
            s.box += line.box * kMilli;
            s.rials += line.net * kMilli;
        }
        if (product.kind == KindOfGoods::Cultural && c.model->optionalRows && finalMonth >= thisYearFrom) {
            CulturalFigures& cf = c.cultural[{line.product, u.branch, sellerIndex, finalDay}];
            cf.boxF += line.box * kMilli;
            cf.rialsF += line.net * kMilli;
            // A product counts once per invoice in the customer and invoice tallies, however many
            // lines it has.
            if (culturalCounted.insert(line.product).second) {
                CulturalCounts& counts = c.culturalCounts[{line.product, u.branch}];
                counts.customersF.insert(u.id);
                ++counts.invoicesF;
            }
        }
        if (role == CompanyRole::Buyer) {
            c.boughtSince[static_cast<std::size_t>(u.branch)][static_cast<std::size_t>(c.model->productSlot[static_cast<std::size_t>(line.product)])] +=
                line.box;
        }

        // The recalled group's recent sales may come back with the recall; other lines
        // now and then come back in part.
        if (c.index == 0 && product.groupSn == shapes.recallGroupSn && recallDay_ >= 0 && finalDay < recallDay_
            && finalDay >= recallDay_ - 60) {
            c.recallable.push_back({saleDocId, line.rowId, u.branch, customerIndex, sellerIndex, channel, line.product, finalDay,
                                    line.box * kMilli, line.net, line.cost, line.weight});
            continue;
        }
        // About 3% of random lines come back in part: 1 to all cartons, 5 to 30 working days
        // later. The return is dropped if it would fall after today, after the product is
        // withdrawn, or in the quiet branch's current month.
        if (forced || !random.chance(3))
            continue;
        const qint64 back = random.between(1, line.box);
        const int returnDay = addWorkingDays(finalDay, static_cast<int>(random.between(5, 30)));
        if (returnDay > calendar_.today() || !business_.activeOn(line.product, returnDay)
            || (u.branchId == shapes.quietBranchId && returnDay >= calendar_.month(thisMonth).firstDay))
            continue;
        ReturnLine r;
        r.company = c.index;
        r.branch = u.branch;
        r.customer = customerIndex;
        r.seller = sellerIndex;
        r.channel = channel;
        r.exportSale = exportSale;
        r.saleDocId = saleDocId;
        r.rowId = line.rowId;
        r.product = line.product;
        r.warehouse = f.warehouse;
        r.box = back * kMilli;
        // The money, cost and weight returned are pro rata. For example, a net of 1,200,000 over 4
        // cartons with 1 back gives 300,000.
        r.rials = line.net * back / line.box;
        r.cost = line.cost * back / line.box;
        r.weight = line.weight * back / line.box;
        returns_[static_cast<std::size_t>(returnDay)].push_back(r);
    }
    // Only final invoices reach this point, so receipts are written for final sales alone.
    collect(c, u, saleDocId, finalDay, amount);
    return saleDocId;
}

// 40% of invoices are paid in two parts. Customers of category 3 mostly use kind 1; everyone else
// takes kind 2 with 70% chance and kind 3 otherwise.
void Simulation::collect(CompanyState& c, const CustomerInfo& u, qint64 saleDocId, int finalDay, qint64 amount)
{
    Random& random = c.random;
    const Habit& h = habitOf(u.category);
    const int parts = random.chance(40) ? 2 : 1;
    const int kind = u.category == 3 && random.chance(70) ? 1 : random.chance(70) ? 2 : 3;
    qint64 left = amount;
    for (int i = 0; i < parts; ++i) {
        // Each part before the last is its share rounded down to a thousand, and the last takes
        // the rest so the parts sum to the amount. For example, 10,001,500 in two parts gives
        // 5,000,000 and 5,001,500.
        const qint64 share = i == parts - 1 ? left : amount / parts / 1000 * 1000;
        left -= share;
        // The term is split evenly across the parts and rounded forward to a working day. Past the
        // calendar's end, the unrounded day is used.
        const int dueDay = addWorkingDays(finalDay + h.termDays * (i + 1) / parts, 0);
        const int due = dueDay == kNever ? finalDay + h.termDays * (i + 1) / parts : dueDay;
        const qint64 roll = random.between(0, 99);
        // 85% of parts are paid within three days either side of the due day, but not before the
        // final day. 12% are paid 5 to 60 days late and 3% never; a part counts as paid only if
        // its pay day is not after today.
        int payDay = roll < 85   ? std::max(finalDay, due + static_cast<int>(random.between(-3, 3)))
                     : roll < 97 ? due + static_cast<int>(random.between(5, 60))
                                 : kNever;
        const bool paid = payDay <= calendar_.today();
        // Kind 1 paid within three days of the final day gets 1% off, rounded down to a thousand,
        // and the recorded amount is the share less that discount.
        const qint64 discount = paid && kind == 1 && payDay <= finalDay + 3 ? share / 100 / 1000 * 1000 : 0;
        // Now and then the second part comes in as an advance on account, not against the invoice.
        const bool onAccount = i == 1 && random.chance(10);
        const std::array<char, 7> dueSix = calendar_.sixOf(due);
        c.receipt->put({++c.nextReceipt, u.branchId, u.id, Cell::nullable(saleDocId, onAccount), kind, six(dueSix),
                        calendar_.keyOf(due), paid ? six(calendar_.day(payDay).six) : nil(),
                        paid ? Cell(calendar_.day(payDay).key) : nil(), dec(share - discount, 0), dec(discount, 0)});
    }
}

// 80% of purchases are paid 0 to 10 days after the due day and the rest 11 to 45 days after,
// rounded forward to a working day.
void Simulation::pay(CompanyState& c, int supplier, qint64 purchaseDocId, int day, qint64 amount, int termDays)
{
    // A purchase is paid after its term, most of the time within ten days of it.
    const int due = day + termDays;
    const int late = static_cast<int>(c.payments.chance(80) ? c.payments.between(0, 10) : c.payments.between(11, 45));
    const int payDay = addWorkingDays(due + late, 0);  // kNever after today: not paid yet
    const bool paid = payDay <= calendar_.today();
    const std::array<char, 7> dueSix = calendar_.sixOf(due);
    c.payment->put({++c.nextPayment, supplier, purchaseDocId, six(dueSix), calendar_.keyOf(due),
                    paid ? six(calendar_.day(payDay).six) : nil(), paid ? Cell(calendar_.day(payDay).key) : nil(),
                    dec(amount, 0)});
}

// Writes one SaleReturn row per line and one receipt document of kind 5 per warehouse. The
// returned quantities and money come off the month's fact2, groupActual and lastMonthActual, and
// go into the return slots 3 and 4 of the monthly and daily sales.
void Simulation::returnsOf(int day)
{
    auto& list = returns_[static_cast<std::size_t>(day)];
    if (list.empty())
        return;
    const CalendarDay& d = calendar_.day(day);
    const int month = d.month;
    const Shapes& shapes = business_.shapes;
    const std::size_t groups = catalogue_.groups.size() + 1;
    std::map<int, std::vector<DocLine>> receipts;  // warehouse
    for (const ReturnLine& r : list) {
        CompanyState& c = companies_[static_cast<std::size_t>(r.company)];
        const CustomerInfo& u = c.model->customers[static_cast<std::size_t>(r.customer)];
        const Product& product = catalogue_.products[static_cast<std::size_t>(r.product)];
        const int sellerId = r.seller >= 0 ? c.model->sellers[static_cast<std::size_t>(r.seller)].id : 0;
        c.saleReturn->put({++c.nextReturn, r.saleDocId, r.rowId, six(d.six), d.key, u.branchId, u.id,
                           Cell::nullable(sellerId, r.seller < 0), r.channel, static_cast<qint64>(product.sn), dec(r.box, 3),
                           dec(r.rials, 0), dec(r.cost, 0), dec(r.weight, 3)});
        // Buyers' returns have no warehouse and move no stock.
        if (r.warehouse >= 0)
            receipts[r.warehouse].push_back({r.product, r.box, r.cost});
        // Returns come off the final sales of the month they come back in.
        if (month == shapes.lastMonth || month == calendar_.thisMonth()) {
            Figures& f = c.fact2[{r.branch, product.groupSn, u.custCat, 1}][month == calendar_.thisMonth() ? 1 : 0];
            f.box -= r.box;
            f.rials -= r.rials * kMilli;
            f.gross -= r.weight * 105 / 100;
            f.net -= r.weight;
        }
        auto& actual = c.groupActual[static_cast<std::size_t>(r.branch)][static_cast<std::size_t>(month) * groups
                                                                          + static_cast<std::size_t>(product.groupSn)];
        actual[0] -= r.box;
        actual[1] -= r.rials;
        if (month == shapes.lastMonth) {
            auto& a = c.lastMonthActual[r.product];
            a[0] -= r.box;
            a[1] -= r.rials;
        }
        // Buyers' sales are left out of the monthly and daily sales, as in finalsOf.
        if (c.model->role != CompanyRole::Buyer) {
            auto& m = c.monthSales[r.product];
            m[3] += r.box;
            m[4] += r.rials;
            auto& s = daySales_[{r.company, r.channel, r.exportSale ? 1 : 0, r.product}];
            s[3] += r.box;
            s[4] += r.rials;
        }
    }
    // The map keeps warehouses in order, so receipts are written warehouse by warehouse. Stock is
    // received before the document is written.
    for (auto& [warehouse, lines] : receipts) {
        for (const DocLine& line : lines)
            receive(warehouse, line.product, line.quantity);
        writeDoc(warehouse, 5, day, 2, 0, -1, -1, lines);
    }
    list.clear();
    list.shrink_to_fit();
}

// Issues each day's final lines with one document of kind 20 per warehouse, carrying that
// warehouse's company number. Sales of non-buyer companies go into slots 0 to 2 of the monthly and
// daily sales.
void Simulation::finalsOf(int day)
{
    auto& list = finals_[static_cast<std::size_t>(day)];
    std::map<int, std::vector<DocLine>> issues;  // warehouse
    for (const FinalLine& f : list) {
        if (f.warehouse >= 0) {
            issues[f.warehouse].push_back({f.product, f.box, f.cost});
            // available_ was already lowered when the order was taken, so only stock_ drops here.
            stock_[static_cast<std::size_t>(f.warehouse)][static_cast<std::size_t>(f.product)] -= f.box;
            touched_[static_cast<std::size_t>(f.warehouse)][static_cast<std::size_t>(f.product)] = 1;
        }
        CompanyState& c = companies_[static_cast<std::size_t>(f.company)];
        if (c.model->role == CompanyRole::Buyer)
            continue;
        auto& m = c.monthSales[f.product];
        m[0] += f.box;
        m[1] += f.rials;
        m[2] += f.weight;
        auto& s = daySales_[{f.company, f.channel, f.exportSale ? 1 : 0, f.product}];
        s[0] += f.box;
        s[1] += f.rials;
        s[2] += f.weight;
    }
    for (auto& [warehouse, lines] : issues)
        writeDoc(warehouse, 20, day, 3, catalogue_.warehouses[static_cast<std::size_t>(warehouse)].companyNo, -1, -1, lines);
    list.clear();
    list.shrink_to_fit();
}

// Writes one DailySale row for each company, channel, export flag and product that had sales or
// returns today. Clearing daySales_ starts the next day from nothing.
void Simulation::writeDailySales(int day)
{
    const CalendarDay& d = calendar_.day(day);
    for (const auto& [key, s] : daySales_) {
        const auto& [company, channel, exportSale, product] = key;
        const Product& p = catalogue_.products[static_cast<std::size_t>(product)];
        dailySale_->put({six(d.six), d.key, companies_[static_cast<std::size_t>(company)].model->companyNo, channel, exportSale,
                         static_cast<qint64>(p.sn), p.code, dec(s[0], 3), dec(s[1], 0), dec(s[2], 3), dec(s[3], 3),
                         dec(s[4], 0)});
    }
    daySales_.clear();
}

// The first case sells the whole cartons that stock_ holds; the second sells five cartons more
// than that. A case is skipped when its branch, its stock or an active customer of that branch is
// missing.
void Simulation::shapeInvoices(int day)
{
    // On the last day a branch sells all it has of one product, and another branch sells
    // more than it has (the receipt that covers it is still on its way).
    const Shapes& shapes = business_.shapes;
    const struct {
        int company, branchId, product;
        qint64 beyond;
    } cases[] = {{0, shapes.zeroStockBranchId, shapes.zeroStockProduct, 0},
                 {1, shapes.negativeStockBranchId, shapes.negativeStockProduct, 5}};
    for (const auto& s : cases) {
        CompanyState& c = companies_[static_cast<std::size_t>(s.company)];
        int branch = -1;
        // The branch is found by its id, and the last match wins.
        for (std::size_t b = 0; b < c.model->branches.size(); ++b)
            if (c.model->branches[b]->id == s.branchId)
                branch = static_cast<int>(b);
        if (branch < 0)
            continue;
        const int wh = warehouseOfSale(c, branch, s.product);
        const qint64 box = stock_[static_cast<std::size_t>(wh)][static_cast<std::size_t>(s.product)] / kMilli + s.beyond;
        if (box <= 0)
            continue;
        int customer = -1;
        for (std::size_t i = 0; i < c.model->customers.size() && customer < 0; ++i) {
            const CustomerInfo& u = c.model->customers[i];
            if (u.branch == branch && u.firstDay <= day && u.lastDay >= day)
                customer = static_cast<int>(i);
        }
        if (customer < 0)
            continue;
        const std::vector<std::pair<int, qint64>> lines = {{s.product, box}};
        // Forced lines skip the reservation in invoice, so the stock is reserved here instead.
        available_[static_cast<std::size_t>(wh)][static_cast<std::size_t>(s.product)] -= box * kMilli;
        const qint64 id = invoice(c, customer, day, &lines);
        const CustomerInfo& u = c.model->customers[static_cast<std::size_t>(customer)];
        const CalendarDay& d = calendar_.day(day);
        c.visit->put({++c.nextVisit, c.model->sellers[static_cast<std::size_t>(u.seller)].id, u.id, u.branchId, six(d.six), d.key,
                      1, id});
        if (s.beyond == 0)
            continue;
        // The shipment that will cover it left the factory today and is on its way.
        const Product& product = catalogue_.products[static_cast<std::size_t>(s.product)];
        const int fw = factoryProductWarehouse_[static_cast<std::size_t>(product.factorySn)];
        // The shipment is the factory's free cartons, clamped to 1..12. It leaves the factory in a
        // kind 26 document addressed to the branch warehouse and is held in inTransit_. A supply
        // request for it is recorded as not yet delivered.
        const qint64 shipped = std::clamp<qint64>(available_[static_cast<std::size_t>(fw)][static_cast<std::size_t>(s.product)] / kMilli, 1, 12);
        std::vector<DocLine> shipment{{s.product, shipped * kMilli, shipped * business_.costPrice(s.product, d.month)}};
        issue(fw, s.product, shipped * kMilli);
        inTransit_[static_cast<std::size_t>(wh)][static_cast<std::size_t>(s.product)] += shipped * kMilli;
        writeDoc(fw, 26, day, 3, c.model->companyNo, wh, -1, shipment);
        c.request->put({++c.nextRequest, c.model->branches.front()->id, 1, product.sn, six(d.six), d.key, dec(shipped, 0), dec(0, 0),
                        nil(), nil()});
    }
}

// Writes each company's monthly sales per product and then clears them for the next month. Payroll
// is paid only for months before the current one, and progress is reported when a callback is
// given.
void Simulation::endMonth(int month)
{
    const CalendarMonth& m = calendar_.month(month);
    for (CompanyState& c : companies_) {
        for (const auto& [product, s] : c.monthSales) {
            const Product& p = catalogue_.products[static_cast<std::size_t>(product)];
            saleMonthly_->put({std::string_view(m.yymm.data(), 4), m.key, c.model->companyNo, static_cast<qint64>(p.sn), p.code,
                               dec(s[0], 3), dec(s[1], 0), dec(s[2], 3), dec(s[3], 3), dec(s[4], 0)});
        }
        c.monthSales.clear();
    }
    if (month < calendar_.thisMonth())
        payroll(month);
    if (progress_) {
        SimulationProgress p;
        p.month = QString::fromLatin1(m.slashed.data());
        p.monthsDone = month + 1;
        p.months = months_;
        p.salesLines = salesLines_;
        progress_(p);
    }
}

// The wage rises by a quarter for each calendar year since the first month, rounded down to a
// thousand at each step, so 100,000,000 becomes 125,000,000 and then 156,250,000. Deductions are
// 7% of wage plus benefits, plus a tenth of any excess over 200,000,000. For example, 250,000,000
// gives 22,500,000.
void Simulation::payroll(int month)
{
    const CalendarMonth& m = calendar_.month(month);
    const int years = m.year - calendar_.month(0).year;
    for (CompanyState& c : companies_) {
        // Each company and month has its own stream, so a month's payroll does not depend on the
        // sales drawn before it.
        Random random(context_.seed, c.model->database + QStringLiteral(".payroll.") + QString::number(month));
        for (const PersonInfo& p : c.model->personnel) {
            // Anyone employed on any day of the month is paid for it.
            if (p.hireDay > m.lastDay || p.leaveDay < m.firstDay)
                continue;
            // A quarter more each Farvardin.
            qint64 wage = p.baseWage;
            for (int y = 0; y < years; ++y)
                wage = wage * 125 / 100 / 1000 * 1000;
            const qint64 benefits = wage * random.between(20, 35) / 100 / 1000 * 1000;
            const qint64 taxable = wage + benefits;
            const qint64 deductions = (taxable * 7 / 100 + (taxable > 200000000 ? (taxable - 200000000) / 10 : 0)) / 1000 * 1000;
            c.payroll->put({++c.nextPayroll, p.id, std::string_view(m.yymm.data(), 4), m.key, dec(wage, 0), dec(benefits, 0),
                            dec(deductions, 0), dec(wage + benefits - deductions, 0)});
        }
    }
}

}  // namespace simulation
}  // namespace demo
