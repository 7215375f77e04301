/*
 * Reports the host name through gethostname and finds an IPv4 address in one of two ways. A name
 * that matches the local host name, ignoring case, is answered from the network interfaces. Any
 * other name is resolved through a blocking QHostInfo lookup. A shared SystemHostNetwork is the
 * service default.
 */
#include "platform/os/HostNetwork.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

#include <cerrno>
#include <unistd.h>

namespace platform {

bool SystemHostNetwork::hostName(QString& name, int& error)
{
    char buffer[256] = {};
    // Passing one byte less than the buffer keeps a terminating zero at the end even if the name
    // is cut short.
    if (::gethostname(buffer, sizeof buffer - 1) != 0) {
        error = errno;
        return false;
    }
    name = QString::fromLocal8Bit(buffer);
    error = 0;
    return true;
}

QString SystemHostNetwork::firstIPv4Address(const QString& hostName)
{
    // Resolving our own name gives 127.0.1.1 on Debian-style systems, which says nothing
    // about the network the servers are on; ask the interfaces instead.
    if (hostName.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0) {
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface& nic : interfaces) {
            const auto flags = nic.flags();
            // Interfaces that are down or are loop-backs are skipped.
            if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
                continue;
            const auto entries = nic.addressEntries();
            for (const QNetworkAddressEntry& entry : entries) {
                const QHostAddress ip = entry.ip();
                // The first IPv4 address that is not a loop-back, on the first qualifying
                // interface in Qt's order, wins.
                if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                    return ip.toString();
            }
        }
        // With no qualifying interface the result is empty; no name lookup is tried instead.
        return QString();
    }
    const QHostInfo info = QHostInfo::fromName(hostName);
    const auto addresses = info.addresses();
    // IPv6 results are skipped. A failed lookup yields no addresses and therefore the empty text.
    for (const QHostAddress& ip : addresses)
        if (ip.protocol() == QAbstractSocket::IPv4Protocol)
            return ip.toString();
    return QString();
}

HostNetwork& ServiceDefault<HostNetwork>::instance()
{
    static SystemHostNetwork network;
    return network;
}

}  // namespace platform
