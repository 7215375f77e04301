// CDataView: filling the grid from rows, reading fields and keys, the current row.

#include "datalib/CDataView.h"

#include "datalib/CConnection.h"
#include "datalib/FillGrid.h"

namespace datalib {

// A field's own caption, else the connection's dictionary.
FieldCaptions CDataView::captions() const
{
    // The function keeps this, so it must not be called after the view is gone.
    return [this](const QString& field) {
        QString caption = fields_.CaptionOf(field);
        if (caption.isEmpty() && connection_)
            caption = connection_->FieldCaption(field);
        return caption;
    };
}

void CDataView::fill(db::Recordset& recordset)
{
    const FieldCaptions captions = this->captions();
    // fillWith skips the function when there is no grid, so shownFields_ changes only when a grid
    // is filled.
    fillWith([&](platform::grid::GridData& g) {
        shownFields_ = recordset.fields();
        return FillGrid(g, recordset, captions);
    });
}

void CDataView::fill(db::RowCursor& cursor)
{
    const FieldCaptions captions = this->captions();
    fillWith([&](platform::grid::GridData& g) {
        // shownFields_ is assigned in the destructor, so it runs after FillGrid whether that
        // returns or throws.
        struct Done {
            CDataView* view;
            db::RowCursor& cursor;
            ~Done() { view->shownFields_ = cursor.fields(); }
        } done{this, cursor};
        return FillGrid(g, cursor, captions);
    });
}

// filling_ keeps rowChanged from loading fields while rows arrive. Afterwards the batch is
// cleared, the view returns to browse, and the grid-properties event is raised. Then the first
// shown row is selected and rowChanged loads it. The caller supplies only how the grid is filled.
void CDataView::fillWith(const std::function<int(platform::grid::GridData&)>& fillGrid)
{
    platform::grid::FlexGrid* g = Grid();
    if (!g)
        return;
    filling_ = true;
    int count = 0;
    try {
        count = fillGrid(*g);
    } catch (...) {
        // A server that failed mid-way: the rows read so far stay, the view browses them.
        filling_ = false;
        batch_.clear();
        state_ = kStateBrowse;
        g->Refresh();
        // No row the grid reports is -2, so the next rowChanged always reloads the fields.
        lastRow_ = -2;
        rowChanged();
        updateCommands();
        throw;
    }
    batch_.clear();
    state_ = kStateBrowse;
    filling_ = false;
    if (raiser_)
        raiser_->DataView_GetGridProperties();
    g->Refresh();
    lastRow_ = -2;
    if (count > 0)
        g->SetRow(g->VisibleRows().empty() ? 1 : g->VisibleRows().front());
    rowChanged();
    updateCommands();
}

// Counts the rows below the fixed ones that are not subtotals. Rows hidden by a filter are counted
// too.
int CDataView::DataRows() const
{
    const platform::grid::FlexGrid* g = Grid();
    if (!g)
        return 0;
    int rows = 0;
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        rows += !g->IsSubtotal(r);
    return rows;
}

int CDataView::FieldColumn(const QString& field) const
{
    const platform::grid::FlexGrid* g = Grid();
    return g ? g->ColIndex(field) : -1;
}

QString CDataView::FieldText(const QString& field, int row) const
{
    // There is no check on the column; an unknown field passes FieldColumn's -1 on to the grid.
    return Grid() ? Grid()->TextMatrix(row, FieldColumn(field)) : QString();
}

void CDataView::SetFieldText(const QString& field, int row, const QString& text)
{
    if (Grid())
        Grid()->SetTextMatrix(row, FieldColumn(field), text);
}

double CDataView::FieldValue(const QString& field, int row) const
{
    return Grid() ? Grid()->ValueMatrix(row, FieldColumn(field)) : 0;
}

// The key is the first column after the fixed ones. Example: FixedCols 1 and Cols 5 give 1; with
// no data columns the result is -1.
int CDataView::keyColumn() const
{
    const platform::grid::FlexGrid* g = Grid();
    return g && g->Cols() > g->FixedCols() ? g->FixedCols() : -1;
}

int CDataView::GetKeyRow(const QString& key) const
{
    const platform::grid::FlexGrid* g = Grid();
    if (!g || keyColumn() < 0)
        return -1;
    // Only the key asked for is trimmed; each cell's text is compared as the grid holds it.
    // Subtotal rows never match, and the first matching row wins.
    const QString wanted = key.trimmed();
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
        if (g->IsSubtotal(r))
            continue;
        const QString text = g->TextMatrix(r, keyColumn());
        if (text == wanted)
            return r;
        // Keys of decimal columns compare as numbers: "11.1010" is 11.101.
        const auto a = db::Decimal::fromString(text);
        const auto b = db::Decimal::fromString(wanted);
        if (a && b && *a == *b)
            return r;
    }
    return -1;
}

QString CDataView::CurrentKey() const
{
    const platform::grid::FlexGrid* g = Grid();
    // Empty while a fixed row is current.
    return g && g->Row() >= g->FixedRows() ? g->TextMatrix(g->Row(), keyColumn()) : QString();
}

void CDataView::SetCurrentKey(const QString& key)
{
    const int row = GetKeyRow(key);
    if (row >= 0 && Grid())
        Grid()->SetRow(row);
}

// A column given as digits is used as an index, as with "3"; any other text is looked up as a
// field name. An empty text shows every row. A non-empty text with an unknown column hides every
// row. Subtotal rows are hidden or shown like others but are left out of the returned count.
int CDataView::FilterRows(const QString& text, const QString& column)
{
    platform::grid::FlexGrid* g = Grid();
    if (!g)
        return 0;
    bool numeric = false;
    int col = column.toInt(&numeric);
    if (!numeric)
        col = FieldColumn(column);
    int shown = 0;
    // The updates are bracketed, so the grid applies all the hidden flags together before the
    // single Refresh.
    g->BeginUpdate();
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
        const bool pass = text.isEmpty() || (col >= 0 && g->TextMatrix(r, col).contains(text, Qt::CaseInsensitive));
        g->SetRowHidden(r, !pass);
        shown += pass && !g->IsSubtotal(r);
    }
    g->EndUpdate();
    g->Refresh();
    return shown;
}

// ---------------------------------------------------------------- current row

namespace {

// A cell as the value of its field, exactly as the grid holds it: whole numbers as
// integers and decimals as decimals from the cell's own text (a double would alter a
// key of 16 digits, and an UPDATE on it would find no row).
db::Value exactValue(const platform::grid::GridData& g, int row, int col)
{
    using namespace platform::grid;
    // Integer types are parsed from the cell text. A text that does not parse falls through to the
    // grid's double, like every other numeric type. Any non-numeric type is passed as text.
    const int type = g.ColDataType(col);
    const QString text = g.TextMatrix(row, col);
    switch (type) {
    case kTypeInteger:
    case kTypeLong:
    case kTypeInt64: {
        bool ok = false;
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return db::Value::integer(whole);
        break;
    }
    case kTypeDecimal:
    case kTypeCurrency:
        if (const auto exact = db::Decimal::fromString(text))
            return db::Value::decimal(*exact);
        break;
    default:
        break;
    }
    if (IsNumericType(type))
        return db::Value::real(g.ValueMatrix(row, col));
    return db::Value::text(text);
}

}  // namespace

// Nothing happens while filling or when the row has not changed since the last load. Each field
// with a grid column takes that column's value; an empty cell gives null, and a field without a
// column keeps its old value. Any row change drops a new or edited row back to browse without
// writing it. The details event reports fetched as false on fixed or subtotal rows.
void CDataView::rowChanged()
{
    platform::grid::FlexGrid* g = Grid();
    if (!g || filling_)
        return;
    const int row = g->Row();
    if (row == lastRow_)
        return;
    lastRow_ = row;
    const bool fetched = row >= g->FixedRows() && row < g->Rows() && !g->IsSubtotal(row);
    if (fetched) {
        for (int i = 0; i < fields_.Count(); ++i) {
            CField* field = fields_.Item(i);
            const int col = FieldColumn(field->Name());
            if (col < 0)
                continue;
            db::Value value;
            if (g->IsEmptyCell(row, col))
                value = db::Value();
            else if (g->ColDataType(col) == platform::grid::kTypeBoolean)
                value = db::Value::bit(g->BoolValue(row, col));
            else
                value = exactValue(*g, row, col);
            field->SetValue(value);
        }
    }
    if (state_ != kStateBrowse)
        state_ = kStateBrowse;
    if (raiser_)
        raiser_->DataView_FillDetailsWithData(&fields_, fetched);
    showPosition();
    updateCommands();
}

void CDataView::FetchCurRecord()
{
    // Forgetting the last row makes rowChanged reload the current row even though it has not
    // moved.
    lastRow_ = -2;
    rowChanged();
}

// Shows the one-based place of the current row among the shown rows, next to their count. Example:
// shown rows {1, 3, 4} with Row() 4 give 3 of 3. A hidden current row shows 0.
void CDataView::showPosition()
{
    if (!position_ || !Grid())
        return;
    const std::vector<int>& rows = Grid()->VisibleRows();
    const auto it = std::find(rows.begin(), rows.end(), Grid()->Row());
    const int at = it == rows.end() ? 0 : int(it - rows.begin()) + 1;
    position_->setText(QStringLiteral("%1 از %2").arg(at).arg(rows.size()));
}

}  // namespace datalib
