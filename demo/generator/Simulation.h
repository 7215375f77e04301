#pragma once
// The daily simulation of the group's business: it lives every day of the calendar
// through and writes the facts (invoices, returns, visits, collections, warehouse
// documents, production, purchases, requests, payroll) and every summary computed
// from them (the companies' cumulative tables, the head office's daily sales, the
// reporting database's monthly sales, the forecasts and plans behind production).

#include <QString>

#include <functional>
#include <vector>

namespace demo {

struct BuildContext;
struct Business;
class SqliteFile;

struct FactFiles {
    SqliteFile* anbar = nullptr;
    SqliteFile* planning = nullptr;
    SqliteFile* alerts = nullptr;
    SqliteFile* reporting = nullptr;
    std::vector<SqliteFile*> companies;  // parallel to Business::companies
};

struct SimulationProgress {
    QString month;        // "1403/05"
    int monthsDone = 0;
    int months = 0;
    long long salesLines = 0;
};

// Writes the facts and summaries into the open files (their tables made first).
void simulate(const BuildContext& context, Business& business, FactFiles& files,
              const std::function<void(const SimulationProgress&)>& progress);

}  // namespace demo
