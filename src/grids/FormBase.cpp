/*
 * Runs the load hooks at the first show or an explicit Load, and the unload hooks on Unload or a
 * close. The flags loaded_, loading_ and unloading_ keep each hook to one run per cycle and stop
 * the second close path from repeating Form_Unload. Set-up and its rollback run around these hooks
 * in matching order.
 */
#include "grids/FormBase.h"

#include "datalib/CSystem.h"
#include "datalib/OwningForm.h"
#include "grids/FormSetup.h"
#include "platform/db/Error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTimer>

namespace grids {

FormBase::FormBase(QWidget* parent) : QDialog(parent)
{
    // Every window lays out right to left, and its children inherit the direction unless they set
    // their own.
    setLayoutDirection(Qt::RightToLeft);
}

FormBase::~FormBase()
{
    // Removes the application-wide filter before the window goes, so no key event is routed to a
    // destroyed object.
    SetKeyPreview(false);
}

void FormBase::SetKeyPreview(bool on)
{
    // Guards against installing the same filter twice or removing one that was never installed.
    if (on == keyPreview_)
        return;
    keyPreview_ = on;
    // The window sees the keys of all its controls before they do.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool FormBase::Load()
{
    // A nested call, such as showEvent while Form_Load shows the window, returns false without
    // running Form_Load again.
    if (loaded_ || loading_)
        return loaded_;
    loading_ = true;
    try {
        Form_Load();
    } catch (const db::Error& error) {
        loading_ = false;
        datalib::ReportError(error, datalib::kServerFailure);
        return false;
    }
    loading_ = false;
    loaded_ = true;
    if (!setupAtLoad_)
        return true;
    if (tuningFirst_) {
        TheManiFest().ChangeCtlContainer(this, true);
        SetupForm(this);
    } else {
        SetupForm(this);
        TheManiFest().ChangeCtlContainer(this, true);
    }
    return true;
}

bool FormBase::Unload()
{
    if (!loaded_)
        return true;
    bool cancel = false;
    unloading_ = true;
    Form_Unload(cancel);
    unloading_ = false;
    if (cancel)
        return false;
    if (setupAtLoad_)
        TheManiFest().RollbackTuning(this);
    loaded_ = false;
    if (isVisible()) {
        // Close without asking Form_Unload again.
        unloading_ = true;
        QDialog::done(QDialog::Rejected);
        unloading_ = false;
    }
    return true;
}

void FormBase::ShowModal(QWidget* owner)
{
    Load();
    if (owner && !parentWidget())
        setParent(owner, windowFlags() | Qt::Dialog);
    setModal(true);
    exec();
}

void FormBase::showEvent(QShowEvent* event)
{
    Load();
    QDialog::showEvent(event);
}

void FormBase::closeEvent(QCloseEvent* event)
{
    // A close started by Unload, or a close of a window never loaded, skips the hooks.
    if (unloading_ || !loaded_) {
        QDialog::closeEvent(event);
        return;
    }
    bool cancel = false;
    unloading_ = true;
    Form_Unload(cancel);
    unloading_ = false;
    if (cancel) {
        event->ignore();
        return;
    }
    if (setupAtLoad_)
        TheManiFest().RollbackTuning(this);
    loaded_ = false;
    QDialog::closeEvent(event);
    // A window inside the main window's frame closes its frame too.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        QTimer::singleShot(0, sub, &QMdiSubWindow::close);
}

void FormBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (loaded_)
        Form_Resize();
}

void FormBase::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Form_Activate runs only when the window gains activation, not when it loses it, and never
    // before the load.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && loaded_)
        Form_Activate();
}

bool FormBase::eventFilter(QObject* watched, QEvent* event)
{
    if (keyPreview_ && event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // OwningForm, not window(): inside the MDI area window() is the main window.
        if (widget && datalib::OwningForm(widget) == this && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // Returning true consumes the Enter, so the control itself never receives it.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FormBase::keyPressEvent(QKeyEvent* event)
{
    // Escape closes through the unload hooks, as the window's own cancel button would.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace grids
