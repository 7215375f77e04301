#pragma once
// Connection texts of the OLE DB form ("Provider=…;Initial Catalog=…;Data Source=…")
// read into their parts.

#include <QString>

namespace db {

// The parts of an OLE DB style connection text such as
// "Provider=SQLOLEDB.1;Initial Catalog = Sales ;Data Source = 10.1.1.5 ;timeout = 0 ".
// Keys match without regard to case and blanks around keys and values are dropped.
struct ConnectionString {
    QString provider;
    QString database;     // Initial Catalog, Database
    QString server;       // Data Source, Server, Address
    QString user;         // User ID, UID
    QString password;     // Password, PWD
    int connectTimeout = -1;  // Connect Timeout, Connection Timeout, timeout; -1 = not given
    QString unknownKeys;  // keys this layer does not use, for messages

    static ConnectionString parse(const QString& text);
};

}  // namespace db
