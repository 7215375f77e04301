#pragma once
// Reading the demo files straight through SQLite, and one shared small generation.

#include "demo/generator/Generator.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>
#include <vector>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}'; }

namespace demo_test {

// The demo users and their passwords as docs/demo.md publishes them.
struct UserPassword {
    int code;
    const char* password;
};
const std::vector<UserPassword>& publishedPasswords();

// 13 December 2026 is 22 Azar 1405.
inline QDate fixedToday() { return QDate(2026, 12, 13); }
inline constexpr std::uint64_t kSeed = 7;

// This program's copy of the test run's small generation (seed 7), at the fixed today
// and at 1400/01/20.
const QString& smallServer();
const QString& newYearServer();

// Generates into dir/name; throws what the generator throws.
QString generateInto(const QString& dir, const QString& name, std::uint64_t seed, const QDate& today,
                     demo::Scale scale = demo::Scale::Small);

// Rows of a query on one database file, every value as text (NULL as "<null>").
std::vector<QStringList> query(const QString& serverDir, const QString& database, const QString& sql);

// Every table of a file with its text values, for scanning.
struct TextCell {
    QString table, column, value;
};
std::vector<TextCell> textCells(const QString& file);

}  // namespace demo_test
