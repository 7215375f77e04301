#pragma once
// The interface the data library calls back on the program (its interface object):
// the dressing of command buttons, and later the report and design forms.

#include <QString>

class QAbstractButton;
class QObject;

namespace datalib {

// What the library calls back on the program's interface object (SystemObject's
// Interface): dressing its command buttons. The report and design forms come with the
// report engine.
class LibraryInterface {
public:
    virtual ~LibraryInterface() = default;

    // Called once for every command button a data view or viewer creates.
    // dataView is the library object that owns the button; command is the button;
    // commandName the command's name ("Next", "New", "BatchSave", …); vertical is set
    // when the command bar runs top to bottom.
    virtual void SetCommandProperties(QObject* dataView, QAbstractButton* command, const QString& commandName,
                                      bool vertical) = 0;
};

}  // namespace datalib
