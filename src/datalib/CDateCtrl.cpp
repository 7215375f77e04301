/*
 * Passes every call on to the Jalali date field attached to the text box. When nothing is
 * attached, or the field is gone and the QPointer reads null, reads give empty results and
 * SetValue and commit give false.
 */
#include "datalib/CDateCtrl.h"

#include "platform/ui/JalaliDateEdit.h"

namespace datalib {

void CDateCtrl::Attach(QLineEdit* textBox, const QString& value)
{
    // A null text box detaches any earlier field.
    field_ = textBox ? platform::ui::JalaliDateField::attach(textBox) : nullptr;
    if (field_ && !value.isEmpty())
        field_->setValue(value);
}

QLineEdit* CDateCtrl::TextBox() const
{
    return field_ ? field_->lineEdit() : nullptr;
}

QString CDateCtrl::Value() const
{
    return field_ ? field_->Value() : QString();
}

bool CDateCtrl::SetValue(const QString& value)
{
    return field_ && field_->setValue(value);
}

bool CDateCtrl::commit()
{
    return field_ && field_->commit();
}

QString CDateCtrl::errorText() const
{
    return field_ ? field_->errorText() : QString();
}

}  // namespace datalib
