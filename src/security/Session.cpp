/*
 * Holds the run's one SessionValues, made on first call and shared by reference.
 */
#include "security/Session.h"

namespace security {

SessionValues& session()
{
    static SessionValues values;
    return values;
}

}  // namespace security
