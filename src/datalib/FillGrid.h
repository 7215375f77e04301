#pragma once
// Filling a grid from rows without any window: what a data view does to its grid when
// it shows a recordset, usable on a bare GridData (reports run without their window,
// tests, benchmarks).

#include "platform/db/Recordset.h"
#include "platform/db/Session.h"
#include "platform/grid/GridData.h"

#include <QString>

#include <functional>

namespace datalib {

class CConnection;

// The caption of a field's column; an empty text keeps the field's name.
using FieldCaptions = std::function<QString(const QString& field)>;

// Makes the grid one fixed row of captions and one fixed selector column, then a
// column per field (key = field name, caption, data type) and a row per record from
// the recordset's current row on; a forward-only set is read to its end. Subtotals
// are cleared. With AutoResize on, the columns are fitted afterwards. Returns the
// number of rows filled.
int FillGrid(platform::grid::GridData& grid, db::Recordset& rows, const FieldCaptions& captions = {});
// The same from a forward-only cursor, batch by batch, so that only the grid holds the
// rows (a large result never sits whole beside it). A server that fails while the rows
// come leaves the rows read so far and throws.
int FillGrid(platform::grid::GridData& grid, db::RowCursor& rows, const FieldCaptions& captions = {},
             int batchRows = 4096);
// The same with the captions of a connection's field caption dictionary.
int FillGrid(platform::grid::GridData& grid, db::Recordset& rows, const CConnection* captionsOf);

// The grid's data type for a column of a database type.
int GridTypeOf(db::Type type);

}  // namespace datalib
