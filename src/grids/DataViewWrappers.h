/*
 * Each wrapper holds its library object until the library reports its end, then parks it in
 * retired_. Every forwarded member goes through lib(), so a call either reaches the live object or
 * throws UsedAfterDone. Callbacks with an out parameter become signals carrying a reference or
 * pointer, so a connected handler writes straight into the library's variable. The parent link is
 * kept twice: as a wrapper pointer for the program and as the matching library object for the
 * library.
 */
#pragma once
// The program's own faces of the library's data view and viewer: each wrapper makes
// the library object, registers itself as its event raiser, forwards every member by
// name and turns the library's callbacks into Qt signals that the windows connect to.
// The wrappers catch nothing: the library's errors reach the window unchanged. A
// wrapper used after its Done throws UsedAfterDone, which names the member's window.

#include "datalib/CDataView.h"

#include <QObject>

#include <memory>
#include <stdexcept>

namespace datalib {
class CConnection;
}

namespace grids {

// A data view or viewer wrapper used after its Done.
class UsedAfterDone : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// It is both a QObject, for the signals, and the library's DataView events interface, so it can be
// registered as the library object's event raiser.
class CXDataView : public QObject, public datalib::DataViewEvents {
    Q_OBJECT
public:
    // Makes the library object and registers this wrapper as its raiser, so callbacks arrive from
    // the first library call on.
    CXDataView();
    // Calls the library's Done only while the library object has not reported its end.
    ~CXDataView() override;

    // Forwards the connection to the library object. CreateDataView calls it right after
    // construction, and after termination it throws UsedAfterDone.
    void Initialize(datalib::CConnection* aConnection);
    // Calls the library's Done while the library object is held.
    void Done();
    // The library object; nullptr after it reported its end.
    datalib::CDataView* DataView() const { return dataView_.get(); }

    // Returns the wrapper given to SetParent, which is kept even after that parent's library
    // object has ended.
    CXDataView* Parent() const { return parent_; }
    // Records the parent wrapper and hands the library the parent's library object; nullptr clears
    // both links.
    void SetParent(CXDataView* parent);

    QString InsertSPName() const { return lib()->InsertSPName(); }
    void SetInsertSPName(const QString& v) { lib()->SetInsertSPName(v); }
    QString UpdateSPName() const { return lib()->UpdateSPName(); }
    void SetUpdateSPName(const QString& v) { lib()->SetUpdateSPName(v); }
    QString DeleteSPName() const { return lib()->DeleteSPName(); }
    void SetDeleteSPName(const QString& v) { lib()->SetDeleteSPName(v); }
    QWidget* picDetails() const { return lib()->picDetails(); }
    void IgnoreDefaultAction() { lib()->IgnoreDefaultAction(); }
    int FetchInterval() const { return lib()->FetchInterval(); }
    void SetFetchInterval(int v) { lib()->SetFetchInterval(v); }
    bool Refreshed() const { return lib()->Refreshed(); }
    QString SQLWhere() const { return lib()->SQLWhere(); }
    void SetSQLWhere(const QString& v) { lib()->SetSQLWhere(v); }
    QString SQLOrderBy() const { return lib()->SQLOrderBy(); }
    void SetSQLOrderBy(const QString& v) { lib()->SetSQLOrderBy(v); }
    QString SQLRows() const { return lib()->SQLRows(); }
    void SetSQLRows(const QString& v) { lib()->SetSQLRows(v); }
    QString Sql() const { return lib()->Sql(); }
    platform::grid::FlexGrid* Grid() const { return lib()->Grid(); }
    datalib::CFlexGrid& FlexGrid() { return lib()->FlexGrid(); }
    datalib::CFields& Fields() { return lib()->Fields(); }
    QString TableName() const { return lib()->TableName(); }
    void SetTableName(const QString& v) { lib()->SetTableName(v); }
    bool EditInGrid() const { return lib()->EditInGrid(); }
    void SetEditInGrid(bool v) { lib()->SetEditInGrid(v); }
    bool EditStarted() const { return lib()->EditStarted(); }
    // aCommand is the library's integer command code, passed through unchanged to both the enabled
    // and the visible members.
    bool CommandEnabled(int aCommand) const { return lib()->CommandEnabled(aCommand); }
    void SetCommandEnabled(int aCommand, bool v) { lib()->SetCommandEnabled(aCommand, v); }
    bool CommandVisible(int aCommand) const { return lib()->CommandVisible(aCommand); }
    void SetCommandVisible(int aCommand, bool v) { lib()->SetCommandVisible(aCommand, v); }
    int State() const { return lib()->State(); }
    int AccessRight() const { return lib()->AccessRight(); }
    void SetAccessRight(int v) { lib()->SetAccessRight(v); }
    QString SettingID() const { return lib()->SettingID(); }
    void SetSettingID(const QString& v) { lib()->SetSettingID(v); }
    bool CellTextInTooltip() const { return lib()->CellTextInTooltip(); }
    void SetCellTextInTooltip(bool v) { lib()->SetCellTextInTooltip(v); }
    bool IsVirtual() const { return lib()->IsVirtual(); }
    void SetIsVirtual(bool v) { lib()->SetIsVirtual(v); }
    bool LoadPK() const { return lib()->LoadPK(); }
    void SetLoadPK(bool v) { lib()->SetLoadPK(v); }
    QString id() const { return lib()->id(); }
    QString CurrentKey() const { return lib()->CurrentKey(); }
    void SetCurrentKey(const QString& v) { lib()->SetCurrentKey(v); }
    // Passes the grid, details, command and navigation host widgets and the option flags straight
    // to the library in one call.
    void Init(QWidget* apicGrid, QWidget* apicDetails, QWidget* apicCommands, QWidget* apicNavigation, int aOptions)
    {
        lib()->Init(apicGrid, apicDetails, apicCommands, apicNavigation, aOptions);
    }
    // Both flags default to false, so a plain Refresh() passes false, false to the library.
    void Refresh(bool aSkipRefreshCombo = false, bool aIgnoreLoadPK = false)
    {
        lib()->Refresh(aSkipRefreshCombo, aIgnoreLoadPK);
    }
    void Delete() { lib()->Delete(); }
    void Edit() { lib()->Edit(); }
    void AddNew() { lib()->AddNew(); }
    void FetchCurRecord() { lib()->FetchCurRecord(); }
    // DeleteRecord and Save return the library's own result; the wrapper adds no check of its own.
    bool DeleteRecord() { return lib()->DeleteRecord(); }
    bool Save() { return lib()->Save(); }
    bool CanLostFocus() const { return lib()->CanLostFocus(); }
    int FilterRows(const QString& aFilterText, const QString& aCol) { return lib()->FilterRows(aFilterText, aCol); }
    // Printing with the parent is chosen through PrintWithParent.
    void PrintGrid(bool aPrintWithParent = false)
    {
        Q_UNUSED(aPrintWithParent);
        lib()->PrintGrid();
    }
    QString FieldText(const QString& aField, int aRow) const { return lib()->FieldText(aField, aRow); }
    void SetFieldText(const QString& aField, int aRow, const QString& v) { lib()->SetFieldText(aField, aRow, v); }
    double FieldValue(const QString& aField, int aRow) const { return lib()->FieldValue(aField, aRow); }
    int DataRows() const { return lib()->DataRows(); }
    QString SQLSelect() const { return lib()->SQLSelect(); }
    void SetSQLSelect(const QString& v) { lib()->SetSQLSelect(v); }
    bool BatchModifyStarted() const { return lib()->BatchModifyStarted(); }
    QString ViewName() const { return lib()->ViewName(); }
    void SetViewName(const QString& v) { lib()->SetViewName(v); }
    // The rvalue overload lets a temporary recordset be passed. Inside it the named parameter is
    // an lvalue, so both overloads reach the same library member.
    void SetDataSource(db::Recordset& recordset) { lib()->SetDataSource(recordset); }
    void SetDataSource(db::Recordset&& recordset) { lib()->SetDataSource(recordset); }
    void BatchAbort() { lib()->BatchAbort(); }
    bool BatchSave() { return lib()->BatchSave(); }
    bool OnBatchRecord(int aRow) const { return lib()->OnBatchRecord(aRow); }
    bool InBatchSave() const { return lib()->InBatchSave(); }
    QString DeleteQuestion() const { return lib()->DeleteQuestion(); }
    void SetDeleteQuestion(const QString& v) { lib()->SetDeleteQuestion(v); }
    int GetKeyRow(const QString& aKey) const { return lib()->GetKeyRow(aKey); }
    void ShowFilter() { lib()->ShowFilter(); }
    // A new report controller of the view (the caller owns it).
    datalib::CReportCtrl* ReportCtrl() { return lib()->ReportCtrl(); }
    bool PrintWithParent() const { return lib()->PrintWithParent(); }
    void SetPrintWithParent(bool v) { lib()->SetPrintWithParent(v); }
    int RowState(int aRow) const { return lib()->RowState(aRow); }
    bool Enabled() const { return lib()->Enabled(); }
    void SetEnabled(bool v) { lib()->SetEnabled(v); }

    // Callbacks of the library.
    void DataView_BindDBComponent(QObject*& aComponent) override { emit BindDBComponent(aComponent); }
    void DataView_FillDetailsWithData(datalib::CFields* aClip, bool aFetched) override
    {
        emit FillDetailsWithData(aClip, aFetched);
    }
    // The values and the message list go out as the library's own pointers, so a handler writes
    // into them rather than into copies.
    void DataView_GetDataValidation(datalib::CFields* aValues, QStringList* aErrMsgs) override
    {
        emit GetDataValidation(aValues, aErrMsgs);
    }
    // The library's bool& goes out as a pointer to the same variable, so a handler's *aCancel =
    // true is what the library sees after emit returns.
    void DataView_CommandClick(int aCommand, bool& aCancel) override { emit CommandClick(aCommand, &aCancel); }
    void DataView_AfterCommandClick(int aCommand) override { emit AfterCommandClick(aCommand); }
    void DataView_GetGridProperties() override { emit GetGridProperties(); }
    void DataView_AfterSPExecute(int aSPKind, QObject* aCommand) override { emit AfterSPExecute(aSPKind, aCommand); }
    // Moves the library object into retired_, which turns every later forwarded call into
    // UsedAfterDone.
    void DataView_Terminated() override;

signals:
    void BindDBComponent(QObject*& aComponent);
    void FillDetailsWithData(datalib::CFields* aClip, bool aFetched);
    void GetDataValidation(datalib::CFields* aValues, QStringList* aErrMsgs);
    // A handler that sets *aCancel stops the library's default action.
    void CommandClick(int aCommand, bool* aCancel);
    void AfterCommandClick(int aCommand);
    void GetGridProperties();
    void AfterSPExecute(int aSPKind, QObject* aCommand);

private:
    // The library object for a forwarded member; a wrapper used after Done throws
    // UsedAfterDone instead of reaching a released object.
    datalib::CDataView* lib() const;

    // The live library object. It is empty from termination on, and that emptiness is what lib()
    // tests.
    std::unique_ptr<datalib::CDataView> dataView_;
    // Released on termination; kept until the wrapper goes, since the library object
    // is still running the call that reported its end.
    std::unique_ptr<datalib::CDataView> retired_;
    // Not owned; it is only the pointer given to SetParent.
    CXDataView* parent_ = nullptr;
};

// The same pattern for the library's viewer, with fewer forwarded members and three command and
// grid callbacks.
class CXViewer : public QObject, public datalib::ViewerEvents {
    Q_OBJECT
public:
    CXViewer();
    ~CXViewer() override;

    // Connects the viewer to aConnection. CreateViewer calls it right after construction.
    void Initialize(datalib::CConnection* aConnection);
    void Done();
    // Returns nullptr once the viewer has reported its end; a child's SetParent then gives its
    // library a null parent.
    datalib::CViewer* Viewer() const { return viewer_.get(); }
    CXViewer* Parent() const { return parent_; }
    // Links both the wrappers and, through Viewer(), the library objects.
    void SetParent(CXViewer* parent);

    QString SQLSelect() const { return lib()->SQLSelect(); }
    void SetSQLSelect(const QString& v) { lib()->SetSQLSelect(v); }
    QString SQLWhere() const { return lib()->SQLWhere(); }
    void SetSQLWhere(const QString& v) { lib()->SetSQLWhere(v); }
    QString SQLOrderBy() const { return lib()->SQLOrderBy(); }
    void SetSQLOrderBy(const QString& v) { lib()->SetSQLOrderBy(v); }
    QString SQLRows() const { return lib()->SQLRows(); }
    void SetSQLRows(const QString& v) { lib()->SetSQLRows(v); }
    QString ViewName() const { return lib()->ViewName(); }
    void SetViewName(const QString& v) { lib()->SetViewName(v); }
    QString Sql() const { return lib()->Sql(); }
    platform::grid::FlexGrid* Grid() const { return lib()->Grid(); }
    datalib::CFlexGrid& FlexGrid() { return lib()->FlexGrid(); }
    int State() const { return lib()->State(); }
    int AccessRight() const { return lib()->AccessRight(); }
    void SetAccessRight(int v) { lib()->SetAccessRight(v); }
    bool CellTextInTooltip() const { return lib()->CellTextInTooltip(); }
    void SetCellTextInTooltip(bool v) { lib()->SetCellTextInTooltip(v); }
    // The viewer's Init takes only the grid and navigation hosts, unlike the data view's
    // five-argument Init.
    void Init(QWidget* apicGrid, QWidget* apicNavigation) { lib()->Init(apicGrid, apicNavigation); }
    void Refresh() { lib()->Refresh(); }
    void SetDataSource(db::Recordset& recordset) { lib()->SetDataSource(recordset); }
    void SetDataSource(db::Recordset&& recordset) { lib()->SetDataSource(recordset); }

    // As in CXDataView, the cancel flag is passed as a pointer to the library's variable.
    void Viewer_CommandClick(int aCommand, bool& aCancel) override { emit CommandClick(aCommand, &aCancel); }
    void Viewer_AfterCommandClick(int aCommand) override { emit AfterCommandClick(aCommand); }
    void Viewer_GetGridProperties() override { emit GetGridProperties(); }
    // Moves viewer_ into retired_, so later forwarded calls throw UsedAfterDone.
    void Viewer_Terminated() override;

signals:
    void CommandClick(int aCommand, bool* aCancel);
    void AfterCommandClick(int aCommand);
    void GetGridProperties();

private:
    // Throws UsedAfterDone with the viewer's message once viewer_ is empty.
    datalib::CViewer* lib() const;

    std::unique_ptr<datalib::CViewer> viewer_;
    std::unique_ptr<datalib::CViewer> retired_;
    CXViewer* parent_ = nullptr;
};

// Report windows pass ReportConnection, the access windows CommonConnection.
std::unique_ptr<CXDataView> CreateDataView(datalib::CConnection* aConnection);
// Returns an initialized wrapper owned by the caller. If the library's Initialize throws, the new
// wrapper is destroyed during unwinding and never returned.
std::unique_ptr<CXViewer> CreateViewer(datalib::CConnection* aConnection);

}  // namespace grids
