// The goods: the factories make what their plans say (and a little more or less), buy
// materials when their stock runs low, ship to the distributors' branches each week
// what brought their stock under its reorder point, and the warehouses write a
// document for every movement. Stock is never stored: it is what the documents add up
// to, so that every balance a report shows is receipts minus issues.

#include "SimulationState.h"

#include <algorithm>
#include <cmath>

namespace demo::simulation {
namespace {

// Turns monthly plans, branch demand and material needs into stock movements, and writes a
// warehouse document (with numbered rows) for each one. planProduction fills materialNeed_ and
// queues production runs by day in production_; openingBalances, produce and buyMaterials read
// what it leaves there, so a month must be planned before its days run. Every movement goes
// through receive or issue, which keep stock_, available_ and touched_ in step, followed by
// writeDoc. Goods sent elsewhere count in inTransit_ until arrivals posts them. Only shipments
// landing on or before calendar_.today() are queued in arrivals_; later ones stay in transit.
Cell six(const std::array<char, 7>& text) { return Cell(std::string_view(text.data(), 6)); }

// Rounds a quantity in thousandths up to whole units: 2,500 gives 3, 3,000 gives 3 and 0 gives 0.
qint64 wholeUnitsUp(qint64 thousandths) { return (thousandths + kMilli - 1) / kMilli; }

// A branch's reorder point and order-up-to level for a product, in thousandths of
// cartons, from its expected weekly sales: enough for a large store's order of a slow
// product, and five weeks of a fast one.
std::pair<qint64, qint64> stockLevels(qint64 weekly)
{
    // The reorder point is two weeks of demand and the target is five, each rounded up to whole
    // cartons with floors of 4 and 16. A weekly 1,200 gives 2,400 → 3 → 4 cartons and 6,000 → 6 →
    // 16 cartons, returned as 4,000 and 16,000. A weekly 10,000 gives 20,000 and 50,000.
    return {std::max<qint64>(4, wholeUnitsUp(weekly * 2)) * kMilli, std::max<qint64>(16, wholeUnitsUp(weekly * 5)) * kMilli};
}

// Materials by their place in materials.tsv.
enum Material {
    SulfonicAcid, CausticSoda, Sles, SodaAsh, SodiumSulphate, Glycerin, Hypochlorite, LemonScent, AppleScent, Colour, Salt,
    Bottle750, Bottle1500, Gallon, FlipCap, PumpCap, Carton12, Carton24, Label, PowderBox, Tube
};

// Who sells each material to the maker (SupplierId of its database); the scents and the
// colour are imported.
int supplierOf(int material)
{
    if (material == LemonScent || material == AppleScent || material == Colour)
        return 5;
    // This relies on the enum order: the raw materials before Salt that are not imported all come
    // from supplier 1.
    if (material <= Salt)
        return 1;
    if (material == Carton12 || material == Carton24 || material == PowderBox)
        return 3;
    if (material == Label)
        return 4;
    // Bottles, the gallon, both caps and the tube are left.
    return 2;
}

}  // namespace

// Returns pairs of catalogue material index and thousandths used per carton. Bulk materials are a
// share of the carton's grams, per-piece packaging is n units, and the carton is one unit.
// Example, any group outside the four listed: with 12,000 g and 12 pieces, piece is 1,000 →
// Bottle750. That gives Sles 1,440, caustic soda 120, salt 120, scent 48, colour 6, 12,000 each of
// bottles, caps and labels, and 1,000 of Carton12.
std::vector<std::pair<int, qint64>> Simulation::bill(int product) const
{
    const Product& p = catalogue_.products[static_cast<std::size_t>(product)];
    const qint64 k = p.cartonGrams;  // grams a carton: thousandths of a kilogram
    // The floor of 1 keeps the division by the piece count defined when perCarton is zero or
    // negative.
    const qint64 n = std::max(1, p.perCarton);
    const qint64 piece = k / n;
    std::vector<std::pair<int, qint64>> b;
    const auto add = [&](int material, qint64 thousandths) {
        // Drops materials past the end of materials_, and amounts that integer division turned
        // into zero, for example scent on a carton under 334 g.
        if (material < static_cast<int>(materials_.size()) && thousandths > 0)
            b.emplace_back(materials_[static_cast<std::size_t>(material)], thousandths);
    };
    // The bottle size follows a piece's grams: up to 1,000 g the small bottle, up to 2,500 g the
    // large one, and above that the gallon.
    const int bottle = piece <= 1000 ? Bottle750 : piece <= 2500 ? Bottle1500 : Gallon;
    const int carton = n <= 12 ? Carton12 : Carton24;
    const QString& g = p.groupCode;
    if (g == QLatin1String("5002")) {
        add(SulfonicAcid, k * 20 / 100);
        add(SodaAsh, k * 30 / 100);
        add(SodiumSulphate, k * 40 / 100);
        add(LemonScent, k * 3 / 1000);
        add(PowderBox, n * kMilli);
        add(carton, kMilli);
    } else if (g == QLatin1String("5004")) {
        add(Glycerin, k / 10);
        add(CausticSoda, k * 5 / 100);
        add(Salt, k * 5 / 100);
        add(AppleScent, k * 5 / 1000);
        add(Label, n * kMilli);
        add(Carton24, kMilli);
    } else if (g == QLatin1String("5009")) {
        add(Glycerin, k * 30 / 100);
        add(Colour, k / 1000);
        add(Tube, n * kMilli);
        add(Carton24, kMilli);
    } else if (g == QLatin1String("5006")) {
        add(Hypochlorite, k * 90 / 100);
        add(bottle, n * kMilli);
        add(FlipCap, n * kMilli);
        add(Label, n * kMilli);
        add(carton, kMilli);
    } else {
        add(Sles, k * 12 / 100);
        add(CausticSoda, k / 100);
        add(Salt, k / 100);
        add(p.variant % 2 ? AppleScent : LemonScent, k * 4 / 1000);
        add(Colour, k * 5 / 10000);
        add(bottle, n * kMilli);
        add(g == QLatin1String("5003") || g == QLatin1String("5005") ? PumpCap : FlipCap, n * kMilli);
        add(Label, n * kMilli);
        add(carton, kMilli);
    }
    return b;
}

// Raises the physical and the available quantity by the same amount and marks the pair as moved.
void Simulation::receive(int warehouse, int product, qint64 quantity)
{
    stock_[static_cast<std::size_t>(warehouse)][static_cast<std::size_t>(product)] += quantity;
    available_[static_cast<std::size_t>(warehouse)][static_cast<std::size_t>(product)] += quantity;
    touched_[static_cast<std::size_t>(warehouse)][static_cast<std::size_t>(product)] = 1;
}

// Lowers both quantities without checking what is there, so a balance can go below zero.
void Simulation::issue(int warehouse, int product, qint64 quantity)
{
    stock_[static_cast<std::size_t>(warehouse)][static_cast<std::size_t>(product)] -= quantity;
    available_[static_cast<std::size_t>(warehouse)][static_cast<std::size_t>(product)] -= quantity;
    touched_[static_cast<std::size_t>(warehouse)][static_cast<std::size_t>(product)] = 1;
}

// Sorts the caller's lines by product, which changes their order in place, then merges repeated
// products by adding quantity and rials. It writes one header and one detail row per product, and
// returns the new document serial, or 0 when no lines are left and nothing was written.
qint64 Simulation::writeDoc(int warehouse, int kind, int day, int counterpartKind, int counterpartId, int otherWarehouse,
                            int receivedDay, std::vector<DocLine>& lines)
{
    std::sort(lines.begin(), lines.end(), [](const DocLine& a, const DocLine& b) { return a.product < b.product; });
    std::vector<DocLine> merged;
    for (const DocLine& line : lines) {
        if (!merged.empty() && merged.back().product == line.product) {
            merged.back().quantity += line.quantity;
            merged.back().rials += line.rials;
        } else {
            merged.push_back(line);
        }
    }
    if (merged.empty())
        return 0;
    const CalendarDay& d = calendar_.day(day);
    // Serials are taken only after the empty check, so a document that is not written uses up no
    // number.
    const qint64 sn = ++nextSanad_;
    // Document numbers run per warehouse and per Jalali year, starting at 1 for each pair.
    const int number = ++documentNumbers_[{warehouse, d.jalali.year}];
    // A receipt date is written only for a day already reached. Future or negative days leave both
    // receipt cells null.
    const bool received = receivedDay >= 0 && receivedDay <= calendar_.today();
    // Zero counterpart kinds and ids, and a negative other warehouse, are written as nulls.
    // Warehouses are stored one-based.
    sanad_->put({sn, warehouse + 1, kind, number, six(d.six), d.key, Cell::nullable(counterpartKind, counterpartKind == 0),
                 Cell::nullable(counterpartId, counterpartId == 0), Cell::nullable(otherWarehouse + 1, otherWarehouse < 0),
                 received ? six(calendar_.day(receivedDay).six) : nil(), received ? Cell(calendar_.day(receivedDay).key) : nil(),
                 nil()});
    int row = 0;
    for (const DocLine& line : merged)
        sanadDetail_->put({++nextSanadDetail_, sn, ++row, catalogue_.products[static_cast<std::size_t>(line.product)].sn,
                           dec(line.quantity, 3), dec(line.rials, 0)});
    return sn;
}

// Returns thousandths of cartons: the branch's expected figure times 6, times this product's
// seasonal weight as a share of the company's weight sum. The season factor is chosen by product
// group and currentMoy_. With no positive weight sum the demand is 0, and the cast truncates any
// fraction.
qint64 Simulation::weeklyDemand(const CompanyState& company, int branch, int product) const
{
    if (company.weightSum <= 0)
        return 0;
    const Product& p = catalogue_.products[static_cast<std::size_t>(product)];
    const double weight = static_cast<double>(business_.products[static_cast<std::size_t>(product)].weight)
                          * business_.season[static_cast<std::size_t>(p.groupSn)][static_cast<std::size_t>(currentMoy_)];
    return static_cast<qint64>(company.expected[static_cast<std::size_t>(branch)] * 6.0 * weight / company.weightSum * kMilli);
}

void Simulation::openingBalances()
{
    // What each warehouse held when the data begins.
    std::map<int, std::vector<DocLine>> docs;
    // Month 0 prices all opening stock.
    const int month = 0;
    for (CompanyState& c : companies_) {
        if (c.model->role != CompanyRole::Distributor)
            continue;
        for (std::size_t bi = 0; bi < c.model->branches.size(); ++bi) {
            const int wh = c.model->branchWarehouse[bi] - 1;
            for (const int p : c.offer) {
                if (!business_.activeOn(p, 0))
                    continue;
                // A distributor branch opens at its order-up-to level in whole cartons, valued at
                // 85 percent of list price.
                const qint64 box = stockLevels(weeklyDemand(c, static_cast<int>(bi), p)).second / kMilli;
                docs[wh].push_back({p, box * kMilli, box * business_.listPrice(p, month) * 85 / 100});
            }
        }
    }
    for (std::size_t i = 0; i < catalogue_.products.size(); ++i) {
        const Product& p = catalogue_.products[i];
        if (p.kind != KindOfGoods::Product || !business_.activeOn(static_cast<int>(i), 0))
            continue;
        // plan_ is product-major with planMonths_ columns, so this is the product's first planned
        // month.
        const qint64 planned = plan_[i * static_cast<std::size_t>(planMonths_)];
        // A factory opens with three quarters of that month's plan, at least two cartons, valued
        // at cost.
        const qint64 box = std::max<qint64>(2, planned * 3 / 4);
        docs[factoryProductWarehouse_[static_cast<std::size_t>(p.factorySn)]].push_back(
            {static_cast<int>(i), box * kMilli, box * business_.costPrice(static_cast<int>(i), month)});
    }
    for (int f = 1; f <= 3; ++f) {
        for (std::size_t k = 0; k < materials_.size(); ++k) {
            const int m = materials_[k];
            // materialNeed_ is filled only by planProduction, so that must run before this.
            const qint64 weekly = materialNeed_[static_cast<std::size_t>(f)][k];
            if (weekly <= 0)
                continue;
            // Four weeks of weekly need, rounded up to whole units and valued at the current
            // material cost.
            const qint64 units = wholeUnitsUp(weekly * 4);
            const bool packaging = catalogue_.products[static_cast<std::size_t>(m)].kind == KindOfGoods::Packaging;
            const int wh = packaging ? factoryPackagingWarehouse_[static_cast<std::size_t>(f)]
                                     : factoryRawWarehouse_[static_cast<std::size_t>(f)];
            docs[wh].push_back({m, units * kMilli, units * materialCost_[static_cast<std::size_t>(m)]});
        }
    }
    // The map keys gather everything for one warehouse into a single opening document of kind 80
    // on day 0. The stock is posted before writeDoc sorts the lines.
    for (auto& [wh, lines] : docs) {
        for (const DocLine& line : lines)
            receive(wh, line.product, line.quantity);
        writeDoc(wh, 80, 0, 0, 0, -1, -1, lines);
    }
}

void Simulation::planProduction(int month)
{
    const CalendarMonth& m = calendar_.month(month);
    const Shapes& shapes = business_.shapes;
    // The generator is seeded with the month's name, so each month draws the same numbers whatever
    // ran before it.
    Random random(context_.seed, QStringLiteral("Simulation.production.") + QString::number(month));
    // One row per factory plus one, so factorySn indexes it directly. Each month starts from zero
    // need.
    materialNeed_.assign(catalogue_.factories.size() + 1, std::vector<qint64>(materials_.size(), 0));
    for (std::size_t i = 0; i < catalogue_.products.size(); ++i) {
        const Product& p = catalogue_.products[i];
        if (p.kind != KindOfGoods::Product || !business_.activeIn(static_cast<int>(i), month))
            continue;
        qint64 planned = plan_[i * static_cast<std::size_t>(planMonths_) + static_cast<std::size_t>(month)];
        // For the chosen product in the chosen month, the plan is replaced by the sum of the
        // companies' forecasts for that month, with negative forecasts counted as zero.
        const bool unplanned = static_cast<int>(i) == shapes.unplannedProduct && month == shapes.twoMonthsAgo;
        if (unplanned) {
            // Made without a line in the month's plan: as much as its forecasts asked.
            planned = 0;
            for (const CompanyState& c : companies_) {
                if (c.forecast.empty() || c.model->productSlot[i] < 0)
                    continue;
                planned += std::max(0, c.forecast[static_cast<std::size_t>(c.model->productSlot[i]) * static_cast<std::size_t>(planMonths_)
                                                  + static_cast<std::size_t>(month)]);
            }
        }
        if (planned <= 0)
            continue;
        // Materials for a week of the plan, whatever is then made.
        const auto materials = bill(static_cast<int>(i));
        for (const auto& [material, perCarton] : materials) {
            const std::size_t k = static_cast<std::size_t>(std::find(materials_.begin(), materials_.end(), material) - materials_.begin());
            // Weekly need is per-carton use times the month's planned cartons, spread over the
            // working days and taken for six of them. With planned 260, 26 working days and 1,440
            // per carton, that is 1,440 × 260 × 6 / 26 = 86,400 thousandths. The need follows the
            // plan, not the quantity later made.
            materialNeed_[static_cast<std::size_t>(p.factorySn)][k] += perCarton * planned * 6 / std::max(1, m.fullWorkingDays);
        }
        // The factory makes about its plan, more when its stock ran low and less when it
        // piles up: half the gap to a stock of half a month's plan.
        const qint64 onHand = stock_[static_cast<std::size_t>(factoryProductWarehouse_[static_cast<std::size_t>(p.factorySn)])][i] / kMilli;
        // Example: planned 1,000, a draw of 100 and 200 cartons on hand give 1,000 + (500 − 200) /
        // 2 = 1,150. The clamp then keeps the result between 500 and 1,600.
        qint64 made = planned * random.between(90, 105) / 100 + (planned / 2 - onHand) / 2;
        made = std::clamp(made, planned / 2, planned * 8 / 5);
        if (static_cast<int>(i) == shapes.unmadeProduct && month == shapes.twoMonthsAgo)
            made = 0;
        if (made <= 0)
            continue;
        // One run up to 300 cartons, two up to 1,500, and three above that.
        const int runs = 1 + (made > 300) + (made > 1500);
        std::vector<int> picked;
        // Draws distinct working-day offsets. The cap at the month's working days lets the loop
        // end when a month has fewer days than runs.
        while (static_cast<int>(picked.size()) < std::min(runs, m.fullWorkingDays)) {
            const int n = static_cast<int>(random.between(0, m.fullWorkingDays - 1));
            if (std::find(picked.begin(), picked.end(), n) == picked.end())
                picked.push_back(n);
        }
        std::sort(picked.begin(), picked.end());
        const qint64 each = made / static_cast<qint64>(picked.size());
        for (std::size_t r = 0; r < picked.size(); ++r) {
            const int day = calendar_.nthWorkingDay(month, picked[r]);
            // The first run takes the remainder of the split: 1,151 over two runs gives 576 and
            // 575.
            const qint64 quantity = r == 0 ? made - each * static_cast<qint64>(picked.size() - 1) : each;
            // A run whose working day comes back negative is dropped, along with its cartons.
            if (day >= 0)
                production_[static_cast<std::size_t>(day)].push_back({p.factorySn, static_cast<int>(i), quantity * kMilli});
        }
    }
}

void Simulation::produce(int day)
{
    auto& list = production_[static_cast<std::size_t>(day)];
    if (list.empty())
        return;
    const CalendarDay& d = calendar_.day(day);
    std::map<int, std::vector<DocLine>> made, used;  // warehouse
    for (const Produce& p : list) {
        const Product& product = catalogue_.products[static_cast<std::size_t>(p.product)];
        const int wh = factoryProductWarehouse_[static_cast<std::size_t>(p.factory)];
        const int title = planTitle_[static_cast<std::size_t>(p.factory)][static_cast<std::size_t>(d.month)];
        // Thousandths of cartons times grams per carton, divided by 1,000, gives grams. Adding 500
        // and dividing again rounds to kilograms, which are thousandths of a tonne. For example,
        // 5,000 (five cartons) of 12,000 g gives 60,000 g, or 60.
        const qint64 tonnes = (p.quantity * product.cartonGrams / kMilli + 500) / 1000;  // thousandths of a tonne
        tolid_->put({++nextTolid_, p.factory, wh + 1, product.sn, six(d.six), d.key, dec(p.quantity, 3), dec(tonnes, 3),
                     Cell::nullable(title, title == 0)});
        // The value counts whole cartons only, because the quantity is truncated before it is
        // multiplied by the cost.
        made[wh].push_back({p.product, p.quantity, p.quantity / kMilli * business_.costPrice(p.product, d.month)});
        for (const auto& [material, perCarton] : bill(p.product)) {
            const bool packaging = catalogue_.products[static_cast<std::size_t>(material)].kind == KindOfGoods::Packaging;
            const int from = packaging ? factoryPackagingWarehouse_[static_cast<std::size_t>(p.factory)]
                                       : factoryRawWarehouse_[static_cast<std::size_t>(p.factory)];
            // The bill's per-carton thousandths scaled by the thousandths of cartons made. The
            // rials on the next line divide the unit cost back by 1,000.
            const qint64 quantity = perCarton * p.quantity / kMilli;
            used[from].push_back({material, quantity, quantity * materialCost_[static_cast<std::size_t>(material)] / kMilli});
        }
    }
    // One receipt document of kind 3 per product warehouse, with the warehouse's factory as
    // counterpart of kind 5.
    for (auto& [wh, lines] : made) {
        for (const DocLine& line : lines)
            receive(wh, line.product, line.quantity);
        writeDoc(wh, 3, day, 5, catalogue_.warehouses[static_cast<std::size_t>(wh)].factorySn, -1, -1, lines);
    }
    // One issue document of kind 21 per raw-material or packaging warehouse, written after the
    // receipts.
    for (auto& [wh, lines] : used) {
        for (const DocLine& line : lines)
            issue(wh, line.product, line.quantity);
        writeDoc(wh, 21, day, 5, catalogue_.warehouses[static_cast<std::size_t>(wh)].factorySn, -1, -1, lines);
    }
    // Emptying and shrinking releases the day's list, since that day is not run again.
    list.clear();
    list.shrink_to_fit();
}

void Simulation::arrivals(int day)
{
    auto& list = arrivals_[static_cast<std::size_t>(day)];
    for (Arrival& a : list) {
        for (const DocLine& line : a.lines) {
            receive(a.toWarehouse, line.product, line.quantity);
            // The goods leave transit as they are received, so branch positions stop counting them
            // twice.
            inTransit_[static_cast<std::size_t>(a.toWarehouse)][static_cast<std::size_t>(line.product)] -= line.quantity;
            const KindOfGoods kind = catalogue_.products[static_cast<std::size_t>(line.product)].kind;
            if ((kind == KindOfGoods::RawMaterial || kind == KindOfGoods::Packaging) && line.quantity > 0)
                materialCost_[static_cast<std::size_t>(line.product)] = line.rials * kMilli / line.quantity;
        }
        // writeDoc sorts a.lines here, so front() below is the lowest product index of the
        // delivery.
        writeDoc(a.toWarehouse, a.kind, day, a.counterpartKind, a.counterpartId, a.fromWarehouse, -1, a.lines);
        // Now and then part of a purchase goes back to its supplier.
        if ((a.kind == 1 || a.kind == 2) && a.counterpartKind == 1 && random_.chance(3) && !a.lines.empty()) {
            DocLine back = a.lines.front();
            // Three percent of the first line, cut to whole units and at least one unit. For
            // example, 50,000 gives 1,500, which becomes 1,000.
            back.quantity = std::max<qint64>(kMilli, back.quantity * 3 / 100 / kMilli * kMilli);
            // Valued at the unit cost that this delivery has just set.
            back.rials = back.quantity * materialCost_[static_cast<std::size_t>(back.product)] / kMilli;
            issue(a.toWarehouse, back.product, back.quantity);
            std::vector<DocLine> lines{back};
            writeDoc(a.toWarehouse, 23, day, 1, a.counterpartId, -1, -1, lines);
        }
    }
    list.clear();
    list.shrink_to_fit();
}

void Simulation::replenish(int day)
{
    const int weekday = calendar_.day(day).weekday;
    const int month = calendar_.day(day).month;
    for (CompanyState& c : companies_) {
        if (c.model->role != CompanyRole::Distributor)
            continue;
        struct Need {
            int branch, product;
            qint64 box;
        };
        std::vector<Need> needs;
        for (std::size_t bi = 0; bi < c.model->branches.size(); ++bi) {
            // Each branch is reviewed on the weekday matching its index modulo 5, so branches 0
            // and 5 share a day.
            if (static_cast<int>(bi) % 5 != weekday)
                continue;
            const std::size_t wh = static_cast<std::size_t>(c.model->branchWarehouse[bi] - 1);
            for (const int p : c.offer) {
                // Nothing is sent in a product's last week: it would arrive after it was withdrawn.
                if (catalogue_.products[static_cast<std::size_t>(p)].kind != KindOfGoods::Product || !business_.activeOn(p, day + 7))
                    continue;
                const auto [reorder, target] = stockLevels(weeklyDemand(c, static_cast<int>(bi), p));
                // The position counts what is available plus what is already on the way, so a
                // branch does not reorder goods still in transit.
                const qint64 position = available_[wh][static_cast<std::size_t>(p)] + inTransit_[wh][static_cast<std::size_t>(p)];
                if (position < reorder)
                    needs.push_back({static_cast<int>(bi), p, wholeUnitsUp(target - position)});
            }
        }
        if (!needs.empty()) {
            // The factories ship what they have, branch by branch.
            std::map<std::pair<int, int>, std::vector<DocLine>> shipped;  // factory warehouse, branch
            std::map<int, std::array<qint64, 3>> requested;               // product: asked, delivered, last arrival
            for (const Need& n : needs) {
                const Product& product = catalogue_.products[static_cast<std::size_t>(n.product)];
                const int fw = factoryProductWarehouse_[static_cast<std::size_t>(product.factorySn)];
                // A factory ships only whole cartons it has available. Earlier needs in this loop
                // have already lowered that figure, so later branches get what is left.
                const qint64 free = std::max<qint64>(0, available_[static_cast<std::size_t>(fw)][static_cast<std::size_t>(n.product)] / kMilli);
                const qint64 box = std::min(n.box, free);
                auto& r = requested[n.product];
                // The amount asked is counted even when nothing can be shipped.
                r[0] += n.box;
                if (box <= 0)
                    continue;
                issue(fw, n.product, box * kMilli);
                shipped[{fw, n.branch}].push_back({n.product, box * kMilli, box * business_.costPrice(n.product, month)});
            }
            for (auto& [key, lines] : shipped) {
                const auto [fw, branch] = key;
                const int to = c.model->branchWarehouse[static_cast<std::size_t>(branch)] - 1;
                // Branch 0 gets goods the next working day; the others get them after 2 to 4 days,
                // by index modulo 3.
                const int arrival = addWorkingDays(day, branch == 0 ? 1 : 2 + branch % 3);
                Arrival a{to, fw, 18, 3, 23, {}};
                for (const DocLine& line : lines) {
                    inTransit_[static_cast<std::size_t>(to)][static_cast<std::size_t>(line.product)] += line.quantity;
                    // The arriving lines are valued at 85 percent of list price, while the
                    // dispatch document below uses cost.
                    a.lines.push_back({line.product, line.quantity,
                                       line.quantity / kMilli * business_.listPrice(line.product, month) * 85 / 100});
                    // Only deliveries already reached count as delivered. r[2] keeps the latest of
                    // their arrival days.
                    if (arrival <= calendar_.today()) {
                        auto& r = requested[line.product];
                        r[1] += line.quantity / kMilli;
                        r[2] = std::max<qint64>(r[2], arrival);
                    }
                }
                // The dispatch, kind 26, carries the arrival day, so it shows as received only
                // once that day has been reached.
                writeDoc(fw, 26, day, 3, c.model->companyNo, to, arrival, lines);
                if (arrival <= calendar_.today())
                    arrivals_[static_cast<std::size_t>(arrival)].push_back(std::move(a));
            }
            const CalendarDay& d = calendar_.day(day);
            for (const auto& [product, r] : requested) {
                const bool arrived = r[1] > 0;
                // One request row per product and day for the whole company, filed under its first
                // branch. It carries the amounts asked and delivered, and the last arrival day or
                // nulls.
                c.request->put({++c.nextRequest, c.model->branches.front()->id, 1,
                                catalogue_.products[static_cast<std::size_t>(product)].sn, six(d.six), d.key, dec(r[0], 0),
                                dec(r[1], 0), arrived ? six(calendar_.day(static_cast<int>(r[2])).six) : nil(),
                                arrived ? Cell(calendar_.day(static_cast<int>(r[2])).key) : nil()});
            }
        }
        // Companies with optional rows restock their cultural products once a week, on weekday 0.
        if (c.model->optionalRows && weekday == 0)
            culturalSupply(c, day);
    }
}

void Simulation::culturalSupply(CompanyState& c, int day)
{
    // The centre buys the cultural products from their publisher and passes them on to
    // the branches.
    const int month = calendar_.day(day).month;
    // The first branch's warehouse is the centre. It buys for everyone and feeds the other
    // branches.
    const int centre = c.model->branchWarehouse.front() - 1;
    std::map<int, std::vector<DocLine>> transfers;  // branch
    std::vector<DocLine> bought;
    for (const int p : c.offer) {
        if (catalogue_.products[static_cast<std::size_t>(p)].kind != KindOfGoods::Cultural || !business_.activeOn(p, day))
            continue;
        qint64 reorderAll = 0, targetAll = 0;
        for (std::size_t bi = 0; bi < c.model->branches.size(); ++bi) {
            // The centre's own levels are included, so the sums cover every branch's reorder point
            // and target.
            const auto [reorder, target] = stockLevels(weeklyDemand(c, static_cast<int>(bi), p));
            reorderAll += reorder;
            targetAll += target;
            if (bi == 0)
                continue;
            const std::size_t wh = static_cast<std::size_t>(c.model->branchWarehouse[bi] - 1);
            const qint64 position = available_[wh][static_cast<std::size_t>(p)] + inTransit_[wh][static_cast<std::size_t>(p)];
            if (position >= reorder)
                continue;
            // The transfer is the gap to the branch target, limited to whole cartons the centre
            // has available.
            const qint64 box = std::min(wholeUnitsUp(target - position),
                                        std::max<qint64>(0, available_[static_cast<std::size_t>(centre)][static_cast<std::size_t>(p)] / kMilli));
            if (box <= 0)
                continue;
            issue(centre, p, box * kMilli);
            // Transfers are valued at 75 percent of list price.
            transfers[static_cast<int>(bi)].push_back({p, box * kMilli, box * business_.listPrice(p, month) * 75 / 100});
        }
        // The centre's available stock has already been cut by this product's transfers, so its
        // purchase also covers them.
        const qint64 position = available_[static_cast<std::size_t>(centre)][static_cast<std::size_t>(p)]
                                + inTransit_[static_cast<std::size_t>(centre)][static_cast<std::size_t>(p)];
        if (position < reorderAll)
            bought.push_back({p, wholeUnitsUp(targetAll - position) * kMilli, 0});
    }
    for (auto& [branch, lines] : transfers) {
        const int to = c.model->branchWarehouse[static_cast<std::size_t>(branch)] - 1;
        // Transfers take 1 to 3 working days, by branch index modulo 3.
        const int arrival = addWorkingDays(day, 1 + branch % 3);
        for (const DocLine& line : lines)
            inTransit_[static_cast<std::size_t>(to)][static_cast<std::size_t>(line.product)] += line.quantity;
        // The arrival copies the lines before writeDoc sorts and merges them; arrivals sorts its
        // own copy again.
        Arrival a{to, centre, 7, 4, 0, lines};
        writeDoc(centre, 22, day, 4, 0, to, arrival, lines);
        if (arrival <= calendar_.today())
            arrivals_[static_cast<std::size_t>(arrival)].push_back(std::move(a));
    }
    if (bought.empty())
        return;
    const CalendarDay& d = calendar_.day(day);
    const int arrival = addWorkingDays(day, 2);
    const qint64 docId = ++c.nextPurchaseDoc;
    // A purchase document of kind 4 for the centre's warehouse. The header amount is written as
    // zero.
    c.purchaseDoc->put({docId, c.model->branches.front()->id, 4, six(d.six), d.key, centre + 1, 0, dec(0, 0)});
    int row = 0;
    for (DocLine& line : bought) {
        const qint64 box = line.quantity / kMilli;
        const qint64 price = business_.listPrice(line.product, month) * 75 / 100;
        // The line value is set here so that both the total and the queued arrival carry it.
        line.rials = price * box;
        c.purchaseRow->put({++c.nextPurchaseRow, docId, ++row, catalogue_.products[static_cast<std::size_t>(line.product)].sn,
                            dec(line.quantity, 3), dec(price, 0), dec(line.rials, 0), dec(0, 0), dec(0, 0), dec(line.rials, 0)});
        inTransit_[static_cast<std::size_t>(centre)][static_cast<std::size_t>(line.product)] += line.quantity;
        // An arrival counts as delivered only if its day has been reached. Otherwise the request
        // shows zero delivered and no arrival date.
        const bool arrived = arrival <= calendar_.today();
        c.request->put({++c.nextRequest, c.model->branches.front()->id, 4,
                        catalogue_.products[static_cast<std::size_t>(line.product)].sn, six(d.six), d.key, dec(box, 0),
                        dec(arrived ? box : 0, 0), arrived ? six(calendar_.day(arrival).six) : nil(),
                        arrived ? Cell(calendar_.day(arrival).key) : nil()});
    }
    qint64 total = 0;
    for (const DocLine& line : bought)
        total += line.rials;
    // The whole purchase is paid through pay with 30 as its last argument.
    pay(c, 4, docId, day, total, 30);
    if (arrival <= calendar_.today())
        arrivals_[static_cast<std::size_t>(arrival)].push_back(Arrival{centre, -1, 1, 1, 4, bought});
}

void Simulation::buyForKarvand(int day)
{
    // كاروند's branches buy from the two distributors, once a month each, what they sold
    // since.
    const int month = calendar_.day(day).month;
    const CalendarDay& d = calendar_.day(day);
    for (CompanyState& c : companies_) {
        if (c.model->role != CompanyRole::Buyer)
            continue;
        for (std::size_t bi = 0; bi < c.model->branches.size(); ++bi) {
            // Each branch buys on the working day of the month given by its index modulo 5,
            // counted from zero.
            if (day != calendar_.nthWorkingDay(month, static_cast<int>(bi % 5)))
                continue;
            for (int supplier = 1; supplier <= 2; ++supplier) {
                // Supplier 1 stands for company 31 and supplier 2 for company 32. A product goes
                // to the one that distributes its brand.
                const int distributor = supplier == 1 ? 31 : 32;
                std::vector<std::pair<int, qint64>> lines;
                for (std::size_t slot = 0; slot < c.model->products.size(); ++slot) {
                    const qint64 box = c.boughtSince[bi][slot];
                    const int p = c.model->products[slot];
                    const Brand* brand = catalogue_.brand(catalogue_.products[static_cast<std::size_t>(p)].brandSn);
                    if (box <= 0 || !brand || brand->distributorCompanyNo != distributor)
                        continue;
                    lines.emplace_back(p, box);
                    // Taking a product resets its count, so the next purchase covers only what was
                    // sold after this one.
                    c.boughtSince[bi][slot] = 0;
                }
                if (lines.empty())
                    continue;
                const qint64 docId = ++c.nextPurchaseDoc;
                // These purchases move no stock and leave the warehouse cell null. The branch
                // records the document and pays.
                c.purchaseDoc->put({docId, c.model->branches[bi]->id, supplier, six(d.six), d.key, nil(), 0, dec(0, 0)});
                int row = 0;
                qint64 total = 0;
                for (const auto& [p, box] : lines) {
                    // Priced at 92 percent of list, with no line or invoice discount.
                    const qint64 price = business_.listPrice(p, month) * 92 / 100;
                    c.purchaseRow->put({++c.nextPurchaseRow, docId, ++row, catalogue_.products[static_cast<std::size_t>(p)].sn,
                                        dec(box, 0), dec(price, 0), dec(price * box, 0), dec(0, 0), dec(0, 0),
                                        dec(price * box, 0)});
                    total += price * box;
                }
                pay(c, supplier, docId, day, total, 45);
            }
        }
    }
}

void Simulation::buyMaterials(int day)
{
    // Each factory reviews its materials on its own day of the week and buys six weeks'
    // worth of what fell under two weeks'.
    const int weekday = calendar_.day(day).weekday;
    const int month = calendar_.day(day).month;
    const CalendarDay& d = calendar_.day(day);
    // The third company is the maker. Its own generator drives prices and discounts, so changing
    // the order of these draws changes every later invoice.
    CompanyState& maker = companies_[2];
    Random& random = maker.random;
    for (int f = 1; f <= 3; ++f) {
        // Factory f reviews on weekday f, so each factory reviews once a week.
        if (weekday != f)
            continue;
        std::map<std::pair<int, int>, std::vector<std::pair<int, qint64>>> orders;  // supplier, warehouse: material, units
        for (std::size_t k = 0; k < materials_.size(); ++k) {
            const int m = materials_[k];
            const qint64 weekly = materialNeed_[static_cast<std::size_t>(f)][k];
            if (weekly <= 0)
                continue;
            const bool packaging = catalogue_.products[static_cast<std::size_t>(m)].kind == KindOfGoods::Packaging;
            const int wh = packaging ? factoryPackagingWarehouse_[static_cast<std::size_t>(f)]
                                     : factoryRawWarehouse_[static_cast<std::size_t>(f)];
            const qint64 position = available_[static_cast<std::size_t>(wh)][static_cast<std::size_t>(m)]
                                    + inTransit_[static_cast<std::size_t>(wh)][static_cast<std::size_t>(m)];
            // A material is ordered only when its position falls under two weeks of need. The
            // order then tops it up to six weeks: with weekly 86,400 and a position of 100,000,
            // that is 518,400 − 100,000, or 419 units.
            if (position >= 2 * weekly)
                continue;
            // supplierOf takes the enum position, which is the index into materials_. Lines are
            // grouped by supplier and warehouse, one invoice each.
            orders[{supplierOf(static_cast<int>(k)), wh}].emplace_back(m, wholeUnitsUp(6 * weekly - position));
        }
        for (const auto& [key, lines] : orders) {
            const auto [supplier, wh] = key;
            const bool imported = supplier == 5;
            struct Row {
                int material;
                qint64 units, price, gross, discount, share, net;
            };
            std::vector<Row> rows;
            qint64 afterRows = 0;
            for (const auto& [m, units] : lines) {
                Row r{m, units, 0, 0, 0, 0, 0};
                // The base price is scaled by the month's inflation, read as a factor times
                // 10,000. It is then moved by a random −8 to +8 percent and cut to whole tens,
                // with a floor of 10.
                r.price = business_.products[static_cast<std::size_t>(m)].basePrice * business_.inflation[static_cast<std::size_t>(month)]
                          / 10000 * random.between(92, 108) / 100 / 10 * 10;
                r.price = std::max<qint64>(10, r.price);
                r.gross = r.price * units;
                // Some lines get a 2 percent line discount.
                r.discount = random.chance(20) ? r.gross * 2 / 100 : 0;
                afterRows += r.gross - r.discount;
                rows.push_back(r);
            }
            // An invoice discount shared over the lines by their amounts, to the rial.
            const qint64 invoiceDiscount = random.chance(10) ? afterRows / 100 : 0;
            qint64 shared = 0;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                Row& r = rows[i];
                // Every row takes its share in proportion to its amount after the line discount,
                // and the last row takes the remainder so the shares add up exactly. For example,
                // 1,000 over rows of 33,333 and 66,667 gives 333 and 667. The afterRows check
                // avoids dividing by zero.
                r.share = i + 1 == rows.size() ? invoiceDiscount - shared
                                                : (afterRows > 0 ? invoiceDiscount * (r.gross - r.discount) / afterRows : 0);
                shared += r.share;
                r.net = r.gross - r.discount - r.share;
            }
            const qint64 docId = ++maker.nextPurchaseDoc;
            const int branchId = maker.model->branches.back()->id;  // the factories' office
            maker.purchaseDoc->put({docId, branchId, supplier, six(d.six), d.key, wh + 1, imported ? 1 : 0, dec(invoiceDiscount, 0)});
            int rowNo = 0;
            // Supplier 5 makes the purchase imported, of kind 2. It then arrives after five
            // working days and is paid against 60 instead of 30.
            Arrival a{wh, -1, imported ? 2 : 1, 1, supplier, {}};
            for (const Row& r : rows) {
                maker.purchaseRow->put({++maker.nextPurchaseRow, docId, ++rowNo,
                                        catalogue_.products[static_cast<std::size_t>(r.material)].sn, dec(r.units, 0),
                                        dec(r.price, 0), dec(r.gross, 0), dec(r.discount, 0), dec(r.share, 0), dec(r.net, 0)});
                inTransit_[static_cast<std::size_t>(wh)][static_cast<std::size_t>(r.material)] += r.units * kMilli;
                // The arrival carries the net line value, so the material cost set on receipt
                // includes all discounts.
                a.lines.push_back({r.material, r.units * kMilli, r.net});
            }
            // Payment is the sum after both kinds of discount, which equals the sum of the net
            // lines.
            pay(maker, supplier, docId, day, afterRows - invoiceDiscount, imported ? 60 : 30);
            const int arrival = addWorkingDays(day, imported ? 5 : 2);
            if (arrival <= calendar_.today())
                arrivals_[static_cast<std::size_t>(arrival)].push_back(std::move(a));
        }
    }
}

void Simulation::housekeeping(int day)
{
    const CalendarDay& d = calendar_.day(day);
    // Housekeeping runs only on working days.
    if (!d.working)
        return;
    const int month = d.month;
    const CalendarMonth& m = calendar_.month(month);
    Random& random = random_;
    // Returns the finished product with the largest positive stock in a warehouse, taking the
    // lowest index on a tie, or −1 when none has stock.
    const auto finishedIn = [&](int wh) {
        int best = -1;
        qint64 most = 0;
        for (std::size_t p = 0; p < catalogue_.products.size(); ++p) {
            if (catalogue_.products[p].kind == KindOfGoods::Product && stock_[static_cast<std::size_t>(wh)][p] > most) {
                most = stock_[static_cast<std::size_t>(wh)][p];
                best = static_cast<int>(p);
            }
        }
        return best;
    };
    for (int f = 1; f <= 3; ++f) {
        const int products = factoryProductWarehouse_[static_cast<std::size_t>(f)];
        // Damaged goods are written off once a month.
        if (day == calendar_.nthWorkingDay(month, 9)) {
            const int p = finishedIn(products);
            if (p >= 0) {
                const qint64 box = std::max<qint64>(1, stock_[static_cast<std::size_t>(products)][static_cast<std::size_t>(p)] / kMilli / 500);
                std::vector<DocLine> lines{{p, box * kMilli, box * business_.costPrice(p, month)}};
                issue(products, p, box * kMilli);
                writeDoc(products, 24, day, 0, 0, -1, -1, lines);
            }
        }
        // The year's stocktaking finds a few cartons more or less.
        if (m.month == 12 && day == calendar_.nthWorkingDay(month, m.fullWorkingDays - 2)) {
            std::vector<DocLine> more, less;
            for (int n = 0; n < 2; ++n) {
                // Stock changes only after this loop, so both passes pick the same product. The
                // first is always a surplus; the second is a shortage unless the stock is below
                // the cartons drawn, in which case it is a surplus too.
                const int p = finishedIn(products);
                if (p < 0)
                    break;
                const qint64 box = random.between(1, 3);
                if (n == 0 || stock_[static_cast<std::size_t>(products)][static_cast<std::size_t>(p)] < box * kMilli)
                    more.push_back({p, box * kMilli, box * business_.costPrice(p, month)});
                else
                    less.push_back({p, box * kMilli, box * business_.costPrice(p, month)});
            }
            for (const DocLine& line : more)
                receive(products, line.product, line.quantity);
            for (const DocLine& line : less)
                issue(products, line.product, line.quantity);
            writeDoc(products, 10, day, 0, 0, -1, -1, more);
            // With no shortage, writeDoc gets an empty list and writes nothing.
            writeDoc(products, 25, day, 0, 0, -1, -1, less);
        }
        // Unused labels come back from the lines.
        if (day == calendar_.nthWorkingDay(month, 14)) {
            const int wh = factoryPackagingWarehouse_[static_cast<std::size_t>(f)];
            const int label = materials_[Label];
            const qint64 units = random.between(20, 200);
            std::vector<DocLine> lines{{label, units * kMilli, units * materialCost_[static_cast<std::size_t>(label)]}};
            receive(wh, label, units * kMilli);
            writeDoc(wh, 11, day, 5, f, -1, -1, lines);
        }
        // Scent samples left on consignment each season.
        if ((m.month - 1) % 3 == 0 && day == calendar_.nthWorkingDay(month, 0)) {
            const int wh = factoryRawWarehouse_[static_cast<std::size_t>(f)];
            const int scent = materials_[LemonScent];
            const qint64 kilos = random.between(5, 20);
            std::vector<DocLine> lines{{scent, kilos * kMilli, kilos * materialCost_[static_cast<std::size_t>(scent)]}};
            receive(wh, scent, kilos * kMilli);
            writeDoc(wh, 8, day, 1, 5, -1, -1, lines);
        }
    }
}

void Simulation::withdraw(int day)
{
    // On a product's last day its distributors send what is left back to its factory,
    // which writes it off with its own stock: nothing of it moves afterwards.
    for (std::size_t i = 0; i < catalogue_.products.size(); ++i) {
        const Product& p = catalogue_.products[i];
        if (p.kind != KindOfGoods::Product || business_.products[i].lastDay != day)
            continue;
        const int product = static_cast<int>(i);
        const int month = calendar_.day(day).month;
        const int fw = factoryProductWarehouse_[static_cast<std::size_t>(p.factorySn)];
        for (const CompanyState& c : companies_) {
            if (c.model->role != CompanyRole::Distributor)
                continue;
            for (const int sn : c.model->branchWarehouse) {
                // The physical stock is used, so everything still in the branch goes back,
                // whatever is reserved there.
                const qint64 left = stock_[static_cast<std::size_t>(sn - 1)][i];
                if (left <= 0)
                    continue;
                std::vector<DocLine> lines{{product, left, left / kMilli * business_.costPrice(product, month)}};
                issue(sn - 1, product, left);
                // The branch issue, kind 22, is dated as received the same day, and the factory
                // records the receipt as kind 7.
                writeDoc(sn - 1, 22, day, 4, 0, fw, day, lines);
                receive(fw, product, left);
                writeDoc(fw, 7, day, 4, 0, sn - 1, -1, lines);
            }
        }
        // The factory's stock now includes the returns, and all of it is written off as kind 24.
        // The value counts whole cartons only.
        const qint64 left = stock_[static_cast<std::size_t>(fw)][i];
        if (left > 0) {
            std::vector<DocLine> lines{{product, left, left / kMilli * business_.costPrice(product, month)}};
            issue(fw, product, left);
            writeDoc(fw, 24, day, 0, 0, -1, -1, lines);
        }
    }
}

void Simulation::shapeStock(int day)
{
    // Six products whose sales stock stands at 40, 60 and 130 percent of the desired
    // level and just below; a stocktaking correction makes the stock divisible where an
    // exact percentage needs it.
    const Shapes& shapes = business_.shapes;
    const int month = calendar_.day(day).month;
    struct Target {
        int percent;  // hundredths
        int divisor;  // the sales stock must be a multiple of it
    };
    // Each entry goes to the next eligible product in catalogue order. The divisors let the exact
    // percentages divide cleanly: 60 percent needs a multiple of 3 and 130 percent a multiple of
    // 13.
    const Target targets[] = {{4000, 1}, {6000, 3}, {13000, 13}, {3999, 1}, {5999, 1}, {12999, 1}};
    std::size_t next = 0;
    // The search ends once all six targets are placed, or when the catalogue runs out first.
    for (std::size_t i = 0; i < catalogue_.products.size() && next < std::size(targets); ++i) {
        const Product& p = catalogue_.products[i];
        if (p.kind != KindOfGoods::Product || p.variant != 0)
            continue;
        const int product = static_cast<int>(i);
        if (product == shapes.launched || product == shapes.withdrawn || product == shapes.zeroStockProduct
            || product == shapes.negativeStockProduct || p.groupSn == shapes.recallGroupSn
            || std::find(figureShapes_.begin(), figureShapes_.end(), product) != figureShapes_.end())
            continue;
        const Brand* brand = catalogue_.brand(p.brandSn);
        if (!brand)
            continue;
        const CompanyModel& company = business_.company(brand->distributorCompanyNo);
        qint64 saleStock = 0;
        int fullest = -1;
        for (const int sn : company.branchWarehouse) {
            const qint64 s = stock_[static_cast<std::size_t>(sn - 1)][i];
            saleStock += s;
            // Finds the branch warehouse holding the most of the product. The first one is always
            // taken, even with zero stock.
            if (fullest < 0 || s > stock_[static_cast<std::size_t>(fullest)][i])
                fullest = sn - 1;
        }
        qint64 box = saleStock / kMilli;
        const Target& t = targets[next];
        // Skips products with fewer than 26 cartons in sales stock, with a part-carton anywhere in
        // the total, or whose fullest branch cannot give up the remainder.
        if (box < 26 || saleStock % kMilli != 0 || stock_[static_cast<std::size_t>(fullest)][i] < t.divisor * kMilli)
            continue;
        // The remainder is taken from the fullest branch as a stocktaking shortage, so the sales
        // stock becomes a multiple of the divisor.
        const qint64 off = box % t.divisor;
        if (off) {
            std::vector<DocLine> lines{{product, off * kMilli, off * business_.costPrice(product, month)}};
            issue(fullest, product, off * kMilli);
            writeDoc(fullest, 25, day, 0, 0, -1, -1, lines);
            box -= off;
        }
        // Desired in thousandths of a carton: exactly box / percent, or the nearest value
        // whose percentage rounds to the one just below.
        const qint64 desired = t.divisor > 1 || t.percent == 4000 ? box * 10000 * kMilli / t.percent
                                                                  : (box * 10000 * kMilli + t.percent / 2) / t.percent;
        // Each shaped product is stored with its desired level in thousandths of a carton.
        desiredShapes_.emplace_back(product, desired);
        ++next;
    }
}

}  // namespace demo::simulation
