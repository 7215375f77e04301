#pragma once
// Jalali date entry: a behaviour that turns any QLineEdit into a date field, and a
// line edit that carries it.
//
// The field shows "yyyy/mm/dd" (four-digit year, Latin digits) and hands its value
// out as six digits yymmdd. Typing may use slashes or not: "14050923", "1405/9/23",
// "050923" and "05/9/23" all mean 1405/09/23 (two-digit years 00–49 are 14yy, 50–99
// are 13yy). Persian and Arabic-Indic digits are taken as Latin ones. Leaving the
// field or pressing Enter checks the text: a date is written back in full, anything
// else is refused with a red frame and a tooltip saying why, and the value stays the
// last good one until the text is corrected or Escape brings that date back.
//
// Keys: Up/Down or +/- a day, PageUp/PageDown a month, Alt+Down or F4 the calendar.

#include "platform/jalali/JalaliCore.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;

namespace platform::ui {

class JalaliCalendarPopup;

class JalaliDateField : public QObject {
    Q_OBJECT
public:
    // Attaches the behaviour to lineEdit (as its child, so it lives as long as the
    // line edit); attaching again returns the field already there.
    static JalaliDateField* attach(QLineEdit* lineEdit);
    // The field attached to lineEdit, or nullptr.
    static JalaliDateField* of(const QLineEdit* lineEdit);

    QLineEdit* lineEdit() const { return lineEdit_; }

    // Six digits yymmdd, or empty when the field is empty. While a correct date is
    // being typed it is already that date, so a command that reads the value without
    // taking the focus gets what the user sees.
    QString Value() const;
    // Six digits yymmdd or eight yyyymmdd (slashes allowed); empty clears the field
    // when empty is allowed. Returns false, changing nothing, for anything else.
    bool setValue(const QString& digits);
    // The date; year, month and day 0 when the field is empty.
    jalali::Date date() const;
    bool setDate(const jalali::Date& date);
    bool isEmpty() const { return Value().isEmpty(); }

    // Whether an empty field is a value (the default) or refused.
    bool allowEmpty() const { return allowEmpty_; }
    void setAllowEmpty(bool allow);

    // Checks the text now, as leaving the field does; false when it was refused.
    bool commit();
    // Shows the value again, dropping the text typed since.
    void revert();
    // Whether the text shown was refused, and the reason shown to the user.
    bool hasError() const { return !error_.isEmpty(); }
    QString errorText() const { return error_; }

    // Steps the date shown (today when empty) by days or months.
    void stepDays(int days);
    void stepMonths(int months);

    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;
    // Created on first use.
    JalaliCalendarPopup* popup() const;
    QAction* calendarAction() const { return calendarAction_; }

    // "1405/09/23"
    static QString displayText(const jalali::Date& date);
    // "050923"
    static QString digitText(const jalali::Date& date);

    // What a text means: a date, empty, or why it is not a date (in Persian).
    struct Reading {
        bool ok = false;
        bool empty = false;
        jalali::Date date;
        QString error;
    };
    static Reading read(const QString& text, bool allowEmpty);

signals:
    // The value changed (six digits, or empty).
    void valueChanged(const QString& value);
    // A text was refused; reason as shown to the user.
    void inputRejected(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit JalaliDateField(QLineEdit* lineEdit);

    void step(const std::function<jalali::Date(const jalali::Date&)>& move);
    bool handleKey(QKeyEvent* event);
    bool isStepOrPopupKey(const QKeyEvent* event) const;
    bool editable() const;
    void store(const jalali::Date& date, bool keepCursor);
    void showText(const QString& text, bool keepCursor);
    void setError(const QString& reason);
    void clearError();
    void onTextChanged();
    void onTextEdited();

    QLineEdit* lineEdit_;
    QWidget* errorFrame_;
    QAction* calendarAction_;
    QPointer<JalaliCalendarPopup> popup_;
    jalali::Date value_;  // year 0 when empty
    bool allowEmpty_ = true;
    bool writing_ = false;
    QString error_;
    QString hostToolTip_;
};

// The date-picker line edit of the report windows.
class JalaliDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit JalaliDateEdit(QWidget* parent = nullptr);

    JalaliDateField* field() const { return field_; }

    QString Value() const { return field_->Value(); }
    bool setValue(const QString& digits) { return field_->setValue(digits); }
    jalali::Date date() const { return field_->date(); }
    bool setDate(const jalali::Date& date) { return field_->setDate(date); }
    bool allowEmpty() const { return field_->allowEmpty(); }
    void setAllowEmpty(bool allow) { field_->setAllowEmpty(allow); }

    QSize sizeHint() const override;

signals:
    void valueChanged(const QString& value);

protected:
    void changeEvent(QEvent* event) override;

private:
    void alignToLayout();

    JalaliDateField* field_;
};

}  // namespace platform::ui
