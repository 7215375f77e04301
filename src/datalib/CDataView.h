#pragma once
// The library's data view (a grid with navigation, details pane, command bar, filter,
// editing and batch saving) and viewer (a read-only grid with navigation).
// docs/data-views.md lists the option bits, command numbers and access rights.

#include "platform/db/Recordset.h"
#include "platform/db/Session.h"
#include "platform/grid/FlexGrid.h"

#include <QLabel>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;

namespace datalib {

class CConnection;
class CDataView;
class CReportCtrl;

// Commands of the command bar and the navigation bar.
enum Command {
    kCmdNew = 1, kCmdEdit = 2, kCmdDelete = 3, kCmdSave = 4, kCmdAbort = 5, kCmdFind = 6, kCmdFilter = 7,
    kCmdPrint = 8, kCmdRefresh = 9, kCmdClose = 10, kCmdBatchSave = 11, kCmdBatchAbort = 12,
    kCmdFirst = 13, kCmdPrev = 14, kCmdNext = 15, kCmdLast = 16,
};
// The command's name as the interface object knows it ("New", "Print", …); empty for
// an unknown number.
QString CommandName(int command);

// Option bits of Init.
enum InitOption {
    kOptDetails = 1,      // the details pane shows the bound fields
    kOptEditCommands = 2, // New, Edit, Delete, Save and Abort on the command bar
    kOptFindFilter = 4,   // Find and Filter
    kOptRefresh = 8,      // Refresh
    kOptPrint = 16,       // Print
    kOptClose = 32,       // Close
    kOptRecordCount = 64, // the navigation bar shows "row n of m"
    kOptBatch = 128,      // BatchSave and BatchAbort
};

// AccessRight: 0 full; 8 view only (no command that edits works).
inline constexpr int kAccessViewOnly = 8;

// State.
enum { kStateBrowse = 0, kStateNew = 1, kStateEdit = 2 };
// RowState of a row in batch editing.
enum { kRowUnchanged = 0, kRowInserted = 1, kRowUpdated = 2, kRowDeleted = 3 };

// One field of the data view: a column of its rows, optionally bound to a control of
// the details pane. Value is the current row's.
class CField {
public:
    explicit CField(QString name) : name_(std::move(name)) {}
    const QString& Name() const { return name_; }
    QWidget* BoundControl() const { return control_; }
    int Kind() const { return kind_; }
    // The column's caption; when set it wins over the connection's caption dictionary
    // (a window names its columns its own way).
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption) { caption_ = caption; }
    const db::Value& DefaultValue() const { return default_; }
    void SetDefaultValue(const db::Value& value) { default_ = value; }
    const db::Value& Value() const { return value_; }
    // Sets the value and shows it in the bound control.
    void SetValue(const db::Value& value);
    // Reads the bound control's text back into the value (details pane edits).
    void ReadControl();

private:
    friend class CFields;
    QString name_;
    QPointer<QWidget> control_;
    int kind_ = 0;
    QString caption_;
    db::Value default_;
    db::Value value_;
};

class CFields {
public:
    CField& Add(const QString& name, QWidget* control = nullptr, int kind = 0, const QString& caption = QString());
    void Clear() { fields_.clear(); }
    int Count() const { return static_cast<int>(fields_.size()); }
    // nullptr when there is no such field (names compared without regard to case).
    CField* Item(const QString& name);
    CField* Item(int index) { return index >= 0 && index < Count() ? fields_[index].get() : nullptr; }
    const CField* Item(int index) const { return index >= 0 && index < Count() ? fields_[index].get() : nullptr; }
    QStringList Names() const;
    // The caption given to the field of that name; empty when none is given.
    QString CaptionOf(const QString& name) const;

private:
    std::vector<std::unique_ptr<CField>> fields_;
};

// The library's grid object: the flex grid control it paints into.
class CFlexGrid {
public:
    platform::grid::FlexGrid* Grid() const { return grid_; }
    platform::grid::FlexGrid* operator->() const { return grid_; }

private:
    friend class CDataView;
    QPointer<platform::grid::FlexGrid> grid_;
};

// The callbacks a data view makes on its event raiser.
class DataViewEvents {
public:
    virtual ~DataViewEvents() = default;
    virtual void DataView_BindDBComponent(QObject*& component) { Q_UNUSED(component); }
    virtual void DataView_FillDetailsWithData(CFields* clip, bool fetched) { Q_UNUSED(clip); Q_UNUSED(fetched); }
    virtual void DataView_GetDataValidation(CFields* values, QStringList* errMsgs) { Q_UNUSED(values); Q_UNUSED(errMsgs); }
    virtual void DataView_CommandClick(int command, bool& cancel) { Q_UNUSED(command); Q_UNUSED(cancel); }
    virtual void DataView_AfterCommandClick(int command) { Q_UNUSED(command); }
    virtual void DataView_GetGridProperties() {}
    virtual void DataView_AfterSPExecute(int spKind, QObject* command) { Q_UNUSED(spKind); Q_UNUSED(command); }
    virtual void DataView_Terminated() {}
};

// The filter controller's side of a data view: criteria that the view applies as
// bound parameters (views that build their SQL) or by hiding rows (views filled from
// a recordset). Set by the filter controller.
struct FilterCriteria {
    QString where;                  // "Name LIKE ? AND Amount >= ?"; empty: no filter
    std::vector<db::Value> values;  // one per "?"
    // For client-side filtering: whether a grid row passes.
    std::function<bool(const platform::grid::GridData&, int row)> accepts;
    // The criteria as the filter controller's text, shown again when the filter
    // window opens for the view.
    QString clip;
};

class CDataView : public QObject {
    Q_OBJECT
public:
    CDataView();
    ~CDataView() override;

    void Initialize(CConnection* connection);
    CConnection* Connection() const { return connection_; }
    void SetEventRaiser(DataViewEvents* raiser) { raiser_ = raiser; }
    // Tells the raiser that the view ends; the view is unusable afterwards.
    void Done();
    bool IsDone() const { return done_; }

    // Builds the grid and the bars into the given containers (any but the grid may be
    // nullptr) with the option bits.
    void Init(QWidget* picGrid, QWidget* picDetails, QWidget* picCommands, QWidget* picNavigation, int options);

    // ---- the source
    QString TableName() const { return tableName_; }
    void SetTableName(const QString& name) { tableName_ = name; }
    QString ViewName() const { return viewName_; }
    void SetViewName(const QString& name) { viewName_ = name; }
    QString SQLSelect() const { return sqlSelect_; }
    void SetSQLSelect(const QString& sql) { sqlSelect_ = sql; }
    QString SQLWhere() const { return sqlWhere_; }
    void SetSQLWhere(const QString& where) { sqlWhere_ = where; }
    QString SQLOrderBy() const { return sqlOrderBy_; }
    void SetSQLOrderBy(const QString& order) { sqlOrderBy_ = order; }
    QString SQLRows() const { return sqlRows_; }
    void SetSQLRows(const QString& rows) { sqlRows_ = rows; }
    // The statement the view runs (without the filter's criteria).
    QString Sql() const;

    // Runs the statement on the connection's own session and shows the rows. A
    // failing statement throws db::Error and leaves the grid as it was.
    void Refresh(bool skipRefreshCombo = false, bool ignoreLoadPK = false);
    bool Refreshed() const { return refreshed_; }
    // Shows the rows of a recordset from any connection, from its current row on.
    void SetDataSource(db::Recordset& recordset);
    void SetDataSource(db::Recordset&& recordset) { SetDataSource(recordset); }

    // ---- grid and fields
    CFlexGrid& FlexGrid() { return flexGrid_; }
    platform::grid::FlexGrid* Grid() const { return flexGrid_.grid_; }
    CFields& Fields() { return fields_; }
    // Rows of data (not counting the header or total rows).
    int DataRows() const;
    // The grid column of a field, -1 when none.
    int FieldColumn(const QString& field) const;
    QString FieldText(const QString& field, int row) const;
    void SetFieldText(const QString& field, int row, const QString& text);
    double FieldValue(const QString& field, int row) const;
    // The row whose key column holds the key, -1 when none. The key column is the first
    // column of the rows.
    int GetKeyRow(const QString& key) const;
    QString CurrentKey() const;
    void SetCurrentKey(const QString& key);
    // Hides the rows whose cell in the column does not contain the text; an empty text
    // shows every row. The count of rows shown.
    int FilterRows(const QString& text, const QString& column);

    // ---- commands and rights
    bool CommandEnabled(int command) const;
    void SetCommandEnabled(int command, bool enabled);
    bool CommandVisible(int command) const;
    void SetCommandVisible(int command, bool visible);
    QAbstractButton* CommandButton(int command) const;
    // Runs a command as its button would: CommandClick, the default action unless
    // cancelled, AfterCommandClick.
    void RunCommand(int command);
    // Skips the default action of the command being clicked.
    void IgnoreDefaultAction() { ignoreDefault_ = true; }
    int AccessRight() const { return accessRight_; }
    void SetAccessRight(int right);
    bool EditInGrid() const { return editInGrid_; }
    void SetEditInGrid(bool edit);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int State() const { return state_; }
    bool EditStarted() const { return state_ != kStateBrowse; }

    // ---- editing through the connection
    QString InsertSPName() const { return insertSP_; }
    void SetInsertSPName(const QString& name) { insertSP_ = name; }
    QString UpdateSPName() const { return updateSP_; }
    void SetUpdateSPName(const QString& name) { updateSP_ = name; }
    QString DeleteSPName() const { return deleteSP_; }
    void SetDeleteSPName(const QString& name) { deleteSP_ = name; }
    QString DeleteQuestion() const { return deleteQuestion_; }
    void SetDeleteQuestion(const QString& text) { deleteQuestion_ = text; }
    void AddNew();
    void Edit();
    // Asks DeleteQuestion, then deletes the current row.
    void Delete();
    bool DeleteRecord();
    // Writes the new or edited row; false when validation or the database refused.
    bool Save();
    void Abort();
    bool CanLostFocus() const { return state_ == kStateBrowse; }
    void FetchCurRecord();

    // ---- batch editing in the grid
    int RowState(int row) const;
    bool OnBatchRecord(int row) const { return RowState(row) != kRowUnchanged; }
    bool BatchModifyStarted() const { return !batch_.empty(); }
    bool InBatchSave() const { return inBatchSave_; }
    bool BatchSave();
    void BatchAbort();

    // ---- identity and settings
    // The view's identifier: SettingID when set, else the name of its window (the
    // form that holds its grid, also inside the main window's MDI area).
    QString id() const;
    QString SettingID() const { return settingId_; }
    void SetSettingID(const QString& id) { settingId_ = id; }
    CDataView* Parent() const { return parent_; }
    void SetParent(CDataView* parent) { parent_ = parent; }
    bool CellTextInTooltip() const { return cellTip_; }
    void SetCellTextInTooltip(bool on);
    bool PrintWithParent() const { return printWithParent_; }
    void SetPrintWithParent(bool on) { printWithParent_ = on; }
    int FetchInterval() const { return fetchInterval_; }
    void SetFetchInterval(int interval) { fetchInterval_ = interval; }
    bool LoadPK() const { return loadPK_; }
    void SetLoadPK(bool on) { loadPK_ = on; }
    bool IsVirtual() const { return isVirtual_; }
    void SetIsVirtual(bool on) { isVirtual_ = on; }
    QWidget* picDetails() const { return picDetails_; }

    // ---- filter and print
    // Opens the filter window (SystemObject's filter controller) for this view.
    void ShowFilter();
    // Applies criteria; on a view that builds its statement the rows are read again,
    // and when that fails the view keeps its former filter and the error is thrown.
    void SetFilter(const FilterCriteria& criteria);
    const FilterCriteria& Filter() const { return filter_; }
    QString FilterClipText() const { return filter_.clip; }
    // Prints the grid as shown: the program's interface object makes the printed
    // report (GetReportForm) with a new report controller, shown in a new preview.
    void PrintGrid();
    // A new report controller of this view (the caller owns it).
    CReportCtrl* ReportCtrl();

    // A test seam: replaces what PrintGrid does.
    static void SetPrintHandler(std::function<void(CDataView*)> handler);

private:
    void fill(db::Recordset& rows);
    void fill(db::RowCursor& rows);
    std::function<QString(const QString&)> captions() const;
    void fillWith(const std::function<int(platform::grid::GridData&)>& fillGrid);
    void rowChanged();
    void showPosition();
    void updateCommands();
    QAbstractButton* makeButton(QWidget* bar, int command, const QString& caption, bool vertical);
    bool isEditCommand(int command) const;
    int keyColumn() const;
    bool writeRow(bool insert);
    void executeBound(const QString& sql, const std::vector<db::Value>& values, bool oneRow = false);
    void gridEdited(int row, int col);
    void runQuery(const QString& sql, const std::vector<db::Value>& values);
    QString statement(const QString& where) const;

    CConnection* connection_ = nullptr;
    DataViewEvents* raiser_ = nullptr;
    bool done_ = false;
    CFlexGrid flexGrid_;
    CFields fields_;
    QPointer<QWidget> picGrid_;
    QPointer<QWidget> picDetails_;
    QPointer<QWidget> picCommands_;
    QPointer<QWidget> picNavigation_;
    QPointer<QLabel> position_;
    int options_ = 0;
    QString tableName_, viewName_, sqlSelect_, sqlWhere_, sqlOrderBy_, sqlRows_;
    QString insertSP_, updateSP_, deleteSP_;
    QString deleteQuestion_;
    QString settingId_;
    bool refreshed_ = false;
    int accessRight_ = 0;
    bool editInGrid_ = false;
    bool enabled_ = true;
    int state_ = kStateBrowse;
    bool ignoreDefault_ = false;
    bool inBatchSave_ = false;
    bool cellTip_ = false;
    bool printWithParent_ = false;
    bool loadPK_ = false;
    bool isVirtual_ = false;
    int fetchInterval_ = 0;
    int lastRow_ = -1;
    bool filling_ = false;
    bool fromDataSource_ = false;
    CDataView* parent_ = nullptr;
    QMap<int, bool> enabledCommands_;
    QMap<int, bool> visibleCommands_;
    QMap<int, QPointer<QAbstractButton>> buttons_;
    QMap<int, int> batch_;  // grid row -> RowState
    FilterCriteria filter_;
    QList<db::Field> shownFields_;
};

// The read-only viewer: a data view without details pane or command bar.
class ViewerEvents {
public:
    virtual ~ViewerEvents() = default;
    virtual void Viewer_CommandClick(int command, bool& cancel) { Q_UNUSED(command); Q_UNUSED(cancel); }
    virtual void Viewer_AfterCommandClick(int command) { Q_UNUSED(command); }
    virtual void Viewer_GetGridProperties() {}
    virtual void Viewer_Terminated() {}
};

class CViewer : public QObject, private DataViewEvents {
    Q_OBJECT
public:
    CViewer();
    ~CViewer() override;

    void Initialize(CConnection* connection) { view_.Initialize(connection); }
    void SetEventRaiser(ViewerEvents* raiser) { raiser_ = raiser; }
    void Done();
    bool IsDone() const { return view_.IsDone(); }
    void Init(QWidget* picGrid, QWidget* picNavigation);

    QString SQLSelect() const { return view_.SQLSelect(); }
    void SetSQLSelect(const QString& sql) { view_.SetSQLSelect(sql); }
    QString SQLWhere() const { return view_.SQLWhere(); }
    void SetSQLWhere(const QString& where) { view_.SetSQLWhere(where); }
    QString SQLOrderBy() const { return view_.SQLOrderBy(); }
    void SetSQLOrderBy(const QString& order) { view_.SetSQLOrderBy(order); }
    QString SQLRows() const { return view_.SQLRows(); }
    void SetSQLRows(const QString& rows) { view_.SetSQLRows(rows); }
    QString ViewName() const { return view_.ViewName(); }
    void SetViewName(const QString& name) { view_.SetViewName(name); }
    QString Sql() const { return view_.Sql(); }
    CFlexGrid& FlexGrid() { return view_.FlexGrid(); }
    platform::grid::FlexGrid* Grid() const { return view_.Grid(); }
    int State() const { return view_.State(); }
    int AccessRight() const { return view_.AccessRight(); }
    void SetAccessRight(int right) { view_.SetAccessRight(right); }
    bool CellTextInTooltip() const { return view_.CellTextInTooltip(); }
    void SetCellTextInTooltip(bool on) { view_.SetCellTextInTooltip(on); }
    CViewer* Parent() const { return parent_; }
    void SetParent(CViewer* parent) { parent_ = parent; }
    void Refresh() { view_.Refresh(); }
    void SetDataSource(db::Recordset& recordset) { view_.SetDataSource(recordset); }
    void SetDataSource(db::Recordset&& recordset) { view_.SetDataSource(recordset); }
    // The data view inside, for the library's own helpers (filter, print).
    CDataView& dataView() { return view_; }

private:
    void DataView_CommandClick(int command, bool& cancel) override;
    void DataView_AfterCommandClick(int command) override;
    void DataView_GetGridProperties() override;
    void DataView_Terminated() override;

    CDataView view_;
    ViewerEvents* raiser_ = nullptr;
    CViewer* parent_ = nullptr;
};

}  // namespace datalib
