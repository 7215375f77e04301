#pragma once
// What every window of the program shares: the load, activate, resize and unload
// hooks in that order, the set-up at the end of the load (SetupForm and the frame
// tuning) and its undoing first at the unload, Enter as Tab where a window sees keys
// first, and modal showing. A window is one class deriving from FormBase, with its
// controls as members under their given names.

#include <QDialog>

namespace grids {

class FormBase : public QDialog {
    Q_OBJECT
public:
    explicit FormBase(QWidget* parent = nullptr);
    ~FormBase() override;

    // Runs Form_Load once (showing a window that is not loaded loads it first). A load
    // whose database fails is reported and leaves the window not loaded, so that it
    // can be tried again; false then.
    bool Load();
    bool IsLoaded() const { return loaded_; }
    // Closes the window; Form_Unload may cancel. True when it unloaded.
    bool Unload();
    // Shows the window modally over its owner; returns when it is closed.
    void ShowModal(QWidget* owner = nullptr);

    // Enter moves the focus to the next control, as a Tab would.
    void SetKeyPreview(bool on);
    bool KeyPreview() const { return keyPreview_; }

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Resize() {}
    // Set cancel to keep the window open.
    virtual void Form_Unload(bool& cancel) { Q_UNUSED(cancel); }
    // Most windows tune themselves at the end of the load; a few do it in the other
    // order (tuning first, then SetupForm).
    void SetSetupOrder(bool tuningFirst) { tuningFirst_ = tuningFirst; }
    // Windows that must not be tuned or centred (hidden helper windows) turn it off.
    void SetSetupAtLoad(bool on) { setupAtLoad_ = on; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool loaded_ = false;
    bool loading_ = false;
    bool keyPreview_ = false;
    bool tuningFirst_ = false;
    bool setupAtLoad_ = true;
    bool unloading_ = false;
};

}  // namespace grids
