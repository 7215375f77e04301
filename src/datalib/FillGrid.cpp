#include "datalib/FillGrid.h"

#include "datalib/CConnection.h"

#include <algorithm>

namespace datalib {

using platform::grid::GridData;

namespace {

void setCell(GridData& g, int row, int col, const db::Value& value)
{
    switch (value.type()) {
    case db::Type::Null: break;
    case db::Type::Bit: g.SetBool(row, col, value.toBool()); break;
    // 64-bit integers and exact decimals come back exactly, also beyond a double's
    // digits (keys of 16 and more digits, large amounts).
    case db::Type::Integer: g.SetExactNumber(row, col, QString::number(value.toInt64())); break;
    case db::Type::Decimal: g.SetExactNumber(row, col, value.toString()); break;
    case db::Type::Double: g.SetNumber(row, col, value.toDouble()); break;
    case db::Type::DateTime: g.SetDate(row, col, value.toDateTime()); break;
    default: g.SetTextMatrix(row, col, value.toString()); break;
    }
}

}  // namespace

int GridTypeOf(db::Type type)
{
    using namespace platform::grid;
    switch (type) {
    case db::Type::Bit: return kTypeBoolean;
    case db::Type::Integer: return kTypeInt64;
    case db::Type::Decimal: return kTypeDecimal;
    case db::Type::Double: return kTypeDouble;
    case db::Type::DateTime: return kTypeDate;
    case db::Type::Text: return kTypeString;
    default: return kTypeEmpty;
    }
}

int FillGrid(GridData& g, db::Recordset& recordset, const FieldCaptions& captions)
{
    const QList<db::Field> fields = recordset.fields();
    g.BeginUpdate();
    g.Subtotal(platform::grid::kAggClear);
    g.SetRows(0);
    g.SetCols(0);
    const int n = static_cast<int>(fields.size());
    g.SetCols(1 + n);
    g.SetRows(1);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    for (int c = 0; c < n; ++c) {
        const QString& name = fields[c].name;
        g.SetColKey(c + 1, name);
        const QString caption = captions ? captions(name) : QString();
        g.SetTextMatrix(0, c + 1, caption.isEmpty() ? name : caption);
        g.SetColDataType(c + 1, GridTypeOf(fields[c].type));
    }
    // Rows from the current one on; forward-only sets end at EOF as if read.
    const std::vector<db::Row>& all = recordset.rows();
    const qsizetype from = recordset.atEOF() ? qsizetype(all.size()) : std::max<qsizetype>(0, recordset.position());
    const qsizetype count = qsizetype(all.size()) - from;
    g.SetRows(int(1 + count));
    for (qsizetype i = 0; i < count; ++i) {
        const db::Row& row = all[size_t(from + i)];
        for (int c = 0; c < n && c < int(row.size()); ++c)
            setCell(g, int(1 + i), c + 1, row[size_t(c)]);
    }
    while (!recordset.atEOF())
        recordset.MoveNext();
    g.EndUpdate();
    if (g.AutoResize())
        g.AutoSize(0, g.Cols() - 1);
    return int(count);
}

int FillGrid(GridData& grid, db::Recordset& rows, const CConnection* captionsOf)
{
    FieldCaptions captions;
    if (captionsOf)
        captions = [captionsOf](const QString& field) { return captionsOf->FieldCaption(field); };
    return FillGrid(grid, rows, captions);
}

}  // namespace datalib
