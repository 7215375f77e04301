#include "datalib/CDataView.h"

#include "datalib/CConnection.h"
#include "datalib/CFilterCtrl.h"
#include "datalib/CSystem.h"
#include "datalib/LibraryInterface.h"
#include "datalib/SarCommand.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

namespace datalib {

using platform::grid::GridData;

namespace {

std::function<void(CDataView*)>& printHandler()
{
    static std::function<void(CDataView*)> handler;
    return handler;
}

struct CommandInfo {
    int command;
    const char* name;
    const char* caption;
};

const CommandInfo kCommands[] = {
    {kCmdNew, "New", "جديد"},
    {kCmdEdit, "Edit", "اصلاح"},
    {kCmdDelete, "Delete", "حذف"},
    {kCmdSave, "Save", "ذخيره"},
    {kCmdAbort, "Abort", "انصراف"},
    {kCmdFind, "Find", "جستجو"},
    {kCmdFilter, "Filter", "فيلتر"},
    {kCmdPrint, "Print", "چاپ"},
    {kCmdRefresh, "Refresh", "بازخواني"},
    {kCmdClose, "Close", "خروج"},
    {kCmdBatchSave, "BatchSave", "ذخيره همه"},
    {kCmdBatchAbort, "BatchAbort", "انصراف از همه"},
    {kCmdFirst, "First", "اولين"},
    {kCmdPrev, "Prev", "قبلي"},
    {kCmdNext, "Next", "بعدي"},
    {kCmdLast, "Last", "آخرين"},
};

const CommandInfo* commandInfo(int command)
{
    for (const CommandInfo& info : kCommands)
        if (info.command == command)
            return &info;
    return nullptr;
}

int gridType(db::Type type)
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

void setCell(GridData& g, int row, int col, const db::Value& value)
{
    switch (value.type()) {
    case db::Type::Null: break;
    case db::Type::Bit: g.SetBool(row, col, value.toBool()); break;
    case db::Type::Integer: g.SetNumber(row, col, double(value.toInt64())); break;
    case db::Type::Decimal:
    case db::Type::Double: g.SetNumber(row, col, value.toDouble()); break;
    case db::Type::DateTime: g.SetDate(row, col, value.toDateTime()); break;
    default: g.SetTextMatrix(row, col, value.toString()); break;
    }
}

// Table and column names come from the program; still, only plain names reach SQL.
bool plainName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_#][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*){0,2}$"));
    return pattern.match(name).hasMatch();
}

db::Error nameError(const QString& name)
{
    return db::Error(QStringLiteral("'%1' is not a table or column name the data view can write.").arg(name));
}

}  // namespace

QString CommandName(int command)
{
    const CommandInfo* info = commandInfo(command);
    return info ? QString::fromLatin1(info->name) : QString();
}

// ---------------------------------------------------------------- fields

void CField::SetValue(const db::Value& value)
{
    value_ = value;
    if (!control_)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(control_))
        edit->setText(value.toString());
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control_))
        plain->setPlainText(value.toString());
    else if (auto* rich = qobject_cast<QTextEdit*>(control_))
        rich->setPlainText(value.toString());
    else if (auto* check = qobject_cast<QCheckBox*>(control_))
        check->setChecked(value.toBool());
    else if (auto* label = qobject_cast<QLabel*>(control_))
        label->setText(value.toString());
}

void CField::ReadControl()
{
    if (!control_)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(control_))
        value_ = db::Value::text(edit->text());
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control_))
        value_ = db::Value::text(plain->toPlainText());
    else if (auto* rich = qobject_cast<QTextEdit*>(control_))
        value_ = db::Value::text(rich->toPlainText());
    else if (auto* check = qobject_cast<QCheckBox*>(control_))
        value_ = db::Value::bit(check->isChecked());
}

CField& CFields::Add(const QString& name, QWidget* control, int kind)
{
    auto field = std::make_unique<CField>(name);
    field->control_ = control;
    field->kind_ = kind;
    fields_.push_back(std::move(field));
    return *fields_.back();
}

CField* CFields::Item(const QString& name)
{
    for (const auto& field : fields_)
        if (field->Name().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

QStringList CFields::Names() const
{
    QStringList names;
    for (const auto& field : fields_)
        names << field->Name();
    return names;
}

// ---------------------------------------------------------------- life

CDataView::CDataView() = default;

CDataView::~CDataView() = default;

void CDataView::Initialize(CConnection* connection)
{
    connection_ = connection;
    // A view-only connection makes view-only data views.
    if (connection)
        accessRight_ = connection->AccessRight();
}

void CDataView::Done()
{
    if (done_)
        return;
    done_ = true;
    DataViewEvents* raiser = raiser_;
    raiser_ = nullptr;
    if (raiser)
        raiser->DataView_Terminated();
}

void CDataView::SetPrintHandler(std::function<void(CDataView*)> handler)
{
    printHandler() = std::move(handler);
}

void CDataView::Init(QWidget* picGrid, QWidget* picDetails, QWidget* picCommands, QWidget* picNavigation, int options)
{
    options_ = options;
    picGrid_ = picGrid;
    picDetails_ = picDetails;
    picCommands_ = picCommands;
    picNavigation_ = picNavigation;
    if (!picGrid)
        return;
    auto* grid = new platform::grid::FlexGrid(picGrid);
    grid->setObjectName(QStringLiteral("FlexGrid"));
    if (!picGrid->layout()) {
        auto* layout = new QVBoxLayout(picGrid);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    picGrid->layout()->addWidget(grid);
    grid->SetCols(1);
    grid->SetRows(1);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetAutoResize(true);
    grid->SetSelectionMode(platform::grid::kSelectByRow);
    flexGrid_.grid_ = grid;
    connect(grid, &platform::grid::FlexGrid::RowColChange, this, [this] { rowChanged(); });
    connect(grid, &platform::grid::FlexGrid::AfterEdit, this, [this](int row, int col) { gridEdited(row, col); });

    auto bar = [&](QWidget* container, const std::vector<int>& commands) {
        if (!container)
            return;
        const bool vertical = container->height() > container->width() * 2;
        QBoxLayout* layout = qobject_cast<QBoxLayout*>(container->layout());
        if (!layout) {
            layout = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, container);
            layout->setContentsMargins(2, 2, 2, 2);
            layout->setSpacing(2);
        }
        for (int command : commands)
            layout->addWidget(makeButton(container, command, QString::fromUtf8(commandInfo(command)->caption), vertical));
        layout->addStretch(1);
    };
    std::vector<int> commands;
    if (options & kOptEditCommands)
        commands.insert(commands.end(), {kCmdNew, kCmdEdit, kCmdDelete, kCmdSave, kCmdAbort});
    if (options & kOptFindFilter)
        commands.insert(commands.end(), {kCmdFind, kCmdFilter});
    if (options & kOptPrint)
        commands.push_back(kCmdPrint);
    if (options & kOptRefresh)
        commands.push_back(kCmdRefresh);
    if (options & kOptBatch)
        commands.insert(commands.end(), {kCmdBatchSave, kCmdBatchAbort});
    if (options & kOptClose)
        commands.push_back(kCmdClose);
    bar(picCommands, commands);
    bar(picNavigation, {kCmdFirst, kCmdPrev, kCmdNext, kCmdLast});
    if (picNavigation && (options & kOptRecordCount)) {
        position_ = new QLabel(picNavigation);
        position_->setObjectName(QStringLiteral("lblPosition"));
        if (auto* layout = qobject_cast<QBoxLayout*>(picNavigation->layout()))
            layout->insertWidget(layout->count() - 1, position_);
    }
    if (picDetails && !(options & kOptDetails))
        picDetails->hide();
    SetEditInGrid(editInGrid_);
    updateCommands();
    showPosition();
}

QAbstractButton* CDataView::makeButton(QWidget* bar, int command, const QString& caption, bool vertical)
{
    auto* button = new SarCommand(bar);
    button->setObjectName(QStringLiteral("cmd") + CommandName(command));
    button->setProperty("command", command);
    button->setText(caption);
    connect(button, &QAbstractButton::clicked, this, [this, command] { RunCommand(command); });
    if (CSystem* system = SystemObject(); system && system->Interface())
        system->Interface()->SetCommandProperties(this, button, CommandName(command), vertical);
    buttons_[command] = button;
    return button;
}

// ---------------------------------------------------------------- SQL and rows

QString CDataView::Sql() const
{
    return statement(sqlWhere_);
}

QString CDataView::statement(const QString& where) const
{
    QString sql;
    const QString rows = sqlRows_.trimmed();
    if (!sqlSelect_.trimmed().isEmpty()) {
        sql = sqlSelect_;
        if (!rows.isEmpty()) {
            static const QRegularExpression select(QStringLiteral("^\\s*select\\s+(distinct\\s+)?"),
                                                   QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = select.match(sql);
            if (m.hasMatch())
                sql.insert(m.capturedEnd(), rows + u' ');
        }
    } else {
        const QString source = !tableName_.isEmpty() ? tableName_ : viewName_;
        const QString list = fields_.Count() ? fields_.Names().join(QStringLiteral(", ")) : QStringLiteral("*");
        sql = QStringLiteral("SELECT ") + (rows.isEmpty() ? QString() : rows + u' ') + list + QStringLiteral(" FROM ") +
              source;
    }
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!sqlOrderBy_.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + sqlOrderBy_;
    return sql;
}

void CDataView::runQuery(const QString& sql, const std::vector<db::Value>& values)
{
    if (!connection_)
        throw db::Error(QStringLiteral("The data view has no connection."));
    db::Recordset rows;
    if (values.empty()) {
        rows = connection_->Connection().Execute(sql);
    } else {
        db::Session* session = connection_->Connection().session();
        if (!session)
            throw db::Error(QStringLiteral("Operation is not allowed when the object is closed."));
        std::vector<db::Recordset> sets = session->executeBound(sql, values);
        if (!sets.empty())
            rows = std::move(sets.front());
    }
    const QList<db::Field> fields = rows.fields();
    fill(rows, fields);
}

void CDataView::Refresh(bool skipRefreshCombo, bool ignoreLoadPK)
{
    Q_UNUSED(skipRefreshCombo);
    Q_UNUSED(ignoreLoadPK);
    QString sql = Sql();
    if (!filter_.where.isEmpty()) {
        if (!sqlSelect_.trimmed().isEmpty()) {
            // A whole statement of the window's: its rows are filtered from outside.
            sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") AS FilterSource WHERE ") + filter_.where;
        } else {
            sql = statement(sqlWhere_.trimmed().isEmpty() ? filter_.where
                                                          : QStringLiteral("(") + sqlWhere_ + QStringLiteral(") AND (") +
                                                                filter_.where + QStringLiteral(")"));
        }
    }
    runQuery(sql, filter_.where.isEmpty() ? std::vector<db::Value>() : filter_.values);
    fromDataSource_ = false;
    refreshed_ = true;
}

void CDataView::SetDataSource(db::Recordset& recordset)
{
    const QList<db::Field> fields = recordset.fields();
    fill(recordset, fields);
    fromDataSource_ = true;
    if (filter_.accepts)
        SetFilter(filter_);
}

void CDataView::fill(db::Recordset& recordset, const QList<db::Field>& fields)
{
    platform::grid::FlexGrid* g = Grid();
    if (!g)
        return;
    filling_ = true;
    g->BeginUpdate();
    g->Subtotal(platform::grid::kAggClear);
    g->SetRows(0);
    g->SetCols(0);
    const int n = static_cast<int>(fields.size());
    g->SetCols(1 + n);
    g->SetRows(1);
    g->SetFixedRows(1);
    g->SetFixedCols(1);
    for (int c = 0; c < n; ++c) {
        const QString& name = fields[c].name;
        g->SetColKey(c + 1, name);
        const QString caption = connection_ ? connection_->FieldCaption(name) : QString();
        g->SetTextMatrix(0, c + 1, caption.isEmpty() ? name : caption);
        g->SetColDataType(c + 1, gridType(fields[c].type));
    }
    // Rows from the current one on; forward-only sets end at EOF as if read.
    const std::vector<db::Row>& all = recordset.rows();
    const qsizetype from = recordset.atEOF() ? qsizetype(all.size()) : std::max<qsizetype>(0, recordset.position());
    const qsizetype count = qsizetype(all.size()) - from;
    g->SetRows(int(1 + count));
    for (qsizetype i = 0; i < count; ++i) {
        const db::Row& row = all[size_t(from + i)];
        for (int c = 0; c < n && c < int(row.size()); ++c)
            setCell(*g, int(1 + i), c + 1, row[size_t(c)]);
    }
    while (!recordset.atEOF())
        recordset.MoveNext();
    shownFields_ = fields;
    batch_.clear();
    state_ = kStateBrowse;
    g->EndUpdate();
    filling_ = false;
    if (g->AutoResize())
        g->AutoSize(0, g->Cols() - 1);
    if (raiser_)
        raiser_->DataView_GetGridProperties();
    g->Refresh();
    lastRow_ = -2;
    if (count > 0)
        g->SetRow(g->VisibleRows().empty() ? 1 : g->VisibleRows().front());
    rowChanged();
    updateCommands();
}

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
    return g && g->Row() >= g->FixedRows() ? g->TextMatrix(g->Row(), keyColumn()) : QString();
}

void CDataView::SetCurrentKey(const QString& key)
{
    const int row = GetKeyRow(key);
    if (row >= 0 && Grid())
        Grid()->SetRow(row);
}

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
            else if (g->ColDataType(col) == platform::grid::kTypeDecimal)
                value = db::Value::decimal(db::Decimal::fromString(g->TextMatrix(row, col)).value_or(db::Decimal()));
            else if (platform::grid::IsNumericType(g->ColDataType(col)))
                value = db::Value::real(g->ValueMatrix(row, col));
            else
                value = db::Value::text(g->TextMatrix(row, col));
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
    lastRow_ = -2;
    rowChanged();
}

void CDataView::showPosition()
{
    if (!position_ || !Grid())
        return;
    const std::vector<int>& rows = Grid()->VisibleRows();
    const auto it = std::find(rows.begin(), rows.end(), Grid()->Row());
    const int at = it == rows.end() ? 0 : int(it - rows.begin()) + 1;
    position_->setText(QStringLiteral("%1 از %2").arg(at).arg(rows.size()));
}

// ---------------------------------------------------------------- commands

bool CDataView::isEditCommand(int command) const
{
    switch (command) {
    case kCmdNew: case kCmdEdit: case kCmdDelete: case kCmdSave: case kCmdAbort: case kCmdBatchSave:
    case kCmdBatchAbort:
        return true;
    default:
        return false;
    }
}

bool CDataView::CommandEnabled(int command) const
{
    if (accessRight_ == kAccessViewOnly && isEditCommand(command))
        return false;
    return enabledCommands_.value(command, true);
}

void CDataView::SetCommandEnabled(int command, bool enabled)
{
    enabledCommands_[command] = enabled;
    updateCommands();
}

bool CDataView::CommandVisible(int command) const
{
    return visibleCommands_.value(command, true);
}

void CDataView::SetCommandVisible(int command, bool visible)
{
    visibleCommands_[command] = visible;
    updateCommands();
}

QAbstractButton* CDataView::CommandButton(int command) const
{
    return buttons_.value(command);
}

void CDataView::updateCommands()
{
    for (auto it = buttons_.begin(); it != buttons_.end(); ++it) {
        if (!it.value())
            continue;
        const int command = it.key();
        bool on = enabled_ && CommandEnabled(command);
        const bool editing = state_ != kStateBrowse;
        if (command == kCmdSave || command == kCmdAbort)
            on = on && editing;
        else if (command == kCmdNew || command == kCmdEdit || command == kCmdDelete)
            on = on && !editing;
        if (command == kCmdBatchSave || command == kCmdBatchAbort)
            on = on && !batch_.isEmpty();
        it.value()->setEnabled(on);
        it.value()->setVisible(CommandVisible(command));
    }
}

void CDataView::RunCommand(int command)
{
    if (!enabled_ || !CommandEnabled(command))
        return;
    bool cancel = false;
    ignoreDefault_ = false;
    if (raiser_)
        raiser_->DataView_CommandClick(command, cancel);
    if (!cancel && !ignoreDefault_) {
        platform::grid::FlexGrid* g = Grid();
        const std::vector<int> rows = g ? g->VisibleRows() : std::vector<int>();
        auto moveTo = [&](int index) {
            if (g && index >= 0 && index < int(rows.size()))
                g->SetRow(rows[size_t(index)]);
        };
        const auto at = g ? std::find(rows.begin(), rows.end(), g->Row()) : rows.end();
        const int current = at == rows.end() ? -1 : int(at - rows.begin());
        switch (command) {
        case kCmdNew: AddNew(); break;
        case kCmdEdit: Edit(); break;
        case kCmdDelete: Delete(); break;
        case kCmdSave: Save(); break;
        case kCmdAbort: Abort(); break;
        case kCmdFind:
        case kCmdFilter: ShowFilter(); break;
        case kCmdPrint: PrintGrid(); break;
        case kCmdRefresh: Refresh(); break;
        case kCmdClose:
            if (picGrid_)
                picGrid_->window()->close();
            break;
        case kCmdBatchSave: BatchSave(); break;
        case kCmdBatchAbort: BatchAbort(); break;
        case kCmdFirst: moveTo(0); break;
        case kCmdPrev: moveTo(std::max(0, current - 1)); break;
        case kCmdNext: moveTo(current + 1); break;
        case kCmdLast: moveTo(int(rows.size()) - 1); break;
        default: break;
        }
    }
    ignoreDefault_ = false;
    if (raiser_)
        raiser_->DataView_AfterCommandClick(command);
}

void CDataView::SetAccessRight(int right)
{
    accessRight_ = right;
    SetEditInGrid(editInGrid_);
    updateCommands();
}

void CDataView::SetEditInGrid(bool edit)
{
    editInGrid_ = edit;
    if (Grid())
        Grid()->SetEditable(edit && accessRight_ != kAccessViewOnly ? platform::grid::kEditKbdMouse
                                                                    : platform::grid::kEditNone);
}

void CDataView::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (Grid())
        Grid()->setEnabled(enabled);
    updateCommands();
}

void CDataView::SetCellTextInTooltip(bool on)
{
    cellTip_ = on;
    if (Grid())
        Grid()->SetEllipsis(on ? platform::grid::kEllipsisEndTip : platform::grid::kEllipsisNone);
}

// ---------------------------------------------------------------- editing

void CDataView::AddNew()
{
    if (!CommandEnabled(kCmdNew) || state_ != kStateBrowse)
        return;
    state_ = kStateNew;
    for (int i = 0; i < fields_.Count(); ++i)
        fields_.Item(i)->SetValue(fields_.Item(i)->DefaultValue());
    if (raiser_)
        raiser_->DataView_FillDetailsWithData(&fields_, false);
    updateCommands();
}

void CDataView::Edit()
{
    platform::grid::FlexGrid* g = Grid();
    if (!CommandEnabled(kCmdEdit) || state_ != kStateBrowse || !g || g->Row() < g->FixedRows())
        return;
    state_ = kStateEdit;
    updateCommands();
}

void CDataView::Delete()
{
    platform::grid::FlexGrid* g = Grid();
    if (!CommandEnabled(kCmdDelete) || !g || g->Row() < g->FixedRows() || g->IsSubtotal(g->Row()))
        return;
    const QString question = deleteQuestion_.isEmpty() ? QStringLiteral("آيا اين سطر حذف شود؟") : deleteQuestion_;
    CSystem* system = SystemObject();
    const int yes = 6;
    if (system && system->MsgBox(question, 4 + 32 + 0x80000 + 0x100000, QStringLiteral("توجه")) != yes)
        return;
    DeleteRecord();
}

void CDataView::executeBound(const QString& sql, const std::vector<db::Value>& values)
{
    if (!connection_ || !connection_->Connection().session())
        throw db::Error(QStringLiteral("Operation is not allowed when the object is closed."));
    connection_->Connection().session()->executeBound(sql, values);
}

bool CDataView::DeleteRecord()
{
    platform::grid::FlexGrid* g = Grid();
    if (!CommandEnabled(kCmdDelete) || !g || g->Row() < g->FixedRows() || keyColumn() < 0)
        return false;
    const QString keyName = g->ColKey(keyColumn());
    const QString keyText = g->TextMatrix(g->Row(), keyColumn());
    const db::Value key = db::Decimal::fromString(keyText) ? db::Value::decimal(*db::Decimal::fromString(keyText))
                                                           : db::Value::text(keyText);
    try {
        if (!deleteSP_.isEmpty()) {
            if (connection_->CallSP(deleteSP_, {SPArg(key)}) != 0)
                return false;
            if (raiser_)
                raiser_->DataView_AfterSPExecute(kCmdDelete, nullptr);
        } else {
            const QString table = tableName_.isEmpty() ? viewName_ : tableName_;
            if (!plainName(table))
                throw nameError(table);
            if (!plainName(keyName))
                throw nameError(keyName);
            executeBound(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyName), {key});
        }
        Refresh();
    } catch (const db::Error& error) {
        ReportError(error);
        return false;
    }
    return true;
}

bool CDataView::writeRow(bool insert)
{
    QStringList names;
    std::vector<db::Value> values;
    for (int i = 0; i < fields_.Count(); ++i) {
        const CField* field = fields_.Item(i);
        names << field->Name();
        values.push_back(field->Value().isNull() ? field->DefaultValue() : field->Value());
    }
    const QString procedure = insert ? insertSP_ : updateSP_;
    try {
        if (!procedure.isEmpty()) {
            // Every field is passed as a variable, so that what the procedure forms
            // (a key made on the server) comes back into the field.
            std::vector<db::Value> variables = values;
            std::vector<SPArg> arguments;
            arguments.reserve(variables.size());
            for (db::Value& variable : variables)
                arguments.emplace_back(&variable);
            if (connection_->CallSP(procedure, std::span<const SPArg>(arguments)) != 0)
                return false;
            for (int i = 0; i < fields_.Count(); ++i)
                if (!(variables[size_t(i)] == values[size_t(i)]))
                    fields_.Item(i)->SetValue(variables[size_t(i)]);
            if (raiser_)
                raiser_->DataView_AfterSPExecute(insert ? kCmdNew : kCmdEdit, nullptr);
            return true;
        }
        const QString table = tableName_.isEmpty() ? viewName_ : tableName_;
        if (!plainName(table))
            throw nameError(table);
        for (const QString& name : names)
            if (!plainName(name))
                throw nameError(name);
        if (names.isEmpty())
            return false;
        if (insert) {
            QStringList marks;
            for (qsizetype i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            executeBound(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         values);
        } else {
            // The first field is the key.
            QStringList sets;
            std::vector<db::Value> ordered;
            for (qsizetype i = 1; i < names.size(); ++i) {
                sets << names[i] + QStringLiteral(" = ?");
                ordered.push_back(values[size_t(i)]);
            }
            if (sets.isEmpty())
                return true;
            ordered.push_back(values.front());
            executeBound(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), names.front()),
                         ordered);
        }
    } catch (const db::Error& error) {
        ReportError(error);
        return false;
    }
    return true;
}

bool CDataView::Save()
{
    if (state_ == kStateBrowse || !CommandEnabled(kCmdSave))
        return false;
    for (int i = 0; i < fields_.Count(); ++i)
        fields_.Item(i)->ReadControl();
    QStringList errors;
    if (raiser_)
        raiser_->DataView_GetDataValidation(&fields_, &errors);
    if (!errors.isEmpty()) {
        if (CSystem* system = SystemObject())
            system->MsgBox(errors.join(u'\n'), 48 + 0x80000 + 0x100000, QStringLiteral("خطا"));
        return false;
    }
    const bool insert = state_ == kStateNew;
    if (!writeRow(insert))
        return false;
    const QString key = fields_.Count() ? fields_.Item(0)->Value().toString() : QString();
    state_ = kStateBrowse;
    try {
        Refresh();
    } catch (const db::Error& error) {
        ReportError(error);
    }
    if (!key.isEmpty())
        SetCurrentKey(key);
    updateCommands();
    return true;
}

void CDataView::Abort()
{
    if (state_ == kStateBrowse)
        return;
    state_ = kStateBrowse;
    FetchCurRecord();
    updateCommands();
}

// ---------------------------------------------------------------- batch editing

void CDataView::gridEdited(int row, int col)
{
    Q_UNUSED(col);
    if (filling_)
        return;
    if (!batch_.contains(row))
        batch_[row] = kRowUpdated;
    updateCommands();
}

int CDataView::RowState(int row) const
{
    return batch_.value(row, kRowUnchanged);
}

bool CDataView::BatchSave()
{
    platform::grid::FlexGrid* g = Grid();
    if (!g || batch_.isEmpty() || !CommandEnabled(kCmdBatchSave))
        return false;
    inBatchSave_ = true;
    bool ok = true;
    // Each changed row is written with every column of the rows as its fields.
    CFields saved;
    std::swap(saved, fields_);
    for (const db::Field& field : std::as_const(shownFields_))
        fields_.Add(field.name);
    for (auto it = batch_.cbegin(); it != batch_.cend() && ok; ++it) {
        lastRow_ = -2;
        g->SetRow(it.key());
        rowChanged();
        ok = writeRow(it.value() == kRowInserted);
    }
    std::swap(saved, fields_);
    inBatchSave_ = false;
    if (!ok)
        return false;
    batch_.clear();
    Refresh();
    return true;
}

void CDataView::BatchAbort()
{
    batch_.clear();
    Refresh();
}

// ---------------------------------------------------------------- identity, filter, print

QString CDataView::id() const
{
    if (!settingId_.isEmpty())
        return settingId_;
    return picGrid_ ? picGrid_->window()->objectName() : QString();
}

void CDataView::ShowFilter()
{
    if (CSystem* system = SystemObject())
        system->FilterCtrl().Show(this);
}

void CDataView::SetFilter(const FilterCriteria& criteria)
{
    const FilterCriteria previous = filter_;
    filter_ = criteria;
    platform::grid::FlexGrid* g = Grid();
    if (!fromDataSource_) {
        try {
            Refresh();
        } catch (...) {
            filter_ = previous;
            throw;
        }
        return;
    }
    if (!g)
        return;
    g->BeginUpdate();
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        if (!g->IsSubtotal(r))
            g->SetRowHidden(r, criteria.accepts && !criteria.accepts(*g, r));
    g->EndUpdate();
    g->Refresh();
}

void CDataView::PrintGrid()
{
    if (printHandler())
        printHandler()(this);
}

// ---------------------------------------------------------------- viewer

CViewer::CViewer()
{
    view_.SetEventRaiser(this);
}

CViewer::~CViewer()
{
    view_.SetEventRaiser(nullptr);
}

void CViewer::Init(QWidget* picGrid, QWidget* picNavigation)
{
    view_.Init(picGrid, nullptr, nullptr, picNavigation, kOptRecordCount);
}

void CViewer::Done()
{
    view_.Done();
}

void CViewer::DataView_CommandClick(int command, bool& cancel)
{
    if (raiser_)
        raiser_->Viewer_CommandClick(command, cancel);
}

void CViewer::DataView_AfterCommandClick(int command)
{
    if (raiser_)
        raiser_->Viewer_AfterCommandClick(command);
}

void CViewer::DataView_GetGridProperties()
{
    if (raiser_)
        raiser_->Viewer_GetGridProperties();
}

void CViewer::DataView_Terminated()
{
    ViewerEvents* raiser = raiser_;
    raiser_ = nullptr;
    if (raiser)
        raiser->Viewer_Terminated();
}

}  // namespace datalib
