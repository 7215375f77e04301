#pragma once
// The one error type of the database layer: the peer's message, its native code and
// SQL state, and where in the statement it failed.

#include <QString>

#include <stdexcept>

namespace db {

// An error of a database peer or of this layer. The message is the peer's own text;
// statement and position say where a batch failed, when known (position counts
// characters from 1; 0 when unknown).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, int nativeCode = 0, QString sqlState = QString(),
                   QString statement = QString(), int position = 0);

    const QString& message() const { return message_; }
    int nativeCode() const { return nativeCode_; }
    const QString& sqlState() const { return sqlState_; }
    const QString& statement() const { return statement_; }
    int position() const { return position_; }
    // SQLSTATE HYT00/HYT01: the peer did not answer within the time-out.
    bool isTimeout() const;

private:
    QString message_;
    int nativeCode_;
    QString sqlState_;
    QString statement_;
    int position_;
};

}  // namespace db
