/*
 * Names the effective user from the password database, or from USER when that lookup fails, cut to
 * 255 characters.
 */
#include "platform/os/UserAccount.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {

QString SystemUserAccount::loginName() const
{
    QString name;
    struct passwd entry {};
    struct passwd* found = nullptr;
    // An entry too large for this 16 KiB buffer fails the lookup and falls back to USER.
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        name = QString::fromLocal8Bit(found->pw_name);
    else
        name = qEnvironmentVariable("USER");
    return name.left(255);
}

UserAccount& ServiceDefault<UserAccount>::instance()
{
    static SystemUserAccount account;
    return account;
}

}  // namespace platform
