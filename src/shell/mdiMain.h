#pragma once

#include <QMainWindow>

class QAction;
class QLabel;
class QMdiArea;

namespace shell {

// The program's frame window: every other window opens inside it.
class mdiMain : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiMain(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return mdiArea_; }
    // A status-bar panel by its key: NumLock, CapsLock, Version, CurrentUser,
    // CurrentStation, Alert, Time, Date.
    QLabel* panel(const QString& key) const;

    // "major.minor.revision" of this build.
    static QString programVersion();

private:
    void Form_Load();
    void mnuExit_Click();

    QMdiArea* mdiArea_;
    QAction* mnuExit_;
};

}  // namespace shell
