#pragma once
// The program's interface object for the data library: command buttons dressed with
// the program's pictures, the grid printout and its design window.

#include "datalib/LibraryInterface.h"

namespace printing {

// The program's interface object, handed to the data library by the main window
// (datalib::CSystem::SetInterface). It dresses the library's command buttons with
// the program's pictures and makes the grid printout (rptPublic) and its design
// window (frmDesign).
class CXInterface : public datalib::LibraryInterface {
public:
    // Only SarCommand buttons with a known command name are dressed:
    //   Next BACKOVER, Last SkipTop1, Prev NextOver, First SkipTop2, New mNew,
    //   Edit mEdit, Delete XDel3, Find mFind, Filter mFilter, Refresh mDataeX,
    //   Print mPrint, Close mClose, Save mSave, Abort F1, BatchSave mSave,
    //   BatchAbort F1.
    // The button shows the picture alone, its caption becoming its tooltip when it has
    // none; BatchSave and BatchAbort keep their captions beside the picture.
    // Throws std::runtime_error when a picture cannot be made.
    void SetCommandProperties(QObject* aDataView, QAbstractButton* aCommand, const QString& aCommandName,
                              bool aVertical) override;

    // A new rptPublic given the controller.
    platform::report::Report* GetReportForm(datalib::CReportCtrl* aReportCtrl) override;
    // A new frmDesign given the controller; its containers "picDetail" and "picHeader".
    QWidget* GetDesignForm(datalib::CReportCtrl* aReportCtrl, QString& apicDetailName,
                           QString& apicHeaderName) override;

    // The picture's name for a command name; empty for a command without one.
    static QString CommandResource(const QString& aCommandName);
};

}  // namespace printing
