#include "grids/Context.h"


namespace grids {

Context& context()
{
    static Context value;
    return value;
}

datalib::CConnection* ReportConnection()
{
    return context().ReportConnection ? context().ReportConnection() : nullptr;
}

}  // namespace grids
