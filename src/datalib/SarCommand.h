#pragma once
// The command button of the data library's command bars, and the type names by which
// the program recognises controls.

#include <QToolButton>

namespace datalib {

// The command-bar button of the library's data views and viewers. Its type name,
// "SarCommand", is what the program's interface object looks for before it dresses a
// button (TypeName below); the command's name ("New", "Print", …) is the button's
// objectName with the prefix "cmd", and its number is the property "command".
class SarCommand : public QToolButton {
    Q_OBJECT
public:
    explicit SarCommand(QWidget* parent = nullptr);
};

// The type name of a control as the program compares it: the class name without
// namespace ("SarCommand", "QPushButton", …).
QString TypeName(const QObject* control);

}  // namespace datalib
