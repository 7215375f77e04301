/*
 * Maps the engine's error numbers to SQLSTATE strings and builds db::Error values carrying both.
 * It also carries an error number through SQLite, whose function errors are text only, by framing
 * the number between two marker bytes ahead of the message. encodeFunctionError and
 * decodeFunctionError must stay in step, since the decoder reads exactly the layout the encoder
 * writes.
 */
#include "platform/db/embedded/Errors.h"

namespace db::embedded {
namespace {
constexpr char kMarker = '\x01';
}

QString sqlStateFor(int code)
{
    // Several numbers share one state, and any number not listed falls to HY000. err::Unsupported
    // has the same value as err::Syntax, so it takes 42000 through that case.
    switch (code) {
    case err::Syntax:
    case err::SyntaxKeyword:
    case 105:
    case 113:
    case err::MustDeclare:
    case err::NotBuiltIn:
    case err::NotCondition:
    case err::WrongArgumentCount:
    case err::UdfArgumentCount:
    case err::NamedThenPositional:
    case err::TooManyArguments:
    case err::NotAParameter:
    case err::NotOutput:
    case err::ParameterMissing:
    case err::UnknownUdf:
    case err::AggregateOperand:
    case err::DuplicateColumn:
    case 106:
    case 130:
    case 144:
    case 4413:
    case err::OrderInSubquery:
    case err::DistinctOrder:
    case err::ConstantGroup:
    case err::ConstantOrder:
    case err::NotGrouped:
    case err::NotGroupedOrder:
    case err::TopValue:
    case err::TopNotInteger:
    case err::NestedTooDeeply:
    case err::CaseNesting:
    case err::IdentityUpdate:
    case err::UnboundIdentifier: return QStringLiteral("42000");
    case err::InvalidColumn:
    case err::AmbiguousColumn: return QStringLiteral("42S22");
    case err::InvalidObject:
    case err::DropMissing:
    case err::ProcedureMissing: return QStringLiteral("42S02");
    case err::ObjectExists: return QStringLiteral("42S01");
    case 1913: return QStringLiteral("42S11");
    case err::InsertColumnCount: return QStringLiteral("21S01");
    case err::Conversion:
    case err::ParameterConversion: return QStringLiteral("22018");
    case err::Overflow: return QStringLiteral("22003");
    case err::DivideByZero: return QStringLiteral("22012");
    case err::Truncation: return QStringLiteral("22001");
    case err::Subquery: return QStringLiteral("21000");
    case err::LoginFailed:
    case err::DatabaseMissing:
    case err::Unreadable: return QStringLiteral("08004");
    case err::LinkedServerMissing: return QStringLiteral("42000");
    default: return QStringLiteral("HY000");
    }
}

QString nestedTooDeeplyMessage()
{
    return QStringLiteral("Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller queries.");
}

db::Error makeError(int code, const QString& message, int position, const QString& statement)
{
    // The SQLSTATE is always derived from the code, so the two cannot disagree.
    return db::Error(message, code, sqlStateFor(code), statement, position);
}

QByteArray encodeFunctionError(int code, const QString& message)
{
    // The layout is the marker, the decimal code, the marker again, then the UTF-8 message. For
    // example, 8134 gives marker, "8134", marker, "Divide by zero error encountered.".
    return kMarker + QByteArray::number(code) + kMarker + message.toUtf8();
}

// Text that does not start with the marker, or lacks a second marker, is returned whole as the
// message with err::Engine. Otherwise the digits between the markers become the code and the rest
// becomes the message; non-numeric digits give 0 from toInt.
int decodeFunctionError(const QString& sqliteMessage, QString* message)
{
    if (sqliteMessage.startsWith(QLatin1Char(kMarker))) {
        const qsizetype second = sqliteMessage.indexOf(QLatin1Char(kMarker), 1);
        if (second > 0) {
            *message = sqliteMessage.mid(second + 1);
            return sqliteMessage.mid(1, second - 1).toInt();
        }
    }
    *message = sqliteMessage;
    return err::Engine;
}

}  // namespace db::embedded
