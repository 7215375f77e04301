#pragma once
// The small red window that shows the main window's alert text.

#include "grids/FormBase.h"

class QPlainTextEdit;

namespace grids {

class frmAlert : public FormBase {
    Q_OBJECT
public:
    explicit frmAlert(QWidget* parent = nullptr);

    QPlainTextEdit* txtAlertMSG;

    // Puts the text in, brings the window to the front and shows it.
    void ShowAlert(const QString& text);

protected:
    void Form_Load() override;
};

}  // namespace grids
