#pragma once
// The example report, part 4 of 4: the window under its given name. It reads its
// controls into the inputs, hands the query's statement to the data view that owns its
// grid (so Refresh, Print, the record count and the filter keep working), applies the
// dressing to that grid and shows errors through the message service. No SQL text and
// no subtotal call of its own.

#include "grids/DataViewWrappers.h"
#include "support/griddemo/GridDemoQuery.h"

#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;

namespace datalib {
class CConnection;
}

namespace testing_support {

class frmGridDemo : public QWidget {
public:
    // On the given connection; the session's reporting connection when none.
    explicit frmGridDemo(datalib::CConnection* connection = nullptr, QWidget* parent = nullptr);
    ~frmGridDemo() override;

    // Runs the report as the confirm button does.
    void Run() { cmdOk_Click(); }
    grids::CXDataView* view() const { return view_.get(); }
    GridDemoInputs Inputs() const;

    QLineEdit* txtGroup = nullptr;
    QPushButton* cmdOk = nullptr;

private:
    void cmdOk_Click();

    QWidget* PicG = nullptr;
    QWidget* PicC = nullptr;
    QWidget* PicN = nullptr;
    std::unique_ptr<grids::CXDataView> view_;
};

// The name the tests knew it by.
using GridDemoWindow = frmGridDemo;

}  // namespace testing_support
