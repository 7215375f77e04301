/*
 * Keeps values_ parallel to the combo's items, one bound value per item index. fill loads both
 * lists together and unbind empties them, and BoundText and SetBoundText translate between the
 * two.
 */
#include "datalib/DataCombo.h"

#include <QLineEdit>

namespace datalib {

DataCombo::DataCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // NoInsert keeps typed text out of the items, so values_ stays aligned with the item indexes.
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setAlignment(Qt::AlignRight);
}

db::Value DataCombo::BoundText() const
{
    // Lookup goes by text: when two items show the same text, the value of the first is returned.
    const int index = findText(currentText(), Qt::MatchExactly);
    return index >= 0 && index < values_.size() ? values_[index] : db::Value();
}

bool DataCombo::SetBoundText(const db::Value& value)
{
    const QString wanted = value.toString();
    for (int i = 0; i < values_.size(); ++i) {
        if (values_[i].toString() == wanted) {
            setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool DataCombo::MatchedWithList() const
{
    return findText(currentText(), Qt::MatchExactly) >= 0;
}

void DataCombo::fill(const QString& boundColumn, const QString& listField, const QList<QPair<db::Value, QString>>& items)
{
    boundColumn_ = boundColumn;
    listField_ = listField;
    clear();
    values_.clear();
    for (const auto& [value, text] : items) {
        values_ << value;
        addItem(text);
    }
    // After filling, nothing is selected and the edit text is empty, so BoundText gives null until
    // the user picks or types.
    setCurrentIndex(-1);
    clearEditText();
    bound_ = true;
}

void DataCombo::unbind()
{
    clear();
    values_.clear();
    bound_ = false;
}

}  // namespace datalib
