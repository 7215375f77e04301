/*
 * Builds the parameter and procedure definitions that the register functions hand to the embedded
 * server, and converts serials between decimal(18,4) Values and qint64 counts of 0.0001. Each
 * parameter helper sets the name, the type and the output flag, plus a size for text or precision
 * 18 and scale 4 for serials. rowsOf is a shorthand over ProcedureContext::execute for procedures
 * that need only the first result.
 */
#include "ProcedureSupport.h"

namespace demo::procedures {

ProcedureParameter integer(const char* name, bool output)
{
    ProcedureParameter p;
    p.name = QString::fromLatin1(name);
    p.type = Type::Integer;
    p.output = output;
    return p;
}

ProcedureParameter text(const char* name, int size, bool output)
{
    ProcedureParameter p;
    p.name = QString::fromLatin1(name);
    p.type = Type::Text;
    p.size = size;
    p.output = output;
    return p;
}

ProcedureParameter serial(const char* name, bool output)
{
    ProcedureParameter p;
    p.name = QString::fromLatin1(name);
    p.type = Type::Decimal;
    p.precision = 18;
    p.scale = 4;
    p.output = output;
    return p;
}

ProcedureParameter bit(const char* name, bool output)
{
    ProcedureParameter p;
    p.name = QString::fromLatin1(name);
    p.type = Type::Bit;
    p.output = output;
    return p;
}

std::vector<db::Row> rowsOf(ProcedureContext& context, const QString& sql, const std::vector<Value>& parameters)
{
    std::vector<db::Recordset> results = context.execute(sql, parameters);
    // A statement that returns no result set gives an empty row list rather than an error.
    if (results.empty())
        return {};
    return results.front().rows();
}

// units counts ten-thousandths, so serialValue(12345) is 1.2345 and serialValue(0) is 0.0000.
Value serialValue(qint64 units) { return Value::decimal(db::Decimal(units, 4)); }

qint64 serialUnits(const Value& value)
{
    const auto d = value.toDecimal();
    if (!d)
        return 0;
    // Rescaling to four places turns 1.5 into 15000 units; a null or non-decimal value, or one
    // that cannot be rescaled, gives 0.
    const auto scaled = d->rescaled(4);
    return scaled ? scaled->units() : 0;
}

ProcedureDefinition procedure(const char* database, const char* name, QList<ProcedureParameter> parameters,
                              db::embedded::ProcedureBody body)
{
    return ProcedureDefinition{QString::fromLatin1(database), QString::fromLatin1(name), std::move(parameters), std::move(body)};
}

}  // namespace demo::procedures
