/*
 * Adapts a QComboBox to ComboList so that the calendar's year and month routines can fill it. Each
 * QComboBox overload wraps the box in a ComboBoxList on the stack for one call only and passes it
 * on.
 */
#include "calendar/ui/CalendarCombos.h"

#include <QComboBox>

namespace calendar {

void ComboBoxList::clear()
{
    combo_->clear();
}

void ComboBoxList::addItem(const QString& text)
{
    combo_->addItem(text);
}

void ComboBoxList::setText(const QString& text)
{
    // Edits the text of an editable combo; otherwise selects the equal item.
    combo_->setCurrentText(text);
}

void ComboBoxList::setCurrentIndex(int index)
{
    combo_->setCurrentIndex(index);
}

void FillYearCombo(QComboBox* combo)
{
    if (!combo)
        return;
    ComboBoxList list(combo);
    FillYearCombo(&list);
}

int JalaliMonthNumber(QComboBox* combo, const QString& name, bool selectCurrent)
{
    if (!combo)
        return JalaliMonthNumber(static_cast<ComboList*>(nullptr), name, selectCurrent);
    ComboBoxList list(combo);
    return JalaliMonthNumber(&list, name, selectCurrent);
}

}  // namespace calendar
