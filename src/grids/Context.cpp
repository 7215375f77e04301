
/*
 * Gives the program its single context and clears it for tests, closing the library connections
 * before releasing them.
 */
#include "datalib/CConnection.h"
#include "grids/Context.h"

namespace grids {

Context::Context() = default;

Context::~Context() = default;

void Context::reset()
{
    for (std::unique_ptr<datalib::CConnection>* connection : {&report_, &common_, &security_}) {
        // Only a connection whose state is not 0 is closed before it is released.
        if (*connection && (*connection)->Connection().State() != 0)
            (*connection)->Connection().Close();
        connection->reset();
    }
    reportServerName_.clear();
    session_ = security::SessionValues();
    exeName_.clear();
}

Context& context()
{
    // A function-local static, created on the first call and shared by every caller.
    static Context value;
    return value;
}

datalib::CConnection* ReportConnection()
{
    return context().reportConnection().get();
}

}  // namespace grids
