#pragma once
// A ClickHouse fact server's HTTP interface, spoken over a plain socket: each
// statement is one POST with the statement in the body and the login in the
// X-ClickHouse-User / X-ClickHouse-Key headers (never in the address, where proxies
// and the server's log would keep it). The server holds its answer until the query
// has ended (wait_end_of_query), so a failure half-way reaches us as an error status,
// never as a cut-short answer. Answers are read as TabSeparatedWithNamesAndTypes,
// whose escapes give every text back exactly and whose decimals keep every digit.

#include "platform/db/Recordset.h"
#include "platform/pivot/CubeConnection.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace platform::pivot {

struct ClickHouseResult {
    QList<db::Field> fields;
    std::vector<db::Row> rows;
};

class ClickHouseClient {
public:
    ClickHouseClient(ClickHouseServer server, QString user, QString password, int connectTimeoutSeconds = 15);

    // A statement whose answer is not read: DDL, or "INSERT … FORMAT …" with its data
    // after the statement's line. Throws CubeError with the server's message.
    void execute(const QByteArray& body) const;
    // A SELECT; the client adds the format. Throws CubeError.
    ClickHouseResult select(const QString& sql) const;

    const ClickHouseServer& server() const { return server_; }

private:
    QByteArray post(const QByteArray& body, const QByteArray& extraParameters) const;

    ClickHouseServer server_;
    QString user_;
    QString password_;
    int connectTimeoutSeconds_;
};

// One answer in TabSeparatedWithNamesAndTypes read into typed values: integers,
// decimals at their scale, doubles, texts (dates and other types as their text);
// \N is null. Throws CubeError when the text is not such an answer.
ClickHouseResult parseTabSeparatedWithNamesAndTypes(const QByteArray& text);

}  // namespace platform::pivot
