/*
 * Implements the ADO-style cursor over a recordset's rows. position_ indexes rows_, and a position
 * equal to rows_.size() is EOF. moved_ records whether the cursor has moved, which lets a
 * forward-only set still take MoveFirst before its first move. Moves and value reads throw
 * db::Error with ADO's own message texts.
 */
#include "platform/db/Recordset.h"

#include "platform/db/Error.h"

namespace db {

Recordset::Recordset(QList<Field> fields, std::vector<Row> rows, Cursor cursor)
    : fields_(std::move(fields)), rows_(std::move(rows)), cursor_(cursor)
{
}

int Recordset::fieldIndex(const QString& name) const
{
    // A linear scan that ignores case: with fields "ID" and "id", a look-up of "Id" returns 0, the
    // first match.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qsizetype Recordset::RecordCount() const
{
    return cursor_ == Cursor::ForwardOnly ? -1 : static_cast<qsizetype>(rows_.size());
}

void Recordset::MoveNext()
{
    // Testing EOF before the increment keeps position_ at most rows_.size(). With three rows,
    // MoveNext from 2 gives 3 (EOF), and a further call throws.
    if (atEOF())
        throw Error(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    ++position_;
    moved_ = true;
}

void Recordset::MoveFirst()
{
    // On a forward-only set, MoveFirst passes only when the cursor has never moved or already
    // stands at row 0; otherwise requireBackwardMoves throws.
    if (moved_ && position_ != 0)
        requireBackwardMoves("MoveFirst");
    position_ = 0;
}

void Recordset::MovePrevious()
{
    // The cursor check comes first, so a forward-only set reports its cursor error even when it is
    // at BOF.
    requireBackwardMoves("MovePrevious");
    if (atBOF())
        throw Error(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    --position_;
}

void Recordset::MoveLast()
{
    requireBackwardMoves("MoveLast");
    // An empty set ends at 0, which counts as both BOF and EOF.
    position_ = rows_.empty() ? 0 : static_cast<qsizetype>(rows_.size()) - 1;
    moved_ = true;
}

const Value& Recordset::value(int column) const
{
    if (atBOF() || atEOF())
        throw Error(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (column < 0 || column >= fieldCount())
        throw Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return rows_[static_cast<size_t>(position_)][static_cast<size_t>(column)];
}

const Value& Recordset::value(const QString& fieldName) const
{
    const int column = fieldIndex(fieldName);
    if (column < 0)
        throw Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal.")
                    + QStringLiteral(" (") + fieldName + QLatin1Char(')'));
    return value(column);
}

std::vector<Row> Recordset::GetRows()
{
    std::vector<Row> rest;
    // From position 1 of four rows, rest takes rows 1 to 3, and position_ becomes 4 (EOF).
    if (position_ >= 0 && !atEOF())
        rest.assign(rows_.begin() + position_, rows_.end());
    position_ = static_cast<qsizetype>(rows_.size());
    moved_ = true;
    return rest;
}

void Recordset::Close()
{
    // Fields and cursor kind stay. Position 0 with no rows reads as both BOF and EOF.
    open_ = false;
    rows_.clear();
    position_ = 0;
}

void Recordset::requireBackwardMoves(const char* operation) const
{
    if (cursor_ == Cursor::ForwardOnly)
        throw Error(QStringLiteral("%1: the recordset moves forward only").arg(QLatin1String(operation)));
}

}  // namespace db
