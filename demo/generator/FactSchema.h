#pragma once
// The tables of the business's facts and summaries, created before the simulation
// writes them; the indexes come after the rows, which is faster.

namespace demo {

class SqliteFile;

void createPlanningFacts(SqliteFile& file);
void indexPlanningFacts(SqliteFile& file);
void createAnbarFacts(SqliteFile& file);
void indexAnbarFacts(SqliteFile& file);
// optionalTables: the special and cultural products' summaries.
void createCompanyFacts(SqliteFile& file, bool optionalTables);
void indexCompanyFacts(SqliteFile& file);
void createAlertsDatabase(SqliteFile& file);
void indexAlerts(SqliteFile& file);
void createReportingFacts(SqliteFile& file);

}  // namespace demo
