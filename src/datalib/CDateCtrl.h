#pragma once
// placeholder until the date field lands
#include <QString>
namespace datalib {
class CDateCtrl {
public:
    QString Value() const { return {}; }
};
}
