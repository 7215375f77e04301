#pragma once
// What the demo server's procedure files share: typed parameters, the rows of a
// statement, the system's decimal(18,4) serials.

#include "platform/db/embedded/EmbeddedServer.h"

namespace demo::procedures {

using db::Type;
using db::Value;
using db::embedded::FunctionDefinition;
using db::embedded::ProcedureContext;
using db::embedded::ProcedureDefinition;
using db::embedded::ProcedureParameter;

ProcedureParameter integer(const char* name, bool output = false);
ProcedureParameter text(const char* name, int size, bool output = false);
// decimal(18,4): the system's serials and identifiers.
ProcedureParameter serial(const char* name, bool output = false);
ProcedureParameter bit(const char* name, bool output = false);

// The rows of the first result of a statement.
std::vector<db::Row> rowsOf(ProcedureContext& context, const QString& sql, const std::vector<Value>& parameters);

Value serialValue(qint64 units);
// A serial at the scale of decimal(18,4), in units of 0.0001; 0 for null.
qint64 serialUnits(const Value& value);

ProcedureDefinition procedure(const char* database, const char* name, QList<ProcedureParameter> parameters,
                              db::embedded::ProcedureBody body);

// The procedures and functions of each database, one file each.
void registerVeslanSecurity(db::embedded::EmbeddedServer& server);
void registerCommon(db::embedded::EmbeddedServer& server);
void registerReporting(db::embedded::EmbeddedServer& server);
void registerProductPlanning(db::embedded::EmbeddedServer& server);
void registerCompanyDatabases(db::embedded::EmbeddedServer& server);

}  // namespace demo::procedures
