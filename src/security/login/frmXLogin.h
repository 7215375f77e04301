#pragma once
// The login window: user code and password; Enter moves to the next field; the third
// failure closes it.

#include "grids/FormBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace security::login {

class frmXLogin : public grids::FormBase {
    Q_OBJECT
public:
    explicit frmXLogin(QWidget* parent = nullptr);

    QLabel* lblLabels_4;
    QLineEdit* txtUserID;
    QLabel* lblLabels_1;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdNext;

    int Failures() const { return failures_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();

    int failures_ = 0;
};

}  // namespace security::login
