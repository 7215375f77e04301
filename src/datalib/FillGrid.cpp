#include "datalib/FillGrid.h"

#include "datalib/CConnection.h"

#include <algorithm>
#include <array>

namespace datalib {

using platform::grid::GridData;

namespace {

// Whole numbers a double holds exactly, and decimals of up to 15 digits.
constexpr std::int64_t kExactInDouble = 1'000'000'000'000'000;

void setCell(GridData& g, int row, int col, const db::Value& value)
{
    switch (value.type()) {
    case db::Type::Null: break;
    case db::Type::Bit: g.SetBool(row, col, value.toBool()); break;
    // 64-bit integers and exact decimals come back exactly, also beyond a double's
    // digits (keys of 16 and more digits, large amounts).
    case db::Type::Integer: {
        const std::int64_t n = value.toInt64();
        if (n > -kExactInDouble && n < kExactInDouble)
            g.SetNumber(row, col, double(n));
        else
            g.SetExactNumber(row, col, QString::number(n));
        break;
    }
    case db::Type::Decimal: {
        const db::Decimal d = *value.toDecimal();
        if (d.units() > -kExactInDouble && d.units() < kExactInDouble)
            g.SetNumber(row, col, d.toDouble());
        else
            g.SetExactNumber(row, col, d.toString());
        break;
    }
    case db::Type::Double: g.SetNumber(row, col, value.toDouble()); break;
    case db::Type::DateTime: g.SetDate(row, col, value.toDateTime()); break;
    default: g.SetTextMatrix(row, col, value.toString()); break;
    }
}

// Makes the grid's captions, keys and types for the fields; clears what it held.
void prepareColumns(GridData& g, const QList<db::Field>& fields, const FieldCaptions& captions)
{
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
}

// A text column's values repeat (company, branch, seller, product names): the same
// text as the column's last few ones shares their characters instead of a copy of its own.
class TextShare {
public:
    const QString& share(int col, const QString& text)
    {
        if (col >= int(recent_.size()))
            recent_.resize(size_t(col) + 1);
        auto& kept = recent_[size_t(col)];
        for (const QString& known : kept)
            if (known.size() == text.size() && known == text)
                return known;
        QString& slot = kept[next_++ % kept.size()];
        slot = text;
        return slot;
    }

private:
    std::vector<std::array<QString, 8>> recent_;
    unsigned next_ = 0;
};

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
    prepareColumns(g, fields, captions);
    const int n = static_cast<int>(fields.size());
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

int FillGrid(GridData& g, db::RowCursor& cursor, const FieldCaptions& captions, int batchRows)
{
    g.BeginUpdate();
    // The first batch settles the types of columns the server could not type.
    std::vector<db::Row> batch;
    cursor.fetch(batch, std::max(batchRows, 1));
    prepareColumns(g, cursor.fields(), captions);
    const int n = static_cast<int>(cursor.fields().size());
    TextShare texts;
    int filled = 0;
    try {
        while (!batch.empty()) {
            const int first = g.Rows();
            g.SetRows(first + int(batch.size()));
            for (size_t i = 0; i < batch.size(); ++i) {
                const db::Row& row = batch[i];
                for (int c = 0; c < n && c < int(row.size()); ++c) {
                    const db::Value& value = row[size_t(c)];
                    if (value.type() == db::Type::Text)
                        g.SetTextMatrix(first + int(i), c + 1, texts.share(c, value.toString()));
                    else
                        setCell(g, first + int(i), c + 1, value);
                }
            }
            filled += int(batch.size());
            cursor.fetch(batch, batchRows);
        }
    } catch (...) {
        g.EndUpdate();
        throw;
    }
    g.EndUpdate();
    if (g.AutoResize())
        g.AutoSize(0, g.Cols() - 1);
    return filled;
}

int FillGrid(GridData& grid, db::Recordset& rows, const CConnection* captionsOf)
{
    FieldCaptions captions;
    if (captionsOf)
        captions = [captionsOf](const QString& field) { return captionsOf->FieldCaption(field); };
    return FillGrid(grid, rows, captions);
}

}  // namespace datalib
