#pragma once
// The program's own faces of the library's data view and viewer: each wrapper makes
// the library object, registers itself as its event raiser, forwards every member by
// name and turns the library's callbacks into Qt signals that the windows connect to.
// The wrappers catch nothing: the library's errors reach the window unchanged.

#include "datalib/CDataView.h"

#include <QObject>

#include <memory>

namespace datalib {
class CConnection;
}

namespace grids {

class CXDataView : public QObject, public datalib::DataViewEvents {
    Q_OBJECT
public:
    CXDataView();
    ~CXDataView() override;

    void Initialize(datalib::CConnection* aConnection);
    // Calls the library's Done while the library object is held.
    void Done();
    // The library object; nullptr after it reported its end.
    datalib::CDataView* DataView() const { return dataView_.get(); }

    CXDataView* Parent() const { return parent_; }
    void SetParent(CXDataView* parent);

    QString InsertSPName() const { return dataView_->InsertSPName(); }
    void SetInsertSPName(const QString& v) { dataView_->SetInsertSPName(v); }
    QString UpdateSPName() const { return dataView_->UpdateSPName(); }
    void SetUpdateSPName(const QString& v) { dataView_->SetUpdateSPName(v); }
    QString DeleteSPName() const { return dataView_->DeleteSPName(); }
    void SetDeleteSPName(const QString& v) { dataView_->SetDeleteSPName(v); }
    QWidget* picDetails() const { return dataView_->picDetails(); }
    void IgnoreDefaultAction() { dataView_->IgnoreDefaultAction(); }
    int FetchInterval() const { return dataView_->FetchInterval(); }
    void SetFetchInterval(int v) { dataView_->SetFetchInterval(v); }
    bool Refreshed() const { return dataView_->Refreshed(); }
    QString SQLWhere() const { return dataView_->SQLWhere(); }
    void SetSQLWhere(const QString& v) { dataView_->SetSQLWhere(v); }
    QString SQLOrderBy() const { return dataView_->SQLOrderBy(); }
    void SetSQLOrderBy(const QString& v) { dataView_->SetSQLOrderBy(v); }
    QString SQLRows() const { return dataView_->SQLRows(); }
    void SetSQLRows(const QString& v) { dataView_->SetSQLRows(v); }
    QString Sql() const { return dataView_->Sql(); }
    platform::grid::FlexGrid* Grid() const { return dataView_->Grid(); }
    datalib::CFlexGrid& FlexGrid() { return dataView_->FlexGrid(); }
    datalib::CFields& Fields() { return dataView_->Fields(); }
    QString TableName() const { return dataView_->TableName(); }
    void SetTableName(const QString& v) { dataView_->SetTableName(v); }
    bool EditInGrid() const { return dataView_->EditInGrid(); }
    void SetEditInGrid(bool v) { dataView_->SetEditInGrid(v); }
    bool EditStarted() const { return dataView_->EditStarted(); }
    bool CommandEnabled(int aCommand) const { return dataView_->CommandEnabled(aCommand); }
    void SetCommandEnabled(int aCommand, bool v) { dataView_->SetCommandEnabled(aCommand, v); }
    bool CommandVisible(int aCommand) const { return dataView_->CommandVisible(aCommand); }
    void SetCommandVisible(int aCommand, bool v) { dataView_->SetCommandVisible(aCommand, v); }
    int State() const { return dataView_->State(); }
    int AccessRight() const { return dataView_->AccessRight(); }
    void SetAccessRight(int v) { dataView_->SetAccessRight(v); }
    QString SettingID() const { return dataView_->SettingID(); }
    void SetSettingID(const QString& v) { dataView_->SetSettingID(v); }
    bool CellTextInTooltip() const { return dataView_->CellTextInTooltip(); }
    void SetCellTextInTooltip(bool v) { dataView_->SetCellTextInTooltip(v); }
    bool IsVirtual() const { return dataView_->IsVirtual(); }
    void SetIsVirtual(bool v) { dataView_->SetIsVirtual(v); }
    bool LoadPK() const { return dataView_->LoadPK(); }
    void SetLoadPK(bool v) { dataView_->SetLoadPK(v); }
    QString id() const { return dataView_->id(); }
    QString CurrentKey() const { return dataView_->CurrentKey(); }
    void SetCurrentKey(const QString& v) { dataView_->SetCurrentKey(v); }
    void Init(QWidget* apicGrid, QWidget* apicDetails, QWidget* apicCommands, QWidget* apicNavigation, int aOptions)
    {
        dataView_->Init(apicGrid, apicDetails, apicCommands, apicNavigation, aOptions);
    }
    void Refresh(bool aSkipRefreshCombo = false, bool aIgnoreLoadPK = false)
    {
        dataView_->Refresh(aSkipRefreshCombo, aIgnoreLoadPK);
    }
    void Delete() { dataView_->Delete(); }
    void Edit() { dataView_->Edit(); }
    void AddNew() { dataView_->AddNew(); }
    void FetchCurRecord() { dataView_->FetchCurRecord(); }
    bool DeleteRecord() { return dataView_->DeleteRecord(); }
    bool Save() { return dataView_->Save(); }
    bool CanLostFocus() const { return dataView_->CanLostFocus(); }
    int FilterRows(const QString& aFilterText, const QString& aCol) { return dataView_->FilterRows(aFilterText, aCol); }
    // Printing with the parent is chosen through PrintWithParent.
    void PrintGrid(bool aPrintWithParent = false)
    {
        Q_UNUSED(aPrintWithParent);
        dataView_->PrintGrid();
    }
    QString FieldText(const QString& aField, int aRow) const { return dataView_->FieldText(aField, aRow); }
    void SetFieldText(const QString& aField, int aRow, const QString& v) { dataView_->SetFieldText(aField, aRow, v); }
    double FieldValue(const QString& aField, int aRow) const { return dataView_->FieldValue(aField, aRow); }
    int DataRows() const { return dataView_->DataRows(); }
    QString SQLSelect() const { return dataView_->SQLSelect(); }
    void SetSQLSelect(const QString& v) { dataView_->SetSQLSelect(v); }
    bool BatchModifyStarted() const { return dataView_->BatchModifyStarted(); }
    QString ViewName() const { return dataView_->ViewName(); }
    void SetViewName(const QString& v) { dataView_->SetViewName(v); }
    void SetDataSource(db::Recordset& recordset) { dataView_->SetDataSource(recordset); }
    void SetDataSource(db::Recordset&& recordset) { dataView_->SetDataSource(recordset); }
    void BatchAbort() { dataView_->BatchAbort(); }
    bool BatchSave() { return dataView_->BatchSave(); }
    bool OnBatchRecord(int aRow) const { return dataView_->OnBatchRecord(aRow); }
    bool InBatchSave() const { return dataView_->InBatchSave(); }
    QString DeleteQuestion() const { return dataView_->DeleteQuestion(); }
    void SetDeleteQuestion(const QString& v) { dataView_->SetDeleteQuestion(v); }
    int GetKeyRow(const QString& aKey) const { return dataView_->GetKeyRow(aKey); }
    void ShowFilter() { dataView_->ShowFilter(); }
    bool PrintWithParent() const { return dataView_->PrintWithParent(); }
    void SetPrintWithParent(bool v) { dataView_->SetPrintWithParent(v); }
    int RowState(int aRow) const { return dataView_->RowState(aRow); }
    bool Enabled() const { return dataView_->Enabled(); }
    void SetEnabled(bool v) { dataView_->SetEnabled(v); }

    // Callbacks of the library.
    void DataView_BindDBComponent(QObject*& aComponent) override { emit BindDBComponent(aComponent); }
    void DataView_FillDetailsWithData(datalib::CFields* aClip, bool aFetched) override
    {
        emit FillDetailsWithData(aClip, aFetched);
    }
    void DataView_GetDataValidation(datalib::CFields* aValues, QStringList* aErrMsgs) override
    {
        emit GetDataValidation(aValues, aErrMsgs);
    }
    void DataView_CommandClick(int aCommand, bool& aCancel) override { emit CommandClick(aCommand, &aCancel); }
    void DataView_AfterCommandClick(int aCommand) override { emit AfterCommandClick(aCommand); }
    void DataView_GetGridProperties() override { emit GetGridProperties(); }
    void DataView_AfterSPExecute(int aSPKind, QObject* aCommand) override { emit AfterSPExecute(aSPKind, aCommand); }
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
    std::unique_ptr<datalib::CDataView> dataView_;
    // Released on termination; kept until the wrapper goes, since the library object
    // is still running the call that reported its end.
    std::unique_ptr<datalib::CDataView> retired_;
    CXDataView* parent_ = nullptr;
};

class CXViewer : public QObject, public datalib::ViewerEvents {
    Q_OBJECT
public:
    CXViewer();
    ~CXViewer() override;

    void Initialize(datalib::CConnection* aConnection);
    void Done();
    datalib::CViewer* Viewer() const { return viewer_.get(); }
    CXViewer* Parent() const { return parent_; }
    void SetParent(CXViewer* parent);

    QString SQLSelect() const { return viewer_->SQLSelect(); }
    void SetSQLSelect(const QString& v) { viewer_->SetSQLSelect(v); }
    QString SQLWhere() const { return viewer_->SQLWhere(); }
    void SetSQLWhere(const QString& v) { viewer_->SetSQLWhere(v); }
    QString SQLOrderBy() const { return viewer_->SQLOrderBy(); }
    void SetSQLOrderBy(const QString& v) { viewer_->SetSQLOrderBy(v); }
    QString SQLRows() const { return viewer_->SQLRows(); }
    void SetSQLRows(const QString& v) { viewer_->SetSQLRows(v); }
    QString ViewName() const { return viewer_->ViewName(); }
    void SetViewName(const QString& v) { viewer_->SetViewName(v); }
    QString Sql() const { return viewer_->Sql(); }
    platform::grid::FlexGrid* Grid() const { return viewer_->Grid(); }
    datalib::CFlexGrid& FlexGrid() { return viewer_->FlexGrid(); }
    int State() const { return viewer_->State(); }
    int AccessRight() const { return viewer_->AccessRight(); }
    void SetAccessRight(int v) { viewer_->SetAccessRight(v); }
    bool CellTextInTooltip() const { return viewer_->CellTextInTooltip(); }
    void SetCellTextInTooltip(bool v) { viewer_->SetCellTextInTooltip(v); }
    void Init(QWidget* apicGrid, QWidget* apicNavigation) { viewer_->Init(apicGrid, apicNavigation); }
    void Refresh() { viewer_->Refresh(); }
    void SetDataSource(db::Recordset& recordset) { viewer_->SetDataSource(recordset); }
    void SetDataSource(db::Recordset&& recordset) { viewer_->SetDataSource(recordset); }

    void Viewer_CommandClick(int aCommand, bool& aCancel) override { emit CommandClick(aCommand, &aCancel); }
    void Viewer_AfterCommandClick(int aCommand) override { emit AfterCommandClick(aCommand); }
    void Viewer_GetGridProperties() override { emit GetGridProperties(); }
    void Viewer_Terminated() override;

signals:
    void CommandClick(int aCommand, bool* aCancel);
    void AfterCommandClick(int aCommand);
    void GetGridProperties();

private:
    std::unique_ptr<datalib::CViewer> viewer_;
    std::unique_ptr<datalib::CViewer> retired_;
    CXViewer* parent_ = nullptr;
};

// Report windows pass ReportConnection, the access windows CommonConnection.
std::unique_ptr<CXDataView> CreateDataView(datalib::CConnection* aConnection);
std::unique_ptr<CXViewer> CreateViewer(datalib::CConnection* aConnection);

}  // namespace grids
