#pragma once
// A window that exists only in the tests: a data view over the customers of a demo
// company, dressed the way the sales windows dress their grids (totals above their
// groups, an outline, merged key columns, frozen columns, number formats). It drives
// the whole chain "SQL text → data view → dressed grid" offscreen.

#include "grids/DataViewWrappers.h"

#include <QWidget>

#include <memory>

namespace datalib {
class CConnection;
}

namespace testing_support {

class GridDemoWindow : public QWidget {
public:
    // The statement the window runs on a company database.
    static QString Statement();

    explicit GridDemoWindow(datalib::CConnection* connection, QWidget* parent = nullptr);
    ~GridDemoWindow() override;

    // Runs the statement through the data view and dresses the grid.
    void Run();
    grids::CXDataView* view() const { return view_.get(); }

private:
    void Dress();

    QWidget* PicG = nullptr;
    QWidget* PicC = nullptr;
    QWidget* PicN = nullptr;
    std::unique_ptr<grids::CXDataView> view_;
};

}  // namespace testing_support
