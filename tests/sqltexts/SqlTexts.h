#pragma once
// Every whole SQL text the program sends, one row per text, grouped by window in the
// order of the menus. Texts built from pieces and user choices are assembled with
// sample choices the way the windows assemble them. Procedures the program calls
// with parameters are rows of their own kind: the name and the values, as the
// statement trace shows them.

#include <QString>
#include <QStringList>

#include <vector>

namespace db {
struct TracedStatement;
}

namespace sqltexts {

enum class Status {
    Runs,    // runs on the demo servers today
    NotYet,  // must parse; its window, engine support or demo data is still to come
};

enum class Kind {
    Batch,  // a text sent as written
    Bound,  // one statement with "?" bound to values
    Call,   // a procedure called with typed parameters
};

// In a call's arguments: a variable of the program that receives an OUTPUT parameter
// (what it holds before the call is not part of the call).
inline const QString kOutput = QStringLiteral("OUTPUT");

struct SqlText {
    QString id;        // window or routine, in the system's own names
    QString database;  // the database of the session it is sent on
    Status status = Status::NotYet;
    Kind kind = Kind::Batch;
    // A batch or bound statement character for character as sent; a call's procedure
    // name as the program names it.
    QString sql;
    // A bound statement's values in order; a call's parameters in order. Each is a
    // T-SQL literal as the statement trace writes it (NULL, 62, 11.1010, N'text'), or
    // kOutput for a call's output.
    QStringList arguments;
    // A text that runs first on the same session (it makes the temporary table this
    // one reads); empty when the text stands alone.
    QString after;
    // When the demo data fixes it: the first value of the first row of the first
    // result, as db::Value::toString gives it.
    QString answer;
};

const std::vector<SqlText>& sqlTexts();

// nullptr when no row has the id.
const SqlText* findText(const QString& id);

// What the program sent, as the statement trace recorded it, against the table: the
// row with the same kind, database (without regard to case), text and values, or
// nullptr when the table has none. Opening a connection is no row.
const SqlText* findSent(const db::TracedStatement& statement);
// A traced statement's values as the table writes them (kOutput for a call's outputs).
QStringList sentArguments(const db::TracedStatement& statement);

// The demo servers the texts are checked against: generated at this "today" (the
// clock of GETDATE() too), with this seed, at the small scale.
inline constexpr int kDemoYear = 2026, kDemoMonth = 7, kDemoDay = 6;  // 1405/04/15
inline constexpr int kDemoSeed = 1405;

}  // namespace sqltexts
