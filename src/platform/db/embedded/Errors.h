#pragma once
// SQL Server's error numbers and texts for the embedded engine's own errors.

#include "platform/db/Error.h"

#include <QString>

namespace db::embedded {

namespace err {
constexpr int Syntax = 102;
constexpr int SyntaxKeyword = 156;
constexpr int Unsupported = 102;
constexpr int MustDeclare = 137;
constexpr int NotBuiltIn = 195;
constexpr int InvalidColumn = 207;
constexpr int InvalidObject = 208;
constexpr int AmbiguousColumn = 209;
constexpr int InsertColumnCount = 213;
constexpr int Conversion = 245;
constexpr int WrongArgumentCount = 174;
constexpr int UdfArgumentCount = 313;
constexpr int Subquery = 512;
constexpr int DatabaseMissing = 911;
constexpr int Unreadable = 945;
constexpr int ObjectExists = 2714;
constexpr int ProcedureMissing = 2812;
constexpr int DropMissing = 3701;
constexpr int LoginFailed = 4060;
constexpr int UnknownUdf = 4121;
constexpr int NotCondition = 4145;
constexpr int LinkedServerMissing = 7202;
constexpr int ParameterMissing = 201;
constexpr int NamedThenPositional = 119;
constexpr int TooManyArguments = 8144;
constexpr int NotAParameter = 8145;
constexpr int NotOutput = 8162;
constexpr int ParameterConversion = 8114;
constexpr int Overflow = 8115;
constexpr int AggregateOperand = 8117;
constexpr int DivideByZero = 8134;
constexpr int Truncation = 8152;
constexpr int DuplicateColumn = 8156;
constexpr int OrderInSubquery = 1033;
constexpr int DistinctOrder = 145;
constexpr int ConstantGroup = 164;
constexpr int ConstantOrder = 408;
constexpr int NotGroupedOrder = 8127;
constexpr int NotGrouped = 8120;
constexpr int TopValue = 1014;
constexpr int TopNotInteger = 1060;
constexpr int NestedTooDeeply = 191;
constexpr int CaseNesting = 125;
constexpr int IdentityUpdate = 8102;
constexpr int UnboundIdentifier = 4104;
constexpr int InternalError = 8624;
constexpr int Timeout = 0;
constexpr int Engine = 50000;  // SQLite's own errors
}  // namespace err

QString sqlStateFor(int code);
// The text of error 191, for a statement nested deeper than the engine follows.
QString nestedTooDeeplyMessage();
db::Error makeError(int code, const QString& message, int position = 0, const QString& statement = QString());

// Errors raised inside SQL functions travel through SQLite as text; the number rides
// in front of the message.
QByteArray encodeFunctionError(int code, const QString& message);
// Splits an SQLite error text made by encodeFunctionError; plain texts give err::Engine.
int decodeFunctionError(const QString& sqliteMessage, QString* message);

}  // namespace db::embedded
