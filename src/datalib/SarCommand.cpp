/*
 * Sets up the command-bar button's look and reduces a control's class name to the form the program
 * compares.
 */
#include "datalib/SarCommand.h"

namespace datalib {

SarCommand::SarCommand(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
}

QString TypeName(const QObject* control)
{
    if (!control)
        return QString();
    QString name = QString::fromLatin1(control->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    // "datalib::SarCommand" gives "SarCommand"; a name without "::" is returned whole.
    return colons < 0 ? name : name.mid(colons + 2);
}

}  // namespace datalib
