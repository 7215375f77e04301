#pragma once
// The simulation's state, shared by its three source files: Simulation.cpp (the days,
// sales and money), Supply.cpp (warehouses, production, shipments, purchases) and
// Summaries.cpp (the plans and the summary tables).

#include "Business.h"
#include "Databases.h"
#include "Random.h"
#include "Simulation.h"
#include "SqliteFile.h"

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace demo::simulation {

// Quantities are kept in thousandths (of cartons, kilograms, litres or pieces): the
// units of decimal(18,3).
inline constexpr qint64 kMilli = 1000;

// One line of a warehouse document.
struct DocLine {
    int product = 0;  // catalogue index
    qint64 quantity = 0;
    qint64 rials = 0;
};

// A shipment or transfer on its way: the receipt it makes on arrival.
struct Arrival {
    int toWarehouse = 0, fromWarehouse = 0;  // indexes
    int kind = 0;
    int counterpartKind = 0, counterpartId = 0;
    std::vector<DocLine> lines;
};

// A line of a final invoice, issued from its warehouse on its final day.
struct FinalLine {
    int company = 0;    // index into Business::companies
    int warehouse = -1;
    int product = 0;
    int channel = 0;
    bool exportSale = false;
    qint64 box = 0, rials = 0, cost = 0, weight = 0;
};

struct ReturnLine {
    int company = 0, branch = 0, customer = 0, seller = -1, channel = 0;
    bool exportSale = false;
    qint64 saleDocId = 0, rowId = 0;
    int product = 0, warehouse = -1;
    qint64 box = 0, rials = 0, cost = 0, weight = 0;
};

struct Produce {
    int factory = 0;  // FactorySN
    int product = 0;
    qint64 quantity = 0;  // thousandths of cartons
};

// The four figures of the sales monitoring window, for last month and this month.
struct Figures {
    qint64 box = 0, rials = 0, gross = 0, net = 0;
};

struct InvoiceStats {
    int invoices = 0, rows = 0, groupRows = 0;
};

struct SpecialFigures {
    std::set<int> customers, sellers;
    std::set<qint64> invoices;
    qint64 box = 0, rials = 0;
};

struct CulturalFigures {
    qint64 boxO = 0, rialsO = 0, boxF = 0, rialsF = 0;
};

struct CulturalCounts {
    std::set<int> customersO, customersF;
    int invoicesO = 0, invoicesF = 0;
};

// A line of a recalled group bought before the recall, which may come back.
struct Recallable {
    qint64 saleDocId, rowId;
    int branch, customer, seller, channel, product, finalDay;
    qint64 box, unitRials, unitCost, unitWeight;
};

struct CompanyState {
    CompanyModel* model = nullptr;
    int index = 0;
    Random random{0, QString()};
    std::unique_ptr<TableWriter> saleDoc, saleDocRow, saleReturn, visit, receipt, request, purchaseDoc, purchaseRow,
        payroll, payment;
    qint64 nextSaleDoc = 0, nextSaleRow = 0, nextReturn = 0, nextVisit = 0, nextReceipt = 0, nextRequest = 0,
           nextPurchaseDoc = 0, nextPurchaseRow = 0, nextPayroll = 0, nextPayment = 0;
    Random payments{0, QString()};
    // This month's products on offer and their cumulative weights.
    std::vector<int> offer;
    std::vector<qint64> cumulative;
    std::vector<double> expected;  // per branch: cartons a working day this month
    double weightSum = 0;          // of the month's offer, seasoned
    std::vector<double> expectedByMonth;  // [month * branches + branch], also next month
    std::vector<double> weightByMonth;    // per month, also next month
    // Forecast per product slot and month (cartons; -1 none); the maker's distributors
    // and the maker itself have one.
    std::vector<std::int32_t> forecast;
    // What the customers asked for, whether or not the stock could serve it: the last
    // three months per product slot (thousandths of cartons, by month % 3), from which
    // the planners forecast.
    std::vector<std::array<qint64, 3>> asked;
    Random forecastRandom{0, QString()};
    // Summaries' figures.
    std::map<std::tuple<int, int, int, int>, std::array<Figures, 2>> fact2;  // branch, group, custcat, typeCode
    std::map<std::tuple<int, int, int, int, int>, InvoiceStats> invoiceStats;  // month, branch, town, seller, channel
    std::map<std::pair<int, int>, qint64> openOrders;    // warehouse (or branch for a company without), product
    std::vector<std::vector<std::array<qint64, 2>>> groupActual;  // [branch][month*groups + group]: box, rials net of returns
    std::map<int, std::array<qint64, 2>> lastMonthActual;  // product: box, rials of last month, net
    std::map<std::tuple<int, int, int>, SpecialFigures> special;  // month, branch, product
    std::map<std::tuple<int, int, int, int>, CulturalFigures> cultural;  // product, branch, seller, day
    std::map<std::pair<int, int>, CulturalCounts> culturalCounts;  // product, branch
    std::map<int, std::array<qint64, 5>> monthSales;  // product: box, rials, weight, return box, return rials
    std::vector<std::vector<qint64>> boughtSince;  // buyer: [branch][slot] sold since its last purchase
    std::vector<Recallable> recallable;
};

class Simulation {
public:
    Simulation(const BuildContext& context, Business& business, FactFiles& files,
               const std::function<void(const SimulationProgress&)>& progress);
    void run();

private:
    // Simulation.cpp
    void startMonth(int month);
    void endMonth(int month);
    void call(CompanyState& company, int customer, int day);
    qint64 invoice(CompanyState& company, int customer, int day, const std::vector<std::pair<int, qint64>>* forced);
    void collect(CompanyState& company, const CustomerInfo& customer, qint64 saleDocId, int finalDay, qint64 amount);
    void pay(CompanyState& company, int supplier, qint64 purchaseDocId, int day, qint64 amount, int termDays);
    void returnsOf(int day);
    void finalsOf(int day);
    void shapeInvoices(int day);
    void writeDailySales(int day);
    void payroll(int month);
    int addWorkingDays(int day, int count) const;
    int warehouseOfSale(const CompanyState& company, int branch, int product) const;

    // Supply.cpp
    void openingBalances();
    void planProduction(int month);
    void produce(int day);
    void arrivals(int day);
    void replenish(int day);
    void buyMaterials(int day);
    void buyForKarvand(int day);
    void culturalSupply(CompanyState& company, int day);
    void housekeeping(int day);
    void withdraw(int day);
    void shapeStock(int day);
    // ProductionFigures.cpp: the comparison tree's stock cases.
    void shapeFigures(int day);
    qint64 writeDoc(int warehouse, int kind, int day, int counterpartKind, int counterpartId, int otherWarehouse,
                    int receivedDay, std::vector<DocLine>& lines);
    void receive(int warehouse, int product, qint64 quantity);
    void issue(int warehouse, int product, qint64 quantity);
    qint64 weeklyDemand(const CompanyState& company, int branch, int product) const;
    std::vector<std::pair<int, qint64>> bill(int product) const;

    // Summaries.cpp
    void computeForecasts();
    void forecastMonth(int month);
    void applyForecastShapes();
    qint64 forecastRials(const CompanyState& company, int slot, int month) const;
    int monthOfYear(int month) const;  // 1..12, also of next month
    void writePlans();
    void writeForecasts();
    void writeSummaries();
    void writePrices();
    void writeDesiredStock();
    void writeMasters();

    const BuildContext& context_;
    const Catalogue& catalogue_;
    Business& business_;
    const Calendar& calendar_;
    FactFiles& files_;
    std::function<void(const SimulationProgress&)> progress_;
    std::vector<CompanyState> companies_;
    int months_ = 0;
    int planMonths_ = 0;  // the data's months and next month

    // Warehouses (index = AnbarSN - 1) and their stock in thousandths.
    std::vector<std::vector<qint64>> stock_, available_, inTransit_;
    std::vector<std::vector<char>> touched_;
    std::vector<int> factoryProductWarehouse_, factoryRawWarehouse_, factoryPackagingWarehouse_;  // by FactorySN
    std::vector<int> materials_;  // catalogue indexes of the materials, in the list's order
    std::vector<qint64> materialCost_;  // last price paid per unit, by catalogue index
    std::unique_ptr<TableWriter> sanad_, sanadDetail_, tolid_, dailySale_, saleMonthly_;
    qint64 nextSanad_ = 0, nextSanadDetail_ = 0, nextTolid_ = 0;
    std::map<std::pair<int, int>, int> documentNumbers_;  // warehouse, year
    std::vector<std::vector<Arrival>> arrivals_;           // by day
    std::vector<std::vector<FinalLine>> finals_;           // by day
    std::vector<std::vector<ReturnLine>> returns_;         // by day
    std::vector<std::vector<Produce>> production_;         // by day
    std::vector<std::vector<std::int32_t>> calls_;         // by day: company << 24 | customer
    std::vector<int> workingIndex_, workingDays_;          // day → rank among working days, and back
    // Plans: approved plan cartons per product and month (-1 no line) and the plans'
    // identifiers per factory and month.
    std::vector<std::int32_t> plan_;
    std::vector<std::vector<int>> planTitle_;
    std::vector<std::vector<char>> planRevised_;
    std::map<std::pair<int, int>, qint64> forecastRials_;  // company, product: last month's forecast rials set by a shape
    Random random_;
    qint64 salesLines_ = 0;
    std::vector<std::vector<qint64>> materialNeed_;  // [FactorySN][material]: thousandths a week this month
    std::map<std::tuple<int, int, int, int>, std::array<qint64, 5>> daySales_;  // company, channel, export, product
    int currentMoy_ = 0;
    int recallDay_ = -1;  // the day ميرتاش's recall begins  // Jalali month of the month being lived, 0..11
    std::vector<std::pair<int, qint64>> desiredShapes_;  // product, thousandths of cartons
    std::vector<int> figureShapes_;  // the comparison tree's shaped products, chosen on first use
};

}  // namespace demo::simulation
