#pragma once
// The export window "ارسال به اكسل": four formats for a grid's contents, chosen with
// option buttons and written by the Export button (docs/export.md).
//   0 "فرمت I"    tab-separated text (.xls), as the direct export writes it
//   1 "فرمت II"   an HTML table (.xls), opened with the desktop's default program
//   2 "فرمت III"  the same HTML table, opened the same way
//   3 "فرمت IV"   a spreadsheet (.xlsx) with a table, opened the same way

#include "grids/FormBase.h"

#include <QPointer>
#include <QString>

#include <array>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace platform::grid {
class FlexGrid;
}

namespace grids {

class Frm_ExportToExcel : public FormBase {
    Q_OBJECT
public:
    explicit Frm_ExportToExcel(QWidget* parent = nullptr);
    ~Frm_ExportToExcel() override;

    // Stores the grid and the spreadsheet settings; the owner is not kept.
    void inti(QWidget* Owner_, platform::grid::FlexGrid* TheFlexgrid_, qint32 TheRows_, int TheCols_,
              int GridStyle_, const QString& WorkSheetName_);

    // The chosen format, 0..3.
    int SelectedFormat() const { return selectedFormat_; }

    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 4> Opt_export{};  // control array Opt_export(0..3)
    QPushButton* cmdReportToExcel = nullptr;

    void Opt_export_Click(int Index);
    void cmdReportToExcel_Click();

private:
    void exportTabText();
    void exportHtml();
    void exportSpreadsheet();

    QPointer<platform::grid::FlexGrid> TheFlexgrid_;
    qint32 TheRows_ = 0;
    int TheCols_ = 0;
    int GridStyle_ = 1;
    QString WorkSheetName_;
    int selectedFormat_ = 0;
};

}  // namespace grids
