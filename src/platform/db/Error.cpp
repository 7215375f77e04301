/*
 * Holds a database error's message, native code, SQL state and place of failure. The message is
 * also handed to runtime_error, so what() returns it. isTimeout checks the state.
 */
#include "platform/db/Error.h"

namespace db {

Error::Error(const QString& message, int nativeCode, QString sqlState, QString statement, int position)
    : std::runtime_error(message.toStdString()),
      message_(message),
      nativeCode_(nativeCode),
      sqlState_(std::move(sqlState)),
      statement_(std::move(statement)),
      position_(position)
{
}

bool Error::isTimeout() const
{
    return sqlState_ == QLatin1String("HYT00") || sqlState_ == QLatin1String("HYT01");
}

}  // namespace db
