/*
 * Checks the host-identity code. It splits dotted IPv4 texts into parts and builds a clsIP object
 * that reads the host name and address through the network double in
 * testing_support::ServiceDoubles. It also checks the messages and exit requests that GetIP_Host
 * raises when the sockets layer or the name lookup fails. The last test uses the real
 * SystemHostNetwork instead of the doubles. Each fixture holds its own set of doubles, so its
 * message list and exit flag start empty.
 */
#include "app/clsIP.h"

#include "platform/os/HostNetwork.h"
#include "support/Doubles.h"

#include <QHostInfo>

#include <gtest/gtest.h>

namespace {

// Parts are numbered 1 to 4, and surrounding spaces are trimmed first. A number above 255, three
// or five parts, an empty part, letters, a sign or leading zeros as in "0001" each make every part
// an empty text.
TEST(GetPartOfIP, SplitsAtTheDots)
{
    struct Case {
        const char* address;
        const char* parts[4];
    };
    const Case cases[] = {
        {"111.222.33.4", {"111", "222", "33", "4"}},
        {"10.1.2.3", {"10", "1", "2", "3"}},
        {"192.168.0.255", {"192", "168", "0", "255"}},
        {" 10.1.2.3 ", {"10", "1", "2", "3"}},
        {"256.1.1.1", {"", "", "", ""}},
        {"1.2.3", {"", "", "", ""}},
        {"1.2.3.4.5", {"", "", "", ""}},
        {"1..3.4", {"", "", "", ""}},
        {"a.b.c.d", {"", "", "", ""}},
        {"+1.2.3.4", {"", "", "", ""}},
        {"0001.2.3.4", {"", "", "", ""}},
        {"", {"", "", "", ""}},
    };
    for (const Case& c : cases)
        for (int part = 1; part <= 4; ++part)
            EXPECT_EQ(app::GetPartOfIP(QString::fromLatin1(c.address), part), QString::fromLatin1(c.parts[part - 1]))
                << c.address << " part " << part;
    // Part numbers outside 1 to 4 give a null text even for a valid address.
    EXPECT_EQ(app::GetPartOfIP(QStringLiteral("10.1.2.3"), 0), QString());
    EXPECT_EQ(app::GetPartOfIP(QStringLiteral("10.1.2.3"), 5), QString());
}

class ClsIPTest : public ::testing::Test {
protected:
    testing_support::ServiceDoubles services;
};

TEST_F(ClsIPTest, LooksUpAddressNameAndParts)
{
    // The host name carries a trailing space. hostname() returns it unchanged, while the double
    // records lookups of the trimmed name.
    services.network.host = QStringLiteral("station-7 ");
    services.network.address = QStringLiteral("10.1.2.3");
    const app::clsIP ip;
    EXPECT_EQ(ip.IPAddress(), QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(ip.IPValid());
    EXPECT_EQ(ip.hostname(), QStringLiteral("station-7 "));
    EXPECT_EQ(QStringList({ip.IP1(), ip.IP2(), ip.IP3(), ip.IP4()}),
              QStringList({QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Building one clsIP looks the trimmed name up twice, and the test pins that count.
    EXPECT_EQ(services.network.lookedUp, QStringList({QStringLiteral("station-7"), QStringLiteral("station-7")}));
    EXPECT_TRUE(services.messages.calls.isEmpty());
}

// A machine without a network interface (offline) has no address: an invalid one,
// not a failing sockets layer, so nothing is said.
TEST_F(ClsIPTest, NoAddressGivesAnInvalidAddressWithoutAMessage)
{
    services.network.address.clear();
    const app::clsIP ip;
    EXPECT_FALSE(ip.IPValid());
    EXPECT_EQ(ip.IP1(), QString());
    EXPECT_TRUE(services.messages.calls.isEmpty());
    EXPECT_FALSE(services.exit.exitRequested());
}

// A failing host-name call returns an empty text and shows one message with the error number, but
// does not end the program.
TEST_F(ClsIPTest, HostNameFailureShowsTheErrorNumber)
{
    services.network.hostNameError = 11;
    EXPECT_EQ(app::GetIP_Host(0), QString());
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt, QStringLiteral("Windows Sockets error 11"));
    EXPECT_FALSE(services.exit.exitRequested());
}

TEST_F(ClsIPTest, SocketsLayerFailuresEndTheProgram)
{
    using Startup = platform::HostNetwork::Startup;
    struct Case {
        Startup startup;
        int cleanupError;
        const char* message;
    };
    const Case cases[] = {
        {{Startup::NotResponding, 0, 0}, 0, "Winsock.dll is not responding."},
        {{Startup::VersionTooLow, 1, 0}, 0, "Windows Sockets version 1.0 is not supported by winsock.dll "},
        {{Startup::NoSockets, 1, 1}, 0, "This application requires a minimum of 1 supported sockets."},
        {{Startup::Ok, 1, 1}, 10093, "Socket error 10093 occurred in Cleanup "},
    };
    // Each case builds its own doubles and reads only their records, so the test relies on the
    // newest ServiceDoubles being the ones the code reaches. Expected texts must match exactly,
    // trailing spaces included. Each case expects flags 0 and an exit request.
    for (const Case& c : cases) {
        testing_support::ServiceDoubles fresh;
        fresh.network.startupResult = c.startup;
        fresh.network.cleanupError = c.cleanupError;
        EXPECT_EQ(app::GetIP_Host(0), QString());
        ASSERT_EQ(fresh.messages.calls.size(), 1) << c.message;
        EXPECT_EQ(fresh.messages.calls[0].prompt, QString::fromLatin1(c.message));
        EXPECT_EQ(fresh.messages.calls[0].flags, 0);
        EXPECT_TRUE(fresh.exit.exitRequested()) << c.message;
    }
}

// Runs against the real host. The name must equal Qt's local host name, and the first IPv4 address
// may be empty offline but must not be a 127.x loop-back address.
TEST(SystemHostNetwork, OwnAddressIsNotTheLoopback)
{
    platform::SystemHostNetwork network;
    QString name;
    int error = 0;
    ASSERT_TRUE(network.hostName(name, error));
    EXPECT_EQ(name, QHostInfo::localHostName());
    const QString address = network.firstIPv4Address(name);
    // A machine without a network has no address at all; never the loop-back one.
    EXPECT_FALSE(address.startsWith(QStringLiteral("127."))) << address.toStdString();
}

}  // namespace
