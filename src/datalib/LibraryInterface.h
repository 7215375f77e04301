#pragma once
// The interface the data library calls back on the program (its interface object):
// the dressing of command buttons, the printed report of a grid and the report
// design window.

#include <QString>

class QAbstractButton;
class QObject;
class QWidget;

namespace platform::report {
class Report;
}

namespace datalib {

class CReportCtrl;

// What the library calls back on the program's interface object (SystemObject's
// Interface): dressing its command buttons, the grid printout and its design window.
class LibraryInterface {
public:
    virtual ~LibraryInterface() = default;

    // Called once for every command button a data view or viewer creates.
    // dataView is the library object that owns the button; command is the button;
    // commandName the command's name ("Next", "New", "BatchSave", …); vertical is set
    // when the command bar runs top to bottom.
    virtual void SetCommandProperties(QObject* dataView, QAbstractButton* command, const QString& commandName,
                                      bool vertical) = 0;

    // A new printed report of a grid, given its report controller; the caller owns it.
    virtual platform::report::Report* GetReportForm(CReportCtrl* reportCtrl) = 0;
    // A new design window for the controller (not shown), and the names of its two
    // containers, in which the controller puts its controls.
    virtual QWidget* GetDesignForm(CReportCtrl* reportCtrl, QString& picDetailName, QString& picHeaderName) = 0;
};

}  // namespace datalib
