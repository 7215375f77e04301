/*
 * Registers the demo databases' procedures and functions on the embedded server by calling each
 * database group's registration in turn.
 */
#include "Procedures.h"

#include "ProcedureSupport.h"

namespace demo {

void registerProcedures(db::embedded::EmbeddedServer& server)
{
    procedures::registerVeslanSecurity(server);
    procedures::registerCommon(server);
    procedures::registerReporting(server);
    procedures::registerProductPlanning(server);
    procedures::registerCompanyDatabases(server);
}

}  // namespace demo
