#pragma once
// What every window gets at its load: centring in the main window's client area, the
// program's fonts, the main window's icon, and the frame tuning of ClsManiFest.

#include <QList>
#include <QPointer>
#include <QString>

#include <array>

class QFrame;
class QIcon;
class QWidget;

namespace grids {

// ---------------------------------------------------------------------------------
// What the main window registers once, at its load (shell::mdiMain):
//
//   grids::SetMainWindowClientArea(mdiArea());   // the area windows centre in
//   grids::SetMainWindowIcon(windowIcon());      // the icon every window takes
//
// The area's size is read each time a window is centred, so it is always the size
// after the main window's latest resize. The area is watched: once it is destroyed it
// counts as unregistered. For a QAbstractScrollArea (the MDI area) the client area is
// its viewport; for any other widget its contents rectangle.
// ---------------------------------------------------------------------------------
void SetMainWindowClientArea(QWidget* area);
void SetMainWindowIcon(const QIcon& icon);
QWidget* MainWindowClientArea();
QIcon MainWindowIcon();

// What every window does at the end of its load: CenterForm, ApplyFormFonts with
// Tahoma for the window and its text boxes, and the main window's icon.
void SetupForm(QWidget* form);

// Moves the window to the middle of the main window's client area:
// left = (client width − window width) / 2, top = (client height − window height) / 2,
// in whole pixels, rounded toward zero. A window larger than the area gets a negative
// left or top. An MDI child (a widget inside a QMdiSubWindow) moves its subwindow
// inside its own MDI area; any other window is placed relative to the client area's
// position on the screen. Without a registered area, a window centres on its screen.
void CenterForm(QWidget* form);

// The window's font family becomes "Tahoma", then formFont (an empty name is
// skipped). Then each control by its type name (ControlTypeName):
//   VSFLEXGRID  Tahoma 8, not bold; backColor white, backColorAlternate RGB(230,238,251)
//   TEXTBOX     textBoxFont 8, not bold
//   DATACOMBO   Tahoma 8, not bold
//   SSTAB       Tahoma 8, not bold, on its tab captions; the pages keep their fonts
// Other controls are left as they are (they still inherit the window's family, as
// every Qt control without a font of its own does). A control lacking a colour
// property is given none.
void ApplyFormFonts(QWidget* form, const QString& formFont, const QString& textBoxFont);

// The one place that names a Qt control by the type names the program compares, in
// upper case:
//   QLineEdit, QTextEdit, QPlainTextEdit (and subclasses)   TEXTBOX
//   datalib::DataCombo (and subclasses)                     DATACOMBO
//   QTabWidget                                              SSTAB
//   a class named FlexGrid (the grid control)               VSFLEXGRID
//   QGroupBox                                               FRAME
//   QRadioButton                                            OPTIONBUTTON
//   anything else: its class name without namespace, upper case ("QPUSHBUTTON").
QString ControlTypeName(const QWidget* control);

// The controls of a window in the order a walk over the window meets them (parents
// before their children). Only containers are entered — plain QWidget and QFrame
// panels, group boxes, tab and stacked pages, scroll areas, splitters — so the inner
// parts of a composite control (the edit line of a combo or spin box, the cells of a
// grid, the field of a date control) are not controls of the window.
QList<QWidget*> FormControls(const QWidget* form);

// ---------------------------------------------------------------------------------
// ClsManiFest: the frame tuning every window gets at load (ChangeCtlContainer) and
// undoes first at unload (RollbackTuning). For each group box (frame) that holds
// option buttons directly, a picture box "FrameTuning_pic<n>" is put between the
// frame and its controls, with a caption label "FrameTuning_lbl<n>" on it; n counts
// the tuned frames of one window from 1.
//
// Qt draws option buttons on group boxes correctly, so here the tuning must not change
// what the user sees: the picture box draws no border and no background, and takes
// over the frame's layout object itself (with its order, grid cells, stretch, spacing
// and margins) while the frame gets a margin-free layout holding only the picture
// box; a frame without a layout keeps its controls' positions. The caption label keeps
// its text but stays hidden. RollbackTuning hands the layout back unchanged.
//
// One object serves the whole program: TheManiFest(). Null arguments do nothing.
// ---------------------------------------------------------------------------------
class ClsManiFest {
public:
    // Indices 1–20 have a reference each; every index above 20 shares the 21st.
    static constexpr int kPictureBoxes = 21;

    ClsManiFest() = default;
    ClsManiFest(const ClsManiFest&) = delete;
    ClsManiFest& operator=(const ClsManiFest&) = delete;

    // Rolls back, then tunes once every frame of the form on which an option button
    // sits directly, in the order of FormControls.
    void ChangeCtlContainer(QWidget* aForm, bool HaveBorderStyle);

    // Puts picture box and caption label number Index between mFrame and its
    // controls. mFrame must be a control of aForm; Index starts at 1.
    void FrameTuning(QWidget* aForm, QWidget* mFrame, int Index, bool HaveBorderStyle);

    // Moves the controls of every FrameTuning_pic*/FrameTuning_lbl* control back into
    // its container, removes it, and releases the references.
    void RollbackTuning(QWidget* aForm);

    // Moves every control whose direct container is oldContainer into newContainer.
    // Both must be aForm or lie inside it. When oldContainer has a layout, that layout
    // goes along with its controls (a frame that then holds newContainer gets a
    // margin-free layout holding it); controls outside any layout keep their position.
    void ChangeContainer(QWidget* aForm, QWidget* oldContainer, QWidget* newContainer);

    // The picture box referenced for a tuning index, or null.
    QFrame* PictureBox(int Index) const;

private:
    static int slot(int Index);

    std::array<QPointer<QFrame>, kPictureBoxes> pictureBoxes_;
};

// The program-wide frame tuning object, created on first use.
ClsManiFest& TheManiFest();

}  // namespace grids
