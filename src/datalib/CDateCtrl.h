#pragma once
// The data library's date object: a window's text box made a Jalali date field that
// hands its date out as six digits.

#include <QPointer>
#include <QString>

class QLineEdit;

namespace platform::ui {
class JalaliDateField;
}

namespace datalib {

// The library's date-entry object: attached to a window's text box, it makes the box
// a Jalali date field with its calendar, and hands the date out as six digits yymmdd.
class CDateCtrl {
public:
    // Attaches to the text box and shows value (six digits; empty leaves the box empty).
    void Attach(QLineEdit* textBox, const QString& value = QString());
    QLineEdit* TextBox() const;

    // Six digits yymmdd; empty when the box is empty or nothing is attached.
    QString Value() const;
    // False, changing nothing, for a text that is not a date.
    bool SetValue(const QString& value);
    // Checks the text shown now, as leaving the box does. Value() keeps the last good
    // date while the text is refused, so a command must commit first and read the
    // reason on false. False also when nothing is attached.
    bool commit();
    // Why the text shown was refused (Persian, as the box's tooltip says); empty when
    // it was not.
    QString errorText() const;

private:
    QPointer<platform::ui::JalaliDateField> field_;
};

}  // namespace datalib
