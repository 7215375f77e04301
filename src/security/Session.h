#pragma once
// The values a login settles for the run; the program keeps its one set in the
// window context (grids/Context.h).

#include "platform/db/Value.h"

#include <QString>

namespace security {

// The values a login settles, process-wide for the run.
struct SessionValues {
    int CurrentUserID = 0;
    QString CurrentUserName;
    db::Decimal CurrentLocationSN{0, 4};
    QString CurrentLocationName;
    db::Decimal CurrentIdentifier{0, 4};
    QString CurrentCompanyID;
    QString CurrentCompanyName;
    int CommandLineCompanyNo = 0;
    bool LoggedIn = false;
    // Users 42 and 69: no clock watch after the login, and the key column in the
    // column-settings window.
    bool PrivilegedUser = false;
};

}  // namespace security
