#pragma once
// The service that names the desktop user running the program.

#include "platform/os/Service.h"

#include <QString>

namespace platform {

// The operating-system account of the person running the program.
class UserAccount {
public:
    virtual ~UserAccount() = default;
    // At most 255 characters; empty when the system cannot tell.
    virtual QString loginName() const = 0;
};

class SystemUserAccount : public UserAccount {
public:
    QString loginName() const override;
};

template <>
struct ServiceDefault<UserAccount> {
    static UserAccount& instance();
};

inline UserAccount& userAccount() { return ServiceSlot<UserAccount>::get(); }

}  // namespace platform
