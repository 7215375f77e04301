/*
 * Looks up the workstation's host name and first IPv4 address through the platform's host network,
 * and splits a dotted address into its four parts. Each GetIP_Host call starts the sockets layer,
 * reads the name and address, and cleans the layer up again. A start-up or clean-up failure shows
 * a message and asks the program to exit. clsIP calls GetIP_Host once for the address and once for
 * the name, then splits the address.
 */
#include "app/clsIP.h"

#include "platform/os/HostNetwork.h"
#include "platform/os/Interaction.h"

#include <QStringList>

#include <algorithm>

namespace app {
namespace {

// The messages have only an OK button and no title of their own.
void fatal(const QString& message)
{
    // The exit is only requested here, so every caller of fatal still returns an empty string
    // itself.
    platform::MsgBox(message);
    platform::programExit().exit(1);
}

}  // namespace

QString GetIP_Host(int flag)
{
    auto& network = platform::hostNetwork();
    const platform::HostNetwork::Startup startup = network.startup();
    switch (startup.status) {
    case platform::HostNetwork::Startup::Ok:
        break;
    case platform::HostNetwork::Startup::NotResponding:
        fatal(QStringLiteral("Winsock.dll is not responding."));
        return QString();
    case platform::HostNetwork::Startup::VersionTooLow:
        fatal(QStringLiteral("Windows Sockets version ") + QString::number(startup.major) + QLatin1Char('.')
              + QString::number(startup.minor) + QStringLiteral(" is not supported by winsock.dll "));
        return QString();
    case platform::HostNetwork::Startup::NoSockets:
        fatal(QStringLiteral("This application requires a minimum of ") + QStringLiteral("1")
              + QStringLiteral(" supported sockets."));
        return QString();
    }

    QString result;
    QString name;
    int error = 0;
    // A failed host-name look-up only shows the error code. The result stays empty, and the
    // clean-up below still runs.
    if (!network.hostName(name, error)) {
        platform::MsgBox(QStringLiteral("Windows Sockets error ") + QString::number(error));
    } else {
        const QString address = network.firstIPv4Address(name.trimmed());
        // A machine without a network interface has no address: an invalid one, not a
        // failure of the sockets layer.
        if (!address.isEmpty())
            result = flag != 0 ? name : address;
    }

    // Clean-up runs after both a successful and a failed look-up. Its failure ends the program
    // even when a name or address was already found.
    if (const int cleanupError = network.cleanup(); cleanupError != 0) {
        fatal(QStringLiteral("Socket error ") + QString::number(cleanupError) + QStringLiteral(" occurred in Cleanup "));
        return QString();
    }
    return result;
}

QString GetPartOfIP(const QString& address, int part)
{
    const QStringList parts = address.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4 || part < 1 || part > 4)
        return QString();
    for (const QString& p : parts) {
        bool ok = false;
        const int value = p.toInt(&ok);
        const bool digitsOnly = !p.isEmpty() && p.size() <= 3
                                && std::all_of(p.begin(), p.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        if (!ok || !digitsOnly || value > 255)
            return QString();
    }
    return parts[part - 1];
}

clsIP::clsIP()
{
    ipAddress_ = GetIP_Host(0);
    // When the first look-up ended the program, the second look-up is skipped so that no second
    // start-up failure message appears.
    if (platform::programExit().exitRequested())
        return;
    hostname_ = GetIP_Host(1);
    for (int i = 0; i < 4; ++i)
        parts_[i] = GetPartOfIP(ipAddress_, i + 1);
}

}  // namespace app
