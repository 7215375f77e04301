#pragma once
// The activity log: one row in the reporting database's Logs per login, logout,
// clock correction and report window opened from a menu.

#include "platform/db/Value.h"

#include <QString>

namespace security::login {

// status: 0, 1 or 6 write "Insert" (1), 2 "Update", 3 "Delete", -1 "Other" (4); any
// other value writes nothing. Without a report connection nothing is written.
void LogActivity(const QString& kind, const db::Decimal& key, int status, const QString& name, const QString& value1,
                 const QString& name2, const QString& value2);

}  // namespace security::login
