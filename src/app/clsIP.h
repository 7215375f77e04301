#pragma once
// The workstation's network identity: its IPv4 address, host name and the parts of an
// address, from which the start-up derives the default server.

#include <QString>

namespace app {

// The workstation's address (flag 0) or host name (flag not 0); empty when the
// look-up fails. A sockets layer that cannot start ends the program.
QString GetIP_Host(int flag);

// Part 1..4 of a dotted IPv4 address. An address that is not four numbers 0–255
// gives empty parts.
QString GetPartOfIP(const QString& address, int part);

// The workstation's host name and first IPv4 address, looked up once on creation.
class clsIP {
public:
    clsIP();
    QString IPAddress() const { return ipAddress_; }
    bool IPValid() const { return !ipAddress_.isEmpty(); }
    QString hostname() const { return hostname_; }
    QString IP1() const { return parts_[0]; }
    QString IP2() const { return parts_[1]; }
    QString IP3() const { return parts_[2]; }
    QString IP4() const { return parts_[3]; }

private:
    QString ipAddress_;
    QString hostname_;
    QString parts_[4];
};

}  // namespace app
