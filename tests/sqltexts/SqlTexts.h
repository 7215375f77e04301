#pragma once
// Every whole SQL text the program sends, one row per text, grouped by window in the
// order of the menus. Texts built from pieces and user choices are assembled with
// sample choices the way the windows assemble them.

#include <QString>

#include <vector>

namespace sqltexts {

enum class Status {
    Runs,    // runs on the demo servers today
    NotYet,  // must parse; its window, engine support or demo data is still to come
};

struct SqlText {
    QString id;        // window or routine, in the system's own names
    QString database;  // the database of the session it is sent on
    Status status = Status::NotYet;
    QString sql;       // character for character as sent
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

// The demo servers the texts are checked against: generated at this "today" (the
// clock of GETDATE() too), with this seed, at the small scale.
inline constexpr int kDemoYear = 2026, kDemoMonth = 7, kDemoDay = 6;  // 1405/04/15
inline constexpr int kDemoSeed = 1405;

}  // namespace sqltexts
