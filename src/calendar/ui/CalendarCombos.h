#pragma once
// The year and month routines of the calendar on a QComboBox.

#include "calendar/DateModule.h"

class QComboBox;

namespace calendar {

class ComboBoxList : public ComboList {
public:
    explicit ComboBoxList(QComboBox* combo) : combo_(combo) {}
    void clear() override;
    void addItem(const QString& text) override;
    void setText(const QString& text) override;
    void setCurrentIndex(int index) override;

private:
    QComboBox* combo_;
};

// Nothing happens for a null combo.
void FillYearCombo(QComboBox* combo);
// A null combo is the same as no combo.
int JalaliMonthNumber(QComboBox* combo, const QString& name, bool selectCurrent);

}  // namespace calendar
