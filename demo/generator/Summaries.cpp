// What is decided or summed apart from the days: the forecasts and production plans
// (made before the days, from what the customers are expected to buy), and every table
// summed from the facts after them: the companies' cumulative tables and sales
// estimates, prices, desired stock, and the master rows the facts name.

#include "SimulationState.h"

#include "Vocabulary.h"

#include <algorithm>
#include <cmath>

namespace demo::simulation {
namespace {

// Wraps the first six characters of the array as a text cell without copying them, so the array
// must outlive the put call that uses the cell.
Cell six(const std::array<char, 7>& text) { return Cell(std::string_view(text.data(), 6)); }

// Expects a month of the year from 1 to 12; month 1 gives the first name in the list and 12 the
// last.
QString monthName(int month)
{
    // Built once, on the first call, and shared by every later call.
    static const QStringList names = {QStringLiteral("فروردين"), QStringLiteral("ارديبهشت"), QStringLiteral("خرداد"),
                                      QStringLiteral("تير"),     QStringLiteral("مرداد"),    QStringLiteral("شهريور"),
                                      QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
                                      QStringLiteral("دي"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند")};
    return names[month - 1];
}

// Splits a whole amount over weights, to the unit: the largest remainders get the rest.
std::vector<qint64> allocate(qint64 total, const std::vector<double>& weights)
{
    // One part per weight, zero to start, so an empty weight list gives an empty result.
    std::vector<qint64> parts(weights.size(), 0);
    // Negative weights count as zero, both in this sum and in the shares below.
    double sum = 0;
    for (const double w : weights)
        sum += std::max(0.0, w);
    // With no weights there is nowhere to put the total, and nothing is returned for it.
    if (weights.empty())
        return parts;
    // When no weight is positive, the whole total goes to the first part rather than being lost.
    if (sum <= 0) {
        parts.front() = total;
        return parts;
    }
    // Each part first gets the floor of its exact share. The units lost to flooring then go one
    // each to the largest fractional remainders. Example: total 10 over weights 1, 1, 1 gives
    // exact 3.333 each, floors 3, 3, 3, so 9 are given and 1 is left.
    qint64 given = 0;
    std::vector<std::pair<double, std::size_t>> remainders;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double exact = static_cast<double>(total) * std::max(0.0, weights[i]) / sum;
        parts[i] = static_cast<qint64>(std::floor(exact));
        given += parts[i];
        remainders.emplace_back(exact - static_cast<double>(parts[i]), i);
    }
    // The sort is stable, so equal remainders keep index order and ties go to the lower index. In
    // the example, the spare unit makes the result 4, 3, 3.
    std::stable_sort(remainders.begin(), remainders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // For a non-negative total the floors never exceed it, so at most one unit per part is added.
    // The loop stops as soon as the parts sum to the total.
    for (std::size_t i = 0; given < total && i < remainders.size(); ++i, ++given)
        ++parts[remainders[i].second];
    return parts;
}

}  // namespace

// Returns the month of the year (1..12) for a month index. Every index at or past months_ maps to
// the month after the last simulated one, so a last month of 12 gives 1.
int Simulation::monthOfYear(int month) const
{
    if (month < months_)
        return calendar_.month(month).month;
    return calendar_.month(months_ - 1).month % 12 + 1;
}

// For every company, fills the expected sales per branch and month and the seasonal product weight
// per month. Sellers also get empty forecast slots and their own random stream. Afterwards, one
// shared stream fixes which past factory plans were revised and the plan ids that follow from
// that.
void Simulation::computeForecasts()
{
    for (CompanyState& c : companies_) {
        const std::size_t branches = c.model->branches.size();
        const bool maker = c.model->role == CompanyRole::Maker;
        // Laid out month-major: the entry for month m and branch b sits at m * branches + b.
        c.expectedByMonth.assign(static_cast<std::size_t>(planMonths_) * branches, 0.0);
        c.weightByMonth.assign(static_cast<std::size_t>(planMonths_), 0.0);
        for (int m = 0; m < planMonths_; ++m) {
            // For a plan month beyond the simulation the window is today alone, so only customers
            // active today count.
            const int first = m < months_ ? calendar_.month(m).firstDay : calendar_.today();
            const int lastDay = m < months_ ? calendar_.month(m).lastDay : calendar_.today();
            for (const CustomerInfo& u : c.model->customers) {
                // A customer counts only if its active days overlap the month's window.
                if (u.firstDay > lastDay || u.lastDay < first)
                    continue;
                const Habit& h = habitOf(u.category);
                // Lines and boxes use the midpoint of the habit's range.
                const double lines = (h.linesLow + h.linesHigh) / 2.0;
                // A maker's boxes are tripled and its visit interval is tripled too, so the two
                // factors cancel. Example: chance 50, visit every 5, 4 lines of 2 boxes gives 0.5
                // / 5 * 4 * 2 = 0.8 per day. With both factors of 3 the figure is still 0.8.
                const double boxes = (h.boxLow + h.boxHigh) / 2.0 * (maker ? 3 : 1);
                c.expectedByMonth[static_cast<std::size_t>(m) * branches + static_cast<std::size_t>(u.branch)] +=
                    h.orderChance / 100.0 / (h.visitEvery * (maker ? 3 : 1)) * lines * boxes;
            }
            // Zero-based month of the year, used as the column of the season tables.
            const int moy = monthOfYear(m) - 1;
            double total = 0;
            // The month's total weight sums, over the company's active products, each product's
            // weight times its group's season factor. forecastMonth and the estimates divide by it
            // to find one product's or group's share.
            for (const int p : c.model->products) {
                if (!business_.activeIn(p, m))
                    continue;
                const Product& product = catalogue_.products[static_cast<std::size_t>(p)];
                total += static_cast<double>(business_.products[static_cast<std::size_t>(p)].weight)
                         * business_.season[static_cast<std::size_t>(product.groupSn)][static_cast<std::size_t>(moy)];
            }
            c.weightByMonth[static_cast<std::size_t>(m)] = total;
        }
        // Buyers get no forecast arrays here. Later passes skip every company whose forecast is
        // empty.
        if (c.model->role == CompanyRole::Buyer)
            continue;
        // Product-major: slot * planMonths_ + month. A value of -1 means the product has no
        // forecast that month.
        c.forecast.assign(c.model->products.size() * static_cast<std::size_t>(planMonths_), -1);
        // Three running totals per product of what was asked, read by forecastMonth as a ring
        // indexed by month % 3.
        c.asked.assign(c.model->products.size(), {0, 0, 0});
        // Seeded from the run seed and the company's database name, so one company's draws do not
        // depend on how many draws others made.
        c.forecastRandom = Random(context_.seed, c.model->database + QStringLiteral(".forecast"));
    }
    // Production plans over the whole catalogue, product-major like the forecasts, with -1 for no
    // plan.
    plan_.assign(catalogue_.products.size() * static_cast<std::size_t>(planMonths_), -1);
    Random random(context_.seed, QStringLiteral("Simulation.plans"));
    // The plans' numbers: a quarter of the past months' plans were revised.
    planTitle_.assign(catalogue_.factories.size() + 1, std::vector<int>(static_cast<std::size_t>(planMonths_), 0));
    planRevised_.assign(catalogue_.factories.size() + 1, std::vector<char>(static_cast<std::size_t>(planMonths_), 0));
    // Plan ids run on across all planned factories in catalogue order, so writePlans must visit
    // factories and months in the same order to find them.
    int id = 0;
    for (const Factory& f : catalogue_.factories) {
        if (!f.planned)
            continue;
        for (int m = 0; m < planMonths_; ++m) {
            // Only months before the last simulated month can be revised, each with a chance of
            // 25.
            const bool revised = m < months_ - 1 && random.chance(25);
            planRevised_[static_cast<std::size_t>(f.sn)][static_cast<std::size_t>(m)] = revised;
            // A revised month takes two consecutive ids: id - 1 for its first version and id for
            // the revision. Example: month 0 unrevised gets 1; a revised month 1 skips to 2 and
            // then takes 3, so its first version is 2 and its revision 3.
            if (revised)
                ++id;
            planTitle_[static_cast<std::size_t>(f.sn)][static_cast<std::size_t>(m)] = ++id;
        }
    }
}

void Simulation::forecastMonth(int month)
{
    // The planners forecast each product from what was asked of it in the last three
    // months, adjusted for the season; a product with less history from what its
    // customers are expected to buy. This month is counted as far as it has gone.
    const int moy = monthOfYear(month) - 1;
    // Used both to find the year that follows the last simulated month and to scale up that month,
    // which is still partial.
    const CalendarMonth& last = calendar_.month(months_ - 1);
    const int nextYear = last.month == 12 ? last.year + 1 : last.year;
    // Working days of the month, or of the month after the last simulated one for the extra plan
    // month.
    const int days = month < months_ ? calendar_.month(month).fullWorkingDays : Calendar::workingDaysOf(nextYear, last.month % 12 + 1);
    for (CompanyState& c : companies_) {
        if (c.forecast.empty())
            continue;
        const std::size_t branches = c.model->branches.size();
        double perDay = 0;
        // The company's expected sales per day, summed over all branches.
        for (std::size_t b = 0; b < branches; ++b)
            perDay += c.expectedByMonth[static_cast<std::size_t>(month) * branches + b];
        const double weightSum = c.weightByMonth[static_cast<std::size_t>(month)];
        for (std::size_t slot = 0; slot < c.model->products.size(); ++slot) {
            const int p = c.model->products[slot];
            const Product& product = catalogue_.products[static_cast<std::size_t>(p)];
            // Only goods of the Product kind that are active this month get a forecast; every
            // other slot keeps -1.
            if (product.kind != KindOfGoods::Product || !business_.activeIn(p, month) || weightSum <= 0)
                continue;
            const auto& season = business_.season[static_cast<std::size_t>(product.groupSn)];
            double expected = 0;
            // History needs three earlier months in which the product was active all along.
            bool history = month >= 3;
            for (int h = month - 3; h < month && history; ++h)
                history = business_.activeIn(p, h);
            if (history) {
                double asked = 0, seasons = 0;
                for (int h = month - 3; h < month; ++h) {
                    // The ring slot h % 3 holds month h's total, kept in thousandths of a box.
                    double a = static_cast<double>(c.asked[slot][static_cast<std::size_t>(h % 3)]) / kMilli;
                    // The last simulated month has run only part of its working days, so its
                    // figure is scaled to a full month. Example: 50 asked after 10 of 20 working
                    // days counts as 100.
                    if (h == months_ - 1 && last.workingDays > 0)
                        a = a * last.fullWorkingDays / last.workingDays;
                    asked += a;
                    seasons += season[static_cast<std::size_t>(monthOfYear(h) - 1)];
                }
                // The three-month average is moved to this month's season. Example: 300 a month on
                // average, with a season factor of 1.2 now against 1.0 on average, gives 360.
                expected = asked / 3 * season[static_cast<std::size_t>(moy)] / (seasons / 3);
            } else {
                // Without history, the product takes its weight-and-season share of the company's
                // expected sales over the month's working days.
                expected = perDay * days * business_.products[static_cast<std::size_t>(p)].weight
                           * season[static_cast<std::size_t>(moy)] / weightSum;
            }
            // Rounded to whole boxes after scaling by a percent drawn with between(90, 112), one
            // draw per product.
            c.forecast[slot * static_cast<std::size_t>(planMonths_) + static_cast<std::size_t>(month)] = static_cast<std::int32_t>(
                std::llround(expected * static_cast<double>(c.forecastRandom.between(90, 112)) / 100.0));
        }
    }

    // Production plans: what the forecasts ask of each factory, with a margin.
    Random random(context_.seed, QStringLiteral("Simulation.plans.") + QString::number(month));
    const Shapes& shapes = business_.shapes;
    for (std::size_t i = 0; i < catalogue_.products.size(); ++i) {
        if (catalogue_.products[i].kind != KindOfGoods::Product || !business_.activeIn(static_cast<int>(i), month))
            continue;
        // Adds up every company that forecasts this product. A negative productSlot means the
        // company does not carry it, and max drops the -1 of an unforecast month.
        qint64 asked = 0;
        for (const CompanyState& c : companies_) {
            if (c.forecast.empty() || c.model->productSlot[i] < 0)
                continue;
            asked += std::max(0, c.forecast[static_cast<std::size_t>(c.model->productSlot[i]) * static_cast<std::size_t>(planMonths_)
                                            + static_cast<std::size_t>(month)]);
        }
        // Integer arithmetic truncates: 1000 boxes asked with a draw of 104 gives 1040.
        const qint64 planned = asked * random.between(95, 110) / 100;
        // A zero plan stays -1. The product named in shapes.unplannedProduct gets no plan in the
        // month shapes.twoMonthsAgo.
        if (planned > 0 && !(static_cast<int>(i) == shapes.unplannedProduct && month == shapes.twoMonthsAgo))
            plan_[i * static_cast<std::size_t>(planMonths_) + static_cast<std::size_t>(month)] = static_cast<std::int32_t>(planned);
    }
}

// Writes plan titles, their lines and the product-to-factory table into the planning file. It
// relies on the ids and revision flags that computeForecasts fixed and on the plans from
// forecastMonth.
void Simulation::writePlans()
{
    SqliteFile& file = *files_.planning;
    TableWriter titles(file, QStringLiteral("pTolidTitle"),
                       {"TolidTitleID", "FactorySN", "Shomare", "Version", "fDate", "tDate", "Description", "Status"});
    TableWriter lines(file, QStringLiteral("pTolidDetail"), {"TolidDetailSN", "TolidTitleID", "KalaSN", "Tedad", "Vazn"});
    Random random(context_.seed, QStringLiteral("Simulation.planVersions"));
    // Line ids run on across all factories and versions.
    int lineId = 0;
    const CalendarMonth& last = calendar_.month(months_ - 1);
    for (const Factory& f : catalogue_.factories) {
        if (!f.planned)
            continue;
        // Indexes of the Product-kind goods made by this factory.
        std::vector<int> made;  // the factory's products
        for (std::size_t i = 0; i < catalogue_.products.size(); ++i)
            if (catalogue_.products[i].kind == KindOfGoods::Product && catalogue_.products[i].factorySn == f.sn)
                made.push_back(static_cast<int>(i));
        for (int m = 0; m < planMonths_; ++m) {
            // The plan month after the simulation belongs to the year after the last month when
            // that month is 12.
            const int year = m < months_ ? calendar_.month(m).year : (last.month == 12 ? last.year + 1 : last.year);
            const int month = monthOfYear(m);
            const QByteArray from = sixDigits({year, month, 1}).toUtf8();
            const QByteArray to = sixDigits({year, month, jalali::daysInMonth(year, month)}).toUtf8();
            // Only the plan month that follows the simulated ones is a draft. Its title gets the
            // draft suffix and status 0.
            const bool draft = m == months_;
            QString description = QStringLiteral("برنامه توليد %1 %2").arg(monthName(month)).arg(year);
            if (draft)
                description += QStringLiteral(" (پيش نويس)");
            const QByteArray text = description.toUtf8();
            const int id = planTitle_[static_cast<std::size_t>(f.sn)][static_cast<std::size_t>(m)];
            // Writes one version's lines. The first version of a revised plan leaves out the first
            // planned product and scales every other line by a percent drawn with between(85,
            // 115).
            const auto writeLines = [&](int title, bool firstVersion) {
                int count = 0;
                for (const int p : made) {
                    const qint64 planned = plan_[static_cast<std::size_t>(p) * static_cast<std::size_t>(planMonths_) + static_cast<std::size_t>(m)];
                    if (planned < 0)
                        continue;
                    qint64 box = planned;
                    if (firstVersion) {
                        // The first version missed a product the revision added, and its
                        // other figures differ.
                        if (count++ == 0)
                            continue;
                        box = planned * random.between(85, 115) / 100;
                    }
                    const Product& product = catalogue_.products[static_cast<std::size_t>(p)];
                    // Weight is the boxes times the carton grams, rounded to the nearest thousand
                    // grams and read with three places. Example: 10 boxes of 1250 g give 12500 +
                    // 500, then 13, written as 0.013.
                    lines.put({++lineId, title, product.sn, dec(box, 0), dec((box * product.cartonGrams + 500) / 1000, 3)});
                }
            };
            if (planRevised_[static_cast<std::size_t>(f.sn)][static_cast<std::size_t>(m)]) {
                // The first version of a revised month: id - 1, Version 1, status 0, and its lines
                // written before the revision's.
                titles.put({id - 1, f.sn, m + 1, 1, from, to, text, 0});
                writeLines(id - 1, true);
            }
            // Version 2 when revised, else 1. Status is 1 except for the draft month.
            titles.put({id, f.sn, m + 1, planRevised_[static_cast<std::size_t>(f.sn)][static_cast<std::size_t>(m)] ? 2 : 1, from, to,
                        text, draft ? 0 : 1});
            writeLines(id, false);
        }
    }
    // Every Product-kind good with the factory that makes it.
    TableWriter factories(file, QStringLiteral("pKalaFactory"), {"KalaSN", "FactorySN"});
    for (const Product& p : catalogue_.products)
        if (p.kind == KindOfGoods::Product)
            factories.put({p.sn, p.factorySn});
}

// For the month shapes.lastMonth, rewrites the forecasts of companies 0 and 1 for chosen product
// groups, so that actual sales compare to them in set ways. The rial figures it sets go to
// forecastRials_, which forecastRials reads first.
void Simulation::applyForecastShapes()
{
    const Shapes& shapes = business_.shapes;
    const int m = shapes.lastMonth;
    for (CompanyState& c : companies_) {
        // Only companies at index 0 and 1 that have forecasts are shaped.
        if (c.forecast.empty() || (c.index != 0 && c.index != 1))
            continue;
        for (std::size_t slot = 0; slot < c.model->products.size(); ++slot) {
            const int p = c.model->products[slot];
            const Product& product = catalogue_.products[static_cast<std::size_t>(p)];
            std::int32_t& f = c.forecast[slot * static_cast<std::size_t>(planMonths_) + static_cast<std::size_t>(m)];
            // Products with no forecast that month stay without one.
            if (f < 0)
                continue;
            const auto found = c.lastMonthActual.find(p);
            // Actual boxes come in thousandths, and a product not sold counts as zero boxes and
            // rials.
            const qint64 box = found == c.lastMonthActual.end() ? 0 : std::max<qint64>(0, found->second[0] / kMilli);
            const qint64 rials = found == c.lastMonthActual.end() ? 0 : std::max<qint64>(0, found->second[1]);
            if (c.index == 0 && product.groupSn == shapes.fullForecastGroupSn) {
                f = static_cast<std::int32_t>(box);  // sold exactly what was forecast
                forecastRials_[{c.index, p}] = rials;
            } else if (c.index == 0 && product.groupSn == shapes.overForecastGroupSn) {
                // A forecast of five sixths makes the actual a fifth above it: 120 sold gives a
                // forecast of 100.
                f = static_cast<std::int32_t>(box * 5 / 6);  // sold a fifth more
                forecastRials_[{c.index, p}] = rials * 5 / 6;
            } else if (c.index == 1 && product.groupSn == shapes.zeroForecastGroupSn) {
                f = 0;
                forecastRials_[{c.index, p}] = 0;
            } else if (c.index == 1 && product.groupSn == shapes.missingForecastGroupSn) {
                // The forecast is removed. No rial entry is stored, and every writer skips
                // negative forecasts.
                f = -1;
            }
        }
    }
}

// Rials of a forecast: the shaped figure for lastMonth when one was stored. Otherwise boxes times
// the month's list price, less 3 percent, cut to whole thousands. Example: 10 boxes at 123456 give
// 1234560, then 1197523, then 1197000.
qint64 Simulation::forecastRials(const CompanyState& company, int slot, int month) const
{
    const int p = company.model->products[static_cast<std::size_t>(slot)];
    if (month == business_.shapes.lastMonth) {
        const auto found = forecastRials_.find({company.index, p});
        if (found != forecastRials_.end())
            return found->second;
    }
    const qint64 box = company.forecast[static_cast<std::size_t>(slot) * static_cast<std::size_t>(planMonths_) + static_cast<std::size_t>(month)];
    // The extra plan month is priced at the last simulated month's list price.
    return box * business_.listPrice(p, std::min(month, months_ - 1)) * 97 / 100 / 1000 * 1000;
}

void Simulation::writeForecasts()
{
    // Shaping must come before the rows and the rial figures below are read.
    applyForecastShapes();
    SqliteFile& file = *files_.planning;
    TableWriter forecasts(file, QStringLiteral("pPishBini"),
                          {"PishBiniSN", "YearMonth", "JYearMonth", "CompanyNO", "KalaSN", "Version", "Approved", "Tedad", "Rial"});
    TableWriter shipping(file, QStringLiteral("pBarnameHaml"),
                         {"BarnameHamlSN", "YearMonth", "JYearMonth", "CompanyNO", "KalaSN", "Tedad"});
    int id = 0, shipId = 0;
    const CalendarMonth& last = calendar_.month(months_ - 1);
    for (const CompanyState& c : companies_) {
        if (c.forecast.empty())
            continue;
        // One stream per company, drawn in month and product order: the revision chance per month,
        // then the percents per row.
        Random random(context_.seed, c.model->database + QStringLiteral(".forecastVersions"));
        for (int m = 0; m < planMonths_; ++m) {
            const int year = m < months_ ? calendar_.month(m).year : (last.month == 12 ? last.year + 1 : last.year);
            const int month = monthOfYear(m);
            char yymm[16];
            // Two-digit year and month, such as 0307 for year 1403, month 7. Only these four
            // characters are passed.
            std::snprintf(yymm, sizeof yymm, "%02d%02d", year % 100, month);
            // The full year and month as one number: 1403 and 7 give 140307.
            const int key = year * 100 + month;
            // A tenth of the months were forecast twice; the first version stays unapproved.
            const bool revised = m < months_ - 1 && random.chance(10);
            for (std::size_t slot = 0; slot < c.model->products.size(); ++slot) {
                const std::int32_t box = c.forecast[slot * static_cast<std::size_t>(planMonths_) + static_cast<std::size_t>(m)];
                if (box < 0)
                    continue;
                const qint64 sn = catalogue_.products[static_cast<std::size_t>(c.model->products[slot])].sn;
                const qint64 rials = forecastRials(c, static_cast<int>(slot), m);
                // The unapproved first version scales both boxes and rials by the same drawn
                // percent between 80 and 120. Its rials are cut to whole thousands again.
                if (revised) {
                    const qint64 percent = random.between(80, 120);
                    forecasts.put({++id, std::string_view(yymm, 4), key, c.model->companyNo, sn, 1, 0, dec(box * percent / 100, 0),
                                   dec(rials * percent / 100 / 1000 * 1000, 0)});
                }
                // The approved row is version 2 when the month was revised, else version 1.
                forecasts.put({++id, std::string_view(yymm, 4), key, c.model->companyNo, sn, revised ? 2 : 1, 1, dec(box, 0),
                               dec(rials, 0)});
                // Only distributors get a shipping plan: the forecast boxes scaled by a percent
                // drawn from between(95, 108).
                if (c.model->role == CompanyRole::Distributor)
                    shipping.put({++shipId, std::string_view(yymm, 4), key, c.model->companyNo, sn,
                                  dec(static_cast<qint64>(box) * random.between(95, 108) / 100, 0)});
            }
        }
    }
}

// Writes list and cost prices for each Product or Cultural good in each simulated month it is
// active, then the inflation index per month, into the warehouse file.
void Simulation::writePrices()
{
    SqliteFile& file = *files_.anbar;
    TableWriter prices(file, QStringLiteral("aNerkhKala"), {"KalaSN", "YearMonth", "JYearMonth", "Nerkh", "BahayeTamamShode"});
    for (std::size_t i = 0; i < catalogue_.products.size(); ++i) {
        const Product& p = catalogue_.products[i];
        if (p.kind != KindOfGoods::Product && p.kind != KindOfGoods::Cultural)
            continue;
        for (int m = 0; m < months_; ++m) {
            if (!business_.activeIn(static_cast<int>(i), m))
                continue;
            const CalendarMonth& month = calendar_.month(m);
            prices.put({p.sn, std::string_view(month.yymm.data(), 4), month.key, dec(business_.listPrice(static_cast<int>(i), m), 0),
                        dec(business_.costPrice(static_cast<int>(i), m), 0)});
        }
    }
    TableWriter index(file, QStringLiteral("aTavarom"), {"JYearMonth", "YearMonth", "Shakhes"});
    for (int m = 0; m < months_; ++m) {
        const CalendarMonth& month = calendar_.month(m);
        // Each entry is multiplied by 100 and read with four places, so the written value is the
        // entry divided by 100: 12345 is written as 123.45.
        index.put({month.key, std::string_view(month.yymm.data(), 4), dec(business_.inflation[static_cast<std::size_t>(m)] * 100, 4)});
    }
}

void Simulation::writeDesiredStock()
{
    // The desired stock of a year: a month of its forecast sales, on average; none for
    // نوسار's products last year (the planners set it only from this year).
    const int thisYear = calendar_.month(months_ - 1).year;
    // One row per Product-kind good with a brand, per year that has a forecast for it.
    TableWriter desired(*files_.planning, QStringLiteral("pMojoodiMatloob"), {"KalaSN", "JYear", "Tedad"});
    for (std::size_t i = 0; i < catalogue_.products.size(); ++i) {
        const Product& p = catalogue_.products[i];
        const Brand* brand = catalogue_.brand(p.brandSn);
        if (p.kind != KindOfGoods::Product || !brand)
            continue;
        // A brand whose distributorCompanyNo is 31 reads company 0's forecasts; every other brand
        // reads company 1's.
        const CompanyState& c = companies_[brand->distributorCompanyNo == 31 ? 0 : 1];
        const int slot = c.model->productSlot[i];
        // Every calendar year from the first simulated month's year up to the last month's year.
        for (int year = calendar_.month(0).year; year <= thisYear; ++year) {
            qint64 sum = 0;
            int counted = 0;
            for (int m = 0; m < months_; ++m) {
                if (calendar_.month(m).year != year)
                    continue;
                // Only forecast months count towards the average; -1 entries are left out of both
                // sum and count.
                const std::int32_t f = c.forecast[static_cast<std::size_t>(slot) * static_cast<std::size_t>(planMonths_) + static_cast<std::size_t>(m)];
                if (f >= 0) {
                    sum += f;
                    ++counted;
                }
            }
            if (counted == 0)
                continue;
            // The monthly average in thousandths of a box: 250 boxes over 3 months gives 83333,
            // written as 83.333.
            qint64 thousandths = sum * kMilli / counted;
            // For brands with distributorCompanyNo 32, last year's figure is set to zero.
            if (brand->distributorCompanyNo == 32 && year == thisYear - 1)
                thousandths = 0;
            if (year == thisYear) {
                // For this year a product listed in desiredShapes_ takes the listed value instead,
                // and a later entry for the same product wins.
                for (const auto& [product, value] : desiredShapes_)
                    if (product == static_cast<int>(i))
                        thousandths = value;
            }
            desired.put({p.sn, year, dec(thousandths, 3)});
        }
    }
}

// Writes the master rows: document kinds into the warehouse file, and each company's special
// products and personnel into that company's file.
void Simulation::writeMasters()
{
    // The kinds of warehouse documents: the nine receipt kinds the price comparison
    // offers, the opening balance and temporary receipts it leaves out, and the issues.
    static const struct {
        int id;
        const char* name;
        bool input;
    } kinds[] = {
        {1, "رسيد خريد داخلي", true},
        {2, "رسيد خريد خارجي", true},
        {3, "رسيد محصول توليدي", true},
        {5, "رسيد برگشت از فروش", true},
        {7, "رسيد انتقال از انبار ديگر", true},
        {8, "رسيد كالاي اماني", true},
        {10, "رسيد اضافي انبارگرداني", true},
        {11, "رسيد برگشت از مصرف", true},
        {18, "رسيد خريد از شركتهاي گروه", true},
        {20, "حواله فروش", false},
        {21, "حواله مصرف توليد", false},
        {22, "حواله انتقال به انبار ديگر", false},
        {23, "حواله برگشت از خريد", false},
        {24, "حواله ضايعات", false},
        {25, "حواله كسري انبارگرداني", false},
        {26, "حواله فروش به شركتهاي گروه", false},
        {80, "رسيد موجودي اول دوره", true},
        {81, "رسيد موقت", true},
    };
    {
        // Scoped, so this writer is destroyed before the company files are written.
        TableWriter w(*files_.anbar, QStringLiteral("aTarakonesh"), {"TarakoneshID", "Dsc", "Input"});
        for (const auto& k : kinds)
            w.put({k.id, k.name, k.input ? 1 : 0});
    }
    for (std::size_t i = 0; i < companies_.size(); ++i) {
        const CompanyModel& m = *companies_[i].model;
        SqliteFile& file = *files_.companies[i];
        {
            TableWriter w(file, QStringLiteral("SpecialProducts"), {"ProductID"});
            // A sorted copy, so rows go in by catalogue index.
            std::vector<int> special = m.specialProducts;
            std::sort(special.begin(), special.end());
            for (const int p : special)
                w.put({catalogue_.products[static_cast<std::size_t>(p)].sn});
        }
        TableWriter w(file, QStringLiteral("Personnel"),
                      {"PersonnelID", "PersonnelNo", "Name", "BranchID", "Post", "HireDate", "HireDay", "LeaveDate", "LeaveDay"});
        for (const PersonInfo& p : m.personnel) {
            // A leave day of kNever means the person has not left, so both leave columns are null.
            const bool left = p.leaveDay != kNever;
            const QByteArray name = p.name.toUtf8(), post = p.post.toUtf8(), hired = p.hireDate.toUtf8();
            const int hireKey = p.hireDay >= 0 ? calendar_.keyOf(p.hireDay) : calendar_.keyOf(p.hireDay);
            w.put({p.id, p.personnelNo, name, p.branchId, post, hired, hireKey, left ? six(calendar_.day(p.leaveDay).six) : nil(),
                   left ? Cell(calendar_.day(p.leaveDay).key) : nil()});
        }
    }
}

// Writes each company's summary tables from the facts gathered over the days. The sales estimates
// come first, because the monthly sales table repeats their last and current month figures. Tables
// after runInfo are written only for companies with optionalTables.
void Simulation::writeSummaries()
{
    const Vocabulary& v = Vocabulary::instance();
    const Shapes& shapes = business_.shapes;
    const int lastMonth = shapes.lastMonth, thisMonth = calendar_.thisMonth();
    // One slot more than there are groups, so names can be indexed by group sn.
    const std::size_t groups = catalogue_.groups.size() + 1;
    const QByteArray typeO = QStringLiteral("پيش فاكتور و قطعي").toUtf8(), typeF = QStringLiteral("قطعي").toUtf8();
    // Customer categories and channels are indexed from 1. Category 0 has no name, and channel 0
    // gets the unknown label below.
    std::vector<QByteArray> groupNames(groups), custCats(v.customerGroups.size() + 1), channels(v.salesChannels.size() + 1);
    for (const auto& g : catalogue_.groups)
        groupNames[static_cast<std::size_t>(g.sn)] = g.name.toUtf8();
    for (std::size_t i = 0; i < v.customerGroups.size(); ++i)
        custCats[i + 1] = v.customerGroups[i].name.toUtf8();
    channels[0] = QStringLiteral("نامعلوم").toUtf8();
    for (std::size_t i = 0; i < v.salesChannels.size(); ++i)
        channels[i + 1] = v.salesChannels[i].toUtf8();
    const jalali::Date today = calendar_.day(calendar_.today()).jalali;
    // Today's date as year/month/day, with the month and day padded to two digits, so month 2 and
    // day 5 become 02 and 05.
    const QByteArray calcDate = QStringLiteral("%1/%2/%3")
                                    .arg(today.year)
                                    .arg(today.month, 2, 10, QLatin1Char('0'))
                                    .arg(today.day, 2, 10, QLatin1Char('0'))
                                    .toUtf8();

    for (std::size_t ci = 0; ci < companies_.size(); ++ci) {
        CompanyState& c = companies_[ci];
        const CompanyModel& m = *c.model;
        SqliteFile& file = *files_.companies[ci];
        const std::size_t branches = m.branches.size();

        // Sales estimates of the branches per product group: the company's forecast
        // shared out by what each branch sold (by what it was expected to sell in a month
        // without sales); كاروند, outside the group's planning, estimates on its own.
        std::map<std::pair<int, int>, std::array<qint64, 4>> estimates;  // branch, group: box and rials, last and this month
        {
            TableWriter w(file, QStringLiteral("SaleEstimate"),
                          {"SaleEstimateID", "BranchID", "PtypeId", "YearMonth", "JYearMonth", "EstBox", "EstRial"});
            // Used only for companies without a forecast, one draw per group and month.
            Random random(context_.seed, m.database + QStringLiteral(".estimates"));
            int id = 0;
            for (int month = 0; month < months_; ++month) {
                const CalendarMonth& cm = calendar_.month(month);
                // Each branch's expected sales per day this month, used as weights when nothing
                // was sold.
                std::vector<double> expected(branches);
                for (std::size_t b = 0; b < branches; ++b)
                    expected[b] = c.expectedByMonth[static_cast<std::size_t>(month) * branches + b];
                for (const auto& g : catalogue_.groups) {
                    if (g.kind != KindOfGoods::Product)
                        continue;
                    qint64 box = 0, rials = 0;
                    bool any = false;
                    // Companies with forecasts sum the group's forecast boxes and rials, skipping
                    // unforecast products.
                    if (!c.forecast.empty()) {
                        for (std::size_t slot = 0; slot < m.products.size(); ++slot) {
                            if (catalogue_.products[static_cast<std::size_t>(m.products[slot])].groupSn != g.sn)
                                continue;
                            const std::int32_t f = c.forecast[slot * static_cast<std::size_t>(planMonths_) + static_cast<std::size_t>(month)];
                            if (f < 0)
                                continue;
                            any = true;
                            box += f;
                            rials += forecastRials(c, static_cast<int>(slot), month);
                        }
                    } else if (c.weightByMonth[static_cast<std::size_t>(month)] > 0) {
                        double share = 0, price = 0;
                        int priced = 0;
                        for (const int p : m.products) {
                            const Product& product = catalogue_.products[static_cast<std::size_t>(p)];
                            if (product.groupSn != g.sn || !business_.activeIn(p, month))
                                continue;
                            share += business_.products[static_cast<std::size_t>(p)].weight
                                     * business_.season[static_cast<std::size_t>(g.sn)][static_cast<std::size_t>(cm.month - 1)];
                            price += static_cast<double>(business_.listPrice(p, month));
                            ++priced;
                        }
                        if (priced > 0) {
                            any = true;
                            double perDay = 0;
                            for (const double e : expected)
                                perDay += e;
                            box = std::llround(perDay * cm.fullWorkingDays * share / c.weightByMonth[static_cast<std::size_t>(month)]
                                               * static_cast<double>(random.between(85, 115)) / 100.0);
                            // Rials are the boxes times the group's average list price, less 3
                            // percent, cut to whole thousands.
                            rials = static_cast<qint64>(static_cast<double>(box) * price / priced) * 97 / 100 / 1000 * 1000;
                        }
                    }
                    // A group with no forecast or no active product gets no rows that month.
                    if (!any)
                        continue;
                    // Branches share the company figure by the boxes each actually sold of the
                    // group that month.
                    std::vector<double> weights(branches);
                    double sold = 0;
                    for (std::size_t b = 0; b < branches; ++b) {
                        weights[b] = static_cast<double>(
                            std::max<qint64>(0, c.groupActual[b][static_cast<std::size_t>(month) * groups + static_cast<std::size_t>(g.sn)][0]));
                        sold += weights[b];
                    }
                    // When nothing was sold, or the company has no forecast, expected sales per
                    // branch are the weights instead.
                    if (sold <= 0 || c.forecast.empty())
                        weights = expected;
                    // allocate makes the branch rows sum exactly to the company's boxes and rials.
                    const std::vector<qint64> boxes = allocate(box, weights);
                    const std::vector<qint64> amounts = allocate(rials, weights);
                    for (std::size_t b = 0; b < branches; ++b) {
                        w.put({++id, m.branches[b]->id, g.sn, std::string_view(cm.yymm.data(), 4), cm.key, dec(boxes[b], 0),
                               dec(amounts[b], 0)});
                        if (month == lastMonth || month == thisMonth) {
                            auto& e = estimates[{static_cast<int>(b), g.sn}];
                            e[month == thisMonth ? 2 : 0] = boxes[b];
                            e[month == thisMonth ? 3 : 1] = amounts[b];
                        }
                    }
                }
            }
        }

        // The sales monitoring's totals: O figures by order date, F figures (final less
        // returns) by final and return date; the estimates on rows of their own.
        if (m.summaryRows) {
            TableWriter w(file, QStringLiteral("cumulative_SaleFact2"),
                          {"BranchID", "CityName", "TypeName", "PtypeId", "PtypeDesc", "CustCatID", "CustCatDesc", "typeCode",
                           "OAmount_Last", "OAmount_Current", "NetPrice_OAmount_Last", "NetPrice_OAmount_Current",
                           "GrassWeight_Last", "GrassWeight_Current", "NetWeight_Last", "NetWeight_Current", "EstNum_Last",
                           "EstNum_Current", "EstPrice_Last", "EstPrice_Current"});
            // One row per branch, group, customer category and type. A non-zero typeCode takes the
            // final label and a zero one the pre-invoice label. f[0] holds last month and f[1]
            // this month, each in thousandths.
            for (const auto& [key, f] : c.fact2) {
                const auto& [branch, group, custCat, typeCode] = key;
                w.put({m.branches[static_cast<std::size_t>(branch)]->id, m.branchNames[static_cast<std::size_t>(branch)],
                       typeCode ? typeF : typeO, group, groupNames[static_cast<std::size_t>(group)], custCat,
                       custCats[static_cast<std::size_t>(custCat)], typeCode, dec(f[0].box, 3), dec(f[1].box, 3),
                       dec(f[0].rials, 3), dec(f[1].rials, 3), dec(f[0].gross, 3), dec(f[1].gross, 3), dec(f[0].net, 3),
                       dec(f[1].net, 3), dec(0, 3), dec(0, 3), dec(0, 3), dec(0, 3)});
            }
            // Estimate rows have no customer category, typeCode 1, and zero sales columns, so they
            // add nothing to the sales totals.
            for (const auto& [key, e] : estimates) {
                const auto& [branch, group] = key;
                w.put({m.branches[static_cast<std::size_t>(branch)]->id, m.branchNames[static_cast<std::size_t>(branch)], typeF, group,
                       groupNames[static_cast<std::size_t>(group)], nil(), nil(), 1, dec(0, 3), dec(0, 3), dec(0, 3), dec(0, 3),
                       dec(0, 3), dec(0, 3), dec(0, 3), dec(0, 3), dec(e[0], 0), dec(e[2], 0), dec(e[1], 0), dec(e[3], 0)});
            }
        }

        // Invoices per month, branch, town, seller and channel, with their average lines
        // and product groups.
        if (m.summaryRows) {
            TableWriter w(file, QStringLiteral("cumulative_InvoiceInfo2"),
                          {"OrderDate", "BranchID", "CityName", "ProvName", "CName", "SellerName", "Area", "Saledoctypedesc",
                           "InvoiceCount", "InvoiceRowCount", "PtypeRowCount", "Avg_Of_InvoiceRow", "Avg_Of_Ptype_InvoiceRow"});
            const QByteArray noSeller = QStringLiteral("بدون فروشنده").toUtf8();
            std::map<int, std::pair<QByteArray, QByteArray>> towns;
            for (const auto& [key, s] : c.invoiceStats) {
                const auto& [month, branch, cityId, seller, channel] = key;
                // Town and province names are looked up once per city and then reused.
                auto& town = towns[cityId];
                if (town.first.isEmpty()) {
                    const City& city = catalogue_.city(cityId);
                    town = {city.name.toUtf8(), catalogue_.province(city.provinceId).name.toUtf8()};
                }
                // A negative seller index stands for invoices without a seller, which get a fixed
                // name and an empty area.
                const SellerInfo* si = seller >= 0 ? &m.sellers[static_cast<std::size_t>(seller)] : nullptr;
                w.put({std::string_view(calendar_.month(month).slashed.data(), 7), m.branches[static_cast<std::size_t>(branch)]->id,
                       m.branchNames[static_cast<std::size_t>(branch)], town.second, town.first, si ? si->nameUtf8 : noSeller,
                       si ? si->areaUtf8 : QByteArray(), channels[static_cast<std::size_t>(channel)], s.invoices, s.rows,
                       s.groupRows, dec((static_cast<qint64>(s.rows) * 2000 / s.invoices + 1) / 2, 3),
                       dec((static_cast<qint64>(s.groupRows) * 2000 / s.invoices + 1) / 2, 3)});
            }
        }

        // Stock at the end of today and the open pre-invoices against it.
        if (m.summaryRows) {
            TableWriter w(file, QStringLiteral("cumulative_ProductMjd"),
                          {"BranchID", "CityName", "ProductID", "ProductCode", "ProductName", "Mjd", "OpenInv"});
            // Lists the company's products for one warehouse. A product is left out when its
            // warehouse was never touched and nothing is ordered against it. Stock and open orders
            // are in thousandths.
            const auto rowsOf = [&](int branchId, const QByteArray& name, int wh) {
                for (const int p : m.products) {
                    const std::size_t pi = static_cast<std::size_t>(p);
                    const auto open = c.openOrders.find({wh, p});
                    const qint64 ordered = open == c.openOrders.end() ? 0 : open->second;
                    if (!touched_[static_cast<std::size_t>(wh)][pi] && ordered == 0)
                        continue;
                    const ProductPlan& plan = business_.products[pi];
                    w.put({branchId, name, catalogue_.products[pi].sn, plan.codeUtf8, plan.nameUtf8,
                           dec(stock_[static_cast<std::size_t>(wh)][pi], 3), dec(ordered, 3)});
                }
            };
            // Only distributors get stock rows. branchWarehouse numbers from 1, while the stock
            // tables index from 0.
            if (m.role == CompanyRole::Distributor) {
                for (std::size_t b = 0; b < branches; ++b)
                    rowsOf(m.branches[b]->id, m.branchNames[b], m.branchWarehouse[b] - 1);
            }
        }

        {
            // The writer is opened either way, but the row goes in only when runInfoRow is set,
            // with a fixed time.
            TableWriter w(file, QStringLiteral("cumulative_SaleFact_RunInfo"), {"Code", "CalcDate", "CalcTime"});
            if (m.runInfoRow)
                w.put({"cumulative_SaleFact", calcDate, "06:30:00"});
        }
        // The tables after this point are written only for companies that have optionalTables.
        if (!m.optionalTables)
            continue;

        // The special products: a row per month, branch and product, and the server's
        // total rows per branch ("مجموع"), per product over the country ("_كل كشور") and
        // for the company ("**********" and "مجموع"), their counts distinct.
        {
            TableWriter w(file, QStringLiteral("cumulative_SpeProductInfo2"),
                          {"Finaldate", "CompanyName", "CityName", "BrandName", "ProductCode", "ProductName",
                           "Customer_InvoiceCount", "InvoiceCount", "SellerCount", "Famount", "netPrice", "IsBaseData"});
            const QByteArray total = QStringLiteral("مجموع").toUtf8(), country = QStringLiteral("_كل كشور").toUtf8();
            // Writes one row. The three counts are sizes of sets, so each customer, invoice and
            // seller counts once.
            const auto put = [&](int month, const QByteArray& city, const QByteArray& brand, const QByteArray& code,
                                 const QByteArray& name, const SpecialFigures& s, bool base) {
                w.put({std::string_view(calendar_.month(month).slashed.data(), 7), m.nameUtf8, city, brand, code, name,
                       static_cast<qint64>(s.customers.size()), static_cast<qint64>(s.invoices.size()),
                       static_cast<qint64>(s.sellers.size()), dec(s.box, 3), dec(s.rials, 3), base ? 1 : 0});
            };
            // Merges sets instead of adding counts, so a total counts a customer once even when it
            // bought several products in several branches.
            const auto add = [](SpecialFigures& to, const SpecialFigures& from) {
                to.customers.insert(from.customers.begin(), from.customers.end());
                to.sellers.insert(from.sellers.begin(), from.sellers.end());
                to.invoices.insert(from.invoices.begin(), from.invoices.end());
                to.box += from.box;
                to.rials += from.rials;
            };
            std::map<int, SpecialFigures> byMonth;
            std::map<std::pair<int, int>, SpecialFigures> byBranch, byProduct;
            for (const auto& [key, s] : c.special) {
                const auto& [month, branch, product] = key;
                const ProductPlan& plan = business_.products[static_cast<std::size_t>(product)];
                // Base rows, one per month, branch and product, marked IsBaseData 1; the totals
                // below are marked 0.
                put(month, m.branchNames[static_cast<std::size_t>(branch)], plan.brandNameUtf8, plan.codeUtf8, plan.nameUtf8, s, true);
                add(byMonth[month], s);
                add(byBranch[{month, branch}], s);
                add(byProduct[{month, product}], s);
            }
            // Branch totals per month: no brand, code "0" and the total label as the product name.
            for (const auto& [key, s] : byBranch)
                put(key.first, m.branchNames[static_cast<std::size_t>(key.second)], QByteArray(), "0", total, s, false);
            // Country totals per month and product, under the country label in place of a branch.
            for (const auto& [key, s] : byProduct) {
                const ProductPlan& plan = business_.products[static_cast<std::size_t>(key.second)];
                put(key.first, country, plan.brandNameUtf8, plan.codeUtf8, plan.nameUtf8, s, false);
            }
            // Company totals per month, with a row of asterisks in place of a branch.
            for (const auto& [month, s] : byMonth)
                put(month, "**********", QByteArray(), "0", total, s, false);
        }

        // The cultural products this year: pre-invoices and finals per day and seller, and
        // the customers and invoices of each branch.
        {
            TableWriter w(file, QStringLiteral("CumulativeCofee"),
                          {"ProductCode", "ProductName", "BankName", "SellerCode", "SellerName", "FactorDate", "FactorDay",
                           "QuantityO", "NetPriceO", "QuantityF", "NetPriceF"});
            // One row per product, branch, seller and day, with pre-invoice and final boxes and
            // rials in thousandths.
            for (const auto& [key, f] : c.cultural) {
                const auto& [product, branch, seller, day] = key;
                const ProductPlan& plan = business_.products[static_cast<std::size_t>(product)];
                const SellerInfo* si = seller >= 0 ? &m.sellers[static_cast<std::size_t>(seller)] : nullptr;
                const CalendarDay& d = calendar_.day(day);
                w.put({plan.codeUtf8, plan.nameUtf8, m.branchNames[static_cast<std::size_t>(branch)],
                       si ? si->codeUtf8 : QByteArray(), si ? si->nameUtf8 : QByteArray(), six(d.six), d.key, dec(f.boxO, 3),
                       dec(f.rialsO, 3), dec(f.boxF, 3), dec(f.rialsF, 3)});
            }
            TableWriter counts(file, QStringLiteral("CumulativeCofee2"),
                               {"ProductCode", "ProductName", "CityName", "SUMCustomerO", "SumFactorO", "SUMCustomerF", "SumFactorF"});
            // Per product and branch: distinct customers from sets, with invoice totals as kept.
            for (const auto& [key, s] : c.culturalCounts) {
                const ProductPlan& plan = business_.products[static_cast<std::size_t>(key.first)];
                counts.put({plan.codeUtf8, plan.nameUtf8, m.branchNames[static_cast<std::size_t>(key.second)],
                            static_cast<qint64>(s.customersO.size()), s.invoicesO, static_cast<qint64>(s.customersF.size()),
                            s.invoicesF});
            }
        }
    }
}

}  // namespace demo::simulation
