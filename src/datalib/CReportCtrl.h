#pragma once
// The report controller of a data view's printout: it hands the printed report the
// rows of the view's grid as shown (FetchData), opens the design window in which the
// user picks the printed columns, their captions and widths, the title, orientation
// and margins, and lays the report out again with that choice (Restart) in the same
// preview. It holds the view weakly: the preview outlives the window whose unload
// ends the view, and then says so instead of reaching a released grid.

#include "platform/grid/GridPrintout.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace platform::grid {
class FlexGrid;
}

namespace datalib {

class CDataView;

class CReportCtrl : public QObject {
    Q_OBJECT
public:
    explicit CReportCtrl(CDataView* view, QObject* parent = nullptr);
    ~CReportCtrl() override;

    // The data view; nullptr once it ended.
    CDataView* DataView() const;
    // Gives the report its rows: on every run the captions go into its first group
    // header and a box per column into its detail band.
    void Attach(platform::report::Report* report);
    platform::report::Report* report() const { return report_; }

    // The next row into the detail band; eof when none is left or the view ended.
    void FetchData(bool& eof);
    // Opens the design window through the program's interface object.
    void ShowDesignForm();
    // Lays the report out again with the design window's choice, in its preview.
    void Restart();

    // The columns and their choice (what the design window edits).
    std::vector<platform::grid::PrintColumn>& Columns() { return printout_.Columns(); }
    QString Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }
    QWidget* designForm() const { return design_; }

    // The message when the view's window has closed.
    static QString ClosedMessage();

private:
    bool alive() const;
    void prepare();
    void fillDesign(QWidget* header, QWidget* detail);
    void readDesign();

    QPointer<CDataView> view_;
    QPointer<platform::grid::FlexGrid> grid_;
    QPointer<platform::report::Report> report_;
    platform::grid::GridPrintout printout_;
    QString title_;
    QPointer<QWidget> design_;
    QPointer<QLineEdit> txtTitle_;
    QPointer<QComboBox> cboOrientation_;
    QPointer<QSpinBox> txtMarginLR_, txtMarginTB_;
    QPointer<QTableWidget> columnsTable_;
};

}  // namespace datalib
