#pragma once
// The pivot table in a window of its own, for the window tests, the snapshots and for
// driving it by hand: a bar with the connection text and cube name (any cube opens),
// field list, copy, refresh and write-to-sheet buttons, a chart-type list, and under the
// pivot its chart, bound to what the pivot shows. Beside it, a small sales star on the embedded
// server with Persian captions: dates by year and month, branches by region, products
// by group, and a few totals with number formats.

#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/pivot/CubeServer.h"
#include "platform/pivot/table/PivotTable.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QSplitter;

namespace platform::chart {
class ChartControl;
}

namespace testing_support {

enum class PivotStarSize {
    Small,  // five hand-written facts, for tests that spell out their cells
    Large,  // a few thousand facts over two years, for the window and the snapshots
};

// Makes the star's catalog "PivotStar" (cube "Sales") in the directory and installs an
// embedded server on it. The connection text the pivot opens it by is
// pivotStarConnectionText().
std::shared_ptr<db::embedded::EmbeddedServer> makePivotStar(const QString& directory, PivotStarSize size);
QString pivotStarConnectionText();
inline constexpr const char* kPivotStarCube = "Sales";

// Rows region, columns year, totals quantity and net sales: the window's first look.
void placeDefaultPivotLayout(platform::pivot::table::PivotTable& pivot);

class PivotTestWindow : public QWidget {
    Q_OBJECT

public:
    explicit PivotTestWindow(platform::pivot::CubeServer& server, QWidget* parent = nullptr);

    platform::pivot::table::PivotTable& pivot() const { return *pivot_; }
    // Opens a cube by connection text and name; false with the message shown in the pivot.
    bool open(const QString& connectionText, const QString& cubeName);
    // The chart under the pivot: the pivot's view, redrawn with each answer.
    platform::chart::ChartControl& chart() const { return *chart_; }
    // Shows the chart as the chart-type list's entry with that number would; false (and
    // nothing changes) for a number the list does not have.
    bool setChartType(int code);
    QSplitter* splitter() const { return splitter_; }
    // Writes the pivot to a workbook; false with the reason.
    bool writeSheet(const QString& path, QString* error = nullptr) const;

private:
    platform::pivot::table::PivotTable* pivot_ = nullptr;
    QSplitter* splitter_ = nullptr;
    platform::chart::ChartControl* chart_ = nullptr;
    QComboBox* chartTypes_ = nullptr;
    QLineEdit* connectionEdit_ = nullptr;
    QLineEdit* cubeEdit_ = nullptr;
};

}  // namespace testing_support
