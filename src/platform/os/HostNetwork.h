#pragma once
// The host-network service: the sockets layer's start-up, the host name and its IPv4
// addresses.

#include "platform/os/Service.h"

#include <QString>

namespace platform {

// The workstation's network identity as the sockets layer reports it. The start-up and
// clean-up steps exist so that callers can report their failures; on systems whose
// sockets need no start-up they always succeed.
class HostNetwork {
public:
    struct Startup {
        enum Status { Ok, NotResponding, VersionTooLow, NoSockets } status = Ok;
        int major = 1;  // the version offered, for VersionTooLow
        int minor = 1;
    };
    virtual ~HostNetwork() = default;
    virtual Startup startup() = 0;
    // 0, or the error number of a failed clean-up.
    virtual int cleanup() = 0;
    // True with the host name, or false with the system error number.
    virtual bool hostName(QString& name, int& error) = 0;
    // The first IPv4 address of the named host as the network reaches it: for the
    // local host, the first interface that is up and not a loop-back. Empty on failure.
    virtual QString firstIPv4Address(const QString& hostName) = 0;
};

class SystemHostNetwork : public HostNetwork {
public:
    Startup startup() override { return {}; }
    int cleanup() override { return 0; }
    bool hostName(QString& name, int& error) override;
    QString firstIPv4Address(const QString& hostName) override;
};

template <>
struct ServiceDefault<HostNetwork> {
    static HostNetwork& instance();
};

inline HostNetwork& hostNetwork() { return ServiceSlot<HostNetwork>::get(); }

}  // namespace platform
