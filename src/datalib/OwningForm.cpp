/*
 * Finds a control's form by climbing parents to a top-level window or to the child of an MDI
 * subwindow.
 */
#include "datalib/OwningForm.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace datalib {

QWidget* OwningForm(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isWindow())
            return w;
        // Stops below the MDI subwindow, because the subwindow itself is only the frame.
        if (qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return w;
    }
    return nullptr;
}

void CloseForm(QWidget* form)
{
    if (!form)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        sub->close();
    else
        form->close();
}

}  // namespace datalib
