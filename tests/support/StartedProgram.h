#pragma once
// The program started as far as its login, on a private copy of the demo servers: the
// start files beside a made-up executable, the system object, the embedded server with
// its procedures, the server date query and the security connections. Everything is
// released again when it goes, the session values included.

#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

class StartedProgram {
public:
    StartedProgram();
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Whether the security connections opened.
    bool started() const { return started_; }
    QString servers() const { return dir_.filePath(QStringLiteral("servers")); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // The activity log's rows written on the tests' day (2026-12-13), one line each:
    // LogSN|UserID|UserName|HostName|TableName|PrimaryKey|Status|Field1Name|Field1Value|
    // Field2Name|Field2Value|CompanyAppID|CompanyID|Identifier.
    QStringList logRows() const;

private:
    QTemporaryDir dir_;
    bool started_ = false;
};

}  // namespace testing_support
