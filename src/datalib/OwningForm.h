#pragma once
// The window a control belongs to. Report windows live inside the main window's MDI
// area, where QWidget::window() is the main window itself; the owning form is the
// widget the MDI subwindow holds (or the top-level window outside the MDI area).

class QWidget;

namespace datalib {

// nullptr for nullptr.
QWidget* OwningForm(QWidget* widget);
// Closes the form: its MDI subwindow when it has one, so that the frame goes too.
void CloseForm(QWidget* form);

}  // namespace datalib
