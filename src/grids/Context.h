#pragma once
// What the shared windows need from the running program, set by the start-up and the
// login (they may not reach into the start-up's folder themselves).

#include <QString>

#include <functional>

namespace datalib {
class CConnection;
}

namespace grids {

struct Context {
    // The settings store's application name: the executable's name without extension.
    QString ExeName;
    // The reporting connection of the session (nullptr before the first login).
    std::function<datalib::CConnection*()> ReportConnection;
};

Context& context();
datalib::CConnection* ReportConnection();

}  // namespace grids
