#pragma once
// The filter window of the data views: the library's criteria panel on the left, the
// user's saved filters for the data view being filtered on the right.

#include "grids/DataViewWrappers.h"
#include "grids/FormBase.h"

#include <QPointer>

#include <functional>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace datalib {
class CConnection;
class CFilterCtrl;
}

namespace grids {

class frmFilter : public FormBase {
    Q_OBJECT
public:
    explicit frmFilter(QWidget* parent = nullptr);
    ~frmFilter() override;

    QWidget* picFilter;
    QGroupBox* fraFilter;
    QWidget* picGrid;
    QLineEdit* txtFilterName;
    QPushButton* cmdAddFilter;
    QPushButton* cmdUpdateFilter;
    QWidget* picDetails;
    QLineEdit* txtName;
    QLineEdit* txtFilterClip;
    QPushButton* cmdFilter;
    QPushButton* cmdUnfilter;
    QPushButton* cmdCancel;

    // The saved-filter list, while the window is loaded for a data view.
    CXDataView* SavedFilters() const { return dataView_.get(); }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The saved filters of the data view the filter controller works for (none
    // without one), read again each time: the window serves every data view.
    void buildSavedFilters();
    void makeSavedFilters(datalib::CConnection* connection);
    void cmdAddFilter_Click();
    void cmdUpdateFilter_Click();
    // "فيلتر" and "لغو فيلتر": the filter command, then the window closes.
    void leaveAfter(const std::function<void(datalib::CFilterCtrl&)>& command);
    void DataView_FillDetailsWithData(datalib::CFields* aClip, bool aFetched);
    bool nameAndClip(QString* name, QString* clip) const;
    // False, after telling the user, when the saved filters are view only.
    bool maySave() const;
    void closeLater();

    std::unique_ptr<CXDataView> dataView_;
    bool busy_ = false;
};

}  // namespace grids
