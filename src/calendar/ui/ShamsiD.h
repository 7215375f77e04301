#pragma once
// ShamsiD: the program's own small entry control for a six-digit Jalali date yymmdd.
// Three two-character boxes, day (rightmost), month and year (leftmost), digits only,
// with automatic advance, zero-padding, and a check when the focus leaves the control.

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;

namespace calendar {

class ShamsiD : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString DateString READ DateString WRITE setDateString)
    Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)

public:
    enum Box { Day = 0, Month = 1, Year = 2 };

    explicit ShamsiD(QWidget* parent = nullptr);

    // Six digits yymmdd, or six spaces after a failed check. Assigning fills the
    // boxes: day from the last two characters, month from characters 3–4, year from
    // the first two.
    QString DateString() const { return dateString_; }
    void setDateString(const QString& value);

    bool Locked() const { return locked_; }
    void setLocked(bool locked);

    bool Enabled() const { return isEnabled(); }

    // Checks the three boxes; on failure DateString becomes six spaces. Year 00 is
    // 1400; the 30th of Esfand needs a leap year; an all-blank date is valid.
    bool ISDataOK();

    // Text1(0) day, Text1(1) month, Text1(2) year.
    QLineEdit* Text1(int index) const;
    QFrame* Picture1() const { return picture1_; }

    // 1110 × 345 twips.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The focus left the control with valid data after a change.
    void Changed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ShamsiDBox;
    void boxKeyAccepted(int index, bool hadOneCharacter);
    void boxLeft(int index, QWidget* nextFocus, Qt::FocusReason reason);
    void controlLeft();
    void fillBoxes(const QString& value);

    QFrame* picture1_;
    QLineEdit* boxes_[3];
    QLabel* slashes_[2];
    QString dateString_;
    bool locked_ = false;
    bool changed_ = false;
    bool leaving_ = false;
};

}  // namespace calendar
