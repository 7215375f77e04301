#pragma once
// The data library's data-bound combo box, filled by CConnection::BindComponent.

#include "platform/db/Value.h"

#include <QComboBox>

namespace datalib {

// A data-bound combo box: each item shows its list text and carries a bound value.
// The user may type; MatchedWithList tells whether the text is one of the items.
class DataCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DataCombo(QWidget* parent = nullptr);

    QString BoundColumn() const { return boundColumn_; }
    QString ListField() const { return listField_; }

    // The bound value of the item whose text is shown; null when the text matches no
    // item.
    db::Value BoundText() const;
    // Shows the item with this bound value (compared as text); false when none has it.
    bool SetBoundText(const db::Value& value);
    QString Text() const { return currentText(); }
    bool MatchedWithList() const;

    // Used by the connection object that binds it.
    void fill(const QString& boundColumn, const QString& listField, const QList<QPair<db::Value, QString>>& items);
    void unbind();
    bool isBound() const { return bound_; }

private:
    QString boundColumn_;
    QString listField_;
    QList<db::Value> values_;
    bool bound_ = false;
};

}  // namespace datalib
